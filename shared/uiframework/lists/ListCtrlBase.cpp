/*
 * Turns a tree view into a flat, single-selection list with ticks, its own sorting and in-place
 * editing. Each row is an Info record held by the list model, and texts are asked for through
 * GetCellText. Mouse, keys, header and context menu all end in the same few operations (SelectRow,
 * TickRow, SortByColumn, EditCell), and derived lists supply the hooks these call. BeginCellEdit
 * opens an editor and notes its cell; the editor reports back by WM_CELLEDITDONE, which
 * OnCellEditDone answers. The bulkDeletion flag keeps the selection handler quiet while rows are
 * cleared or replaced.
 */
#include "uiframework/lists/ListCtrlBase.h"

#include "uiframework/resources/BitmapResource.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/lists/ListCtrlAccessible.h"
#include "uiframework/resources/ImageList.h"
#include "uiframework/lists/ListModel.h"
#include "uiframework/app/Menus.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace MFCUtil {

namespace {

// A cell's part of a sort key: whole numbers as "%010d", other texts as they are.
Util::String SortKeyPart(const Util::String& text)
{
    int number = 0;
    // Padding makes text order follow number order for values from zero up: 9 becomes 0000000009
    // and sorts before 0000000010, where plain "9" would come after "10".
    if (text.ToInt(number))
        return Util::String::Format("%010d", number);
    return text;
}

// The image lists are shared by all lists, so only the first list made fills them.
void LoadSharedImages()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    GetHeaderImageList().AddIconId(IDI_SORT_UP);
    GetHeaderImageList().AddIconId(IDI_SORT_DOWN);
    for (int id : {IDB_CHECK_OFF, IDB_CHECK_ON, IDB_RADIO_OFF, IDB_RADIO_ON, IDB_CHECK_OFF_DISABLED,
                   IDB_CHECK_ON_DISABLED, IDB_RADIO_OFF_DISABLED, IDB_RADIO_ON_DISABLED})
        GetRowImageList().AddIconId(id);
}

}  // namespace

CListCtrlBase::CListCtrlBase(QWidget* parent)
    : CWndMixin<QTreeView>(parent), headerCtrl(new CHeaderCtrlBase(this)), listModel(new CListModel(*this))
{
    SetWindowClassName(this, "SysListView32");
    setHeader(headerCtrl);
    setModel(listModel);
    connect(headerCtrl, &QHeaderView::sectionClicked, this, &CListCtrlBase::OnColumnClick);
    // setModel has just made this selection model. Giving the view another model later would leave
    // this connection on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                if (bulkDeletion)
                    return;
                for (const QModelIndex& index : deselected.indexes())
                    InvalidateRow(index.row());
                for (const QModelIndex& index : selected.indexes()) {
                    // Whole rows are selected, so the selection holds an index for each column;
                    // taking column 0 alone calls OnSelectRow once per row.
                    if (index.column() == 0) {
                        InvalidateRow(index.row());
                        OnSelectRow(index.row());
                    }
                }
            });
    // Scrolling by hand would slide the cells away from under an open editor. The signal comes
    // from user actions only, so the scrollTo in BeginCellEdit does not end the edit it is
    // starting.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [] { EndActiveCellEdit(); });
    InitList();
    InstallListAccessibility();
}

CListCtrlBase::~CListCtrlBase()
{
    // Editors in the viewport go first, so that their last notice still finds the list.
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (dynamic_cast<CCellEdit*>(child))
            delete child;
    }
    // The derived list is already destroyed here, so the selection handler must not run its hooks
    // while the rows go.
    bulkDeletion = true;
    listModel->RemoveAllRows();
    columnCount = 0;
}

void CListCtrlBase::InitList()
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // The view measures one row and uses its height for all, so rows of different heights are not
    // possible.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The toolkit's own editors stay shut; a cell is edited only through EditCell and
    // BeginCellEdit.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    // The list sorts by its own keys, not the view's; turning the view's
    // sorting off also hides the header's arrow, which the list does show.
    setSortingEnabled(false);
    headerCtrl->setSortIndicatorShown(true);
    headerCtrl->setSectionsClickable(!noSortHeader);
    LoadSharedImages();
}

void CListCtrlBase::Refresh()
{
}

int CListCtrlBase::ShowItemMenu(int x, int y, int, int, QMenu* menu)
{
    return ShowContextMenu(menu, QPoint(x, y));
}

void CListCtrlBase::OnDoubleClickRow(int)
{
}

void CListCtrlBase::SetItemCheck(int row, bool checked)
{
    Info* info = GetInfo(row);
    if (!Util::Check(info != nullptr))
        return;
    // The record is changed before the reader is told, because the reader then asks for the new
    // state. A row whose tick stays the same is redrawn but not reported.
    const auto set = [this](int each, bool ticked) {
        Info* record = GetInfo(each);
        const bool changed = record->checked != ticked;
        record->checked = ticked;
        InvalidateRow(each);
        if (changed)
            TellRowTickChanged(*this, each);
    };
    // Ticking a radio row unticks all the others. With row 0 ticked, ticking row 2 reports rows 0
    // and 2 and leaves row 1 unreported. Unticking a radio row touches that row alone, so none may
    // be ticked afterwards.
    if (radioMode && checked) {
        for (int other = 0; other < GetRowCount(); ++other)
            set(other, other == row);
        return;
    }
    set(row, checked);
}

// The user's way to tick, shared by mouse, space bar and screen reader. A disabled list or row is
// left alone here, while SetItemCheck has no such test, so code can still tick a disabled row.
void CListCtrlBase::TickRow(int row)
{
    if (!isEnabled() || !GetItemEnabled(row))
        return;
    if (radioMode && !GetItemCheck(row))
        SetItemCheck(row, true);
    else if (checkImagesShown)
        SetItemCheck(row, !GetItemCheck(row));
}

void CListCtrlBase::SetItemEnabled(int row, bool enabled)
{
    Info* info = GetInfo(row);
    if (!Util::Check(info != nullptr))
        return;
    info->enabled = enabled;
    InvalidateRow(row);
}

QIcon CListCtrlBase::GetItemIcon(int)
{
    return QIcon();
}

int CListCtrlBase::GetItemIconId(int row)
{
    // Zero means no image, and AutoSizeColumns relies on that. Radio mode alone is not enough to
    // show one.
    if (!checkImagesShown)
        return 0;
    const Info* info = GetInfo(row);
    // A disabled list shows all its rows with the disabled images, whatever their own flags say.
    const bool enabled = isEnabled() && info && info->enabled;
    const bool checked = info && info->checked;
    if (enabled)
        return radioMode ? (checked ? IDB_RADIO_ON : IDB_RADIO_OFF) : (checked ? IDB_CHECK_ON : IDB_CHECK_OFF);
    return radioMode ? (checked ? IDB_RADIO_ON_DISABLED : IDB_RADIO_OFF_DISABLED)
                     : (checked ? IDB_CHECK_ON_DISABLED : IDB_CHECK_OFF_DISABLED);
}

bool CListCtrlBase::CanDeleteRow(int)
{
    return false;
}

void CListCtrlBase::OnSelectRow(int)
{
}

void CListCtrlBase::AutoSizeColumns(bool stretchLast)
{
    const QFontMetrics metrics(font());
    const int rows = GetRowCount();
    const int last = columnCount - 1;
    // A column to be stretched is left out here, since its width depends on what the others take.
    for (int column = stretchLast ? last - 1 : last; column >= 0; --column) {
        int width = metrics.horizontalAdvance(ToQString(headerCtrl->GetItemText(column))) + 5;
        // Room for the sort arrow counts with the heading only, so a sorted column with long cell
        // texts may need no extra width.
        if (column == sortColumn)
            width += 26;
        bool anyImage = false;
        for (int row = 0; row < rows; ++row) {
            width = std::max(width, GetCellTextWidth(row, column, &metrics));
            // One row with an image is enough to reserve the space, so the search stops at the
            // first.
            if (column == 0 && !anyImage)
                anyImage = GetItemIconId(row) != 0;
        }
        if (anyImage)
            width += CHECK_AREA_WIDTH;
        // For an unsorted column with a heading of 40 pixels and a widest text of 60, the result
        // is max(40 + 5, 60) + 18 = 78. Sorted, it is max(40 + 5 + 26, 60) + 18 = 89.
        setColumnWidth(column, width + 18);
    }
    if (stretchLast && last >= 0) {
        int used = 0;
        for (int column = 0; column < last; ++column)
            used += columnWidth(column);
        const int headingWidth = metrics.horizontalAdvance(ToQString(headerCtrl->GetItemText(last))) + 18;
        // The last column fills what is left but never cuts its heading. In a viewport of 300 with
        // 220 used and a heading of 70, it gets max(80, 70 + 18) = 88, and the list becomes wider
        // than its viewport.
        setColumnWidth(last, std::max(viewport()->width() - used, headingWidth));
    }
    viewport()->update();
}

int CListCtrlBase::GetCellTextWidth(int row, int column, const QFontMetrics* metrics)
{
    // Callers measuring many cells pass their metrics, so that they are not made anew for each
    // cell; without them the method calls itself once with its own.
    if (!metrics) {
        const QFontMetrics own(font());
        return GetCellTextWidth(row, column, &own);
    }
    return metrics->horizontalAdvance(ToQString(GetCellText(row, column)));
}

// The object is kept as a bare pointer that nothing here deletes; only the record around it is
// owned. The caller must keep the object alive as long as the row uses it.
int CListCtrlBase::AddItem(void* object)
{
    auto info = std::make_unique<Info>();
    info->object = object;
    return listModel->AppendRow(std::move(info));
}

void CListCtrlBase::SortByColumn(int column, unsigned flags)
{
    // Column -1 sorts again by the column used last, for instance after rows were added; if there
    // was none, nothing happens.
    if (column != -1)
        sortColumn = column;
    column = sortColumn;
    if (column == -1)
        return;
    // Keys belong to records, not row numbers, because the rows move during the sort. Building
    // them beforehand also asks for each text once rather than at every comparison.
    std::map<const Info*, Util::String> keys;
    for (int row = 0; row < GetRowCount(); ++row) {
        Util::String key;
        if (flags & SORT_IMAGE)
            key = Util::String::Format("%08x%s", static_cast<unsigned>(GetItemIconId(row)),
                                       GetCellText(row, column).c_str());
        else
            key = SortKeyPart(GetCellText(row, column));
        // The other columns follow from left to right and decide between equal cells. Sorting a
        // row "Bass", "7" by column 1 gives the key "0000000007Bass".
        for (int other = 0; other < columnCount; ++other) {
            if (other != column)
                key += SortKeyPart(GetCellText(row, other));
        }
        // Lower case has to come before the bytes are turned round below, since afterwards they
        // are no longer letters.
        if (flags & SORT_NOCASE)
            key.MakeLower();
        if (flags & SORT_DESCENDING) {
            // Turning each byte round lets the same ascending comparison sort downwards: 'a' (97)
            // becomes 159 and 'b' (98) becomes 158, so b now comes first.
            for (char& byte : key)
                byte = static_cast<char>(256 - static_cast<unsigned char>(byte));
        }
        keys[GetInfo(row)] = std::move(key);
    }
    listModel->SortRows([&keys](const Info* a, const Info* b) { return keys[a] < keys[b]; });
    // Every column is set, not just the sorted one, so that the header forgets the direction of
    // the column sorted before.
    for (int other = 0; other < columnCount; ++other)
        headerCtrl->SetSortArrow(other, other != column ? CHeaderCtrlBase::SORT_NONE
                                        : (flags & SORT_DESCENDING) ? CHeaderCtrlBase::SORT_DESCENDING
                                                                    : CHeaderCtrlBase::SORT_ASCENDING);
}

void CListCtrlBase::OnColumnClick(int column)
{
    setUpdatesEnabled(false);
    // Clicks on one column alternate: ascending, descending, ascending again. A click on another
    // column starts with ascending.
    if (column == sortColumn && headerCtrl->GetSortDirection(column) == CHeaderCtrlBase::SORT_ASCENDING)
        SortByColumn(column, SORT_DESCENDING | SORT_TEXT);
    else
        SortByColumn(column, SORT_TEXT);
    // Sized after sorting, because the newly sorted column needs room for its arrow. Updates are
    // held back so that both changes are painted together.
    AutoSizeColumns(false);
    setUpdatesEnabled(true);
}

void CListCtrlBase::OnDeleteItem(int row)
{
    const int count = GetRowCount();
    listModel->RemoveRow(row);
    if (!emptyText.empty() && count == 1)
        viewport()->update();
    if (count > 1 && !bulkDeletion) {
        // The count was taken before the removal, so count - 2 is the last row left. Of 5 rows,
        // deleting row 4 selects min(4, 3) = 3, and deleting row 1 selects the row that moved up
        // into its place.
        SelectRow(std::min(row, count - 2));
        setFocus();
    }
}

bool CListCtrlBase::CanEditCell(int, int)
{
    return false;
}

bool CListCtrlBase::IsCellDisabled(int, int)
{
    return false;
}

bool CListCtrlBase::ValidateCellText(int, int, const Util::String&)
{
    return true;
}

void CListCtrlBase::SetCellText(int, int, const Util::String&)
{
}

void CListCtrlBase::EditCell(int, int)
{
    Util::BreakIfDebugging();  // an editable list must override it
}

bool CListCtrlBase::HasPrintableRows()
{
    for (int row = 0; row < GetRowCount(); ++row) {
        if (IsRowPrinted(row))
            return true;
    }
    return false;
}

int CListCtrlBase::GetPrintCellFormat(int, int)
{
    return Qt::TextWordWrap | Qt::AlignBottom;
}

bool CListCtrlBase::IsRowPrinted(int)
{
    return true;
}

bool CListCtrlBase::IsJoinedToNextCell(int, int)
{
    return false;
}

int CListCtrlBase::ShowContextMenu(QMenu* menu, QPoint point)
{
    AppendSortEntries(*menu);
    const int command = CWndMixin<QTreeView>::ShowContextMenu(menu, point);
    // A sort chosen from the menu is carried out here, and the caller gets 0 so that it does not
    // take the number for a command of its own.
    return HandleSortCommand(command) ? 0 : command;
}

void CListCtrlBase::AppendSortEntries(QMenu& menu) const
{
    if (menu.actions().isEmpty() || noSortHeader)
        return;
    // A list that added them itself before the menu shows gets them once.
    for (const QAction* item : menu.actions()) {
        // A submenu is recognised by its first entry, which carries the number of column 0, and a
        // single entry by its own data.
        const int data = item->menu() && !item->menu()->actions().isEmpty() ? item->menu()->actions().front()->data().toInt()
                                                                            : item->data().toInt();
        if (data == SORT_COMMAND)
            return;
    }
    menu.addSeparator();
    QList<QAction*> entries;
    if (columnCount < 2) {
        entries.append(menu.addAction(QStringLiteral("Sort b&y ") + listModel->GetHeading(0)));
        entries.back()->setData(SORT_COMMAND);
    } else {
        QMenu* submenu = menu.addMenu(QStringLiteral("Sort b&y"));
        for (int column = 0; column < columnCount; ++column) {
            entries.append(submenu->addAction(listModel->GetHeading(column)));
            // The column travels in the command number: SORT_COMMAND + 2 is column 2, and
            // HandleSortCommand subtracts the base again.
            entries.back()->setData(SORT_COMMAND + column);
        }
        AssignMenuMnemonics(submenu, QString());
    }
    // The sort entries are the list's own, not commands: the command state the
    // menu takes before it opens must not disable them.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [entries] {
        for (QAction* entry : entries)
            entry->setEnabled(true);
    });
}

bool CListCtrlBase::HandleSortCommand(int command)
{
    // Only as many numbers as there are columns belong to sorting: with 3 columns SORT_COMMAND + 3
    // is passed on to the caller.
    if (command < SORT_COMMAND || command >= SORT_COMMAND + columnCount)
        return false;
    SortByColumn(command - SORT_COMMAND, SORT_TEXT | SORT_NOCASE);
    return true;
}

bool CListCtrlBase::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The sender must supply a result, as the answer is written through it. The lParam has to be
    // made from a CCellEdit pointer, not a QWidget one: an editor inherits from both, and the two
    // addresses can differ.
    if (message == WM_CELLEDITDONE) {
        *result = OnCellEditDone(wParam, reinterpret_cast<CCellEdit*>(lParam));
        return true;
    }
    return CWndMixin<QTreeView>::OnWndMsg(message, wParam, lParam, result);
}

bool CListCtrlBase::Create(const QRect& rectangle, CWndHelper& parent, int id)
{
    if (!Util::Check(parent.GetWindow() != nullptr))
        return false;
    setParent(parent.GetWindow());
    setGeometry(rectangle);
    SetControlId(this, id);
    // Needed because setParent hides the widget, even one that was visible.
    show();
    return true;
}

bool CListCtrlBase::CreateFromPlaceholder(CWndHelper& parent, int id)
{
    QRect rectangle;
    if (!parent.TakePlaceholder(id, rectangle)) {
        Util::BreakIfDebugging();
        return false;
    }
    return Create(rectangle, parent, id);
}

bool CListCtrlBase::InsertColumn(int index, const Util::String& heading, int format, int width)
{
    if (!listModel->InsertColumn(index, ToQString(heading), format))
        return false;
    // The count is kept beside the model, so it changes only once the model has accepted the
    // column; DeleteColumn does the same.
    ++columnCount;
    // An index past the end means the last column: inserting at 9 into a list of 2 sets the width
    // of column 2. A negative width leaves the default.
    if (width >= 0)
        setColumnWidth(std::min(index, columnCount - 1), width);
    return true;
}

bool CListCtrlBase::DeleteColumn(int index)
{
    if (!listModel->RemoveColumn(index))
        return false;
    --columnCount;
    return true;
}

int CListCtrlBase::GetRowCount() const
{
    return listModel->rowCount();
}

void CListCtrlBase::DeleteAll()
{
    bulkDeletion = true;
    listModel->RemoveAllRows();
    bulkDeletion = false;
    // Taken from the end, so that the indexes still to come do not shift.
    for (int column = columnCount - 1; column >= 0; --column)
        listModel->RemoveColumn(column);
    columnCount = 0;
    viewport()->update();
}

// The new records are built first and handed to the model in one step. Ticks and disabled flags of
// the old rows go with their records, and OnSelectRow is not called for the change.
void CListCtrlBase::ReplaceRows(const std::vector<void*>& objects)
{
    std::vector<std::unique_ptr<Info>> rows;
    rows.reserve(objects.size());
    for (void* object : objects) {
        rows.push_back(std::make_unique<Info>());
        rows.back()->object = object;
    }
    bulkDeletion = true;
    listModel->ReplaceRows(std::move(rows));
    bulkDeletion = false;
    viewport()->update();
}

bool CListCtrlBase::DeleteRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return false;
    const int selected = GetSelectedRow();
    listModel->RemoveRow(row);
    if (bulkDeletion)
        return true;
    // The selection is kept by number. With row 2 of 5 selected and deleted, row 2 is selected
    // again, which now holds the former row 3; after deleting the last row no row is selected
    // here.
    if (selected != -1 && selected < GetRowCount())
        SelectRow(selected);
    if (GetRowCount() == 0 && !emptyText.empty())
        viewport()->update();
    return true;
}

bool CListCtrlBase::DeleteItem(int row)
{
    if (row < 0 || row >= GetRowCount())
        return false;
    // The range is tested before the call because OnDeleteItem does not test it.
    OnDeleteItem(row);
    return true;
}

CListCtrlBase::Info* CListCtrlBase::GetInfo(int row) const
{
    return listModel->GetInfo(row);
}

void* CListCtrlBase::GetItemObject(int row) const
{
    const Info* info = GetInfo(row);
    return info ? info->object : nullptr;
}

bool CListCtrlBase::GetItemCheck(int row) const
{
    const Info* info = GetInfo(row);
    return info && info->checked;
}

bool CListCtrlBase::GetItemEnabled(int row) const
{
    const Info* info = GetInfo(row);
    return info && info->enabled;
}

int CListCtrlBase::GetSelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    int first = rows.front().row();
    for (const QModelIndex& index : rows)
        first = std::min(first, index.row());
    return first;
}

void CListCtrlBase::SelectRow(int row)
{
    // Only -1 clears the selection; other rows out of range leave it as it is.
    if (row == -1) {
        selectionModel()->clear();
        return;
    }
    if (row < 0 || row >= GetRowCount())
        return;
    // Selecting a row from code also moves the keyboard focus to the list.
    setFocus();
    const QModelIndex index = listModel->index(row, 0);
    // This sets off the selection handler and so OnSelectRow, but not when the row was already the
    // selected one.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

QRect CListCtrlBase::GetCellRect(int row, int column) const
{
    if (row < 0 || row >= GetRowCount())
        return QRect();
    // Column -1 asks for the whole row.
    if (column == -1) {
        QRect bounds;
        for (int each = 0; each < columnCount; ++each)
            bounds = bounds.united(visualRect(listModel->index(row, each)));
        return bounds;
    }
    QRect cell = visualRect(listModel->index(row, column));
    // A column running past the visible area is cut at its edge, so that an editor over it stays
    // in view. The right edge of a rectangle is inclusive: in a viewport 300 wide it is at most
    // 299.
    cell.setRight(std::min(cell.right(), viewport()->width() - 1));
    if (column == 0) {
        // An editor over the cell leaves the row's image (its check box) free.
        const QRect text = RowImagePart(row, QStyle::SE_ItemViewItemText);
        // Without an image the nominal width is still kept free, matching the area in which
        // HitTestRow takes clicks.
        cell.setLeft(text.isValid() ? std::max<int>(text.left(), CHECK_AREA_WIDTH) : CHECK_AREA_WIDTH);
    }
    return cell;
}

// Asks the style where it puts the image or the text of a row's first cell. The option is filled
// with the row's text, icon size and both features because the style's layout depends on them. The
// result is empty when the row has no image.
QRect CListCtrlBase::RowImagePart(int row, QStyle::SubElement part) const
{
    const QModelIndex index = listModel->index(row, 0);
    const QVariant image = listModel->data(index, Qt::DecorationRole);
    if (!image.isValid())
        return QRect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = iconSize();
    option.text = listModel->data(index, Qt::DisplayRole).toString();
    return style()->subElementRect(part, &option, this);
}

void CListCtrlBase::InvalidateCell(int row, int column)
{
    viewport()->update(GetCellRect(row, column));
}

void CListCtrlBase::InvalidateRow(int row)
{
    listModel->RowChanged(row);
}

int CListCtrlBase::HitTestRow(int x, int y) const
{
    const QModelIndex index = indexAt(QPoint(x, y));
    if (!index.isValid())
        return -1;
    // The check-image area: at least its nominal width, and all of the image
    // as the style places it.
    const QRect image = RowImagePart(index.row(), QStyle::SE_ItemViewItemDecoration);
    // The right edge is inclusive, hence the 1: an image ending at pixel 21 makes the area 22
    // wide, if that exceeds the nominal width. A click further right answers -1 even though it is
    // on a row.
    const int areaRight = std::max<int>(CHECK_AREA_WIDTH, image.isValid() ? image.right() + 1 : 0);
    return x < areaRight ? index.row() : -1;
}

bool CListCtrlBase::HitTestCell(int x, int y, int& row, int& column) const
{
    row = -1;
    column = -1;
    const QModelIndex index = indexAt(QPoint(x, y));
    if (!index.isValid())
        return false;
    row = index.row();
    column = index.column();
    return true;
}

void CListCtrlBase::FindNextEditableCell(int& row, int& column, bool backwards) const
{
    // CanEditCell is not const, since derived lists override it freely.
    auto* self = const_cast<CListCtrlBase*>(this);
    const int rows = GetRowCount();
    row = editRow;
    column = editColumn;
    if (rows == 0 || columnCount == 0 || row < 0 || column < 0) {
        row = column = -1;
        return;
    }
    // Walks cell by cell from the edited one and wraps at both ends. With 2 rows of 3 columns,
    // forwards from row 1, column 2 leads to row 0, column 0, and backwards the other way. Coming
    // back to the start means no other cell can be edited, and both answers are -1. That stop
    // relies on the edited cell still being within the list.
    for (;;) {
        if (backwards) {
            if (--column < 0) {
                column = columnCount - 1;
                row = row == 0 ? rows - 1 : row - 1;
            }
        } else if (++column >= columnCount) {
            column = 0;
            row = row + 1 >= rows ? 0 : row + 1;
        }
        if (row == editRow && column == editColumn) {
            row = column = -1;
            return;
        }
        if (self->CanEditCell(row, column))
            return;
    }
}

void CListCtrlBase::BeginCellEdit(CCellEdit* editor, int row, int column, const char* text)
{
    // The old edit ends first because its notice still uses editRow, editColumn and
    // textBeforeEdit, which describe the old cell until they are replaced below.
    EndActiveCellEdit();
    SetCurrentCellEdit(editor);
    if (Util::Check(CanEditCell(row, column))) {
        scrollTo(listModel->index(row, column), QAbstractItemView::EnsureVisible);
        // Kept so that OnCellEditDone stores only a changed text. A text passed in replaces the
        // cell's own as the one compared with.
        textBeforeEdit = text ? Util::String(text) : GetCellText(row, column);
        editor->SetText(textBeforeEdit);
    }
    editor->BeginEdit();
    if (QWidget* window = editor->GetEditorWindow()) {
        window->setFont(font());
        // Named before it takes the focus, because that is when a screen reader first reads it.
        window->setAccessibleName(EditedCellName(row, column));
        window->setFocus();
    }
    editRow = row;
    editColumn = column;
}

QString CListCtrlBase::EditedCellName(int row, int column)
{
    // A row is named by its first cell that holds a word: a preset's or a
    // channel's number says nothing.
    QString rowName;
    int nameColumn = -1;
    // With the headings "No", "Name", "Level" and the row "3", "Kick", "50", the search passes
    // over "3" and stops at "Kick". Editing the level is then called "Level, Kick".
    for (int each = 0; each < columnCount && nameColumn == -1; ++each) {
        const QString text = ToQString(GetCellText(row, each)).trimmed();
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); })) {
            rowName = text;
            nameColumn = each;
        }
    }
    if (nameColumn == -1)
        rowName = ToQString(GetCellText(row, 0)).trimmed();
    const QString heading = ToQString(headerCtrl->GetItemText(column)).trimmed();
    if (heading.isEmpty() || rowName.isEmpty())
        return heading.isEmpty() ? rowName : heading;
    // When the naming cell is itself being edited, its text is the editor's value, so the heading
    // alone is enough.
    return nameColumn == column ? heading : heading + QStringLiteral(", ") + rowName;
}

Util::String CListCtrlBase::GetTitle() const
{
    Util::String title = ToLatin1(windowTitle());
    bool wordStart = true;
    for (char& ch : title) {
        // The cast matters because Latin-1 letters above 127 may be negative as plain char, which
        // toupper does not accept.
        if (wordStart)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        wordStart = std::isspace(static_cast<unsigned char>(ch)) != 0;
    }
    return title;
}

int CListCtrlBase::GetItemText(int row, int subItem, char* buffer, int length)
{
    if (!GetInfo(row) || !buffer || length <= 0)
        return 0;
    const Util::String text = GetCellText(row, std::max(subItem, 0));
    const int copied = std::min(static_cast<int>(text.size()), length - 1);
    std::copy_n(text.data(), copied, buffer);
    buffer[copied] = '\0';
    // An answer equal to the length tells that the text was cut. "Volume" in a buffer of 5 is
    // stored as "Volu" and answers 5, while "Gain" fits and answers 4.
    return std::min(static_cast<int>(text.size()), length);
}

LRESULT CListCtrlBase::OnCellEditDone(WPARAM wParam, CCellEdit* editor)
{
    // With 0 the edit is dropped and nothing is stored; 1 asks for the text to be taken over.
    if (wParam == 0) {
        editRow = editColumn = -1;
        return 1;
    }
    if (wParam != 1 || !editor || editRow < 0)
        return 1;
    const Util::String text = editor->GetText();
    // The answer 0 refuses the text. The edited cell stays noted, so the same editor can report
    // again with a corrected one.
    if (!ValidateCellText(editRow, editColumn, text))
        return 0;
    // Copied because SetCellText is overridden by derived lists and may change editRow, for
    // example by starting another edit.
    const int row = editRow;
    if (text != textBeforeEdit) {
        SetCellText(editRow, editColumn, text);
        InvalidateRow(row);
    }
    editRow = editColumn = -1;
    return 1;
}

void CListCtrlBase::ShowCheckImages(bool show)
{
    checkImagesShown = show;
    viewport()->update();
}

// The flag changes neither the ticks already set nor the picture on screen, and the buttons show
// only when check images are turned on as well.
void CListCtrlBase::SetRadioMode(bool radio)
{
    radioMode = radio;
}

void CListCtrlBase::SetEmptyText(const Util::String& text)
{
    emptyText = text;
    viewport()->update();
}

void CListCtrlBase::SetNoSortHeader(bool noSort)
{
    // The flag also keeps the tips and the menu's sort entries away; code can still call
    // SortByColumn.
    noSortHeader = noSort;
    headerCtrl->setSectionsClickable(!noSort);
}

void CListCtrlBase::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CWndMixin<QTreeView>::mousePressEvent(event);
        return;
    }
    setFocus();
    const QPoint point = event->position().toPoint();
    const int checkRow = HitTestRow(point.x(), point.y());
    if (checkRow != -1) {
        // Where a click here ticks, it does not select the row. On a disabled row, or one with
        // nothing to tick, it selects instead, and in no case does it open an editor.
        const bool ticks = checkImagesShown || (radioMode && !GetItemCheck(checkRow));
        if (ticks && isEnabled() && GetItemEnabled(checkRow)) {
            TickRow(checkRow);
            return;
        }
        SelectRow(checkRow);
        return;
    }
    int row = -1;
    int column = -1;
    if (!HitTestCell(point.x(), point.y(), row, column))
        return;
    // The old edit is ended while its row is still selected, before the click selects another row
    // and perhaps opens a new editor.
    EndActiveCellEdit();
    SelectRow(row);
    if (CanEditCell(row, column))
        EditCell(row, column);
}

void CListCtrlBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    int row = -1;
    int column = -1;
    const QPoint point = event->position().toPoint();
    if (HitTestCell(point.x(), point.y(), row, column))
        OnDoubleClickRow(row);
    CWndMixin<QTreeView>::mouseDoubleClickEvent(event);
}

void CListCtrlBase::keyPressEvent(QKeyEvent* event)
{
    const int row = GetSelectedRow();
    if (row == -1) {
        CWndMixin<QTreeView>::keyPressEvent(event);
        return;
    }
    const int rows = GetRowCount();
    switch (event->key()) {
    case Qt::Key_Space:
        TickRow(row);
        return;
    case Qt::Key_Up:
        // Up and Down wrap round: with 4 rows, Up on row 0 selects row 3 and Down on row 3 selects
        // row 0.
        SelectRow(row == 0 ? rows - 1 : row - 1);
        return;
    case Qt::Key_Down:
        SelectRow(row + 1 >= rows ? 0 : row + 1);
        return;
    case Qt::Key_Delete:
        if (CanDeleteRow(row))
            DeleteRow(row);
        break;
    default:
        break;
    }
    CWndMixin<QTreeView>::keyPressEvent(event);
}

void CListCtrlBase::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu(NewPopupMenu());
    int row = -1;
    int column = -1;
    QPoint point;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        row = GetSelectedRow();
        column = row == -1 ? -1 : 0;
        // From the keyboard the menu opens at the selected row, or at the first row when none is
        // selected.
        const QRect label = visualRect(listModel->index(row == -1 ? 0 : row, 0));
        point = viewport()->mapToGlobal(QPoint(CHECK_AREA_WIDTH, label.top()));
    } else {
        const QPoint local = viewport()->mapFromGlobal(event->globalPos());
        HitTestCell(local.x(), local.y(), row, column);
        point = event->globalPos();
    }
    // The row is selected first, so that the menu's commands act on the row that was clicked.
    if (row != -1)
        SelectRow(row);
    // The menu is deleted on return, so an override must not keep it.
    ShowItemMenu(point.x(), point.y(), row, column, menu.get());
}

void CListCtrlBase::paintEvent(QPaintEvent* event)
{
    CWndMixin<QTreeView>::paintEvent(event);
    // The text is painted over the base's drawing, and only while there are no rows; code that
    // empties the list therefore asks for a repaint.
    if (GetRowCount() != 0 || emptyText.empty())
        return;
    QPainter painter(viewport());
    QRect area = viewport()->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    area.adjust(4, 14, -4, -4);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, ToQString(emptyText));
}

void CListCtrlBase::wheelEvent(QWheelEvent* event)
{
    // The editor would otherwise stay in place while the rows scroll beneath it.
    EndActiveCellEdit();
    CWndMixin<QTreeView>::wheelEvent(event);
}

void CListCtrlBase::focusInEvent(QFocusEvent* event)
{
    // While one of its cells is being edited, the list hands the focus on to the editor, so that
    // the keys reach it.
    if (CCellEdit* editor = GetCurrentCellEdit(); editor && editor->IsActive() && editor->GetNotifyWindow() == this) {
        editor->GetEditorWindow()->setFocus();
        return;
    }
    // The item view's own handler is passed over, since it can make a row current when none is.
    QAbstractScrollArea::focusInEvent(event);
}

}  // namespace MFCUtil

#include "moc_ListCtrlBase.cpp"
