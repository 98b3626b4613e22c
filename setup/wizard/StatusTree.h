#pragma once

// The tree of the "Choose Components" page: one component tree with a check
// image per item. Ticking a group ticks its members, a group shows whether all,
// none or some members are ticked, a component is chosen in one of the two
// trees only, and choosing a downloadable version older than the local one
// asks first.

#include "uiframework/lists/TreeCtrlBase.h"

class CInstallInfo;
class CStatusPage;

class CStatusTree : public MFCUtil::CTreeCtrlBase {
    Q_OBJECT
public:
    enum : int { IDC_LOCAL = 1136, IDC_DOWNLOADABLE = 1137, ID_DETAILS = 1 };
    enum : int { CHECK_OFF = 0, CHECK_ON = 1, CHECK_PARTLY = 2 };

    CStatusTree(CStatusPage& page, bool local);

    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, CInstallInfo& record);
    void SetCheck(QTreeWidgetItem* item, int state);
    int GetCheck(const QTreeWidgetItem* item) const;
    QModelIndex IndexOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemAt(const QModelIndex& index) const;
    static CInstallInfo* GetRecord(const QTreeWidgetItem* item);
    // The first item below start (the root when null), depth first, whose
    // record's key is key.
    QTreeWidgetItem* FindItem(const Util::String& key, QTreeWidgetItem* start = nullptr) const;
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
    CStatusTree& Other() const;

    CStatusPage& page;
    bool local;
};
