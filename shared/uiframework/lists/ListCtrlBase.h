#pragma once

// The base of every list control. Rows carry an owned record pointing at an
// application object; the text of every cell comes from GetCellText when it is
// needed, so the control never stores texts. On top of the plain list: check or
// radio images per row, greyed cells, sorting by any column with an arrow in the
// header, keyboard and mouse handling, in-place cell editing through the cell
// editors (CellEdit.h), an empty-list text and automatic column widths.

#include "foundation/String.h"
#include "uiframework/lists/HeaderCtrlBase.h"
#include "uiframework/printing/Printable.h"
#include "uiframework/core/WndHelper.h"

#include <QHash>
#include <QIcon>
#include <QStyle>
#include <QTreeView>

#include <vector>

class QFontMetrics;
class QMenu;

namespace MFCUtil {

class CCellEdit;
class CComboCellEdit;
class CIntCellEdit;
class CSMPTECellEdit;
class CTextCellEdit;
class CTimeCellEdit;
class NameValueArray;
using CEditCellEdit = CTextCellEdit;
class CListModel;

class CListCtrlBase : public CWndMixin<QTreeView>, public CPrintable {
    Q_OBJECT

public:
    // The record of a row.
    struct Info {
        virtual ~Info() = default;
        void* object = nullptr;
        bool checked = false;
        bool enabled = true;
    };

    // SortByColumn flags.
    enum : unsigned {
        SORT_TEXT = 0x1,
        SORT_NOCASE = 0x2,
        SORT_IMAGE = 0x4,
        SORT_DESCENDING = 0x80000000,
    };
    // Commands of the "Sort by" menu entries: SORT_COMMAND + column.
    enum : int { SORT_COMMAND = 8000 };
    // InsertColumn formats.
    enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };
    // Width of the check-image area at the left of every row.
    enum : int { CHECK_AREA_WIDTH = 16 };

    explicit CListCtrlBase(QWidget* parent = nullptr);
    ~CListCtrlBase() override;
    Q_DISABLE_COPY_MOVE(CListCtrlBase)

    // Derived lists refill their rows from their data; nothing in the base.
    virtual void Refresh();
    // Shows the context menu for the cell (row, column; -1 when none) at the
    // screen point; derived lists add their items and call the base, which adds
    // the sort entries and runs the menu. Answers the chosen command.
    virtual int ShowItemMenu(int x, int y, int row, int column, QMenu* menu);
    virtual void OnDoubleClickRow(int row);
    virtual Util::String GetCellText(int row, int column) = 0;
    virtual void SetItemCheck(int row, bool checked);
    // What the space bar and a click on the row's image do to its tick: a
    // radio button not chosen is chosen, a tick box toggles; nothing on a row
    // or list that is disabled.
    void TickRow(int row);
    virtual void SetItemEnabled(int row, bool enabled);
    virtual QIcon GetItemIcon(int row);
    // The bitmap of the row's image, 0 when none (the check or radio image).
    virtual int GetItemIconId(int row);
    virtual bool CanDeleteRow(int row);
    virtual void OnSelectRow(int row);
    virtual void AutoSizeColumns(bool stretchLast);
    // The width of the cell's text; without metrics, in the list's font.
    virtual int GetCellTextWidth(int row, int column, const QFontMetrics* metrics = nullptr);
    virtual int AddItem(void* object);
    // column -1 re-applies the last sort; flags: SORT_...
    virtual void SortByColumn(int column, unsigned flags);
    virtual void InitList();
    // The control's own removal of a row: frees the record and selects a
    // nearby row.
    virtual void OnDeleteItem(int row);
    virtual bool CanEditCell(int row, int column);
    virtual bool IsCellDisabled(int row, int column);
    virtual bool ValidateCellText(int row, int column, const Util::String& text);
    virtual void SetCellText(int row, int column, const Util::String& text);
    // Creates an editor over GetCellRect and calls BeginCellEdit; editable
    // lists override it.
    virtual void EditCell(int row, int column);
    virtual bool HasPrintableRows();
    // Qt text flags for printing a cell: word wrap, bottom aligned.
    virtual int GetPrintCellFormat(int row, int column);
    virtual bool IsRowPrinted(int row);
    // Whether the printed cell and the one to its right read as one text,
    // as the halves of a split caption do: they meet at their common edge
    // with no padding and no grid line between them.
    virtual bool IsJoinedToNextCell(int row, int column);

    // Printing the list as a table (ListCtrlPrint.cpp). PrintList draws the
    // title (the list's GetTitle when none is given), the headings and the
    // printed rows between left and right from top, and answers the height
    // used.
    int PrintList(QPainter& painter, int left, int top, int right, int bottom, const Util::String* title = nullptr);
    // The part of the table from firstRow that fits between top and bottom
    // (at least one row), with the title and the headings, drawn when asked;
    // answers the height used and the first row left over (the row count
    // when every row fitted).
    int PrintListPart(QPainter& painter, const QRect& area, int firstRow, int& nextRow, bool draw);
    // An eighth of an inch of the print context's device.
    int GetPrintGap() const;
    // The height PrintList uses at the width; nothing is drawn.
    int GetPrintHeight(int width);
    // The printed table's column widths within the width, from the headings
    // and the printed rows' texts in the fonts.
    std::vector<int> PrintColumnWidths(QPainter& painter, int width, const QFont& headingFont, const QFont& rowFont,
                                       int padding);
    // The narrowest the printed table can be with no word cut.
    int GetPrintLeastWidth(QPainter& painter);
    // The pages the printed rows need, and the page header with the list's
    // title and the table below it, continued over as many pages as it takes.
    int GetPageCount() override;
    void PrintPage() override;
    // Forgets the texts measured for the job.
    void EndPrinting() override;

    int ShowContextMenu(QMenu* menu, QPoint point) override;
    bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Places the list in the parent's window at the rectangle with the id.
    bool Create(const QRect& rectangle, CWndHelper& parent, int id);
    // Places the list over the parent's child with the id (which is removed),
    // with the same id. False when there is no such child.
    bool CreateFromPlaceholder(CWndHelper& parent, int id);

    bool InsertColumn(int index, const Util::String& heading, int format = LVCFMT_LEFT, int width = -1);
    bool DeleteColumn(int index);
    int GetColumnCount() const { return columnCount; }
    int GetRowCount() const;
    void DeleteAll();
    // Replaces every row by fresh rows for the objects, in order, as one
    // change of the rows (a long list refills without a notice per row).
    void ReplaceRows(const std::vector<void*>& objects);
    bool DeleteRow(int row);
    // The control's own deletion of a row (reaches OnDeleteItem).
    bool DeleteItem(int row);
    void* GetItemObject(int row) const;
    bool GetItemCheck(int row) const;
    bool GetItemEnabled(int row) const;
    int GetSelectedRow() const;
    void SelectRow(int row);
    CHeaderCtrlBase* GetHeader() const { return headerCtrl; }
    // Viewport coordinates; column -1 gives the whole row. Column 0 starts
    // right of the check-image area.
    QRect GetCellRect(int row, int column) const;
    void InvalidateCell(int row, int column);
    void InvalidateRow(int row);
    // The row whose check-image area holds the point, -1 when none.
    int HitTestRow(int x, int y) const;
    bool HitTestCell(int x, int y, int& row, int& column) const;
    // The next (previous) editable cell after the edited one; (-1, -1) when the
    // search comes back to the edited cell.
    void FindNextEditableCell(int& row, int& column, bool backwards) const;
    // Makes the editor current, gives it the cell's text (or text when given)
    // and the focus. Ends an active edit first.
    void BeginCellEdit(CCellEdit* editor, int row, int column, const char* text = nullptr);
    // What a reader hears of the cell's editor: the column's heading and the
    // row's name.
    QString EditedCellName(int row, int column);
    // The window text with the first character of every word upper-cased.
    Util::String GetTitle() const;
    // The cell text copied into buffer (NUL-terminated, cut to its length);
    // answers the smaller of the text length and the buffer length.
    int GetItemText(int row, int subItem, char* buffer, int length);
    // Ready-made editors over a cell (CellEditors.h), started with the cell's
    // text; each answers its editor, which lives until the edit ends. The
    // time editor is at least 120 dialog units wide.
    CEditCellEdit* EditCellAsText(int row, int column);
    CIntCellEdit* EditCellAsInteger(int row, int column);
    CTimeCellEdit* EditCellAsTime(int row, int column);
    // Also at least 120 dialog units wide; shows the value without its unit.
    CSMPTECellEdit* EditCellAsTimecode(int row, int column);
    // Selects the choice whose name is the cell's text, none when none is.
    CComboCellEdit* EditCellAsChoice(int row, int column, const NameValueArray& choices);
    // True while an editor's edit is in progress.
    static bool IsCellEditActive();
    // The edit notice (WM_CELLEDITDONE): 1 accepted, 0 refused or cancelled.
    LRESULT OnCellEditDone(WPARAM wParam, CCellEdit* editor);

    int GetEditRow() const { return editRow; }
    int GetEditColumn() const { return editColumn; }
    int GetSortColumn() const { return sortColumn; }
    void SetRadioMode(bool radio);
    bool IsRadioMode() const { return radioMode; }
    void ShowCheckImages(bool show);
    bool AreCheckImagesShown() const { return checkImagesShown; }
    void SetEmptyText(const Util::String& text);
    const Util::String& GetEmptyText() const { return emptyText; }
    // No sorting by the header or the context menu.
    void SetNoSortHeader(bool noSort);
    bool HasNoSortHeader() const { return noSortHeader; }
    // Grid lines keep disabled cells on the window colour.
    void SetGridLines(bool grid) { gridLines = grid; }
    bool HasGridLines() const { return gridLines; }

    // Adds the "Sort by" entries to a menu that already has items.
    void AppendSortEntries(QMenu& menu) const;
    // Sorts for a chosen menu command; false for any other command.
    bool HandleSortCommand(int command);
    // A click on a column heading.
    void OnColumnClick(int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class CListModel;
    Info* GetInfo(int row) const;
    // Where the style puts a part (image, text) of column 0 in a row that has
    // an image; an invalid rectangle for a row without one.
    QRect RowImagePart(int row, QStyle::SubElement part) const;
    // Lays out (and draws) the table from the row; with nextRow, it stops
    // before the first row that would pass the area's bottom and tells it.
    int LayOutTable(QPainter& painter, const QRect& area, const Util::String& title, bool draw, int firstRow = 0,
                    int* nextRow = nullptr);
    int GetPageFirstRow(int page);
    // Each column's width for its texts on one line, and for its widest word.
    void PrintColumnNeeds(QPainter& painter, const QFont& headingFont, const QFont& rowFont, int padding,
                          std::vector<int>& needed, std::vector<int>& least);

    // The printed cells' texts as measured, by text, in the fonts and on the
    // device measuredFor names: a job lays a table out again for each page
    // and each count of its pages, and measuring text is most of a layout.
    struct MeasuredText {
        int width;
        int widestWord;
    };
    QHash<QString, MeasuredText> measuredTexts;
    QString measuredFor;

    bool radioMode = false;
    bool checkImagesShown = false;
    Util::String emptyText;
    int columnCount = 0;
    int editColumn = -1;
    int editRow = -1;
    Util::String textBeforeEdit;
    CHeaderCtrlBase* headerCtrl;
    int sortColumn = -1;
    bool bulkDeletion = false;
    bool noSortHeader = false;
    bool gridLines = false;
    CListModel* listModel;
};

// The typed list: rows of T objects.
template <class T, int N = 0>
class CTListCtrlBase : public CListCtrlBase {
public:
    using CListCtrlBase::CListCtrlBase;
    using CListCtrlBase::AddItem;

    int AddItem(T* object) { return CListCtrlBase::AddItem(static_cast<void*>(object)); }
    T* GetItemObject(int row) const { return static_cast<T*>(CListCtrlBase::GetItemObject(row)); }
};

}  // namespace MFCUtil
