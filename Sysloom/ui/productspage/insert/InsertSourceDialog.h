#pragma once

// "Insert Source": a source of another make, made from one of the built-in
// source templates. The user may change how many inputs and outputs of each
// connection kind it has (in the advanced section, "Connections") and gives it
// a system-remote key and a legend.

#include "uiframework/dialogs/AdvancedDialog.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <array>

class CLabelEdit;
class CProductType;
class QComboBox;

// The connector counts per kind: one row per connection kind but the comms
// and Kestra Bridge kinds, with its inputs and outputs; the counts are edited
// in place.
class CInsertSourceConnectionList : public MFCUtil::CListCtrlBase {
    Q_OBJECT
public:
    enum : int { COLUMN_TYPE = 0, COLUMN_INPUTS = 1, COLUMN_OUTPUTS = 2 };
    // The most connectors of one kind and direction.
    static constexpr int kMaxCount = 32;
    static constexpr int kKinds = 24;

    explicit CInsertSourceConnectionList(QWidget* parent = nullptr);

    // The kind bit of each row, in bit order.
    static std::array<std::uint32_t, 22> RowKinds();

    // Counts by kind bit index (0 to 23).
    int GetCount(int bit, bool input) const { return counts[static_cast<std::size_t>(2 * bit + (input ? 1 : 0))]; }
    void SetCount(int bit, bool input, int count);
    void ClearCounts() { counts.fill(0); }
    // Whether some kind has a connector.
    bool HasConnectors() const;

    Util::String GetCellText(int row, int column) override;
    bool CanEditCell(int row, int column) override;
    void EditCell(int row, int column) override;
    bool ValidateCellText(int row, int column, const Util::String& text) override;
    void SetCellText(int row, int column, const Util::String& text) override;

private:
    static int BitOfRow(int row);

    std::array<int, 2 * kKinds> counts{};
};

class CInsertSourceDialog : public MFCUtil::CAdvancedDialog {
    Q_OBJECT
public:
    enum {
        IDD = 568,
        IDC_TEMPLATE = 2200,
        IDC_LEGEND = 2243,
        IDC_KEY = 2109,
        IDC_CONNECTIONS = 2238,
        IDC_SECOND_ICON = 20143,
    };

    explicit CInsertSourceDialog(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // After OK.
    const CProductType* GetChosenTemplate() const { return chosenTemplate; }
    int GetChosenKey() const { return chosenKey; }
    const Util::String& GetChosenLegend() const { return chosenLegend; }
    const CInsertSourceConnectionList& GetConnectionList() const { return *list; }
    CInsertSourceConnectionList& GetConnectionList() { return *list; }

    // Takes the template's connector counts, proposed key and legend.
    void ApplyTemplate();

protected:
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    QComboBox* templateCombo;
    CLabelEdit* legend;
    QComboBox* keyCombo;
    CInsertSourceConnectionList* list;
    const CProductType* chosenTemplate = nullptr;
    int chosenKey = 12;
    Util::String chosenLegend;
};
