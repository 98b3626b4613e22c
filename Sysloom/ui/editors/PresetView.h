#pragma once

// The "Presets" page of a Tavin or Hovan-family controller: the tree of its
// DSP presets by group, the settings of the preset or group chosen there, and
// the preset each source starts in by audio stream type. Every change goes
// straight into the controller's items. The printout is the mapping table
// followed by the settings of every preset in columns.

#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/dialogs/DialogBase.h"
#include "uiframework/printing/Printable.h"

#include <memory>
#include <vector>

class CPresetList;
class CPresetMappingList;
class CPresetProduct;
class CPresetTree;
class CProduct;

namespace MFCUtil {
class CPrintableListCtrls;
class CListCtrlBase;
}  // namespace MFCUtil

class CPresetView : public MFCUtil::CDialogBase, public CPropertyPageInfo, public MFCUtil::CPrintable {
    Q_OBJECT
public:
    enum : int {
        IDD = 3193,
        IDC_LIST = 2238,
        IDC_TREE = 2581,
        IDC_MAPPING = 2586,
        // The information text's link: copy the selected preset.
        ID_COPY_PRESET = 698,
    };

    CPresetView(CProduct& controller, CPresetProduct& presets, QWidget* parent = nullptr);
    ~CPresetView() override;

    Util::String GetTitle() const override;
    Util::String GetInfoText() const override;
    // The page's rules for the controller, built or not.
    static Util::String Title();
    static Util::String InfoTextFor(const CProduct& controller);
    // Builds the tree again and refreshes both lists.
    bool OnEnter(int step) override;
    bool OnCommand(int id) override;

    bool PreparePrinting() override;
    void BeginPrinting() override;
    void EndPrinting() override;
    void PrintPage() override;
    bool CanPrint() override { return true; }
    int GetPageCount() override;

    CPresetTree& GetTree() const { return *tree; }
    CPresetList& GetList() const { return *list; }
    CPresetMappingList& GetMappingList() const { return *mapping; }
    // The lists of one preset each made for the print job that runs.
    const std::vector<MFCUtil::CListCtrlBase*>& GetPrintedPresets() const { return printedPresets; }

private:
    // Where the lists of the presets start on the first page.
    int PresetListsTop();

    CProduct& controller;
    CPresetProduct& presets;
    CPresetMappingList* mapping;
    CPresetList* list;
    CPresetTree* tree;
    std::vector<MFCUtil::CListCtrlBase*> printedPresets;
    std::unique_ptr<MFCUtil::CPrintableListCtrls> printedColumns;
    int printColumns = 2;
};
