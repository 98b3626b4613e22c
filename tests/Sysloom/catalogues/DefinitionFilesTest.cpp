/*
 * Loads the definition files named by the product, amplifier and source rows and checks the item
 * tree each one yields. The fixture registers the item types, creates the root and sets the data
 * folder before the test, and TearDown undoes these steps in reverse order. During a load,
 * RowProduct holds the root item it is given and KeptReports gathers the loader's messages.
 */
#include "CatalogueTestSupport.h"

#include "foundation/Stream.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemProduct.h"
#include "model/items/ItemType.h"
#include "model/system/SpeakerType.h"

#include <set>

namespace {

class RowProduct : public IItemProduct {
public:
    CItem* GetRootItem() const override { return root; }
    void SetRootItem(CItem* item) override { root = item; }
    CItem* root = nullptr;
};

// Keeps every report, so that an item the loader skipped fails the test.
class KeptReports : public Util::Stream {
public:
    void Report(const char* text, int level) override
    {
        texts += Util::String(text) + "\n";
        Util::Stream::Report(text, level);
    }
    Util::String texts;
};

class DefinitionFilesTest : public CataloguesTest {
protected:
    void SetUp() override
    {
        CItemType::RegisterBuiltInTypes();
        CItem::CreateRoot("Products");
        DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    }
    void TearDown() override
    {
        DefinitionFiles::SetDataFolder({});
        CItem::DeleteRoot();
        CItemType::ClearRegistry();
    }
};

TEST_F(DefinitionFilesTest, EveryFileTheRowsNameLoads)
{
    // A set, since several rows can name the same file and one load of each is enough.
    std::set<Util::String> files;
    for (auto table : {ProductTypes(), GenericAmplifierTypes(), SourceTypes()})
        for (const CProductType* row : table)
            if (!row->GetFileName().empty())
                files.insert(row->GetFileName());
    for (const CSpeakerType* row : SpeakerTypes())
        EXPECT_TRUE(row->GetFileName().empty());
    EXPECT_EQ(files.size(), 19u);

    for (const Util::String& file : files) {
        SCOPED_TRACE(file);
        // Declared before capture, so the stream is destroyed after the object that refers to it;
        // a fresh one for each file keeps its reports apart.
        KeptReports reports;
        Util::PushCurrentStream capture(reports);
        RowProduct product;
        Util::Buffer image(2560);
        ASSERT_NO_THROW(CItem::LoadDefinitionFile(&product, "ovl\\" + file, CItem::GetRoot(), &image));
        ASSERT_NE(product.root, nullptr);
        EXPECT_EQ(reports.texts, "");
        for (const char* folder : {"Setup", "Sources"})
            EXPECT_NE(product.root->Find(folder), nullptr) << folder;
        EXPECT_EQ(product.root->Find("Sources")->GetFolderCount(), 12);
    }
}

}  // namespace
