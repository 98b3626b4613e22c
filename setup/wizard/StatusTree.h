#pragma once

// The tree of the "Choose Components" page: one component tree with a check
// image per item. Ticking a group ticks its members, a group shows whether all,
// none or some members are ticked, a component is chosen in one of the two
// trees only, and choosing a downloadable version older than the local one
// asks first.

#include "uiframework/lists/TreeCtrlBase.h"

#include <array>
#include <unordered_map>

class CInstallInfo;
class CStatusPage;

class CStatusTree : public MFCUtil::CTreeCtrlBase {
    Q_OBJECT
public:
    enum : int { IDC_LOCAL = 1136, IDC_DOWNLOADABLE = 1137, ID_DETAILS = 1 };
    enum : int { CHECK_OFF = 0, CHECK_ON = 1, CHECK_PARTLY = 2 };

    CStatusTree(CStatusPage& page, bool local);
    ~CStatusTree() override;

    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, CInstallInfo& record);
    void SetCheck(QTreeWidgetItem* item, int state);
    int GetCheck(const QTreeWidgetItem* item) const;
    QModelIndex IndexOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemAt(const QModelIndex& index) const;
    static CInstallInfo* GetRecord(const QTreeWidgetItem* item);
    // The first item, depth first, whose record's key is key; looked up, not
    // walked to.
    QTreeWidgetItem* FindItem(const Util::String& key) const;
    void CheckChildren(QTreeWidgetItem* item, bool ticked);
    void UpdateParentCheck(QTreeWidgetItem* item);
    void PruneEmptyGroups(QTreeWidgetItem* item = nullptr);
    // Ticks an unticked item and unticks a ticked one, then updates the page.
    void Toggle(QTreeWidgetItem* item);
    // The "&Details" menu of an item; answers the command chosen.
    int ShowDetailsMenu(QTreeWidgetItem* item);
    // Whether "&Details" was offered enabled the last time the menu showed.
    bool detailsMenuEnabled = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SetImage(QTreeWidgetItem* item, int state);
    void CountInParent(const QTreeWidgetItem* item, int state, int change);
    int ChildrenIn(const QTreeWidgetItem* parent, int state) const;
    void ForgetItems(QTreeWidgetItem* parent, int first, int last);
    CStatusTree& Other() const;

    CStatusPage& page;
    bool local;
    // The first item of each key, depth first: made when first needed after
    // the items last came or went.
    mutable std::unordered_map<Util::String, QTreeWidgetItem*> firstItemOfKey;
    mutable bool itemsIndexed = false;
    // How many of a group's children are in each state, kept as items come,
    // change and go: a group's state follows a member's without a walk over
    // the other members. Kept beside the items, since a change to an item's
    // data would have the view measure it again.
    std::unordered_map<const QTreeWidgetItem*, std::array<int, 3>> childrenInState;
};
