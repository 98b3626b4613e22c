/*
 * Lists the connectors that match a filter and lets the context menu change that filter. Fill()
 * rebuilds the rows from the model, and each filter command ends in it, so rows and filter stay in
 * step. GetCellText works out a cell from the row's connector. The filter holds two pairs of
 * choices, state and direction, and the menu greys the last choice left in a pair.
 */
#include "ui/productspage/connections/ConnectionList.h"

#include "model/system/Connection.h"
#include "ui/productspage/connections/ConnectionPictures.h"
#include "uiframework/app/Menus.h"

#include <QAction>
#include <QMenu>

#include <utility>
#include <vector>

namespace {

// Bits of the filter's state mask, so they combine: 3 means both choices are on.
constexpr std::uint32_t kUnconnected = 1;
constexpr std::uint32_t kConnected = 2;

}  // namespace

void ResortAsChosen(MFCUtil::CListCtrlBase& list)
{
    // The header is asked for a direction only when there is a sort column; without one the
    // direction counts as ascending.
    const int column = list.GetSortColumn();
    const bool descending =
        column >= 0 && list.GetHeader()->GetSortDirection(column) == MFCUtil::CHeaderCtrlBase::SORT_DESCENDING;
    // The direction has to go along with the flags, or a list sorted downwards would turn round at
    // each refill.
    list.SortByColumn(-1, MFCUtil::CListCtrlBase::SORT_TEXT | MFCUtil::CListCtrlBase::SORT_NOCASE |
                              (descending ? MFCUtil::CListCtrlBase::SORT_DESCENDING : 0u));
}

Util::String ConnectionTypeText(const CConnection& connection)
{
    return Util::String::Format("%s %s", connection.GetType().GetKindName().c_str(),
                                connection.IsInput() ? " input" : " output");
}

CConnectionList::CConnectionList(CConnections* connections, const CConnectionType& filter, QWidget* parent)
    : CTListCtrlBase(parent), filter(filter), connections(connections)
{
    // GetItemIconId names this picture for each row, so it is registered before there are rows.
    // Further lists may repeat the call, as the work is done once.
    RegisterConnectionPictures();
    SetGridLines(true);
    SetEmptyText("No connections are present.");
    InsertColumn(connectionColumn, "Connection");
    InsertColumn(typeColumn, "Type");
    InsertColumn(connectedToColumn, "Connected To");
}

CConnectionType CConnectionList::MatchAll()
{
    // Every kind, both directions, connected or not.
    return CConnectionType::FlagPattern(ConnectorFlag::Directions);
}

void CConnectionList::Fill()
{
    // A null connection list simply gives no rows.
    std::vector<void*> rows;
    if (connections)
        for (CConnection* connection : *connections)
            if (connection->Matches(filter))
                rows.push_back(connection);
    ReplaceRows(rows);
    // The set of connectors has just been replaced, so the watch is set up again for the new rows.
    watchedRows.WatchRows();
    AutoSizeColumns(false);
    // Rows arrive in the order of the connection list, so the user's sort is applied after every
    // replacement.
    ResortAsChosen(*this);
}

Util::String CConnectionList::GetCellText(int row, int column)
{
    const CConnection* connection = GetItemObject(row);
    if (!connection)
        return {};
    if (column == connectionColumn)
        return connection->GetFullName();
    if (column == typeColumn)
        return ConnectionTypeText(*connection);
    if (column == connectedToColumn)
        return connection->GetPeerNames();
    return {};
}

int CConnectionList::GetItemIconId(int)
{
    return IDB_CONNECTION;
}

void CConnectionList::BuildFilterMenu(QMenu& menu) const
{
    using namespace MFCUtil;
    const std::uint32_t state = filter.GetStateMask();
    const std::uint64_t directions = filter.GetFlags() & ConnectorFlag::Directions;
    // An entry is ticked when its bit is set and greyed when that bit is the only one of its pair.
    // State 3 ticks both entries and leaves both usable; state 2 ticks and greys Connected, while
    // Unconnected stays free to be ticked.
    const auto flags = [](bool checked, bool greyed) {
        return (checked ? MF_CHECKED : MF_STRING) | (greyed ? MF_GRAYED : MF_STRING);
    };
    AppendMenuItem(&menu, flags(state & kConnected, state == kConnected), ID_CONNECTED, QStringLiteral("&Connected"));
    AppendMenuItem(&menu, flags(state & kUnconnected, state == kUnconnected), ID_UNCONNECTED,
                   QStringLiteral("&Unconnected"));
    // A caption between the two pairs, never a choice.
    AppendMenuItem(&menu, MF_GRAYED, 0, QStringLiteral("and..."));
    AppendMenuItem(&menu, flags(directions & ConnectorFlag::Input, directions == ConnectorFlag::Input), ID_INPUT,
                   QStringLiteral("&Input"));
    AppendMenuItem(&menu, flags(directions & ConnectorFlag::Output, directions == ConnectorFlag::Output), ID_OUTPUT,
                   QStringLiteral("&Output"));
    // The entries are the list's own, not commands: the command state a menu
    // takes before it opens must not change them.
    std::vector<std::pair<QAction*, bool>> states;
    for (QAction* entry : menu.actions())
        states.emplace_back(entry, entry->isEnabled());
    // The lambda keeps its own copy of the states, because the vector is gone by the time the menu
    // opens. The menu is also the context object, so the connection ends with it.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [states] {
        for (const auto& [entry, enabled] : states)
            entry->setEnabled(enabled);
    });
}

int CConnectionList::ShowItemMenu(int x, int y, int row, int column, QMenu* menu)
{
    BuildFilterMenu(*menu);
    // The filter entries must be in the menu before the base class shows it. The chosen command is
    // acted on here and still returned to the caller.
    const int command = CTListCtrlBase::ShowItemMenu(x, y, row, column, menu);
    OnFilterCommand(command);
    return command;
}

void CConnectionList::OnFilterCommand(int id)
{
    switch (id) {
    case ID_CONNECTED:
        filter.ToggleStateMask(kConnected);
        break;
    case ID_UNCONNECTED:
        filter.ToggleStateMask(kUnconnected);
        break;
    case ID_INPUT:
        filter.ToggleFlags(static_cast<std::uint32_t>(ConnectorFlag::Input), 0);
        break;
    case ID_OUTPUT:
        filter.ToggleFlags(static_cast<std::uint32_t>(ConnectorFlag::Output), 0);
        break;
    default:
        // Leaving here skips the refill, so rows are not rebuilt for a command that is not the
        // filter's.
        return;
    }
    Fill();
}

#include "moc_ConnectionList.cpp"
