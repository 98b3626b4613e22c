// The soft-key, tuner-preset, DAB station and bass management windows: a
// Hovan's soft keys with sources, pairs and a disabled source key; a DAB
// tuner's presets with the scan range, one preset in edit; the station chooser
// over the shipped station list; the bass management page of a Hovan and of a
// Tavin with placed loudspeakers and their bass flow.

#include "Gallery.h"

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
#include "ui/editors/BassManagementCtrl.h"
#include "ui/editors/ButtonSplitter.h"
#include "ui/editors/ChooseDABStation.h"
#include "ui/editors/TunerPresetList.h"
#include "ui/editors/TunerPresetView.h"
#include "ui/properties/ItemEditorFactory.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/lists/CellEdit.h"

#include <QApplication>

namespace Gallery {

namespace {

void UseSource(int key, const char* legend, CProduct* product)
{
    SystemSource& source = SystemSources()[static_cast<std::size_t>(key)];
    source.used = true;
    source.legend = legend;
    source.product = product;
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
    DestroySystem();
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
        CBassConfig::ResetAll();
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
        DestroySystem();
    }
    CBassConfig::ResetAll();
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
    // An answer an earlier window left unused must not answer these.
    MFCUtil::CResponder::Instance().Reset();
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    RegisterItemEditors();
    InstallDynamicTypeRules();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    ShowSoftKeys(pictures);
    ShowTunerPresets(pictures);
    ShowStationChooser(pictures);
    ShowBassManagement(pictures);
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    SetDynamicTypeResolver(nullptr);
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
