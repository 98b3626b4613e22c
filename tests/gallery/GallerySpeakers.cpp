// The loudspeaker pages: the distances plan of a Hovan with seven loudspeakers
// and a subwoofer, its printout in the preview, and the dialog that adds an
// analogue input to a loudspeaker.

#include "Gallery.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypes.h"
#include "model/products/Product.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/editors/SpeakerConnectorDialog.h"
#include "ui/editors/SpeakerDistanceCtrl.h"
#include "ui/editors/SpeakerDistanceSplitter.h"
#include "ui/properties/ItemEditorFactory.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QApplication>

namespace Gallery {

namespace {

using SP = CSpeakerType;

CProduct* MakeRoom()
{
    CBassConfig::ResetAll();
    CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, false);
    if (!controller)
        return nullptr;
    for (int position : {SP::FrontLeft, SP::FrontCentre, SP::FrontRight, SP::SideLeft, SP::SideRight, SP::RearLeft,
                         SP::RearRight}) {
        CSpeaker* speaker = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
        speaker->SetAngle(DefaultSpeakerAngles[position]);
    }
    CSpeaker* subwoofer = CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
    subwoofer->SetAngle(5.9);
    subwoofer->SetDistance(30);
    CSpeaker::GetSpeakerAt(SP::FrontCentre)->SetDistance(20);
    return controller;
}

void ShowDistances(Pictures& pictures)
{
    CProduct* controller = MakeRoom();
    if (!controller)
        return;
    CSpeakerDistanceSplitter page(controller);
    page.resize(760, 560);
    page.show();
    page.OnEnter(1);
    page.GetPlan().SelectCell(page.GetPlan().GetCell(SP::FrontLeft, false));
    pictures.Save(page, "speaker-distances");
    ScriptPrintPreview(pictures, QStringLiteral("speaker-distances-preview"));
    page.OnPrintCommand(MFCUtil::ID_FILE_PRINT_PREVIEW, MFCUtil::CN_COMMAND, nullptr, nullptr);
    page.OnLeave(1);
    DestroySystem();
}

void ShowConnectorDialog(Pictures& pictures)
{
    CProduct* controller = CProduct::Create(ProductRoles::Hovan(), false, false);
    if (!controller)
        return;
    CSpeaker* speaker = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), SP::FrontLeft);
    Pictures::WhileModal([speaker] { return CSpeakerConnectorDialog(*speaker, nullptr).DoModal(); },
                         [&pictures](QWidget& dialog) { pictures.Save(dialog, "speaker-connector"); },
                         MFCUtil::IDCANCEL);
    DestroySystem();
}

}  // namespace

void ShowSpeakerPages(Pictures& pictures)
{
    MFCUtil::CResponder::Instance().Reset();
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    RegisterItemEditors();
    InstallDynamicTypeRules();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    ShowDistances(pictures);
    ShowConnectorDialog(pictures);
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    SetDynamicTypeResolver(nullptr);
    DefinitionFiles::SetDataFolder({});
    CBassConfig::ResetAll();
}

}  // namespace Gallery
