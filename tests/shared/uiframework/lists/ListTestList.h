/*
 * A two-column list whose cells show and change the strings of its own row vector. Fill copies the
 * rows in and gives the base class a pointer to each, so an accepted edit goes through SetCellText
 * straight into rows, where tests can read it.
 */
#pragma once

// A small editable list of two-column rows for the list and editor tests.

#include "uiframework/lists/ListCtrlBase.h"
#include "uiframework/lists/TextCellEdit.h"

#include <string>
#include <vector>

namespace UiTest {

struct ListRow {
    std::string first;
    std::string second;
};

class TestList : public MFCUtil::CTListCtrlBase<ListRow> {
public:
    explicit TestList(QWidget* parent = nullptr) : MFCUtil::CTListCtrlBase<ListRow>(parent)
    {
        InsertColumn(0, "Name", LVCFMT_LEFT, 80);
        InsertColumn(1, "Value", LVCFMT_LEFT, 80);
    }

    // The list keeps pointers into rows, so the vector must not grow or shrink while they are in
    // use.
    void Fill(const std::vector<ListRow>& newRows)
    {
        rows = newRows;
        for (ListRow& row : rows)
            AddItem(&row);
    }

    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < GetRowCount(); ++row)
            texts.push_back(GetCellText(row, column));
        return texts;
    }

    Util::String GetCellText(int row, int column) override
    {
        const ListRow* object = GetItemObject(row);
        return column == 0 ? object->first : object->second;
    }

    // Bit n of the mask stands for column n; 0x2 allows the second column only.
    bool CanEditCell(int, int column) override { return editableColumns & (1 << column); }

    void EditCell(int row, int column) override
    {
        BeginCellEdit(new MFCUtil::CTextCellEdit(viewport(), GetCellRect(row, column)), row, column);
    }

    // The one text turned down, so that a test can provoke a rejected edit.
    bool ValidateCellText(int, int, const Util::String& text) override { return text != "refused"; }

    void SetCellText(int row, int column, const Util::String& text) override
    {
        ListRow* object = GetItemObject(row);
        (column == 0 ? object->first : object->second) = text;
        ++cellTextsSet;
    }

    std::vector<ListRow> rows;
    unsigned editableColumns = 0x2;
    int cellTextsSet = 0;
};

}  // namespace UiTest
