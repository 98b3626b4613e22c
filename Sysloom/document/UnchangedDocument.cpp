#include "document/UnchangedDocument.h"

#include "document/ConfigDoc.h"
#include "model/items/Item.h"

#include <set>

namespace {

std::set<Util::Buffer*> SettingsImages()
{
    std::set<Util::Buffer*> found;
    for (CItem* item = CItem::GetRoot(); item; item = item->Next())
        if (Util::Buffer* image = item->GetImage())
            found.insert(image);
    return found;
}

}  // namespace

CUnchangedDocument::CUnchangedDocument(CConfigDoc* document) : document(document)
{
    if (!document)
        return;
    wasModified = document->IsModified();
    for (Util::Buffer* image : SettingsImages())
        images.emplace(image, *image);
    for (CItem* item = CItem::GetRoot(); item; item = item->Next())
        texts.emplace(item, Texts{item->GetText(), item->GetRevertText()});
}

CUnchangedDocument::~CUnchangedDocument()
{
    if (!document)
        return;
    // Only images that still belong to items are put back, and their items
    // take their values from them again.
    std::set<Util::Buffer*> restored;
    for (Util::Buffer* image : SettingsImages()) {
        if (const auto kept = images.find(image); kept != images.end() && *image != kept->second) {
            *image = kept->second;
            restored.insert(image);
        }
    }
    for (CItem* item = CItem::GetRoot(); item; item = item->Next()) {
        const auto kept = texts.find(item);
        if (kept == texts.end())
            continue;
        if (restored.count(item->GetImage()) && item->GetText() != kept->second.value)
            item->ReadFromImage();
        // What a value is compared with to tell a change may have been taken
        // from the value brought up to date.
        if (item->GetRevertText() != kept->second.revert)
            item->SetRevertText(kept->second.revert);
    }
    if (!wasModified && document->IsModified())
        document->SetModifiedFlag(false);
}
