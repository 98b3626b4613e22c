// Every shipped definition file, loaded as its product loads it: no reports,
// every field inside the product's image and no two fields on the same bits,
// and values that come back unchanged through the image.

#include "ShippedModels.h"

#include "foundation/Stream.h"
#include "model/items/EnumItem.h"
#include "model/items/EnumItemType.h"
#include "model/items/FolderItem.h"
#include "model/items/IntegerItem.h"
#include "model/items/IntegerItemType.h"
#include "model/items/Item.h"
#include "model/items/StringItem.h"
#include "model/items/StringItemType.h"

#include <map>

namespace {

// Keeps every report, so that anything the creation of a product said fails the test.
class KeptReports : public Util::Stream {
public:
    void Report(const char* text, int level) override
    {
        texts += Util::String(text) + "\n";
        Util::Stream::Report(text, level);
    }
    Util::String texts;
};

class ProductDefinitionsTest : public ShippedModelTest {
protected:
    // The product of the model, made through the factory; null (a failure)
    // when its creation reported anything.
    CProduct* MakeModel(const ShippedModel& model)
    {
        KeptReports reports;
        Util::PushCurrentStream capture(reports);
        CProduct* product = Make(model.row);
        EXPECT_EQ(reports.texts, "");
        EXPECT_NE(product, nullptr);
        EXPECT_NE(product ? product->GetRootItem() : nullptr, nullptr);
        return product && product->GetRootItem() ? product : nullptr;
    }
};

// The soft-key row an item lies in, or "". The cells of one row share the
// row's record: where a cell starts depends on the cells before it, and the
// model moves the cell items there.
std::string SoftKeyRow(const CItem& item)
{
    const std::string path(item.GetPath());
    const std::size_t at = path.find("\\Buttons\\Row info\\");
    return at == std::string::npos ? std::string() : path.substr(0, path.find('\\', at + 19));
}

bool SharesBitsByDesign(const CItem& one, const CItem& other)
{
    return !SoftKeyRow(one).empty() && SoftKeyRow(one) == SoftKeyRow(other);
}

// An item with a value of its own in the image.
bool HasValue(CItem& item)
{
    return item.GetAddressCount() > 0 && SoftKeyRow(item).empty();
}

// A value other than the one the file gives, that the item's type accepts:
// the last choice, the maximum, the other choice, or a text to the full length.
void SetOtherValue(CItem& item)
{
    if (item.GetType() != item.GetStoredType())
        return;  // a type that follows the system keeps its value
    if (CEnumItem* choice = item.AsEnum()) {
        if (const CEnumItemType* type = choice->GetEnumType(); type && type->GetChoiceCount() > 0)
            choice->SetByIndex(type->GetChoiceCount() - 1);
    } else if (CIntegerItem* number = item.AsInteger()) {
        const CIntegerItemType* type = number->GetIntegerType();
        if (type && !item.IsFolder())
            number->SetValue(number->GetValue() == type->GetLimits().maximum ? type->GetLimits().minimum
                                                                             : type->GetLimits().maximum);
    } else if (COptionalFolderItem* optional = item.AsOptionalFolder()) {
        optional->SetPresent(optional->GetValue() == 0);
    } else if (CStringItem* text = item.AsStringItem(); text && !item.IsFolder()) {
        const auto* type = dynamic_cast<const CStringItemType*>(item.GetType());
        const int fits = item.GetBitCount() / (dynamic_cast<CZarsciiItem*>(&item) ? 6 : 8);
        const int length = type ? std::min(type->GetMaxLength(), fits) : 0;
        text->SetText(Util::String(static_cast<std::size_t>(std::max(length, 0)), 'K'));
    }
}

TEST_F(ProductDefinitionsTest, EveryModelLoadsWithoutAReport)
{
    const std::vector<ShippedModel> models = ShippedModels();
    EXPECT_EQ(models.size(), 19u);
    for (const ShippedModel& model : models) {
        SCOPED_TRACE(model.file);
        CProduct* product = MakeModel(model);
        ASSERT_NE(product, nullptr);
        EXPECT_TRUE(product->GetRootItem()->Visit([](CItem* item, void*) { return item->CheckReferences(); }));
        DestroySystem();
    }
}

TEST_F(ProductDefinitionsTest, FieldsLieInsideTheImageAndShareNoBits)
{
    for (const ShippedModel& model : ShippedModels()) {
        SCOPED_TRACE(model.file);
        CProduct* product = MakeModel(model);
        ASSERT_NE(product, nullptr);
        std::map<const Util::Buffer*, std::vector<CItem*>> owners;
        for (CItem* item : ItemsBelow(product->GetRootItem())) {
            const Util::Buffer* image = item->GetImage();
            std::vector<CItem*>& bits = owners[image];
            bits.resize(image->size() * 8);
            for (int n = 0; n < item->GetAddressCount(); ++n) {
                const CItem::Address address = item->GetAddress(n);
                const std::int64_t first = std::int64_t{address.byte} * 8 + address.bit;
                ASSERT_TRUE(first >= 0 && first + address.length <= std::int64_t(bits.size()))
                    << item->GetPath() << " lies outside the " << image->size() << "-byte image";
                for (std::int64_t bit = first; bit < first + address.length; ++bit) {
                    CItem*& owner = bits[static_cast<std::size_t>(bit)];
                    EXPECT_TRUE(owner == nullptr || owner == item || SharesBitsByDesign(*owner, *item))
                        << item->GetPath() << " and " << (owner ? owner->GetPath() : "") << " share byte " << bit / 8
                        << " bit " << bit % 8;
                    owner = item;
                }
            }
        }
        DestroySystem();
    }
}

TEST_F(ProductDefinitionsTest, EveryValueComesBackThroughTheImage)
{
    for (const ShippedModel& model : ShippedModels()) {
        SCOPED_TRACE(model.file);
        CProduct* product = MakeModel(model);
        ASSERT_NE(product, nullptr);
        const std::vector<CItem*> items = ItemsBelow(product->GetRootItem());
        for (CItem* item : items)
            if (HasValue(*item) && !item->IsInternal())
                SetOtherValue(*item);
        std::vector<std::string> written;
        for (CItem* item : items) {
            item->WriteToImage();
            written.push_back(item->GetRawText() + " " + item->GetText());
        }
        const Util::Buffer image = product->GetImage();
        for (std::size_t n = 0; n < items.size(); ++n) {
            CItem* item = items[n];
            if (!HasValue(*item))
                continue;
            EXPECT_TRUE(item->ReadFromImage()) << item->GetPath();
            EXPECT_EQ(item->GetRawText() + " " + item->GetText(), written[n]) << item->GetPath();
        }
        EXPECT_TRUE(product->GetImage() == image) << "reading the image changed it";
        DestroySystem();
    }
}

}  // namespace
