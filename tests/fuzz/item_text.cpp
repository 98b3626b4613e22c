// Item texts: the items of the reference definition files (every value kind)
// take any text a user may type or a document may hold. The first two bytes
// choose the item, the third how the text is set, the rest is the text.

#include "FuzzInput.h"
#include "FuzzProduct.h"
#include "foundation/Exception.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"

#include <vector>

namespace ItemTextFuzz {

namespace {

FuzzInput::Product product;
Util::Buffer image(2048);
std::vector<CItem*> items;

}  // namespace

int Initialize(int*, char***)
{
    const FuzzInput::QuietReports quiet;
    CItemType::RegisterBuiltInTypes();
    CItem::CreateRoot("Products");
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::LoadDefinitionFile(&product, "ovl\\Reference.ovl", CItem::GetRoot(), &image);
    CItem::GetRoot()->Visit([](CItem* item, void*) {
        if (!item->IsFolder())
            items.push_back(item);
        return true;
    });
    return 0;
}

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || items.empty())
        return 0;
    CItem* item = items[(data[0] | data[1] << 8) % items.size()];
    const unsigned how = data[2];
    const Util::String text = FuzzInput::Text(data + 3, size - 3);
    const FuzzInput::QuietReports quiet;
    try {
        switch (how % 4) {
        case 0:
            item->SetText(text);
            break;
        case 1:
            item->SetRawText(text);
            break;
        case 2:
            item->SetDefaultText(text);
            item->RestoreDefault();
            break;
        default:
            item->SetInitialText(text);
            break;
        }
        (void)item->Validate();
        (void)item->GetText();
        (void)item->GetRawText();
        if (item->WriteToImage())
            (void)item->ReadFromImage();
    } catch (const Util::Exception&) {
    }
    return 0;
}

}  // namespace ItemTextFuzz
