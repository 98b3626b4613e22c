#pragma once

// The soft keys of a product: a view over its "Buttons" item folder, rows of
// five keys, each selecting a system source or sending a command of the
// soft-key function table, plus the product's caption of each system source.
// The view keeps no key state: every read goes to the items and the settings
// image, every change is written back, so a replaced image is seen at once.
// Products with soft keys derive from it beside CProduct.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <array>
#include <cstdint>

class CItem;
class CButtonInfo;
class CProduct;
class CProductType;

class CSoftButtons {
public:
    static constexpr int kCellsPerRow = 5;
    static constexpr int kSourceCount = 12;
    static constexpr int kNoSource = 12;
    static constexpr std::uint8_t kNoCommand = 254;

    // The function one key holds.
    struct Key {
        std::int32_t source = kNoSource;
        std::uint8_t command = kNoCommand;

        // The key selecting a system source 0..11; the empty key otherwise.
        static Key ForSource(int source);
        // The key sending a command that the function table holds; the empty
        // key otherwise.
        static Key ForCommand(unsigned code);
        bool IsEmpty() const { return source == kNoSource && command == kNoCommand; }
        bool IsSource() const { return source >= 0 && source < kSourceCount; }
        bool operator==(const Key&) const = default;
    };

    explicit CSoftButtons(CProduct* product);
    virtual ~CSoftButtons();
    CSoftButtons(const CSoftButtons&) = delete;
    CSoftButtons& operator=(const CSoftButtons&) = delete;

    int GetRowCount() const { return static_cast<int>(rows.size()); }
    // The cell's item of that name, moved to the cell's place in the image as
    // the earlier cells of the row lay it out, and re-read. Null when out of range.
    CItem* GetCellItem(int row, int cell, const char* name) const;

    // The row and cell whose folder this is; false for any other item.
    bool FindCell(const CItem& folder, int& row, int& cell) const;

    Key GetKey(int row, int cell) const;
    Util::String GetKeyText(int row, int cell) const;
    // The word the soft-keys page gives the function the models name apart:
    // "Copy" on the Lurvo models, "Zone2" on the Hovan family; null where the
    // page leaves the shared row's label as it is.
    static const char* Zone2RowWord(const CProductType* type);
    // Puts the key into the cell and rewrites the whole row in order.
    void AssignKey(int row, int cell, Key key);
    void ClearKeys();
    void RemoveSourceKeys(int source);
    // Gives the source a key in the first free cell unless it has an enabled
    // one; the soft-keys pages reload either way.
    void EnsureSourceKey(int source);
    // The model's default keys for the sources that have products.
    void ResetKeys();

    Util::String GetLabel(int source) const;
    void SetLabel(int source, const Util::String& text);
    bool IsSourceEnabled(int source) const;
    void SetSourceEnabled(int source, bool on);

    // The order in which ResetKeys gives sources their keys.
    const std::array<int, kSourceCount>& GetKeyOrder() const { return *keyOrder; }

private:
    struct Entry {
        CItem* label;
        CItem* justification;
        CItem* enabled;
    };

    bool Build();
    CItem* SourceItem(int source, CItem* Entry::*item) const;
    int RowStart(int row) const { return baseOffset + 79 + 42 * row; }
    // The function-table row of the companion key a row gets with its first
    // source; -1 for none.
    int CompanionRow(int row) const;
    // A function's caption as this product names it: the soft-keys page
    // relabels one shared row for the product it shows, and every product's
    // page exists at once, so the row's label may be another product's word.
    Util::String CaptionOf(const CButtonInfo& function) const;
    void WriteCell(int row, int cell, Key key);

    CProduct* product;
    const std::array<int, kSourceCount>* keyOrder;
    Util::Vector<CItem*> rows;
    Util::Vector<Entry> sources;
    int baseOffset = 0;
};
