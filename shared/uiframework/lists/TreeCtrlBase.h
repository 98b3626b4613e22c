#pragma once

// The base of every tree control: items with a text, a bitmap image and an
// application object; the item under a right click is selected before the
// context menu; an empty tree shows a text; the expanded and selected items can
// be saved and restored after the tree was refilled.

#include "foundation/String.h"
#include "foundation/Tree.h"

#include <QTreeWidget>

#include <map>

class QTreeWidgetItem;

namespace MFCUtil {

class CTreeCtrlBase : public QTreeWidget {
    Q_OBJECT

public:
    // Tree-item state bits kept by CTreeState.
    enum : unsigned {
        TVIS_SELECTED = 0x2,
        TVIS_EXPANDED = 0x20,
    };

    // The expanded and selected items of a tree by their texts; owns its children.
    class CTreeState : public Util::Tree<CTreeState> {
    public:
        explicit CTreeState(const Util::String& name = Util::String(), unsigned flags = 0);
        ~CTreeState() override;
        CTreeState(const CTreeState&) = delete;

        unsigned flags;
    };

    explicit CTreeCtrlBase(QWidget* parent = nullptr);

    // Appends an item below parent (the root when null) after insertAfter (the
    // last child when null), with the bitmap's image (none for id 0) and the
    // object as its data.
    virtual QTreeWidgetItem* InsertItem(const Util::String& text, void* object, int bitmapId,
                                        QTreeWidgetItem* parent = nullptr, QTreeWidgetItem* insertAfter = nullptr);
    void SetItemIconId(QTreeWidgetItem* item, int bitmapId);
    static void* GetItemData(const QTreeWidgetItem* item);

    // The n-th child (0 = first) of the item (the root when null); null when
    // there are fewer children.
    QTreeWidgetItem* GetChildAt(QTreeWidgetItem* item, int n) const;

    // point is in screen coordinates; (-1, -1) is a keyboard request: it
    // becomes the corner of the selected (else the first visible) item and the
    // answer is the selected item. Otherwise the answer is the item under it.
    QTreeWidgetItem* GetContextMenuPoint(QPoint& point) const;

    // The state of the item and its descendants (the root when null); the
    // caller owns the result.
    CTreeState* GetTreeState(QTreeWidgetItem* item = nullptr) const;
    // Re-applies a state taken from the root to the refilled tree, matching
    // items by their texts among siblings.
    void RestoreTreeState(const CTreeState* state, QTreeWidgetItem* item = nullptr);

    void SetEmptyText(const Util::String& text);
    const Util::String& GetEmptyText() const { return emptyText; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeWidgetItem* Resolve(QTreeWidgetItem* item) const;

    Util::String emptyText;
    std::map<int, QIcon> images;
};

}  // namespace MFCUtil
