#pragma once

// The settings of one system source (one key of the system remote) of one
// product, in two columns. Input rows come first: one per kind of connection
// the product's family switches, each choosing among the product's connected
// inputs (and the card that carries the input) the one that feeds the source;
// zone rows follow on a Hovan with a zone card. Then the items of the key's
// folder in "Sources", filtered by what the source is (the product behind the
// key, or a phantom) and by how it reaches the product (analogue or digital,
// single or multichannel).

#include "model/system/ConnectionType.h"
#include "ui/properties/PropertyList.h"

#include <array>
#include <memory>
#include <set>
#include <vector>

class CEnumItemType;
class CIntegerItem;
class CProduct;

class CSourcePropertyList : public CPropertyList {
    Q_OBJECT

public:
    using InputChoices = std::vector<CConnectionType::InputInfo>;

    // One input row.
    struct Info {
        Util::String name;                      // "Audio input", "Zone 2 audio input", ...
        std::uint32_t kindMask = 0;             // the kinds the row chooses from
        CIntegerItem* inputItem = nullptr;      // the input number
        CIntegerItem* cardTypeItem = nullptr;   // the card's id; null when the folder has none
        CIntegerItem* cardNumberItem = nullptr; // the card's instance; null when the folder has none
        int listNumber = 0;                     // the input-choice list offered
        int zone = 0;                           // 0 the main input, 2 or 3 a zone input
    };

    enum : int { MAX_LISTS = 5 };

    explicit CSourcePropertyList(CProduct& product, QWidget* parent = nullptr);
    ~CSourcePropertyList() override;

    // Fills the input-choice lists from the product's present connections.
    void BuildInputChoices();
    // Shows key 0 to 11; 12 empties the grid. Nothing happens for the key shown.
    void SetKey(int key);
    int GetKey() const { return key; }
    CProduct& GetProduct() const { return product; }
    // The kinds of the product's input-choice lists, in order.
    const std::vector<std::uint32_t>& GetListKinds() const { return listKinds; }
    const InputChoices& GetInputChoices(int list) const { return choices[static_cast<std::size_t>(list)]; }

    bool IsSourceRow(int row) const;
    // The record of an input row; call it only for a row IsSourceRow accepts.
    Info* GetSourceRow(int row) const;

    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;
    void SetCellText(int row, int column, const Util::String& text) override;
    void Refresh() override;
    // Null for input rows.
    CItem* GetCellItem(int row, int column) override;
    CItemType* GetEditType(int row, int column) override;
    int GetHelpText(const QPoint& point, Util::String& text) override;
    bool OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                  MFCUtil::LRESULT* result) override;
    // The end of an in-place edit: an input row stores the chosen input.
    MFCUtil::LRESULT OnCellEditDone(MFCUtil::WPARAM accepted, MFCUtil::CCellEdit* editor);

private:
    // What decides which of the folder's items show.
    struct SourceNature {
        CProduct* keyProduct = nullptr;
        bool analogue = false;
        bool multichannel = false;
        bool builtIn = false;
        CConnectionType::InputInfo audioInput;
    };

    void DeleteRows();
    void AddMainInputRows(CItem* folder, bool& videoSet);
    void AddZoneInputRows(CItem* folder);
    // An input row for the folder's item of that name; none (traced once)
    // when the folder lacks the item.
    void AddInputRow(Info info, CItem* folder);
    SourceNature ClassifySource() const;
    bool ShowsItem(CItem& item, const SourceNature& nature);
    bool IsZoneRowEditable(const Info& info) const;
    // The row's choices after the key's product narrowed them.
    InputChoices OfferedChoices(const Info& info) const;
    // Where source folders of products fed over a comms link follow the
    // comms settings that were just edited.
    void FollowCommsSettings(bool inputRow, const Util::String& editedName);

    CProduct& product;
    int key = 12;
    std::vector<std::uint32_t> listKinds;
    std::array<InputChoices, MAX_LISTS> choices;
    std::unique_ptr<CEnumItemType> choiceType;
    std::vector<std::unique_ptr<Info>> inputRows;
    bool zoneOutputs[2] = {false, false};  // zone 2, zone 3
    std::set<Util::String> reportedMissing;
};
