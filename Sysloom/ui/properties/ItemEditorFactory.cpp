/*
 * Builds the control that fits an item type's editor description and puts it either over a list
 * cell or in the place of a dialog control. Both ways share MakeEditor, which creates, sizes and
 * fonts the control but leaves it hidden; the callers then give it an id and show it. A
 * description of kind None yields null, and the parent window is then left unchanged.
 */
#include "ui/properties/ItemEditorFactory.h"

#include "ui/properties/ItemEditors.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>

using namespace MFCUtil;

namespace {

// The control of the kind, made over the rectangle in the parent window.
CItemEdit* MakeEditor(const ItemEditorDescription& description, QWidget& parent, const QRect& rectangle)
{
    CItemEdit* editor = nullptr;
    QWidget* window = nullptr;
    // Generic because the control's CItemEdit and QWidget parts are separate bases: both pointers
    // must be converted from the concrete type.
    auto place = [&](auto* control, const QRect& area) {
        control->setGeometry(area);
        editor = control;
        window = control;
    };
    switch (description.kind) {
    case ItemEditorKind::Text: place(new CStringEdit(&parent, description.type), rectangle); break;
    case ItemEditorKind::Integer:
        place(new CIntegerEdit(&parent, description.type), CPeeredItemEdit::EditPart(rectangle, parent));
        break;
    case ItemEditorKind::DABFrequency:
        place(new CDABFrequencyEdit(&parent, description.type), CPeeredItemEdit::EditPart(rectangle, parent));
        break;
    case ItemEditorKind::Combo: place(new CComboEdit(&parent, description.type), rectangle); break;
    case ItemEditorKind::CheckBox: place(new CCheckBoxEdit(&parent, description.type), rectangle); break;
    case ItemEditorKind::List: {
        auto* list = new CListEdit(&parent, description.type);
        QRect area = rectangle;
        // A cell narrower than the list's longest entry is widened, since the list has no scroll
        // bars.
        area.setWidth(std::max(area.width(), list->sizeHint().width()));
        place(list, area);
        break;
    }
    case ItemEditorKind::None: return nullptr;
    }
    if (auto* frame = qobject_cast<QFrame*>(window); frame && description.clientEdge)
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    window->setFont(QApplication::font());
    return editor;
}

}  // namespace

IItemEditor* CItemEditorFactory::CreateEditor(const ItemEditorDescription& description, const ItemEditorRect& rect,
                                              ItemEditorParent& parent)
{
    QWidget& owner = parent.GetWindow();
    // QRect's corner points are inclusive while rect's right and bottom are not: left 10 and right
    // 110 give pixels 10 to 109, a width of 100.
    const QRect rectangle(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    CItemEdit* editor = MakeEditor(description, owner, rectangle);
    if (!editor)
        return nullptr;
    QWidget* window = editor->GetEditorWindow();
    int id = 1;
    // Takes the lowest free id: with 1 and 2 in use the editor gets 3.
    while (GetDlgItem(&owner, id))
        ++id;
    SetControlId(window, id);
    window->show();
    window->setFocus();
    return editor;
}

IItemEditor* CItemEditorFactory::CreateEditorInDialog(const ItemEditorDescription& description,
                                                      ItemEditorParent& dialog, int controlId,
                                                      const char* initialText)
{
    QWidget& owner = dialog.GetWindow();
    QWidget* placeholder = GetDlgItem(&owner, controlId);
    if (!Util::Check(placeholder != nullptr))
        return nullptr;
    // The geometry is relative to the placeholder's own parent, which may be a group box inside
    // the dialog, so the editor is made there.
    QWidget* container = placeholder->parentWidget() ? placeholder->parentWidget() : &owner;
    CItemEdit* editor = MakeEditor(description, *container, placeholder->geometry());
    if (!editor)
        return nullptr;
    QWidget* window = editor->GetEditorWindow();
    editor->SetInPlace(false);
    window->setToolTip(placeholder->toolTip());
    // Deleted only after its geometry and tooltip have been read, and before its id passes to the
    // editor, so that two controls do not share the id.
    delete placeholder;
    SetControlId(window, controlId);
    if (initialText && *initialText)
        editor->SetText(initialText);
    window->show();
    return editor;
}

void CItemEditorFactory::Beep()
{
    MessageBeep();
}

void RegisterItemEditors()
{
    // Static, so the registered pointer stays valid after this returns; a second call registers
    // the same object.
    static CItemEditorFactory factory;
    SetItemEditorFactory(&factory);
}
