#pragma once

// The right-hand list of the explorer view: every child of the folder chosen
// in the property tree, folders and hidden items included, with up to eleven
// columns that the user switches on and off (kept in the registry, section
// "View"): number, name, value, description, type and limits, raw value, the
// addresses in the settings image in bytes and in words, the initial and the
// default texts, and the memory address. The Value column is the one that is
// edited, whichever others are shown.

#include "ui/properties/PropertyList.h"

#include <array>

class CExplorerRightList : public CPropertyList {
    Q_OBJECT

public:
    enum Field : int {
        NUMBER,
        PROPERTY,
        VALUE,
        DESCRIPTION,
        TYPE,
        RAW_VALUE,
        BYTE_ADDRESS,
        WORD_ADDRESS,
        INITIAL,
        DEFAULT,
        MEMORY_ADDRESS,
        FIELD_COUNT
    };

    explicit CExplorerRightList(QWidget* parent = nullptr);

    // Switches a column on or off, rebuilding the columns when it changes.
    void SetColumnVisible(int index, bool on);
    bool IsColumnVisible(int index) const;
    // The field a shown column holds; -1 past the last.
    int GetColumnField(int column) const;
    // The text of a field of an item in a row.
    Util::String GetFieldText(int row, int field);
    static const char* GetFieldName(int field);
    // The addresses of an item in units of 8 or 16 bits.
    static Util::String FormatAddresses(const CItem& item, int unitBits);

    void SetFolder(CItem* folder) override;
    CItemType* GetEditType(int row, int column) override;
    int GetValueColumn() override;
    Util::String GetCellText(int row, int column) override;
    bool IsCellDisabled(int row, int column) override;
    void BuildItemMenu(QMenu& menu, int row, int& column) override;
    int ShowItemMenu(int x, int y, int row, int column, QMenu* menu) override;

private:
    void RebuildColumns();

    std::array<bool*, FIELD_COUNT> switches{};
};
