// The DSP presets page of a Tavin and of a Hovan: the tree of groups with a
// user preset, a group's settings and the preset mapping of three sources.

#include "Gallery.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypes.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "ui/editors/PresetTree.h"
#include "ui/editors/PresetView.h"
#include "ui/properties/ItemEditorFactory.h"
#include "uiframework/core/Responder.h"

#include <QTreeWidgetItem>

namespace Gallery {

namespace {

void UsePresetSource(int key, const char* legend)
{
    SystemSource& source = SystemSources()[static_cast<std::size_t>(key)];
    source.used = true;
    source.legend = legend;
    source.product = nullptr;
}

void ShowPresetPages(Pictures& pictures)
{
    using SP = CSpeakerType;
    for (const auto& [type, name] : {std::pair{ProductRoles::TavinV4(), "presets-tavin"},
                                     std::pair{ProductRoles::HovanModel3(), "presets-hovan"}}) {
        CProduct* controller = CProduct::Create(type, false, false);
        auto* presets = dynamic_cast<CPresetProduct*>(controller);
        if (!presets)
            continue;
        for (int position : {SP::FrontLeft, SP::FrontCentre, SP::FrontRight, SP::SideLeft, SP::SideRight})
            CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
        UsePresetSource(0, "CD");
        UsePresetSource(3, "TV");
        UsePresetSource(8, "DVD");
        {
            CPresetView page(*controller, *presets);
            page.resize(1000, 520);
            page.show();
            page.OnEnter(1);
            CPresetTree& tree = page.GetTree();
            tree.CopyToNew(tree.GetGroupItem(0)->child(1));
            tree.setCurrentItem(type == ProductRoles::TavinV4() ? tree.GetGroupItem(0)->child(8)
                                                                : tree.GetGroupItem(3));
            pictures.Save(page, name);
        }
        DestroySystem();
    }
}

}  // namespace

void ShowPresets(Pictures& pictures)
{
    MFCUtil::CResponder::Instance().Reset();
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    RegisterItemEditors();
    InstallDynamicTypeRules();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    ShowPresetPages(pictures);
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    SetDynamicTypeResolver(nullptr);
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
