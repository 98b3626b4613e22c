/*
 * Checks the conditions that decide whether an item is present or can be changed, the relative
 * paths they name other items by, and how items are built from definition elements. The fixture
 * builds a small tree over one image, and the conditions are asked of the item Target, so their
 * paths start at its parent, Setup. Integer items and text items stand side by side because a
 * comparison depends on the kind of the item named. Definition errors do not throw; they go to the
 * current report stream, which the tests capture.
 */
#include "ItemTestSupport.h"

#include "model/items/IntegerItem.h"

using ItemTest::BitsItem;
using ItemTest::ReportCapture;
using ItemTest::Xml;

namespace {

// Products
//   Setup
//     Volume   (integer 1)
//     Name     (text "ON")
//     [2]      (text, no name)
//     Switch   (integer 0)
//     Number   (text "1")
//     Target   (the item whose conditions are asked)
//   Volume     (integer 5)
class ConditionTest : public ItemTest::RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        setup = new BitsItem("Setup", image, {});
        root.InsertChild(setup);
        // The order of these calls fixes the positions under Setup: the unnamed item must be third
        // to get the path part [2]. The two items named Volume hold 1 and 5, so a lookup that ends
        // in the wrong folder gives a different result.
        volume = AddInteger(setup, "Volume", 0, 1);
        name = AddText(setup, "Name", "ON");
        unnamed = AddText(setup, "", "");
        toggle = AddInteger(setup, "Switch", 1, 0);
        AddText(setup, "Number", "1");
        AddInteger(&root, "Volume", 2, 5);
        target = MakeTarget("<item name=\"Target\" internal=\"true\"/>");
    }

    CIntegerItem* AddInteger(CItem* parent, const char* itemName, int byte, int value)
    {
        elements.emplace_back(std::make_unique<Xml>(
            Util::String::Format("<item name=\"%s\"><address byte=\"%d\" bit=\"0\" length=\"8\"/></item>", itemName, byte)
                .c_str()));
        // The constructor puts the item under the parent it is given, so there is no InsertChild
        // here as there is in AddText.
        auto* item = new CIntegerItem(nullptr, &image, elements.back()->Root(), parent, CItemType::Find("int"), nullptr);
        item->SetValue(value);
        return item;
    }

    BitsItem* AddText(CItem* parent, const char* itemName, const char* text)
    {
        auto* item = new BitsItem(itemName, image, {});
        parent->InsertChild(item);
        item->SetText(text);
        return item;
    }

    // A new item under Setup from an element (kept alive with the test).
    BitsItem* MakeTarget(const char* element)
    {
        elements.emplace_back(std::make_unique<Xml>(element));
        return new BitsItem(image, elements.back()->Root(), setup);
    }

    bool Evaluate(const char* condition)
    {
        Xml xml(condition);
        return target->EvaluateCondition(xml.Root());
    }

    Util::Buffer image = Util::Buffer(8);
    BitsItem root = BitsItem("Products", image, {});
    BitsItem* setup = nullptr;
    CIntegerItem* volume = nullptr;
    BitsItem* name = nullptr;
    BitsItem* unnamed = nullptr;
    CIntegerItem* toggle = nullptr;
    BitsItem* target = nullptr;
    // Holding pointers keeps the parsed documents where they are when the vector grows, so the
    // elements given to earlier items stay valid.
    std::vector<std::unique_ptr<Xml>> elements;
};

struct ConditionCase {
    const char* condition;
    bool expected;
};

TEST_F(ConditionTest, ConditionsFollowTheirGrammar)
{
    // An empty "or" is false and an empty "and" true, as neither has a child to decide otherwise.
    // A condition without a value acts here as if it were 1: Volume (1) passes, Switch (0) fails,
    // and "<>" on Volume fails. An integer item compares as a number, so "01" and "0x1" equal 1; a
    // text item compares as text without regard to case, so "on" matches "ON" but "01" does not
    // match "1". An item that is not found makes the condition false.
    const ConditionCase cases[] = {
        {"<or/>", false},
        {"<and/>", true},
        {"<presentif/>", false},
        {"<value/>", false},
        {"<bogus item=\"Volume\"/>", false},
        {"<value item=\"Volume\"/>", true},
        {"<value item=\"Volume\" value=\"01\"/>", true},
        {"<value item=\"Volume\" value=\"0x1\"/>", true},
        {"<value item=\"Volume\" operator=\"\" value=\"\"/>", true},
        {"<value item=\"Switch\"/>", false},
        {"<value item=\"Name\" value=\"on\"/>", true},
        {"<value item=\"Name\" value=\"OM\" operator=\"&gt;\"/>", true},
        {"<value item=\"Number\" value=\"01\"/>", false},
        {"<value item=\"Number\" value=\"1\"/>", true},
        {"<value item=\"Volume\" operator=\"&lt;&gt;\"/>", false},
        {"<value item=\"Volume\" operator=\"!=\"/>", false},
        {"<value item=\"Volume\" operator=\"&gt;\" value=\"0\"/>", true},
        {"<value item=\"Volume\" operator=\"&gt;=\" value=\"1\"/>", true},
        {"<value item=\"Volume\" operator=\"&lt;\" value=\"2\"/>", true},
        {"<value item=\"Volume\" operator=\"&lt;=\" value=\"0\"/>", false},
        {"<value item=\"Missing\"/>", false},
        {"<value item=\"..\\Volume\" value=\"5\"/>", true},
        {"<value item=\".\\Volume\" value=\"1\"/>", true},
        {"<value item=\"..\\..\\..\\Volume\"/>", false},
        {"<or><value item=\"Switch\"/><value item=\"Volume\"/></or>", true},
        {"<and><value item=\"Switch\"/><value item=\"Volume\"/></and>", false},
        {"<presentif><value item=\"Volume\"/></presentif>", true},
        {"<value><and><value item=\"Volume\"/><value item=\"Name\" value=\"ON\"/></and></value>", true},
    };
    for (const ConditionCase& c : cases)
        EXPECT_EQ(Evaluate(c.condition), c.expected) << c.condition;
}

TEST_F(ConditionTest, IntegerComparisonsDoNotOverflow)
{
    // The difference 0 - (-2147483648) is 2147483648, one more than a 32-bit int can hold.
    // Comparing by the sign of a wrapped difference would turn both answers round.
    volume->SetValue(0);
    EXPECT_TRUE(Evaluate("<value item=\"Volume\" operator=\"&gt;\" value=\"-2147483648\"/>"));
    EXPECT_FALSE(Evaluate("<value item=\"Volume\" operator=\"&lt;\" value=\"-2147483648\"/>"));
}

TEST_F(ConditionTest, PresenceAndMutabilityConditionsDecideVisibleAndWritable)
{
    // Switch is 0 and Volume is 1 at first, so conditions on Switch fail. A condition can be an
    // attribute of presentif or mutableif, or an element inside it. A mutableif whose item is
    // missing leaves the item writable, although the same missing item makes a plain condition
    // false.
    BitsItem* hidden = MakeTarget("<item name=\"H\" internal=\"true\" visible=\"false\"/>");
    BitsItem* present = MakeTarget("<item name=\"P\" internal=\"true\"><presentif item=\"Switch\"/></item>");
    BitsItem* wrapped = MakeTarget("<item name=\"W\" internal=\"true\"><presentif><value item=\"Volume\"/></presentif>"
                                   "<mutableif><value item=\"Switch\"/></mutableif></item>");
    BitsItem* locked = MakeTarget("<item name=\"L\" internal=\"true\" readonly=\"true\"/>");
    BitsItem* decided = MakeTarget("<item name=\"D\" internal=\"true\"><mutableif item=\"Switch\"/></item>");
    BitsItem* unknown = MakeTarget("<item name=\"U\" internal=\"true\"><mutableif item=\"Missing\"/></item>");

    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_FALSE(present->IsVisible());
    EXPECT_TRUE(wrapped->IsVisible());
    EXPECT_FALSE(wrapped->IsWritable());
    EXPECT_FALSE(locked->IsWritable());
    EXPECT_FALSE(decided->IsWritable());
    EXPECT_TRUE(unknown->IsWritable());
    EXPECT_TRUE(target->IsVisible());
    EXPECT_TRUE(target->IsWritable());

    // No item is rebuilt after this change, so the conditions have to be worked out when asked and
    // not kept from construction.
    toggle->SetValue(1);
    EXPECT_TRUE(present->IsVisible());
    EXPECT_TRUE(wrapped->IsWritable());
    EXPECT_TRUE(decided->IsWritable());
}

TEST_F(ConditionTest, PathsNameEveryAncestorAndNumberUnnamedNodes)
{
    EXPECT_EQ(target->GetPath(), "Products\\Setup\\Target");
    EXPECT_EQ(setup->GetChild(2)->GetPath(), "Products\\Setup\\[2]");
    // With no parent there are no siblings to count, so the number falls back to 0.
    BitsItem lone("", image, {});
    EXPECT_EQ(lone.GetPath(), "[0]");
}

TEST_F(ConditionTest, RelativePathsStartAtTheItemsFolder)
{
    struct PathCase {
        const char* path;
        CItem* expected;
    };
    // Names match without regard to case. A step that finds nothing ends the search, so
    // "Missing\Volume" does not fall back to Volume, and one ".." leads from Setup to Products
    // while a second leaves the tree. The empty path finds the child whose name is empty.
    const PathCase cases[] = {
        {"Volume", volume},
        {"VOLUME", volume},
        {".\\Name", name},
        {"..\\Setup\\Switch", toggle},
        {"..\\Volume", root.GetLastChild()},
        {"Missing", nullptr},
        {"Missing\\Volume", nullptr},
        {"..\\..\\Volume", nullptr},
        {"..\\..\\..\\..\\Volume", nullptr},
        {"", unnamed},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(target->FindRelative(c.path), c.expected) << c.path;
}

TEST_F(ConditionTest, ReferenceChecksReportWhatTheyCannotFind)
{
    struct CheckCase {
        const char* element;
        bool expected;
        const char* error;
    };
    const CheckCase cases[] = {
        {"<item name=\"T\" internal=\"true\"><presentif item=\"Volume\" operator=\"&gt;=\"/>"
         "<mutableif item=\"Switch\"/></item>", true, nullptr},
        {"<item name=\"T\" internal=\"true\"><presentif item=\"Gone\"/></item>", false,
         "Cannot find node \"Gone\" referenced from \"Products\\Setup\\T\""},
        {"<item name=\"T\" internal=\"true\"><presentif><or><value item=\"Volume\"/><value item=\"Gone\"/></or>"
         "</presentif></item>", false, "Cannot find node \"Gone\" referenced from \"Products\\Setup\\T\""},
        {"<item name=\"T\" internal=\"true\"><presentif><bogus/></presentif></item>", false,
         "Illegal element \"bogus\" referenced from \"Products\\Setup\\T\""},
        {"<item name=\"T\" internal=\"true\"><presentif item=\"Volume\" operator=\"=&gt;\"/></item>", false,
         "Illegal operator \"=>\" referenced from \"Products\\Setup\\T\""},
        {"<item name=\"T\" internal=\"true\"><mutableif item=\"Gone\"/></item>", false,
         "Cannot find node \"Gone\" referenced from \"Products\\Setup\\T\""},
        {"<item name=\"T\" internal=\"true\"><mutableif><value item=\"Gone\"/></mutableif></item>", false,
         "Cannot find node \"Gone\" referenced from \"Products\\Setup\\T\""},
    };
    for (const CheckCase& c : cases) {
        BitsItem* item = MakeTarget(c.element);
        // Capturing starts after the item is built, so just the reports of CheckReferences are
        // counted.
        ReportCapture reports;
        EXPECT_EQ(item->CheckReferences(), c.expected) << c.element;
        if (c.error) {
            ASSERT_EQ(reports.errors.size(), 1u) << c.element;
            EXPECT_EQ(reports.errors[0], c.error);
        } else {
            EXPECT_TRUE(reports.errors.empty()) << c.element;
        }
        // Deletes the item so that the next case, also named T, finds Setup as it was.
        setup->RemoveChild(item, true);
    }
}

TEST_F(ConditionTest, ItemsOfADefinitionReadTheirAttributes)
{
    ReportCapture reports;
    // Word 1, bit 12 becomes byte 1 * 2 + 12 / 8 = 3, bit 12 % 8 = 4. An address without a length
    // is kept with length 0, while one without a bit is reported and left out, so two of the three
    // remain.
    BitsItem* item = MakeTarget(
        "<item name=\"Level\" description=\"Help\" fcommand=\"LV\" forcevalidmax=\"true\">"
        "<address word=\"1\" bit=\"12\" length=\"4\"/><address byte=\"5\" bit=\"0\"/>"
        "<address byte=\"1\"/><value item=\"Volume\"/></item>");
    EXPECT_EQ(item->GetParent(), setup);
    EXPECT_EQ(item->GetDescription(), "Help");
    EXPECT_EQ(item->GetFCommand(), "LV");
    EXPECT_TRUE(item->IsForceValidMax());
    EXPECT_TRUE(item->IsComputed());
    EXPECT_FALSE(item->IsInternal());
    ASSERT_EQ(item->GetAddressCount(), 2);
    EXPECT_EQ(item->GetAddress(0).byte, 3);
    EXPECT_EQ(item->GetAddress(0).bit, 4);
    EXPECT_EQ(item->GetAddress(0).length, 4);
    EXPECT_EQ(item->GetAddress(1).length, 0);
    ASSERT_EQ(reports.errors.size(), 1u);
    EXPECT_EQ(reports.errors[0], "Illegal bit attribute \"\"");

    // Without internal="true" an item needs an address. The lack of one is reported, yet the item
    // is still built, with an empty address list.
    BitsItem* missing = MakeTarget("<item name=\"NoAddress\"/>");
    ASSERT_EQ(reports.errors.size(), 2u);
    EXPECT_EQ(reports.errors[1], "Products\\Setup\\NoAddress: \"address\" child element missing");
    EXPECT_EQ(missing->GetAddressCount(), 0);
}

TEST_F(ConditionTest, TheFirstItemOfAProductBecomesItsRoot)
{
    ItemTest::FakeProduct product;
    Xml first("<item name=\"First\" internal=\"true\"/>");
    Xml second("<item name=\"Second\" internal=\"true\"/>");
    // The constructor makes the item the product's root if it has none yet; the second item must
    // not replace it.
    auto* a = new CIntegerItem(&product, &image, first.Root(), setup, CItemType::Find("int"), nullptr);
    new CIntegerItem(&product, &image, second.Root(), setup, CItemType::Find("int"), nullptr);
    EXPECT_EQ(product.root, a);
}

}  // namespace
