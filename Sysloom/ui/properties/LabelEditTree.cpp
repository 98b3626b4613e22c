/*
 * Runs at most one name editor over a tree entry. OpenLabelEditor closes the previous editor and
 * starts a new one; its end comes back as WM_CELLEDITDONE, which OnWndMsg passes to the derived
 * tree's handlers. retryPending holds back the cancel handler from RetryLabelEdit until the next
 * open.
 */
#include "ui/properties/LabelEditTree.h"

#include "uiframework/lists/CellEdit.h"

#include <QTreeWidgetItem>

#include <algorithm>

using namespace MFCUtil;

CLabelEditTree::CLabelEditTree(QWidget* parent) : CTreeCtrlBase(parent), CWndHelper(this) {}

CLabelEditTree::~CLabelEditTree()
{
    delete labelEditor;
}

bool CLabelEditTree::event(QEvent* event)
{
    if (CWndHelper::OnEvent(event))
        return true;
    return CTreeCtrlBase::event(event);
}

void CLabelEditTree::CloseLabelEditor()
{
    if (labelEditor)
        labelEditor->CancelEdit();
}

void CLabelEditTree::OpenLabelEditor(QTreeWidgetItem* entry, CItem* item, const CItemType* nameType,
                                     const std::function<Util::String()>& start)
{
    // Cleared before the close, so that a cancel reported by the old editor still reaches the
    // derived tree.
    retryPending = false;
    CloseLabelEditor();
    // Called only after the close: start records the new edit, which the old editor's end must not
    // be taken for.
    const Util::String text = start();
    scrollToItem(entry);
    QRect area = visualItemRect(entry);
    area.setLeft(area.left() + iconSize().width() + 4);
    labelEditor = new CStringEdit(viewport(), nameType);
    labelEditor->SetItem(item);
    // At least as wide as a line edit of the font, and inside the list (the
    // editor grows to its height itself as the edit begins).
    area.setWidth(std::max(area.width(), labelEditor->sizeHint().width()));
    area.setRight(std::min(area.right(), viewport()->rect().right()));
    labelEditor->setGeometry(area);
    labelEditor->SetText(text);
    labelEditor->setAccessibleName(QStringLiteral("Name"));
    labelEditor->BeginEdit();
    labelEditor->selectAll();
    labelEditor->setFocus();
}

void CLabelEditTree::RetryLabelEdit(std::function<void()> restart)
{
    retryPending = true;
    // Queued, so restart runs from the event loop after the current handler has returned, and is
    // dropped if the tree is destroyed first.
    QMetaObject::invokeMethod(this, std::move(restart), Qt::QueuedConnection);
}

bool CLabelEditTree::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_CELLEDITDONE)
        return CWndHelper::OnWndMsg(message, wParam, lParam, result);
    auto* editor = dynamic_cast<CStringEdit*>(reinterpret_cast<CCellEdit*>(lParam));
    *result = 1;
    // A message from an editor already replaced, or with no edit recorded, is answered but changes
    // nothing.
    if (!editor || editor != labelEditor.data() || !IsLabelEditOpen())
        return true;
    if (wParam == 1)
        OnLabelEdited(editor->GetText());
    else if (!retryPending)
        OnLabelEditCancelled();
    return true;
}

#include "moc_LabelEditTree.cpp"
