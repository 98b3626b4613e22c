// A definition file loaded again for another product is made from the
// recording of its last load: these tests hold it to making what a load from
// the file makes, and to leaving the recording alone whenever what the load
// depended on has changed.

#include "DefinitionLoaderFixture.h"

#include "model/items/DefinitionCaches.h"
#include "model/items/DefinitionLoader.h"
#include "model/items/DefinitionRecording.h"
#include "model/items/EnumItemType.h"
#include "model/items/FolderItem.h"
#include "model/items/IntegerItemType.h"
#include "model/items/ParsedDefinitions.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// A product whose dynamic "Mode" type offers one choice of its own.
class ModeProduct : public ItemTest::FakeProduct {
public:
    explicit ModeProduct(int mode) : mode(mode) {}
    int mode;
};

class ModeResolver : public IDynamicTypeResolver {
public:
    CItemType* Resolve(CItemType& type, CItem* item) override
    {
        auto* enumType = dynamic_cast<CEnumItemType*>(&type);
        const auto* owner = item ? dynamic_cast<ModeProduct*>(item->GetProduct()) : nullptr;
        if (enumType && owner) {
            const CEnumItemType::Choices choices{{Util::String::Format("Mode %d", owner->mode), owner->mode}};
            enumType->SetChoices(&choices);
        }
        return &type;
    }
};

// Every item of a tree, in order, with what a product's pages and images see of it.
std::string Describe(CItem* root)
{
    std::ostringstream out;
    for (CItem* item = root; item; item = item->Next()) {
        if (item != root && item->GetParent() == root->GetParent())
            break;
        const CItemType* type = item->GetStoredType();
        const std::string typeName = type ? std::string(type->GetName()) : "";
        out << item->GetPath() << " [" << typeid(*item).name() << ", "
            << (typeName.rfind("Anon_", 0) == 0 ? "anonymous" : typeName) << "] " << item->GetText() << " (" << item->GetRawText() << ") @";
        for (int i = 0; i < item->GetAddressCount(); ++i)
            out << ' ' << item->GetAddress(i).byte << '.' << item->GetAddress(i).bit << '/' << item->GetAddress(i).length;
        out << (item->IsVisible() ? "" : " hidden") << (item->IsWritable() ? "" : " read-only") << '\n';
    }
    return out.str();
}

std::string Bytes(const Util::Buffer& image)
{
    return std::string(image.begin(), image.end());
}

const char* const kSharedFile = R"(<p>
    <type name="Level" display="int" min="0" max="9"/>
    <type name="Mode" display="enum" dynamic="true"/>
</p>)";

// A type the product's file uses without specifying it.
const char* const kPaintFile = R"(<p>
    <type name="Finish" display="enum"><choice name="Matt" value="0"/><choice name="Gloss" value="1"/></type>
</p>)";

const char* const kProductFile = R"(<p>
    <xinclude href="Shared.ovl" once="true"/>
    <type name="Colour" display="enum"><choice name="Red" value="1"/><choice name="Blue" value="2"/></type>
    <template name="Channel">
        <item name="Gain" type="Level"><address byte="0" bit="0" length="4"/>$gain</item>
        <item name="Tone" type="Mode"><address byte="0" bit="4" length="4"/></item>
    </template>
    <node name="Box">
        <item name="Colour" type="Colour"><address byte="0" bit="0" length="2"/>Blue</item>
        <item name="Limited" type="Level" max="5" readonly="true"><address byte="0" bit="4" length="4"/>4</item>
        <item name="Mode" type="Mode"><address byte="1" bit="0" length="8"/></item>
        <item name="Label" type="string" maxlength="4"><address byte="2" bit="0" length="32"/>Hi</item>
        <node name="Extra" type="bool" optional="true"><address byte="6" bit="0" length="1"/>Yes
            <item name="Hidden" type="Level" visible="false"><address byte="7" bit="0" length="4"/>7</item>
        </node>
        <item name="Finish" type="Finish"><address byte="10" bit="0" length="2"/>Gloss</item>
        <node name="Left"><instance template="Channel" basebyte="8" gain="3"/></node>
        <node name="Right"><instance template="Channel" basebyte="9" gain="6"/></node>
    </node>
</p>)";

class RepeatedLoadTest : public DefinitionLoaderTest {
protected:
    void SetUp() override
    {
        DefinitionLoaderTest::SetUp();
        SetDynamicTypeResolver(&resolver);
    }

    void TearDown() override
    {
        SetDynamicTypeResolver(nullptr);
        DefinitionLoaderTest::TearDown();
    }

    // A product of the file, kept for the test's life.
    struct Made {
        std::unique_ptr<ModeProduct> product;
        std::unique_ptr<Util::Buffer> image;
        CItem* root = nullptr;
    };
    Made Make(const char* name, int mode = 1)
    {
        Made made{std::make_unique<ModeProduct>(mode), std::make_unique<Util::Buffer>(32), nullptr};
        made.root = LoadFile(name, *made.product, *made.image);
        return made;
    }

    void WriteFiles()
    {
        Write("Shared.ovl", kSharedFile);
        Write("Paint.ovl", kPaintFile);
        Write("Box.ovl", kProductFile);
    }

    // A product of the box file, after the file that gives it its finishes.
    // Sets lastRepeated to whether a recording was to be repeated.
    Made MakeBox(int mode = 1)
    {
        Make("ovl\\Paint.ovl");
        lastRepeated = WillRepeat("Box.ovl");
        return Make("ovl\\Box.ovl", mode);
    }

    bool WillRepeat(const char* file)
    {
        return DefinitionRecordings::Find((folder / file).string(), DefinitionLoader::kMaxItems) != nullptr;
    }

    // A new document: no types but the built-in ones, nothing included.
    void NewDocument()
    {
        CItem::DeleteRoot();
        CItemType::ClearRegistry();
        CItemType::RegisterBuiltInTypes();
        CItem::CreateRoot("Products");
    }

    ModeResolver resolver;
    bool lastRepeated = false;
};

// The products of a file are copies of the recordings of the first and the
// second product of a document (which does not include a "once" file again),
// their dynamic items built for them; loads without the recordings make the same.
TEST_F(RepeatedLoadTest, ARepeatedLoadMakesWhatALoadFromTheFileMakes)
{
    WriteFiles();
    const Made recorded[] = {MakeBox(1), MakeBox(1)};
    ASSERT_NE(recorded[1].root, nullptr) << Reported();
    EXPECT_EQ(recorded[0].root->Find("Mode")->GetText(), "Mode 1");
    NewDocument();
    std::string described[2];
    for (int i = 0; i < 2; ++i) {
        const Made made = MakeBox(2 + i);
        ASSERT_TRUE(lastRepeated) << i;
        ASSERT_NE(made.root, nullptr) << Reported();
        described[i] = Describe(made.root) + Bytes(*made.image);
        // The dynamic item is the product's own.
        EXPECT_EQ(made.root->Find("Mode")->GetText(), Util::String::Format("Mode %d", 2 + i));
        EXPECT_EQ((*made.image)[1], 2 + i);
    }
    DefinitionRecordings::Forget();
    NewDocument();
    for (int i = 0; i < 2; ++i) {
        const Made made = MakeBox(2 + i);
        EXPECT_FALSE(lastRepeated) << i;
        ASSERT_NE(made.root, nullptr) << Reported();
        EXPECT_EQ(described[i], Describe(made.root) + Bytes(*made.image)) << i;
    }
}

// Two products of one file share nothing a page can change.
TEST_F(RepeatedLoadTest, ProductsOfOneFileAreEditedApart)
{
    WriteFiles();
    MakeBox();
    MakeBox();
    NewDocument();
    const Made first = MakeBox();
    const Made second = MakeBox();
    ASSERT_TRUE(lastRepeated);
    ASSERT_NE(second.root, nullptr) << Reported();
    const Util::Buffer secondImage = *second.image;
    const std::string secondItems = Describe(second.root);

    first.root->Find("Colour")->SetText("Red");
    first.root->Find("Left\\Gain")->SetText("9");
    first.root->Find("Label")->SetText("Ho");
    first.root->Find("Extra")->AsOptionalFolder()->SetPresent(false);
    first.root->Find("Extra")->SetName("Renamed");

    EXPECT_EQ(Describe(second.root), secondItems);
    EXPECT_EQ(Bytes(*second.image), Bytes(secondImage));
    for (CItem* item = second.root; item; item = item->Next()) {
        EXPECT_EQ(item->GetProduct(), second.product.get()) << item->GetPath();
        EXPECT_EQ(item->GetImage(), second.image.get()) << item->GetPath();
    }
    EXPECT_EQ(second.root->Find("Colour")->GetType(), CItemType::Find("Colour"));
}

// A type's name is one name whatever the case of its letters: items that
// write it otherwise than the file that specifies it, before and after the
// file's own specification replaces it, are repeated as a load makes them.
TEST_F(RepeatedLoadTest, ATypeNameWrittenInOtherCasesIsOneName)
{
    Write("Shared.ovl", kSharedFile);
    Write("Cased.ovl", R"(<p>
        <xinclude href="Shared.ovl" once="true"/>
        <node name="Box">
            <item name="Before" type="LEVEL"><address byte="0" bit="0" length="4"/>7</item>
            <type name="level" display="int" min="0" max="5"/>
            <item name="After" type="Level"><address byte="0" bit="4" length="4"/>7</item>
        </node>
    </p>)");
    Make("ovl\\Cased.ovl");
    NewDocument();
    ASSERT_TRUE(WillRepeat("Cased.ovl"));
    const Made repeated = Make("ovl\\Cased.ovl");
    ASSERT_NE(repeated.root, nullptr) << Reported();
    EXPECT_EQ(repeated.root->Find("Before")->GetText(), "7");
    EXPECT_EQ(repeated.root->Find("After")->GetText(), "0");
    const std::string described = Describe(repeated.root) + Bytes(*repeated.image);

    DefinitionRecordings::Forget();
    NewDocument();
    const Made loaded = Make("ovl\\Cased.ovl");
    ASSERT_NE(loaded.root, nullptr) << Reported();
    EXPECT_EQ(described, Describe(loaded.root) + Bytes(*loaded.image));
}

// An included file found under a name written in other cases is looked for
// again: a file of the very name may have come since.
TEST_F(RepeatedLoadTest, AnIncludeFoundInOtherCasesIsLookedForAgain)
{
    Write("Levels.ovl", R"(<p><type name="Level" display="int" min="0" max="9"/></p>)");
    Write("Cased.ovl", R"(<p>
        <xinclude href="LEVELS.ovl"/>
        <node name="Box">
            <item name="Gain" type="Level"><address byte="0" bit="0" length="4"/>7</item>
        </node>
    </p>)");
    Make("ovl\\Cased.ovl");
    ASSERT_TRUE(WillRepeat("Cased.ovl"));
    Write("LEVELS.ovl", R"(<p><type name="Level" display="int" min="0" max="5"/></p>)");
    NewDocument();
    EXPECT_FALSE(WillRepeat("Cased.ovl"));
    const Made next = Make("ovl\\Cased.ovl");
    ASSERT_NE(next.root, nullptr) << Reported();
    EXPECT_EQ(next.root->Find("Gain")->GetText(), "0");
}

// What a load depends on outside the file's own text, changed before the
// next document's product: that product is made as a load from the files
// without any recording makes it.
TEST_F(RepeatedLoadTest, ChangesAroundTheFileReachTheNextProduct)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        bool repeats;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"the included file changed",
         [this] {
             std::string text = kSharedFile;
             text.replace(text.find("max=\"9\""), 7, "max=\"5\"");
             Write("Shared.ovl", text);
         },
         false, "Extra\\Hidden", "0"},
        {"the product's own file changed",
         [this] {
             std::string text = kProductFile;
             text.replace(text.find(">Blue<"), 6, ">Red<");
             Write("Box.ovl", text);
         },
         false, "Colour", "Red"},
        {"another file's type of the same name made first, which the file's own replaces",
         [this] {
             Write("Other.ovl", R"(<p><type name="Colour" display="enum"><choice name="Green" value="2"/></type></p>)");
             Make("ovl\\Other.ovl");
         },
         true, "Colour", "Blue"},
        {"the once-included file made first by another product, and a type it found replaced",
         [this] {
             Write("Level.ovl",
                   R"(<p><xinclude href="Shared.ovl" once="true"/><type name="Level" display="int" max="3"/></p>)");
             Make("ovl\\Level.ovl");
         },
         false, "Extra\\Hidden", "0"},
        {"the type the file uses without specifying it changed",
         [this] {
             Write("Paint.ovl", R"(<p><type name="Finish" display="enum"><choice name="Gloss" value="2"/></type></p>)");
         },
         false, "Finish", "Gloss"},
    };
    const auto startWithOneProduct = [this] {
        NewDocument();
        WriteFiles();
        MakeBox();
        NewDocument();
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        DefinitionRecordings::Forget();
        startWithOneProduct();
        test.change();
        const Made next = MakeBox();
        EXPECT_EQ(lastRepeated, test.repeats);
        ASSERT_NE(next.root, nullptr) << Reported();
        ASSERT_NE(next.root->Find(test.path), nullptr) << Describe(next.root);
        EXPECT_EQ(next.root->Find(test.path)->GetText(), test.expected);
        const std::string described = Describe(next.root) + Bytes(*next.image);

        startWithOneProduct();
        test.change();
        DefinitionRecordings::Forget();
        const Made loaded = MakeBox();
        ASSERT_NE(loaded.root, nullptr) << Reported();
        EXPECT_EQ(described, Describe(loaded.root) + Bytes(*loaded.image));
    }
}

// The parsed files and the recordings share one byte budget: a recording that
// would pass it makes the oldest go, a parse that would pass it empties both.
TEST_F(RepeatedLoadTest, TheDefinitionCachesStayWithinTheirBudget)
{
    struct BudgetScope {
        std::size_t before = DefinitionCaches::GetBudget();
        ~BudgetScope() { DefinitionCaches::SetBudget(before); }
    } restore;
    ParsedDefinitions::Forget();
    DefinitionRecordings::Forget();
    WriteFiles();
    // A file of one long comment: what its parse holds, alone in the caches.
    const std::string other = "<p><!--" + std::string(4096, 'x') + "--></p>";
    Write("Other.ovl", other);
    ParsedDefinitions::Read(folder / "Other.ovl");
    const std::size_t otherBytes = ParsedDefinitions::KeptBytes();
    ASSERT_GT(otherBytes, 2 * other.size()) << "its text, and the comment's text in the tree";
    ParsedDefinitions::Forget();
    Make("ovl\\Paint.ovl");
    const std::size_t paintBytes = DefinitionRecordings::KeptBytes();
    Make("ovl\\Box.ovl");
    const std::size_t boxBytes = DefinitionRecordings::KeptBytes() - paintBytes;
    const std::size_t parsedBytes = ParsedDefinitions::KeptBytes();
    ASSERT_EQ(DefinitionRecordings::KeptCount(), 2u);
    // Heap blocks vary by a few bytes from load to load; the two recordings
    // tell apart by their size.
    ASSERT_GT(paintBytes, 64u);
    ASSERT_LT(paintBytes * 2, boxBytes);

    // Room for the parsed files and either recording, not both.
    DefinitionRecordings::Forget();
    DefinitionCaches::SetBudget(parsedBytes + boxBytes + paintBytes / 2);
    NewDocument();
    Make("ovl\\Paint.ovl");
    Make("ovl\\Box.ovl");
    EXPECT_EQ(DefinitionRecordings::KeptCount(), 1u);
    EXPECT_GT(DefinitionRecordings::KeptBytes(), (paintBytes + boxBytes) / 2) << "the older recording goes";
    EXPECT_LE(DefinitionCaches::HeldBytes(), DefinitionCaches::GetBudget());

    // A file read past the budget leaves it alone in the caches. The budget
    // is set from what the caches hold now, by far less than the file: what a
    // kept recording's heap blocks take varies a little from run to run.
    DefinitionCaches::SetBudget(DefinitionCaches::HeldBytes() + otherBytes / 2);
    ParsedDefinitions::Read(folder / "Other.ovl");
    EXPECT_EQ(DefinitionRecordings::KeptCount(), 0u);
    EXPECT_EQ(ParsedDefinitions::KeptFiles(), std::vector<std::filesystem::path>{folder / "Other.ovl"});
    // The same parse again: its heap blocks may each take a few bytes more or less.
    EXPECT_NEAR(static_cast<double>(ParsedDefinitions::KeptBytes()), static_cast<double>(otherBytes), 256.0);
    ParsedDefinitions::Forget();
}

}  // namespace
