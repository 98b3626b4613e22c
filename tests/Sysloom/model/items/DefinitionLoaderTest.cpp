#include "DefinitionLoaderFixture.h"

#include "model/items/DefinitionFiles.h"
#include "model/items/EnumItem.h"
#include "model/items/FolderItem.h"
#include "model/items/StringItem.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST_F(DefinitionLoaderTest, ReferenceSetLoads)
{
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    Util::Buffer settings(2048);
    CItem* root = LoadFile("ovl\\Reference.ovl", product, settings);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "Reference");
    EXPECT_TRUE(root->Visit([](CItem* item, void*) { return item->CheckReferences(); }));

    for (const char* path : {"Setup\\Tuner region", "Setup\\DAB band", "Setup\\Audio\\Max audio rate (main)",
                             "Setup\\Video\\HDMI switch", "System\\Controller", "System\\Comms address",
                             "System\\GUI-set", "System\\Tuner absent", "Orvane\\Serial number", "Outputs\\Aspect",
                             "Outputs\\Crossover (Music)", "Outputs\\12\\Distance", "Buttons\\Source info\\12",
                             "Tuner\\DAB Tuner", "Tuner\\4\\Frequency"})
        EXPECT_NE(root->Find(path), nullptr) << path;

    CItem* sources = root->Find("Sources");
    ASSERT_EQ(sources->GetFolderCount(), 12);
    EXPECT_EQ(sources->GetFolder(1)->GetName(), "Radio");
    EXPECT_EQ(sources->GetFolder(11)->GetName(), "Game");
    EXPECT_EQ(sources->GetFolder(1)->GetText(), "Yes");
    EXPECT_EQ(sources->GetFolder(2)->GetText(), "No");
    EXPECT_EQ(root->Find("Presets")->GetFolderCount(), 24);
    EXPECT_EQ(root->Find("Presets")->GetFolder(20)->GetName(), "User 1");
    EXPECT_EQ(root->Find("Outputs")->GetFolderCount(), 12);

    // Initial values are in the image.
    EXPECT_EQ(root->Find("Setup\\Volume")->GetText(), "-20.0 dB");
    EXPECT_EQ(settings[1], 120);
    EXPECT_EQ(root->Find("Setup\\Name")->GetText(), "Living room");
    EXPECT_EQ(root->Find("Setup\\Delay time")->GetText(), "Automatic");
    EXPECT_EQ(settings[6], 0x0F);  // 4095 stored most significant byte first
    EXPECT_EQ(settings[7], 0xFF);
    EXPECT_EQ(root->Find("Outputs\\3\\Sub")->GetText(), "Yes");
    EXPECT_EQ(root->Find("System\\Tuner fitted")->GetText(), "Yes");
    EXPECT_FALSE(root->Find("Setup\\DAB band")->IsVisible());
    EXPECT_TRUE(root->Find("Setup\\Max volume")->IsWritable());

    // A second product of the same document does not include the shared types again.
    ASSERT_EQ(CItem::GetIncludedFiles().size(), 1u);
    const std::size_t included = CItem::GetIncludedFiles().size();
    ItemTest::FakeProduct tuner;
    Util::Buffer tunerImage(2048);
    CItem* tunerRoot = LoadFile("ovl\\HovanTuner.ovl", tuner, tunerImage);
    ASSERT_NE(tunerRoot, nullptr);
    EXPECT_EQ(tunerRoot->GetName(), "Tuner");
    EXPECT_EQ(tunerRoot->GetFolderCount(), 30);
    EXPECT_EQ(CItem::GetIncludedFiles().size(), included);
}

TEST_F(DefinitionLoaderTest, AddressForms)
{
    Load(R"(<d>
        <item name="A" type="int" max="15" internal="true">
            <address byte="5" bit="12" length="4"/><address word="3" bit="0"/><address byte="1" bit="0" length="-3"/>
        </item>
    </d>)");
    CItem& item = At("A");
    ASSERT_EQ(item.GetAddressCount(), 3);
    EXPECT_EQ(item.GetAddress(0).byte, 6);
    EXPECT_EQ(item.GetAddress(0).bit, 4);
    EXPECT_EQ(item.GetAddress(1).byte, 6);
    EXPECT_EQ(item.GetAddress(1).length, 0);
    EXPECT_EQ(item.GetAddress(2).length, 0);
}

TEST_F(DefinitionLoaderTest, NodesAndTheirTypes)
{
    Load(R"(<d>
        <node name="Plain" type="int"/>
        <node name="Number" type="int" optional="true"><address byte="0" bit="0" length="8"/>5
            <item name="Below" type="int" max="3"><address byte="1" bit="0" length="2"/></item>
        </node>
        <item name="Internal" type="int" internal="true"/>
    </d>)");
    EXPECT_NE(At("Plain").AsFolder(), nullptr);
    EXPECT_NE(At("Number").AsInteger(), nullptr);
    EXPECT_EQ(At("Number").GetText(), "5");
    EXPECT_NE(At("Number\\Below").AsInteger(), nullptr);
    EXPECT_EQ(At("Internal").GetAddressCount(), 0);
}

TEST_F(DefinitionLoaderTest, ItemsOfTheirOwnTypes)
{
    Load(R"(<d>
        <type name="Tenths" display="int" min="0" max="100" scale="1/10" units="V"/>
        <item name="Shown" type="Tenths" dp="2"><address byte="0" bit="0" length="8"/></item>
        <item name="Limited" type="Tenths" min="10"><address byte="1" bit="0" length="8"/></item>
        <item name="Short" type="string" maxlength="12"><address byte="2" bit="0" length="96"/></item>
        <item name="Packed" type="zarscii" maxlength="2"><address byte="16" bit="0" length="12"/></item>
        <item name="Bytes" type="Tenths" length="3" internal="true"/>
    </d>)");
    EXPECT_EQ(At("Shown").GetType(), CItemType::Find("Tenths"));
    auto* limited = dynamic_cast<CIntegerItemType*>(At("Limited").GetType());
    ASSERT_NE(limited, nullptr);
    EXPECT_NE(limited, CItemType::Find("Tenths"));
    EXPECT_EQ(limited->GetMinimum(), 10);
    EXPECT_EQ(limited->GetMaximum(), 100);
    EXPECT_EQ(limited->GetNumerator(), 1);
    EXPECT_EQ(limited->GetDenominator(), 1);
    EXPECT_EQ(limited->GetDecimals(), 0);
    EXPECT_EQ(limited->GetUnits(), "V");
    EXPECT_EQ(limited->GetSpecialText(), "<undefined>");
    EXPECT_EQ(At("Short").AsStringItem()->GetMaxLength(), 12);
    const auto& packedType = *At("Packed").GetType();
    EXPECT_EQ(typeid(packedType), typeid(CZarsciiItemType));
    EXPECT_EQ(CItemType::Find(At("Short").GetType()->GetName()), At("Short").GetType());
}

// A type specified again under a name takes that name for the items after it,
// whatever case they write it in; the items before keep the type they found.
TEST_F(DefinitionLoaderTest, AnItemFindsTheTypeItsNameGivesWhereItStands)
{
    Load(R"(<d>
        <type name="Level" display="int" min="0" max="3"/>
        <item name="Before" type="Level" internal="true"/>
        <item name="Lower" type="level" internal="true"/>
        <type name="Level" display="int" min="0" max="9"/>
        <item name="After" type="Level" internal="true"/>
        <item name="Again" type="level" internal="true"/>
    </d>)");
    const auto maximumOf = [this](const char* path) {
        auto* type = dynamic_cast<CIntegerItemType*>(At(path).GetType());
        return type ? type->GetMaximum() : -1;
    };
    EXPECT_EQ(maximumOf("Before"), 3);
    EXPECT_EQ(maximumOf("Lower"), 3);
    EXPECT_EQ(maximumOf("After"), 9);
    EXPECT_EQ(maximumOf("Again"), 9);
}

TEST_F(DefinitionLoaderTest, TemplatesAndInstances)
{
    Load(R"(<d>
        <instance template="Pair" baseword="100" level="7" name="ignored"/>
        <template name="Pair">
            <item name="Level" type="int" max="255"><address byte="0" bit="0" length="8"/>$level</item>
            <item name="Other" type="string" maxlength="6"><address byte="1" bit="0" length="48"/>$other</item>
            <node name="Inner"><instance template="Single" basebyte="16"/></node>
        </template>
        <template name="Pair"><item name="Wrong" type="int" internal="true"/></template>
        <template name="Single"><item name="Byte" type="int" max="255"><address byte="2" bit="0" length="8"/>9</item></template>
    </d>)");
    EXPECT_EQ(At("Level").GetText(), "7");
    EXPECT_EQ(At("Level").GetAddress(0).byte, 200);
    EXPECT_EQ(At("Other").GetText(), "$other");
    EXPECT_EQ(At("Inner\\Byte").GetAddress(0).byte, 18);
    EXPECT_EQ(CItem::GetRoot()->Find("Wrong"), nullptr);
    EXPECT_EQ(image[18], 9);
}

TEST_F(DefinitionLoaderTest, SubstitutionTakesTheFirstPairThatOccurs)
{
    CItem::TemplateInstance instance;
    instance.pairs.push_back({"template", "T"});
    instance.pairs.push_back({"lev", "short"});
    instance.pairs.push_back({"level", "long"});
    Util::XMLDoc document;
    document.Parse("<item> $level </item>");
    EXPECT_EQ(CItem::GetInitialText(document.GetRoot(), &instance), "shortel");
    EXPECT_EQ(CItem::GetInitialText(document.GetRoot(), nullptr), "$level");
}

TEST_F(DefinitionLoaderTest, ErrorsOfElements)
{
    struct Case {
        const char* xml;
        const char* message;
    };
    const Case cases[] = {
        {"<d><bogus/></d>", "Illegal node name \"bogus\""},
        {"<d><xinclude/></d>", "Missing \"href\" attribute on xinclude node"},
        {"<d><instance template=\"T\" basebyte=\"0\"/></d>", "Cannot find template \"T\""},
        {"<d><template name=\"T\"/><instance template=\"T\"/></d>",
         "Missing baseword/basebyte attribute \"T\" in instance \"Products/T\""},
        {"<d><template name=\"T\"/><instance template=\"T\" basebyte=\"x\"/></d>",
         "Illegal baseword/basebyte attribute \"x\" in instance \"Products/T\""},
        {"<d><template name=\"T\"/><instance template=\"T\" baseword=\"2000000000\"/></d>",
         "Illegal baseword/basebyte attribute \"2000000000\""},
        {"<d><item name=\"\" type=\"int\"/></d>", "\"name\" attribute is empty for child item of \"Products\""},
        {"<d><node/></d>", "\"name\" attribute is missing for child item of \"Products\""},
        {"<d><node namenode=\"\"/></d>", "\"namenode\" attribute is empty for child item of \"Products\""},
        {"<d><item name=\"I\"/></d>", "\"type\" attribute is missing for item \"Products/I\""},
        {"<d><item name=\"I\" type=\"nope\"/></d>", "Failed to find type \"nope\" for item \"Products/I\""},
        {"<d><item name=\"I\" type=\"int\" scale=\"1:2\" internal=\"true\"/></d>",
         "Illegal \"scale\" attribute value \"1:2\" on type \"I\""},
        {"<d><item name=\"I\" type=\"string\" maxlength=\"0\" internal=\"true\"/></d>",
         "Illegal maxlength value \"0\" in node 'I'"},
        {"<d><type name=\"B\" display=\"binary\"/><item name=\"I\" type=\"B\" length=\"-2\" internal=\"true\"/></d>",
         "Illegal length value \"-2\" in node 'I'"},
        {"<d><item name=\"I\" type=\"folder\" internal=\"true\"/></d>", "Type \"folder\" cannot be the type of item"},
        {"<d><item name=\"I\" type=\"int\"/></d>", "Failed to load item \"I\""},
        {"<d><item name=\"I\" type=\"int\" internal=\"maybe\"/></d>", "Illegal boolean value \"maybe\""},
        {"<d><item name=\"I\" type=\"int\" internal=\"true\" readonly=\"1\"/></d>",
         "Illegal boolean value \"1\" on \"readonly\" attribute."},
        {"<d><node name=\"N\" maxchildren=\"many\"/></d>", "Illegal integer value \"many\" on \"maxchildren\" attribute."},
        {"<d><type name=\"T\" display=\"int\" dp=\"x\" step=\"two\" min=\"1\"/></d>",
         "Illegal integer value \"two\" on \"step\" attribute."},
        {"<d><type name=\"T\" display=\"int\" leadingplus=\"yes\" undefined=\"-\"/></d>",
         "Illegal integer value \"-\" on \"undefined\" attribute."},
        {"<d><type name=\"T\" display=\"int\" leadingplus=\"yes\"/></d>",
         "Illegal boolean value \"yes\" on \"leadingplus\" attribute."},
        {"<d><node name=\"N\" type=\"int\" optional=\"perhaps\"/></d>",
         "Illegal boolean value \"perhaps\" on \"optional\" attribute."},
        {"<d><item name=\"I\" type=\"int\"><address byte=\"0\" bit=\"0\" length=\"8b\"/></item></d>",
         "Illegal integer value \"8b\" on \"length\" attribute."},
        {"<d><item name=\"I\" type=\"int\"><address bit=\"0\"/></item></d>", "Failed to load item \"I\""},
        {"<d><item name=\"I\" type=\"int\"><address byte=\"q\" bit=\"0\"/></item></d>", "Failed to load item \"I\""},
        {"<d><item name=\"I\" type=\"int\"><address byte=\"0\"/></item></d>", "Failed to load item \"I\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const std::string failure = FragmentFailure(c.xml);
        EXPECT_CONTAINS(failure, c.message);
        EXPECT_CONTAINS(failure, "line 1 column");
    }
}

TEST_F(DefinitionLoaderTest, ErrorsReportedBeforeAnItemFails)
{
    struct Case {
        const char* address;
        const char* report;
    };
    const Case cases[] = {
        {"", "Products\\I: \"address\" child element missing"},
        {"<address bit=\"0\"/>", "Missing word/byte attribute"},
        {"<address byte=\"q\" bit=\"0\"/>", "Illegal Byte attribute \"q\""},
        {"<address byte=\"0\" length=\"8\"/>", "Illegal bit attribute \"\""},
        {"<address byte=\"0\" bit=\"-1\"/>", "Illegal bit attribute \"-1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        FragmentFailure(std::string("<d><item name=\"I\" type=\"int\" max=\"9\">") + c.address + "</item></d>");
        EXPECT_CONTAINS(Reported(), c.report);
    }
}

TEST_F(DefinitionLoaderTest, IncludesComeFromTheDataFolderOnly)
{
    Write("Main.ovl", R"(<p><xinclude href="Parts\Part.ovl"/><xinclude href="parts/part.ovl" once="true"/></p>)");
    Write("parts/Part.ovl", R"(<p><item name="Part" type="int" internal="true"/></p>)");
    Write("Outside.ovl", R"(<p><xinclude href="..\secret.ovl"/></p>)");
    Write("Absolute.ovl", R"(<p><xinclude href="/etc/passwd"/></p>)");

    // Names differ only in case from the files; the second include is skipped once loaded.
    EXPECT_EQ(LoadFailure("ovl\\MAIN.OVL"), "");
    EXPECT_EQ(CItem::GetRoot()->GetChildCount(), 1);

    const std::string outside = LoadFailure("ovl\\Outside.ovl");
    EXPECT_CONTAINS(outside, "The definition file \"ovl\\..\\secret.ovl\" lies outside the program's data folder.");
    EXPECT_CONTAINS(outside, "Outside.ovl line 1 column");
    EXPECT_CONTAINS(LoadFailure("ovl\\Absolute.ovl"), "\"ovl\\/etc/passwd\" lies outside");
    EXPECT_CONTAINS(LoadFailure("..\\Main.ovl"), "lies outside the program's data folder");
    EXPECT_CONTAINS(LoadFailure("C:\\ovl\\Main.ovl"), "lies outside the program's data folder");
    // An empty part within the name starts an absolute name; "." parts and a final separator are passed over.
    EXPECT_CONTAINS(LoadFailure("ovl\\\\Main.ovl"), "lies outside the program's data folder");
    EXPECT_CONTAINS(LoadFailure("ovl\\parts\\\\Part.ovl"), "lies outside the program's data folder");
    EXPECT_EQ(LoadFailure("ovl\\.\\parts\\.\\Part.ovl\\"), "");
    EXPECT_CONTAINS(LoadFailure("OVL/"), "Failed to open");
}

TEST_F(DefinitionLoaderTest, MissingFileAdvisesReinstalling)
{
    const std::string failure = LoadFailure("ovl\\Missing.ovl");
    EXPECT_CONTAINS(failure, "Failed to open \"");
    EXPECT_CONTAINS(failure, "Missing.ovl\". \nIt may be necessary to reinstall the Orvane Configuration Program");
}

TEST_F(DefinitionLoaderTest, AnythingButAFileIsNotOpenedWhetherLoadedOrIncluded)
{
    // A folder, missing files (one named in another case than any file) and a
    // link to nothing, each loaded and included.
    Write("Folder.ovl/Inside.ovl", "<p/>");
    std::filesystem::create_symlink(folder / "Nowhere.ovl", folder / "Dangling.ovl");
    for (const char* name : {"Folder.ovl", "Missing.ovl", "MISSING.OVL", "Dangling.ovl"}) {
        SCOPED_TRACE(name);
        const std::string advice = std::string(name) + "\". \nIt may be necessary to reinstall";
        EXPECT_CONTAINS(LoadFailure((std::string("ovl\\") + name).c_str()), advice);
        Write("Includes.ovl", std::string("<p><xinclude href=\"") + name + "\"/></p>");
        EXPECT_CONTAINS(LoadFailure("ovl\\Includes.ovl"), advice);
    }
}

TEST_F(DefinitionLoaderTest, IncludeCycleIsAnErrorNamingTheFile)
{
    Write("A.ovl", R"(<p><xinclude href="B.ovl"/></p>)");
    Write("B.ovl", R"(<p><xinclude href="A.ovl"/></p>)");
    EXPECT_CONTAINS(LoadFailure("ovl\\A.ovl"), "A.ovl\" includes itself.");
}

TEST_F(DefinitionLoaderTest, DamagedFileNamesLineAndColumnAndLeavesNoHalfMadeProduct)
{
    Write("Good.ovl", R"(<p><node name="Kept"/></p>)");
    Write("Damaged.ovl", "<p>\n  <node name=\"Root\">\n    <xinclude href=\"Good.ovl\"/>\n"
                         "    <item name=\"A\" type=\"int\" internal=\"true\"/>\n    <item name=\"B\"\n  </node>\n</p>\n");
    Write("Broken.ovl", "<p>\n  <node name=\"Root\">\n    <xinclude href=\"Good.ovl\"/>\n"
                        "    <item name=\"A\" type=\"int\" internal=\"true\"/>\n    <bogus/>\n  </node>\n</p>\n");
    Write("Other.ovl", R"(<p><xinclude href="Good.ovl" once="true"/></p>)");

    const std::string damaged = LoadFailure("ovl\\Damaged.ovl");
    EXPECT_CONTAINS(damaged, "Damaged.ovl at line 6");
    const std::string broken = LoadFailure("ovl\\Broken.ovl");
    EXPECT_CONTAINS(broken, "Broken.ovl line 5 column 5]\n<bogus>: Illegal node name \"bogus\"");

    EXPECT_EQ(CItem::GetRoot()->GetFirstChild(), nullptr);
    EXPECT_EQ(product.GetRootItem(), nullptr);
    EXPECT_TRUE(CItem::GetIncludedFiles().empty());
    EXPECT_TRUE(CItem::IsForceValid());

    // The include of the failed load is loaded again by the next product.
    EXPECT_EQ(LoadFailure("ovl\\Other.ovl"), "");
    EXPECT_NE(CItem::GetRoot()->Find("Kept"), nullptr);
}

// Parsed files are kept for the next product of their type, but a file that
// changed in between (here at once and to a text of the same size) loads as
// it now stands.
TEST_F(DefinitionLoaderTest, AFileChangedBetweenTwoLoadsLoadsAsItNowStands)
{
    Write("Changing.ovl", R"(<p><node name="First"/></p>)");
    ItemTest::FakeProduct first;
    Util::Buffer firstImage(16);
    LoadFile("ovl\\Changing.ovl", first, firstImage);
    ASSERT_NE(CItem::GetRoot()->Find("First"), nullptr);
    Write("Changing.ovl", R"(<p><node name="Other"/></p>)");
    ItemTest::FakeProduct second;
    Util::Buffer secondImage(16);
    LoadFile("ovl\\Changing.ovl", second, secondImage);
    EXPECT_NE(CItem::GetRoot()->Find("Other"), nullptr);
}

// An item with limits of its own has a type of its own, named after the
// item's place in its file; another product of the file numbers its copy.
TEST_F(DefinitionLoaderTest, ATypeOfAnItemsOwnIsNamedAfterTheItemsPlace)
{
    Write("Limited.ovl", "<p>\n\n<node name=\"F\">\n    <item name=\"L\" type=\"int\" max=\"5\" internal=\"true\"/></node></p>");
    ItemTest::FakeProduct first;
    Util::Buffer firstImage(16);
    CItem* firstRoot = LoadFile("ovl\\Limited.ovl", first, firstImage);
    ItemTest::FakeProduct second;
    Util::Buffer secondImage(16);
    CItem* secondRoot = LoadFile("ovl\\Limited.ovl", second, secondImage);
    ASSERT_NE(firstRoot, nullptr);
    ASSERT_NE(secondRoot, nullptr);
    EXPECT_EQ(firstRoot->Find("L")->GetStoredType()->GetName(), "Anon_Limited.ovl:4:5");
    EXPECT_EQ(secondRoot->Find("L")->GetStoredType()->GetName(), "Anon_Limited.ovl:4:5#2");
}

// A kept file loaded again gives its items the type its own "type" element
// describes, also when another file replaced that type in between or the
// registry was cleared.
TEST_F(DefinitionLoaderTest, AFileLoadedAgainGivesItsItemsItsOwnTypes)
{
    const auto file = [](int maximum) {
        return "<p><type name=\"Level\" display=\"int\" min=\"0\" max=\"" + std::to_string(maximum) +
               "\"/><node name=\"F" + std::to_string(maximum) +
               "\"><item name=\"L\" type=\"Level\"><address byte=\"0\" bit=\"0\" length=\"8\"/></item></node></p>";
    };
    Write("Nine.ovl", file(9));
    Write("Ninety.ovl", file(90));
    const auto maximumOf = [](CItem* root) {
        auto* type = root ? dynamic_cast<CIntegerItemType*>(root->Find("L")->GetType()) : nullptr;
        return type ? type->GetMaximum() : -1;
    };
    struct Step {
        const char* file;
        bool clearRegistry;
        int maximum;
    } const steps[] = {
        {"ovl\\Nine.ovl", false, 9},   {"ovl\\Nine.ovl", false, 9},  {"ovl\\Ninety.ovl", false, 90},
        {"ovl\\Nine.ovl", false, 9},   {"ovl\\Ninety.ovl", false, 90}, {"ovl\\Nine.ovl", true, 9},
        {"ovl\\Nine.ovl", false, 9},
    };
    std::vector<std::unique_ptr<ItemTest::FakeProduct>> products;
    std::vector<std::unique_ptr<Util::Buffer>> images;
    int index = 0;
    for (const Step& step : steps) {
        if (step.clearRegistry) {
            CItem::DeleteRoot();
            CItemType::ClearRegistry();
            CItemType::RegisterBuiltInTypes();
            CItem::CreateRoot("Products");
        }
        products.push_back(std::make_unique<ItemTest::FakeProduct>());
        images.push_back(std::make_unique<Util::Buffer>(4));
        CItem* root = LoadFile(step.file, *products.back(), *images.back());
        EXPECT_EQ(maximumOf(root), step.maximum) << "step " << index;
        EXPECT_EQ(root->Find("L")->GetType(), CItemType::Find("Level")) << "step " << index;
        ++index;
    }
}

TEST_F(DefinitionLoaderTest, TemplatesOfAnotherFileAreNotFound)
{
    Write("Shared.ovl", R"(<p><template name="T"><item name="X" type="int" internal="true"/></template></p>)");
    Write("User.ovl", R"(<p><xinclude href="Shared.ovl"/><instance template="T" basebyte="0"/></p>)");
    EXPECT_CONTAINS(LoadFailure("ovl\\User.ovl"), "Cannot find template \"T\"");
}

}  // namespace
