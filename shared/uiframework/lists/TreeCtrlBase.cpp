/*
 * Fills a one-column Qt tree whose items carry an object address and an icon, and saves its
 * expanded and current items so they can be put back after a refill. InsertItem builds an item and
 * takes its icon from a cache kept per control, and GetItemData reads the address back.
 * GetTreeState copies the tree into nested states by item text, and RestoreTreeState walks the
 * refilled tree against that copy, so it must run after the items are inserted. A null item stands
 * for the invisible root throughout, which lets top-level items be handled like other children.
 */
#include "uiframework/lists/TreeCtrlBase.h"

#include "uiframework/resources/BitmapResource.h"
#include "uiframework/core/Text.h"
#include "uiframework/lists/TreeCtrlAccessible.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

namespace MFCUtil {

namespace {

Util::String ItemText(const QTreeWidgetItem* item)
{
    return ToLatin1(item->text(0));
}

}  // namespace

CTreeCtrlBase::CTreeState::CTreeState(const Util::String& name, unsigned flags)
    : Util::Tree<CTreeState>(name), flags(flags)
{
}

CTreeCtrlBase::CTreeState::~CTreeState()
{
    // The first child is fetched anew on each pass because the previous one has left the list; the
    // loop ends only when RemoveChild has taken them all out.
    while (CTreeState* child = GetFirstChild())
        RemoveChild(child, true);
}

CTreeCtrlBase::CTreeCtrlBase(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    // Names are never cut: the column is as wide as its widest item (at least
    // the view's width) and the view scrolls sideways when that is wider.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    InstallTreeAccessibility();
}

void CTreeCtrlBase::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    // The minimum follows the view: in a view 300 wide, a widest item of 180 gives a column of
    // 300, while one of 450 gives 450 and sideways scrolling.
    header()->setMinimumSectionSize(viewport()->width());
}

QTreeWidgetItem* CTreeCtrlBase::Resolve(QTreeWidgetItem* item) const
{
    return item ? item : invisibleRootItem();
}

QTreeWidgetItem* CTreeCtrlBase::InsertItem(const Util::String& text, void* object, int bitmapId,
                                           QTreeWidgetItem* parent, QTreeWidgetItem* insertAfter)
{
    QTreeWidgetItem* under = Resolve(parent);
    auto* item = new QTreeWidgetItem(QStringList(ToQString(text)));
    int at = under->childCount();
    // An insertAfter that is not a direct child of this parent is ignored and the item goes last.
    // With three children and insertAfter the second (index 1), the new item lands at index 2.
    if (insertAfter && under->indexOfChild(insertAfter) >= 0)
        at = under->indexOfChild(insertAfter) + 1;
    under->insertChild(at, item);
    SetItemIconId(item, bitmapId);
    // Only the address is stored, as an integer; GetItemData must read the same role and type.
    // Nothing here deletes the object when the item goes.
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    return item;
}

void CTreeCtrlBase::SetItemIconId(QTreeWidgetItem* item, int bitmapId)
{
    if (bitmapId == 0 || !item)
        return;
    // Items with the same id share one icon, loaded on first use. Id 0 returns before this and
    // leaves an icon set earlier in place.
    auto found = images.find(bitmapId);
    if (found == images.end()) {
        const QPixmap image = LoadBitmapResource(bitmapId);
        Util::Check(!image.isNull());
        found = images.emplace(bitmapId, QIcon(image)).first;
    }
    item->setIcon(0, found->second);
}

void* CTreeCtrlBase::GetItemData(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<void*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* CTreeCtrlBase::GetChildAt(QTreeWidgetItem* item, int n) const
{
    QTreeWidgetItem* parent = Resolve(item);
    if (!Util::Check(n >= 0 && n < parent->childCount()))
        return nullptr;
    return parent->child(n);
}

QTreeWidgetItem* CTreeCtrlBase::GetContextMenuPoint(QPoint& point) const
{
    if (point == QPoint(-1, -1)) {
        QTreeWidgetItem* selected = currentItem();
        QTreeWidgetItem* shown = selected ? selected : itemAt(0, 0);
        const QPoint corner = shown ? visualItemRect(shown).topLeft() : QPoint(0, 0);
        // Item rectangles are in viewport coordinates, while callers expect a screen position.
        point = viewport()->mapToGlobal(corner);
        return selected;
    }
    return itemAt(viewport()->mapFromGlobal(point));
}

CTreeCtrlBase::CTreeState* CTreeCtrlBase::GetTreeState(QTreeWidgetItem* item) const
{
    CTreeState* state = nullptr;
    if (!item) {
        state = new CTreeState();
    } else {
        unsigned flags = 0;
        // The flag records the current item, so a saved tree has at most one state carrying it.
        if (item == currentItem())
            flags |= TVIS_SELECTED;
        if (item->isExpanded())
            flags |= TVIS_EXPANDED;
        state = new CTreeState(ItemText(item), flags);
    }
    QTreeWidgetItem* parent = Resolve(item);
    for (int i = 0; i < parent->childCount(); ++i)
        state->InsertChild(GetTreeState(parent->child(i)));
    return state;
}

void CTreeCtrlBase::RestoreTreeState(const CTreeState* state, QTreeWidgetItem* item)
{
    if (!state)
        return;
    if (item) {
        const Util::String text = ItemText(item);
        if (state->GetName() != text) {
            const CTreeState* parent = state->GetParent();
            state = nullptr;
            for (const CTreeState* sibling = parent ? parent->GetFirstChild() : nullptr; sibling;
                 sibling = sibling->GetNextSibling()) {
                // Among siblings with equal texts the first state found is used.
                if (sibling->GetName() == text) {
                    state = sibling;
                    break;
                }
            }
            if (!state)
                return;
        }
        // Flags are only ever applied, not cleared: an item already open stays open even if its
        // state was closed.
        if (state->flags & TVIS_EXPANDED)
            item->setExpanded(true);
        if (state->flags & TVIS_SELECTED)
            setCurrentItem(item);
    }
    const CTreeState* firstChild = state->GetFirstChild();
    if (!firstChild)
        return;
    QTreeWidgetItem* parent = Resolve(item);
    // Every child starts from the first saved state and looks for its own among that state's
    // siblings. With A, B, C saved and B, X refilled, B is found by the search, while X has no
    // match and its branch is left alone.
    for (int i = 0; i < parent->childCount(); ++i)
        RestoreTreeState(firstChild, parent->child(i));
}

void CTreeCtrlBase::SetEmptyText(const Util::String& text)
{
    emptyText = text;
    viewport()->update();
}

void CTreeCtrlBase::mousePressEvent(QMouseEvent* event)
{
    // A left press arriving while another widget holds the mouse grab is dropped, so it changes
    // nothing in the tree.
    if (event->button() == Qt::LeftButton && QWidget::mouseGrabber() && QWidget::mouseGrabber() != viewport())
        return;
    if (event->button() == Qt::RightButton) {
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint()))
            setCurrentItem(item);
    }
    QTreeWidget::mousePressEvent(event);
}

void CTreeCtrlBase::paintEvent(QPaintEvent* event)
{
    // The tree paints first, since its background would otherwise cover the text.
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() != 0 || emptyText.empty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(viewport()->rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     ToQString(emptyText));
}

}  // namespace MFCUtil

#include "moc_TreeCtrlBase.cpp"
