// Damaged and hostile definition files: each case once crashed, stalled or
// allocated without bound, and now fails with a message and leaves nothing.

#include "DefinitionLoaderFixture.h"

#include "model/items/DefinitionLoader.h"
#include "model/items/FolderItem.h"

#include <atomic>
#include <new>
#include <thread>

namespace {

// The message is matched as a part of the failure text, so the position the loader adds around it
// is checked apart, through located.
struct FailureCase {
    const char* xml;
    const char* message;
};

class HostileDefinitionFileTest : public DefinitionLoaderTest {
protected:
    // Each fragment fails with its message, which also holds located.
    void ExpectFailures(std::initializer_list<FailureCase> cases, const char* located)
    {
        for (const FailureCase& c : cases) {
            // Without the trace, a failed expectation would point at this shared loop and not tell
            // which fragment caused it.
            SCOPED_TRACE(c.xml);
            const std::string failure = FragmentFailure(c.xml);
            EXPECT_CONTAINS(failure, c.message);
            EXPECT_CONTAINS(failure, located);
        }
    }
};

// "depth" nested nodes, the innermost holding one internal item.
std::string NestedNodes(std::size_t depth)
{
    // The element d is no level of its own, but the leaf is one: depth 2 gives two nodes and an
    // item, three levels in all.
    std::string xml = "<d>";
    for (std::size_t level = 0; level < depth; ++level)
        xml += "<node name=\"N\">";
    xml += "<item name=\"Leaf\" type=\"int\" internal=\"true\"/>";
    for (std::size_t level = 0; level < depth; ++level)
        xml += "</node>";
    return xml + "</d>";
}

TEST_F(HostileDefinitionFileTest, TemplatesThatInstantiateThemselvesAreRefused)
{
    // The second case closes its loop through another template and a node, T to U and back to T,
    // with a different basebyte at each step. A check for direct nesting, or one that compares
    // offsets, would miss it.
    ExpectFailures({
        {R"(<d><template name="T"><instance template="T" basebyte="0"/></template><instance template="T" basebyte="0"/></d>)",
         "The template \"T\" instantiates itself."},
        {R"(<d><template name="T"><node name="N"><instance template="U" basebyte="1"/></node></template>
               <template name="U"><instance template="T" basebyte="2"/></template>
               <instance template="T" basebyte="0"/></d>)",
         "The template \"T\" instantiates itself."},
    }, "<instance>");

    // A template used again after its instance ended, or inside another's, is no cycle.
    EXPECT_EQ(FragmentFailure(R"(<d>
        <template name="T"><item name="X" type="int" internal="true"/></template>
        <template name="U"><node name="A"><instance template="T" basebyte="0"/></node>
                           <node name="B"><instance template="T" basebyte="1"/></node></template>
        <instance template="T" basebyte="0"/><node name="C"><instance template="U" basebyte="0"/></node></d>)"),
              "");
    // X is found here only if expanding U inside C also expanded the instance of T in its node B.
    EXPECT_NE(CItem::GetRoot()->Find("C\\B\\X"), nullptr);
}

TEST_F(HostileDefinitionFileTest, ItemsNestAtMost64LevelsDeep)
{
    // 63 nodes and the leaf make exactly 64 levels and load. One node more puts the leaf on level
    // 65, which is why the failure below names the item element and not a node.
    EXPECT_EQ(FragmentFailure(NestedNodes(DefinitionLoader::kMaxDepth - 1)), "");
    const std::string failure = FragmentFailure(NestedNodes(DefinitionLoader::kMaxDepth));
    EXPECT_CONTAINS(failure, "Items nest more than 64 levels deep");
    EXPECT_CONTAINS(failure, "<item>");

    // Far deeper files fail the same way instead of exhausting the stack.
    EXPECT_CONTAINS(FragmentFailure(NestedNodes(200)), "Items nest more than 64 levels deep");
}

// The two limits count from different starts. The outermost instance counts, so 63 links between
// templates are the most that load; the file opened first is no include, so 64 links between files
// still load.
TEST_F(HostileDefinitionFileTest, InstancesAndIncludesNestAtMost64LevelsDeep)
{
    // A chain of distinct templates, each instantiating the next, and one of
    // files, each including the next: every link is new, so only depth stops them.
    auto templateChain = [](std::size_t links) {
        // Gives links + 1 nested instances: with 1 link, T0 instantiates T1, and T1 holds the
        // item.
        std::string xml = "<d>";
        for (std::size_t link = 0; link < links; ++link)
            xml += "<template name=\"T" + std::to_string(link) + "\"><instance template=\"T" +
                   std::to_string(link + 1) + "\" basebyte=\"0\"/></template>";
        return xml + "<template name=\"T" + std::to_string(links) +
               "\"><item name=\"X\" type=\"int\" internal=\"true\"/></template><instance template=\"T0\" basebyte=\"0\"/></d>";
    };
    EXPECT_EQ(FragmentFailure(templateChain(DefinitionLoader::kMaxDepth - 1)), "");
    EXPECT_CONTAINS(FragmentFailure(templateChain(DefinitionLoader::kMaxDepth)),
                    "Template instances nest more than 64 levels deep");

    // Writes links + 1 files: with 2 links, F0 includes F1, F1 includes F2, and F2 holds the item.
    auto writeFileChain = [this](std::size_t links) {
        for (std::size_t link = 0; link < links; ++link)
            Write(("F" + std::to_string(link) + ".ovl").c_str(),
                  "<p><xinclude href=\"F" + std::to_string(link + 1) + ".ovl\"/></p>");
        Write(("F" + std::to_string(links) + ".ovl").c_str(), R"(<p><item name="X" type="int" internal="true"/></p>)");
    };
    writeFileChain(DefinitionLoader::kMaxDepth);
    EXPECT_EQ(LoadFailure("ovl\\F0.ovl"), "");
    // The first load filled the tree. product.root is cleared with it, since a pointer to an item
    // of the old tree would dangle after DeleteRoot.
    CItem::DeleteRoot();
    CItem::CreateRoot("Products");
    product.root = nullptr;
    // This rewrites F64, which held the item in the shorter chain and now includes F65.
    writeFileChain(DefinitionLoader::kMaxDepth + 1);
    const std::string failure = LoadFailure("ovl\\F0.ovl");
    EXPECT_CONTAINS(failure, "Included files nest more than 64 levels deep");
    // The include that goes too deep stands in F64, so the message locates it there and not in
    // F65, the file it asks for.
    EXPECT_CONTAINS(failure, "F64.ovl line 1 column");
}

TEST_F(HostileDefinitionFileTest, PathsOfDeepTreesAreBuiltWithoutRecursion)
{
    // A path built by one call per parent would need 20000 stack frames. The loop adds 19999
    // folders named n, and the children added after it form the last level.
    constexpr int kLevels = 20000;
    CItem* node = CItem::GetRoot();
    for (int level = 1; level < kLevels; ++level) {
        node->InsertChild(new CFolderItem("n"));
        node = node->GetLastChild();
    }
    // The deepest node has no name: its position among its siblings stands in.
    node->InsertChild(new CFolderItem("first"));
    // Positions count from zero: the sibling before it has 0, so this folder appears as [1].
    node->InsertChild(new CFolderItem(""));
    node = node->GetLastChild();

    const Util::String path = node->GetPath();
    // 8 characters for Products, 2 for each of the 19999 folders with its backslash, and 4 for the
    // ending: 40010.
    EXPECT_EQ(path.size(), std::string("Products").size() + 2 * (kLevels - 1) + std::string("\\[1]").size());
    EXPECT_EQ(path.substr(0, 13), "Products\\n\\n\\");
    EXPECT_EQ(path.substr(path.size() - 6), "\\n\\[1]");

    // Taken down from the bottom, so that deleting needs no deep recursion either.
    while (node != CItem::GetRoot()) {
        // The parent must be read first, since node is gone after the delete. Each delete meets at
        // most one child, the sibling left on the last level.
        CItem* parent = node->GetParent();
        DeleteItemTree(node);
        node = parent;
    }
}

TEST_F(HostileDefinitionFileTest, BinaryLengthsMustBeGivenAndFitTheImage)
{
    // A misspelt attribute counts as a missing one. In the last case the item's own length
    // overrides that of its type, whose 2 bytes would have fitted.
    ExpectFailures({
        {R"(<d><type name="B" display="binary"/><item name="I" type="B" internal="true"/></d>)",
         "\"length\" attribute is missing for binary item 'I'"},
        {R"(<d><type name="B" display="binary" lenght="2"/><item name="I" type="B" internal="true"/></d>)",
         "\"length\" attribute is missing for binary item 'I'"},
        {R"(<d><type name="B" display="binary" length="65"/><item name="I" type="B" internal="true"/></d>)",
         "Illegal length value \"65\" in node 'I': the settings image holds 64 bytes"},
        {R"(<d><type name="B" display="binary" length="2"/><item name="I" type="B" length="2000000000" internal="true"/></d>)",
         "Illegal length value \"2000000000\" in node 'I': the settings image holds 64 bytes"},
    }, "line 1 column");
    EXPECT_EQ(CItem::GetRoot()->Find("I"), nullptr);

    // The whole image, from the type or from the item, is allowed; a dynamic type has no length yet.
    EXPECT_EQ(FragmentFailure(R"(<d><type name="B" display="binary" length="64"/><type name="D" display="binary" dynamic="true"/>
        <item name="Whole" type="B" internal="true"/><item name="Own" type="D" length="64" internal="true"/>
        <item name="Later" type="D" internal="true"/></d>)"),
              "");
}

// An item kind whose constructor fails after the item has joined its parent.
class FailingItem : public ItemTest::BitsItem {
public:
    FailingItem(Util::Buffer& image, const Util::XMLElement& element, CItem* parent)
        : BitsItem(image, element, parent)
    {
        // The base is complete by now, so its destructor runs as the exception leaves, and the
        // item has to be unlinked there. The destructor of FailingItem itself does not run.
        throw std::bad_alloc();
    }
};

TEST_F(HostileDefinitionFileTest, AnItemWhoseConstructionFailsLeavesItsParent)
{
    Load(R"(<d><node name="Parent"><item name="First" type="int" internal="true"/></node></d>)");
    CItem& parent = At("Parent");
    CItem* first = parent.GetFirstChild();
    ItemTest::Xml element(R"(<item name="Failing" internal="true"/>)");
    EXPECT_THROW(new FailingItem(image, element.Root(), &parent), std::bad_alloc);

    // A half-removed item would show in one of these links, and following it would lead to freed
    // memory.
    EXPECT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(parent.GetLastChild(), first);
    EXPECT_EQ(first->GetNextSibling(), nullptr);
    EXPECT_EQ(parent.Find("Failing"), nullptr);
    EXPECT_EQ(At("Parent").GetPath(), "Products\\Parent");
}

TEST_F(HostileDefinitionFileTest, AFileThatMakesTooManyItemsLeavesNothing)
{
    // Each instance of Four makes four items; Sixteen makes four of those.
    Write("FanOut.ovl", R"(<p><node name="Fan">
        <template name="Four"><item name="A" type="int" internal="true"/><item name="B" type="int" internal="true"/>
                              <item name="C" type="int" internal="true"/><item name="D" type="int" internal="true"/></template>
        <template name="Sixteen"><node name="1"><instance template="Four" basebyte="0"/></node>
                                 <node name="2"><instance template="Four" basebyte="0"/></node>
                                 <node name="3"><instance template="Four" basebyte="0"/></node>
                                 <node name="4"><instance template="Four" basebyte="0"/></node></template>
        <instance template="Sixteen" basebyte="0"/></node></p>)");
    // Fan itself, the nodes 1 to 4, and four items in each of them make 21. Templates and
    // instances do not count as items.
    constexpr int kItems = 1 + 4 + 16;

    {
        // The third argument is the item limit, here one less than the file needs. The block ends
        // the loader first, so the checks after it see what remains once it is destroyed.
        DefinitionLoader loader(&product, &image, kItems - 1);
        try {
            loader.LoadFile("ovl\\FanOut.ovl", CItem::GetRoot());
            ADD_FAILURE() << "the load passed its limit";
        } catch (const Util::Exception& error) {
            EXPECT_CONTAINS(error.GetMessage(), "FanOut.ovl\" makes more than 20 items.");
        }
    }
    EXPECT_EQ(CItem::GetRoot()->GetFirstChild(), nullptr);
    EXPECT_EQ(product.GetRootItem(), nullptr);

    // The limit is inclusive: 21 items pass a limit of 21. Product and image are the ones the
    // failed load used, so it must have left them fit for another load.
    DefinitionLoader loader(&product, &image, kItems);
    loader.LoadFile("ovl\\FanOut.ovl", CItem::GetRoot());
    EXPECT_NE(CItem::GetRoot()->Find("Fan\\4\\D"), nullptr);
    EXPECT_EQ(product.GetRootItem(), CItem::GetRoot()->Find("Fan"));
}

TEST_F(HostileDefinitionFileTest, ALoadFailsOnlyForItsOwnErrors)
{
    // 3 is below the maximum of 9 and fits four bits, so this file gives no cause for an error of
    // its own.
    Write("Plain.ovl", R"(<p><node name="Plain">)" + std::string(200, ' ') +
                           R"(<item name="A" type="int" max="9"><address byte="0" bit="0" length="4"/>3</item></node></p>)");
    // Another thread reports errors all through the loads.
    std::atomic<bool> loading{true};
    std::thread reporter([&loading] {
        Util::PushCurrentStream quiet(Util::GetNullStream());
        while (loading)
            Util::Error("an error of another task");
    });
    // The message is kept and checked after the join. Leaving the test with the thread still
    // joinable would end the whole process.
    std::string failures;
    for (int load = 0; load < 200 && failures.empty(); ++load) {
        CItem::DeleteRoot();
        CItem::CreateRoot("Products");
        product.root = nullptr;
        failures = LoadFailure("ovl\\Plain.ovl");
    }
    // The flag must be cleared before the join, or the reporter would loop on and join would never
    // return.
    loading = false;
    reporter.join();
    EXPECT_EQ(failures, "");
    EXPECT_EQ(At("Plain\\A").GetText(), "3");
}

TEST_F(HostileDefinitionFileTest, ItemsKeepTheirDefinitionDocumentAlive)
{
    Write("Kept.ovl", R"(<p><node name="Kept"><item name="Shown" type="bool" internal="true">Yes<presentif item="Shown"/></item></node></p>)");
    ASSERT_EQ(LoadFailure("ovl\\Kept.ovl"), "");
    // The clone belongs to this pointer and not to the tree, so DeleteRoot does not take it along.
    std::unique_ptr<CItem> copy(At("Kept\\Shown").Clone());

    // The loaded tree goes; the copy still reads its definition and its condition.
    CItem::DeleteRoot();
    CItem::CreateRoot("Products");
    product.root = nullptr;
    // These reads go to the definition document. The copy has to keep it alive by itself, as the
    // items loaded from it are gone.
    EXPECT_EQ(copy->GetDefinitionElement().GetName(), "item");
    EXPECT_STREQ(copy->GetDefinitionElement().GetAttribute("name"), "Shown");
    EXPECT_STREQ(copy->GetPresenceCondition().GetAttribute("item"), "Shown");
}

}  // namespace
