#pragma once

// The connectors of one connection list (a product's or a card's) that pass a
// filter, one a row: "Connection", "Type" and "Connected To". The context menu
// changes the filter: connected or unconnected connectors, inputs or outputs,
// at least one of each always chosen.

#include "model/system/ConnectionType.h"
#include "ui/properties/WatchedRows.h"
#include "uiframework/lists/ListCtrlBase.h"

class CConnection;
class CConnections;
class QMenu;

class CConnectionList : public MFCUtil::CTListCtrlBase<CConnection, 0> {
    Q_OBJECT
public:
    // The picture of every row.
    enum : int { IDB_CONNECTION = 32471 };
    // The filter menu's commands.
    enum : int { ID_CONNECTED = 1, ID_UNCONNECTED = 2, ID_INPUT = 3, ID_OUTPUT = 4 };

    // The filter is copied; its state bit 1 lets unconnected connectors
    // through, bit 2 connected ones, its direction flags inputs and outputs.
    CConnectionList(CConnections* connections, const CConnectionType& filter, QWidget* parent = nullptr);

    // The filter that lets every connector through.
    static CConnectionType MatchAll();

    // The rows again from the connection list, sorted as the user last chose.
    void Fill();
    void Refresh() override { Fill(); }

    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;
    int ShowItemMenu(int x, int y, int row, int column, QMenu* menu) override;

    // The filter's entries, as the menu offers them now.
    void BuildFilterMenu(QMenu& menu) const;
    // A filter command toggles its choice and refills the list; any other
    // command changes nothing.
    void OnFilterCommand(int id);
    const CConnectionType& GetFilter() const { return filter; }

private:
    CConnectionType filter;
    CConnections* connections;
    // A connector that goes leaves the list at once.
    CWatchedRows<CConnection> watchedRows{*this};
    int connectionColumn = 0;
    int typeColumn = 1;
    int connectedToColumn = 2;
};

// The "Type" cell of a connector: its kind, then " input" or " output" (a
// connector that is both counts as an input).
Util::String ConnectionTypeText(const CConnection& connection);

// Sorts the list again by the column the user sorted by last, in the same
// direction; nothing when the user has not sorted it.
void ResortAsChosen(MFCUtil::CListCtrlBase& list);
