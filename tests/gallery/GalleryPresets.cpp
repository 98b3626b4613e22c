// The DSP presets page of a Tavin and of a Hovan: the tree of groups with a
// user preset, a group's settings and the preset mapping of three sources;
// the Tavin's settings list and mapping table on their own, the page's
// printout, and the mapping table as a page of the main window.

#include "GalleryPages.h"

#include "app/MainFrame.h"

#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "ui/editors/PresetList.h"
#include "ui/editors/PresetMappingList.h"
#include "ui/editors/PresetTree.h"
#include "ui/editors/PresetView.h"
#include "uiframework/app/AppBase.h"

#include <QApplication>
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

// The mapping table as a page of its own in the main window, under its
// title and information text.
void ShowMappingPage(Pictures& pictures)
{
    CMainFrame frame(*MFCUtil::CAppBase::GetApp(), [] { return nullptr; });
    frame.resize(1000, 560);
    frame.show();
    auto* mapping = new CPresetMappingList(&frame);
    CPresetMappingInfo& page = mapping->GetPageInfo();
    frame.AddPage(&page);
    frame.SortPages();
    frame.ShowPage(&page);
    mapping->Refresh();
    frame.OnIdleUpdate();
    QApplication::processEvents();
    pictures.Save(frame, "main-window-preset-mapping");
    MFCUtil::CResponder::Instance().Reset();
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
            if (type == ProductRoles::TavinV4()) {
                // The copy's name in edit over its entry.
                if (tree.BeginLabelEdit(tree.currentItem()))
                    pictures.SaveChild<CLabelEditTree>(page, "presets-name-edit");
                else
                    pictures.NoteMissing("presets-name-edit");
                if (CStringEdit* editor = tree.GetLabelEditor())
                    editor->CancelEdit();
                pictures.SaveChild<CPresetList>(page, "presets-settings-list");
                pictures.SaveChild<CPresetMappingList>(page, "presets-mapping-list");
                SavePrintPreview(pictures, page, "presets-preview");
                ShowMappingPage(pictures);
            }
        }
        DestroySystem();
    }
}

}  // namespace

void ShowPresets(Pictures& pictures)
{
    const PageModel model;
    ShowPresetPages(pictures);
}

}  // namespace Gallery
