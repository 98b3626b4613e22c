#pragma once

// The "Tuner presets" page of a product with a tuner: the preset list, the
// tuner region (a change clears the presets), the DAB scan range of a DAB
// tuner, and the preset files (".ovt") that carry enabled presets from one
// product to the free presets of another.

#include "ui/pageinfo/PrintingDelegatedToList.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/dialogs/DialogBase.h"

class CItem;
class CProduct;
class CTunerPresetList;
class QComboBox;
class QLabel;
namespace Util {
class XMLElement;
}
class QPushButton;

class CTunerPresetView : public MFCUtil::CDialogBase, public CPrintingDelegatedToList, public CPropertyPageInfo {
    Q_OBJECT
public:
    enum : int {
        IDD = 3191,
        IDC_LIST = 2238,
        IDC_REGION_LABEL = 2515,
        IDC_DAB_LABEL = 2516,
        IDC_LOAD = 2518,
        IDC_REGION = 2569,
        IDC_DAB_BAND = 2570,
        IDC_SAVE = 2572,
    };

    CTunerPresetView(CProduct& product, QWidget* parent = nullptr);
    ~CTunerPresetView() override;

    Util::String GetInfoText() const override;
    Util::String GetTitle() const override;
    // The page's rules for the product, built or not: how to set its
    // presets, or why it has none to set.
    static Util::String InfoTextFor(const CProduct& product);
    static Util::String InfoText();
    static Util::String NoPresetsText(const CProduct& product);
    // Whether the product has a "Tuner" folder with presets in it.
    static bool KeepsPresets(const CProduct& product);
    static Util::String TitleFor(const CProduct& product);
    bool OnEnter(int step) override;
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

    // Writes the enabled presets to the file (replacing it whole); false after
    // reporting the failure.
    bool SavePresets(const Util::String& fileName);
    // Loads the file's presets into the free presets, after clearing them
    // unless keepExisting; false after reporting a failure.
    bool LoadPresets(const Util::String& fileName, bool keepExisting);
    void ClearPresets();

    // The region combo's selection changed (to index).
    void OnRegionChange();
    // The DAB scan-range combo's selection changed.
    void OnDabBandChange();

    CTunerPresetList& GetList() const { return *list; }
    QComboBox* GetRegionCombo() const { return regionCombo; }
    QComboBox* GetDabBandCombo() const { return dabBandCombo; }

private:
    // Whether every preset of the file names a known waveband; says which
    // does not.
    bool CheckPresetFile(const Util::XMLElement& root);
    // Without presets the page says why: no list, no files; the region only
    // when the product has one.
    void ShowPresetControls();
    void FillCombo(QComboBox& combo, CItem* item);
    void SelectCurrent(QComboBox& combo, CItem* item);

    CProduct& product;
    CItem* regionItem;
    CItem* dabBandItem;
    CTunerPresetList* list;
    QComboBox* regionCombo;
    QComboBox* dabBandCombo;
    QLabel* dabBandLabel;
    QLabel* regionLabel;
    QLabel* noPresets;
    QPushButton* loadButton;
    QPushButton* saveButton;
};
