#pragma once

// What the gallery's product pages share: the model they run over and the
// picture of a page's printout.

#include "Gallery.h"

#include "catalogues/Catalogues.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypes.h"
#include "model/products/SystemState.h"
#include "ui/properties/ItemEditorFactory.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/Printable.h"

namespace Gallery {

// The catalogues, the item types with their editors, the definition files and
// an empty product tree, for as long as it lives; an answer an earlier window
// left unused answers nothing here.
class PageModel {
public:
    PageModel()
    {
        MFCUtil::CResponder::Instance().Reset();
        BuildCatalogues();
        CItemType::RegisterBuiltInTypes();
        RegisterItemEditors();
        InstallDynamicTypeRules();
        DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
        CItem::CreateRoot("Products");
    }
    ~PageModel()
    {
        CItem::DeleteRoot();
        CItemType::ClearRegistry();
        SetDynamicTypeResolver(nullptr);
        DefinitionFiles::SetDataFolder({});
        GetSystemState().bass = {};
    }
    PageModel(const PageModel&) = delete;
    PageModel& operator=(const PageModel&) = delete;
};

// File > Print Preview of the page, grabbed as name once laid out.
inline void SavePrintPreview(Pictures& pictures, MFCUtil::CPrintable& page, const QString& name)
{
    const int before = pictures.Count();
    ScriptPrintPreview(pictures, name);
    page.OnPrintCommand(MFCUtil::ID_FILE_PRINT_PREVIEW, MFCUtil::CN_COMMAND, nullptr, nullptr);
    if (pictures.Count() == before) {
        // No preview came up: its scripted answer must not answer another window.
        MFCUtil::CResponder::Instance().Reset();
        pictures.NoteMissing(name);
    }
}

}  // namespace Gallery
