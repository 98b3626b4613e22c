/*
 * Describes a drop list placed over a cell to screen readers. CellChoiceFactory picks out combo
 * boxes that are in-place cell editors over an item view and gives them a CellChoiceAccessible,
 * which stands directly under the view and takes its name from the chosen value. What is being
 * edited would then go unsaid, so the box's accessible name is offered by a separate
 * CellNameLabel, tied to the box by a relation on each side. ShownCellEditor answers separately
 * which editor window a view shows now.
 */
#include "uiframework/lists/CellEditorAccessible.h"

#include "uiframework/controls/LeafAccessible.h"
#include "uiframework/controls/WidgetAccessible.h"
#include "uiframework/lists/CellEdit.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace MFCUtil {

namespace {

// The item view whose viewport holds the widget; null when none does.
QAbstractItemView* ViewOver(const QWidget& widget)
{
    // Both steps must fit: the parent has to be the view's viewport itself, so a widget set on
    // another part of the view, such as a header, gives null.
    QWidget* area = widget.parentWidget();
    auto* view = area ? qobject_cast<QAbstractItemView*>(area->parentWidget()) : nullptr;
    return view && view->viewport() == area ? view : nullptr;
}

bool IsInPlaceCellEditor(QWidget& window)
{
    // A cast across to the mix-in: it succeeds only when the window's own class derives from
    // CCellEdit as well as from a widget.
    const auto* editor = dynamic_cast<const CCellEdit*>(&window);
    return editor && editor->IsInPlace() && ViewOver(window);
}

// What the drop list edits, "Heading, row", read as its label.
class CellNameLabel : public CLeafAccessible {
public:
    using CLeafAccessible::CLeafAccessible;

    bool isValid() const override { return owner; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QString text(QAccessible::Text kind) const override
    {
        // With "Colour, row 3" as the box's accessible name and "Red" chosen, this label reads the
        // first and the box itself the second.
        return kind == QAccessible::Name && owner ? owner->accessibleName() : QString();
    }
    QRect rect() const override
    {
        // The label has no window, so it lies over the box it names.
        return owner ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()) : QRect();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !owner || !owner->isVisible();
        state.readOnly = true;
        return state;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        // The other half of the Label relation in CellChoiceAccessible: the two must point at each
        // other for a reader to go either way.
        if (!(match & QAccessible::Labelled) || !owner)
            return {};
        return {{QAccessible::queryAccessibleInterface(owner.data()), QAccessible::Labelled}};
    }
    // A label is read, not pressed.
    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }
    QStringList actionNames() const override { return {}; }

private:
    void Act(const QString&) override {}
};

// A drop list over a cell: a child of its list, named by its value as the
// desktop expects, labelled by its cell, its one child the list it drops.
class CellChoiceAccessible : public CWidgetAccessible {
public:
    explicit CellChoiceAccessible(QComboBox* box) : CWidgetAccessible(box, QAccessible::ComboBox) {}

    QAccessibleInterface* parent() const override
    {
        // Skips the viewport between the box and the view. A box no longer over a view falls back
        // to the base's parent.
        if (QAbstractItemView* view = ViewOver(*widget()))
            return QAccessible::queryAccessibleInterface(view);
        return CWidgetAccessible::parent();
    }
    QString text(QAccessible::Text kind) const override
    {
        // With nothing chosen the value is empty and the base answers instead, so the box is not
        // given an empty name here.
        if (kind == QAccessible::Name || kind == QAccessible::Value)
            if (const QString value = Box().currentText(); !value.isEmpty())
                return value;
        return CWidgetAccessible::text(kind);
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto related = CWidgetAccessible::relations(match);
        // The label is asked for under the one key 0, and made for this box by the function passed
        // along.
        if (match & QAccessible::Label)
            related.append({label.Get(0, [this] { return new CellNameLabel(widget()); }), QAccessible::Label});
        return related;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        // The child is the view inside the popup, given whether the list is down or not, so
        // childCount can stay at 1.
        return index == 0 ? QAccessible::queryAccessibleInterface(Box().view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* wanted) const override
    {
        // Comparing pointers is enough, as Qt keeps one interface for an object and answers the
        // same one to each query.
        return wanted && wanted == child(0) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    // Pressed, the list drops down, or closes when it is down.
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void Act(const QString& action) override
    {
        // Both actions do the same; an unknown one must not open the list.
        if (action != showMenuAction() && action != pressAction())
            return;
        if (Box().view()->isVisible())
            Box().hidePopup();
        else
            Box().showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast holds because the constructor takes nothing but a QComboBox.
    QComboBox& Box() const { return *static_cast<QComboBox*>(widget()); }

    CAccessibleParts<int> label;
};

QAccessibleInterface* CellChoiceFactory(const QString&, QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    // Null for other objects lets Qt go on to the other factories.
    return box && IsInPlaceCellEditor(*box) ? new CellChoiceAccessible(box) : nullptr;
}

}  // namespace

void InstallCellEditorAccessibility()
{
    // A factory already installed is not added twice.
    QAccessible::installFactory(CellChoiceFactory);
}

QWidget* ShownCellEditor(const QAbstractItemView& view)
{
    const CCellEdit* editor = GetCurrentCellEdit();
    // An editor that is ending can still be visible while its list handles the notice, so it is
    // left out by its flag and not by its window alone.
    QWidget* window = editor && editor->IsInPlace() && !editor->IsEnding() ? editor->GetEditorWindow() : nullptr;
    return window && window->parentWidget() == view.viewport() && window->isVisible() ? window : nullptr;
}

}  // namespace MFCUtil
