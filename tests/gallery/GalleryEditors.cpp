// The soft-key, tuner-preset, DAB station and bass management windows: a
// Hovan's soft keys with sources, pairs and a disabled source key, each pane
// of the page, its keys alone and its printout; a DAB tuner's presets with
// the scan range, one preset in edit; the station chooser over the shipped
// station list; the bass management page of a Hovan and of a Tavin with
// placed loudspeakers, their bass flow and the page's printout.

#include "GalleryPages.h"

#include "catalogues/ButtonInfo.h"
#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypes.h"
#include "model/products/Product.h"
#include "model/products/SoftButtons.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "ui/editors/AvailableTab.h"
#include "ui/editors/BassFlow.h"
#include "ui/editors/BassManagementCtrl.h"
#include "ui/editors/BassManagementList.h"
#include "ui/editors/ButtonCtrl.h"
#include "ui/editors/ButtonSplitter.h"
#include "ui/editors/ChooseDABStation.h"
#include "ui/editors/SoftKeyList.h"
#include "ui/editors/SoftKeyWindows.h"
#include "ui/editors/TunerPresetList.h"
#include "ui/editors/TunerPresetView.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/lists/CellEdit.h"

#include <QApplication>
#include <QHBoxLayout>

namespace Gallery {

namespace {

void UseSource(int key, const char* legend, CProduct* product)
{
    SystemSource& source = SystemSources()[static_cast<std::size_t>(key)];
    source.used = true;
    source.legend = legend;
    source.product = product;
    // The product keeps the legend its soft keys show.
    if (auto* keys = dynamic_cast<CSoftButtons*>(product))
        keys->SetLabel(key, legend);
}

void ShowSoftKeys(Pictures& pictures)
{
    CProduct* hovan = CProduct::Create(ProductRoles::HovanModel3(), false, false);
    auto* keys = dynamic_cast<CSoftButtons*>(hovan);
    if (!keys)
        return;
    UseSource(0, "CD", hovan);
    UseSource(1, "Radio", hovan);
    UseSource(8, "DVD", hovan);
    keys->ResetKeys();
    const auto table = SoftKeyFunctions();
    keys->AssignKey(1, 0, CSoftButtons::Key::ForCommand(table[16].GetKeyCode()));
    keys->AssignKey(1, 1, CSoftButtons::Key::ForCommand(table[17].GetKeyCode()));
    keys->AssignKey(1, 3, CSoftButtons::Key::ForCommand(table[22].GetKeyCode()));
    keys->AssignKey(1, 4, CSoftButtons::Key::ForCommand(table[23].GetKeyCode()));
    CButtonSplitter page(*hovan, *keys);
    page.resize(760, 420);
    page.show();
    page.OnEnter(1);
    pictures.Save(page, "soft-keys-page");
    pictures.SaveChild<CAvailableTab>(page, "soft-keys-available");
    pictures.SaveChild<CButtonCtrl>(page, "soft-keys-grid");
    pictures.SaveChild<CAvailableButton>(page, "soft-keys-available-key");
    // A cell holding a key: the first of the second row.
    if (CButtonCell* cell = qobject_cast<CButtonCell*>(MFCUtil::GetDlgItem(&page.GetGrid(), CButtonCell::FIRST_ID + 5)))
        pictures.Save(*cell, "soft-keys-grid-cell");
    else
        pictures.NoteMissing("soft-keys-grid-cell");
    // The page prints its list of the keys.
    CSoftKeyList& printed = page.GetKeyList();
    SavePrintPreview(pictures, printed, "soft-key-list-preview");
    page.OnLeave(1);
    DestroySystem();
}

// The keys as the product's display draws them: a source, a command, the two
// halves of a pair joined, an empty key and a disabled one.
void ShowSoftKeyWindows(Pictures& pictures)
{
    const auto& table = SoftKeyFunctions();
    QWidget strip;
    strip.setWindowTitle("Soft keys");
    auto* row = new QHBoxLayout(&strip);
    row->setSpacing(0);
    std::vector<CWndSoftButtons*> keys;
    for (int index = 0; index < 6; ++index) {
        auto* key = new CWndSoftButtons(CWndSoftButtons::kTextColour, CWndSoftButtons::kBackgroundColour, &strip);
        MFCUtil::SetControlId(key, 3000 + index);
        key->setFixedSize(CAvailableTab::KEY_WIDTH * 2, CAvailableTab::KEY_HEIGHT * 2);
        row->addWidget(key);
        keys.push_back(key);
    }
    const CButtonInfo* command = nullptr;
    for (const CButtonInfo& function : table)
        if (!command && !IsSourceFunction(&function) && !IsPairHalf(&function) && !function.GetCaption().empty())
            command = &function;
    keys[0]->SetKey(&table[0]);
    keys[1]->SetKey(command);
    keys[2]->SetKey(&table[16]);  // its right half fills the next key
    keys[5]->SetKey(&table[1]);
    keys[5]->setEnabled(false);
    strip.show();
    pictures.Save(strip, "soft-key-windows");
}

void ShowTunerPresets(Pictures& pictures)
{
    CProduct* lurvo = CProduct::Create(ProductRoles::LurvoModel1Dab(), false, false);
    if (!lurvo)
        return;
    CTunerPresetView page(*lurvo);
    page.resize(760, 460);
    page.show();
    CTunerPresetList& list = page.GetList();
    const struct {
        const char* waveband;
        int frequency;
        const char* legend;
    } presets[] = {{"FM", 9750, "JAZZ FM"}, {"DAB", 0xC1A1, "Coast"}, {"FM", 10130, "CLASSIC"}, {"MW", 909, "TALK"}};
    int row = 0;
    for (const auto& preset : presets) {
        list.SetItemCheck(row, true);
        list.GetPresetItem(row, "Waveband")->SetText(preset.waveband);
        list.GetPresetItem(row, "Frequency")->SetValue(preset.frequency);
        list.GetPresetItem(row, "Legend")->SetText(preset.legend);
        ++row;
    }
    page.OnEnter(1);
    pictures.Save(page, "tuner-presets-page");
    list.SelectRow(2);
    list.EditCell(2, CTunerPresetList::COLUMN_FREQUENCY);
    pictures.Save(page, "tuner-presets-editing");
    if (MFCUtil::CCellEdit* editor = MFCUtil::GetCurrentCellEdit())
        editor->CancelEdit();
    DestroySystem();
}

void ShowBassManagement(Pictures& pictures)
{
    using SP = CSpeakerType;
    for (const auto& [type, name] : {std::pair{ProductRoles::Hovan(), "bass-management-hovan"},
                                     std::pair{ProductRoles::TavinV6(), "bass-management-tavin"}}) {
        GetSystemState().bass = {};
        CProduct* controller = CProduct::Create(type, false, false);
        if (!controller)
            continue;
        for (int position : {SP::FrontLeft, SP::FrontCentre, SP::FrontRight, SP::SideLeft, SP::SideRight,
                             SP::RearLeft, SP::RearRight})
            CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
        CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
        if (type == ProductRoles::TavinV6())
            CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), SP::RearCentre);
        CBassConfig::Get(CBassConfig::Music).Find(0, 0, 1, 2);
        CBassManagementCtrl page(*controller);
        page.resize(940, 560);
        page.show();
        page.OnEnter(1);
        pictures.Save(page, name);
        if (type == ProductRoles::Hovan()) {
            pictures.SaveChild<CWndBassFlow>(page, "bass-flow");
            CBassManagementList& printed = page.GetList();
            SavePrintPreview(pictures, printed, "bass-management-list-preview");
        }
        DestroySystem();
    }
}

void ShowStationChooser(Pictures& pictures)
{
    Pictures::WhileModal(
        [] {
            CChooseDABStation dialog;
            return dialog.DoModal();
        },
        [&pictures](QWidget& dialog) { pictures.Save(dialog, "dab-station-chooser"); }, MFCUtil::IDCANCEL);
}

}  // namespace

void ShowEditors(Pictures& pictures)
{
    const PageModel model;
    ShowSoftKeys(pictures);
    ShowSoftKeyWindows(pictures);
    ShowTunerPresets(pictures);
    ShowStationChooser(pictures);
    ShowBassManagement(pictures);
}

}  // namespace Gallery
