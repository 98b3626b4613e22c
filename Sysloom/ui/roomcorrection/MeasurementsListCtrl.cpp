/*
 * Shows the measurement sets in rows that each carry a pointer to their record, and turns keys,
 * double clicks and the context menu into signals or plot windows. Column 0 is the name and column
 * n stands for layout n - 1, a shift the cell texts, the menu and the plot calls share. Creating,
 * deleting and measuring are left to whoever receives the signals; only a renamed cell writes to a
 * record here.
 */
#include "ui/roomcorrection/MeasurementsListCtrl.h"

#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "ui/roomcorrection/PlotMeasurementWindow.h"
#include "ui/roomcorrection/MenuChoice.h"
#include "ui/roomcorrection/RoomCorrectionImages.h"
#include "uiframework/app/Menus.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace Tulme {

using namespace MFCUtil;


CMeasurementsListCtrl::CMeasurementsListCtrl(QWidget* parent) : CTListCtrlBase<CMeasurement>(parent)
{
    SetEmptyText("No measurements are present. Click Start... to perform measurements, build correction files and "
                 "a profile that will be stored to the product. Alternatively, right-click to create a measurement "
                 "manually.");
    RegisterRoomCorrectionImages();
}

void CMeasurementsListCtrl::InsertColumns()
{
    // Columns go from the last to the first, so the remaining indices stay valid and the method
    // can be called again on a filled list.
    while (GetColumnCount() > 0)
        DeleteColumn(GetColumnCount() - 1);
    InsertColumn(0, "Measurement Set");
    for (int layout = 0; layout < CLayout::GetCount(); ++layout)
        InsertColumn(GetColumnCount(), CLayout::At(layout).GetName());
}

void CMeasurementsListCtrl::Refresh()
{
    // Rows hold bare pointers, so a row has to go before its measurement is deleted.
    std::vector<void*> rows;
    for (int i = 0; i < CMeasurement::GetCount(); ++i)
        rows.push_back(CMeasurement::GetAt(i));
    ReplaceRows(rows);
    SortByColumn(-1, SORT_TEXT);
}

Util::String CMeasurementsListCtrl::GetCellText(int row, int column)
{
    const CMeasurement* measurement = GetItemObject(row);
    if (!measurement)
        return {};
    if (column == 0)
        return measurement->GetName();
    // Column 1 is layout 0. A channel is named only if the layout has it and the set holds samples
    // for it, so two measured channels give two short names with a comma between.
    const int layout = column - 1;
    const CLayout& record = CLayout::At(layout);
    Util::String names;
    for (int k = 0; k < CLayout::channelCount; ++k) {
        if (!record.HasChannel(k) || !measurement->GetSamples(layout, k))
            continue;
        if (!names.empty())
            names += ",";
        names += record.GetChannelShortName(k);
    }
    return names.empty() ? Util::String("No channels measured") : names;
}

int CMeasurementsListCtrl::GetItemIconId(int /*row*/)
{
    return IDB_MEASUREMENT;
}

bool CMeasurementsListCtrl::CanEditCell(int /*row*/, int column)
{
    return column == 0;
}

void CMeasurementsListCtrl::EditCell(int /*row*/, int /*column*/)
{
    // Names are edited on the page's Rename command, not by a click.
}

void CMeasurementsListCtrl::BeginRename(int row)
{
    if (row >= 0 && row < GetRowCount())
        EditCellAsText(row, 0);
}

void CMeasurementsListCtrl::SetCellText(int row, int column, const Util::String& text)
{
    // An empty text is dropped and the old name stays.
    if (CMeasurement* measurement = GetItemObject(row); measurement && column == 0 && !text.empty())
        measurement->SetName(text);
}

void CMeasurementsListCtrl::OpenPlot(CMeasurement* measurement, int layout)
{
    // A click on the name column arrives as 0 - 1 = -1 and is raised to layout 0.
    CPlotMeasurementWindow::Open(measurement, std::max(layout, 0));
}

void CMeasurementsListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Without a selected row both keys go on to the base class, as does any other key.
    if (GetSelectedRow() >= 0 && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_F2)) {
        emit Command(event->key() == Qt::Key_Delete ? ID_DELETE : ID_RENAME);
        return;
    }
    CTListCtrlBase<CMeasurement>::keyPressEvent(event);
}

void CMeasurementsListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    int row = -1;
    int column = -1;
    const QPoint point = event->position().toPoint();
    if (HitTestCell(point.x(), point.y(), row, column))
        OpenPlot(GetItemObject(row), column - 1);
    CTListCtrlBase<CMeasurement>::mouseDoubleClickEvent(event);
}

int CMeasurementsListCtrl::ShowItemMenu(int x, int y, int row, int column, QMenu* /*menu*/)
{
    QMenu items;
    // New is greyed from 12 rows on, since 12 > 12 - 1; it is offered even where the click hit no
    // measurement.
    AppendMenuItem(&items, GetRowCount() > maxRows - 1 ? MF_GRAYED : MF_STRING, ID_NEW, QStringLiteral("&New"),
                   IDB_ADD);
    CMeasurement* measurement = GetItemObject(row);
    if (measurement) {
        AppendMenuItem(&items, MF_STRING, ID_RENAME, QStringLiteral("&Rename"));
        AppendMenuItem(&items, MF_STRING, ID_DELETE, QStringLiteral("&Delete"), IDB_DELETE);
        // The measuring entries need a layout. The name column names none, so it offers them only
        // when there is a single layout to mean.
        if (column >= 1 || (column == 0 && CLayout::GetCount() == 1)) {
            const unsigned measured = measurement->GetMeasuredCount(0) > 0 ? MF_STRING : MF_GRAYED;
            AppendMenuSeparator(&items);
            AppendMenuItem(&items, MF_STRING, ID_MEASURE, QStringLiteral("&Measure..."), IDB_MEASUREMENT);
            AppendMenuItem(&items, measured, ID_REMEASURE, QStringLiteral("R&e-measure..."));
            AppendMenuItem(&items, measured, ID_VIEW_PLOT, QStringLiteral("&View Plot"));
        }
    }
    AppendSortEntries(items);
    const int command = OfferedCommand(items, ShowContextMenu(&items, QPoint(x, y)));
    switch (command) {
    case ID_NEW:
    case ID_DELETE:
    case ID_RENAME:
        emit Command(command);
        break;
    case ID_MEASURE: emit MeasureSelected(false); break;
    case ID_REMEASURE: emit MeasureSelected(true); break;
    // This entry exists only with a measurement under the click, so the pointer is not null here;
    // column 0 again becomes layout 0 in OpenPlot.
    case ID_VIEW_PLOT: OpenPlot(measurement, column - 1); break;
    // What is none of the page's commands is left to the sort handling.
    default: HandleSortCommand(command); break;
    }
    return command;
}

}  // namespace Tulme

#include "moc_MeasurementsListCtrl.cpp"
