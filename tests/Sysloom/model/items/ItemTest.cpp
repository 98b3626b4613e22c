/*
 * Checks what items do whatever their kind: taking, checking and restoring texts, ending an edit,
 * owning and copying parts of the tree, and writing themselves as XML. The tests that need types
 * run on a fixture that sets up the type registry, while the tree tests do without it. The
 * force-valid flag and the editor factory are shared by the whole process, so a test that changes
 * one puts it back, and a factory is taken out before the local object ends.
 */
#include "ItemTestSupport.h"

#include "foundation/Exception.h"
#include "model/items/IntegerItemType.h"

#include <climits>
#include <thread>

using ItemTest::BitsItem;
using ItemTest::RegistryTest;

namespace {

TEST(ForceValidTest, TheGuardSwitchesTheFlagOffWhateverItsArgumentAndRestoresIt)
{
    ASSERT_TRUE(CItem::IsForceValid());
    {
        // The argument has no effect: true still switches the flag off. The inner guard restores
        // what it found, which is off, so the flag comes back on only when the outer one ends.
        CItem::CPushForceValid outer(true);
        EXPECT_FALSE(CItem::IsForceValid());
        {
            CItem::CPushForceValid inner(false);
            EXPECT_FALSE(CItem::IsForceValid());
        }
        EXPECT_FALSE(CItem::IsForceValid());
    }
    EXPECT_TRUE(CItem::IsForceValid());

    // SetForceValid returns the flag's former value, so the last call of this test both checks
    // that the guard restored "off" and switches the flag on again for later tests.
    EXPECT_TRUE(CItem::SetForceValid(false));
    {
        CItem::CPushForceValid guard;
        EXPECT_FALSE(CItem::IsForceValid());
    }
    EXPECT_FALSE(CItem::SetForceValid(true));
}

TEST(ForceValidTest, AGuardOnAWorkerThreadSwitchesTheFlagForEveryThread)
{
    // Starts as true so that only the worker can make the check pass. The join comes before the
    // value is read, so the two threads do not race.
    bool seenOnWorker = true;
    std::thread worker([&] {
        CItem::CPushForceValid guard;
        seenOnWorker = CItem::IsForceValid();
    });
    worker.join();
    EXPECT_FALSE(seenOnWorker);
    EXPECT_TRUE(CItem::IsForceValid());
}

class ItemTextTest : public RegistryTest {
protected:
    Util::Buffer image = Util::Buffer(4);
    BitsItem item = BitsItem("Name", image, {{0, 0, 32}});
};

TEST_F(ItemTextTest, RevertAndDefaultTextsAreTakenAndGivenBack)
{
    item.SetText("ABCD");
    item.SaveRevertValue();
    item.SaveDefault();
    EXPECT_FALSE(item.IsModified());

    item.SetText("WXYZ");
    EXPECT_TRUE(item.IsModified());
    item.Revert();
    EXPECT_EQ(item.GetText(), "ABCD");
    EXPECT_EQ(image[0], 'A');

    item.SetDefaultText("DFLT");
    EXPECT_EQ(item.GetDefaultText(), "DFLT");
    // Restoring the default changes the text but not the text that Revert goes back to, which is
    // still "ABCD", so the item counts as modified until SetRevertText makes the two equal.
    item.RestoreDefault();
    EXPECT_EQ(item.GetText(), "DFLT");
    EXPECT_TRUE(item.IsModified());

    item.SetRevertText("DFLT");
    EXPECT_FALSE(item.IsModified());
}

TEST_F(ItemTextTest, AnItemWithoutAddressesIsNeverModified)
{
    BitsItem internal("Internal", image, {});
    internal.SetText("changed");
    EXPECT_FALSE(internal.IsModified());
}

TEST_F(ItemTextTest, TheInitialTextIsTrimmedAndCheckedByTheType)
{
    item.SetType(CItemType::Find("int"));
    EXPECT_EQ(item.SetInitialText("  12  "), CItem::InitialText::Taken);
    EXPECT_EQ(item.GetText(), "12");
    EXPECT_EQ(item.SetInitialText("-5"), CItem::InitialText::Refused);  // "int" starts at 0
    EXPECT_EQ(item.GetText(), "12");
    EXPECT_EQ(item.SetInitialText("   "), CItem::InitialText::Taken);  // nothing to take
    EXPECT_EQ(item.GetText(), "12");
    // Taking an initial text, refused or not, must leave the checking of later texts switched on.
    EXPECT_TRUE(item.GetCheckOnSet());
}

// A text setting's blanks and tabs are its own, and so is an empty text or
// one of blanks alone: only a number or a choice, which its type reads, loses
// those around it.
TEST_F(ItemTextTest, AnInitialTextKeepsItsBlanksWhenItsTypeIsAText)
{
    item.SetType(CItemType::Find("string"));
    // The empty text follows one of blanks, so it passes only if it really replaces the old text.
    // For a number, a blank text is taken too but leaves the old value.
    for (const char* text : {" C D", "C D ", "  C  D  ", "\tC\n", "   ", "", "C"}) {
        EXPECT_EQ(item.SetInitialText(text), CItem::InitialText::Taken);
        EXPECT_EQ(item.GetText(), text);
    }
}

TEST_F(ItemTextTest, ADynamicTypeTakesTheInitialTextUnchecked)
{
    // The range 0 to 10 would refuse -5, so the text gets in only because the type is dynamic.
    auto* dynamic = new CIntegerItemType(0, 10, CIntegerItemType::kNoUndefined, "", 1, 1, 1, "", 0, "Dyn", false);
    dynamic->SetDynamic(true);
    CItemType::Register(dynamic);
    item.SetType(dynamic);
    EXPECT_EQ(item.SetInitialText("-5"), CItem::InitialText::Taken);
    EXPECT_EQ(item.GetText(), "-5");
}

TEST_F(ItemTextTest, TheDescriptionFallsBackToTheTypes)
{
    auto* type = new CIntegerItemType(0, 10, CIntegerItemType::kNoUndefined, "", 1, 1, 1, "", 0, "Level", false);
    type->SetDescription("Type help");
    CItemType::Register(type);
    item.SetType(type);
    EXPECT_EQ(item.GetDescription(), "Type help");
    EXPECT_EQ(item.GetTooltip(), "Type help");
}

class FakeEditor : public IItemEditor {
public:
    explicit FakeEditor(Util::String text) : text(std::move(text)) {}
    Util::String GetText() const override { return text; }
    void SetText(const Util::String& newText) override { text = newText; }
    Util::String text;
};

// Keeps the last description it was given, so a test can see what the model asked for. The caller
// owns the editors it returns.
class FakeEditorFactory : public IItemEditorFactory {
public:
    IItemEditor* CreateEditor(const ItemEditorDescription& description, const ItemEditorRect&,
                              ItemEditorParent&) override
    {
        made = description;
        return new FakeEditor("");
    }
    IItemEditor* CreateEditorInDialog(const ItemEditorDescription& description, ItemEditorParent&, int controlId,
                                      const char* initialText) override
    {
        made = description;
        dialogControl = controlId;
        return new FakeEditor(initialText ? initialText : "");
    }
    void Beep() override { ++beeps; }

    ItemEditorDescription made;
    int dialogControl = 0;
    int beeps = 0;
};

ItemEditorParent& SomeWindow()
{
    // There is no window behind this address. The reference is only handed on to the fake factory,
    // which ignores it, so nothing may read through it.
    return *reinterpret_cast<ItemEditorParent*>(0x1000);
}

TEST_F(ItemTextTest, EndingAnEditTakesAValidTextAndBeepsAndRestoresAnInvalidOne)
{
    FakeEditorFactory factory;
    SetItemEditorFactory(&factory);
    item.SetType(CItemType::Find("int"));
    item.SetText("7");

    FakeEditor accepted("42");
    EXPECT_TRUE(item.EndEdit(accepted));
    EXPECT_EQ(item.GetText(), "42");

    // An invalid text leaves the item as it was. EndEdit writes the item's text back into the
    // editor, so the two agree again after the beep.
    FakeEditor refused("forty");
    EXPECT_FALSE(item.EndEdit(refused));
    EXPECT_EQ(item.GetText(), "42");
    EXPECT_EQ(refused.text, "42");
    EXPECT_EQ(factory.beeps, 1);
    SetItemEditorFactory(nullptr);
}

TEST_F(ItemTextTest, EditorsComeFromTheRegisteredFactoryWithTheModelsDescription)
{
    const CItemType* type = CItemType::Find("int");
    // Needs a state with no factory registered, which is why tests that register one reset it to
    // null at their end.
    EXPECT_THROW(type->CreateEditor({}, SomeWindow(), false, false), Util::Exception);

    FakeEditorFactory factory;
    SetItemEditorFactory(&factory);
    std::unique_ptr<IItemEditor> editor(type->CreateEditor({0, 0, 100, 20}, SomeWindow(), true, false));
    EXPECT_EQ(factory.made.kind, ItemEditorKind::Integer);
    EXPECT_EQ(factory.made.type, type);
    EXPECT_TRUE(factory.made.clientEdge);
    EXPECT_EQ(factory.made.spinMinimum, INT32_MIN);
    EXPECT_EQ(factory.made.spinMaximum, INT32_MAX);

    std::unique_ptr<IItemEditor> inDialog(CItemType::CreateEditorInDialog(SomeWindow(), type, 1021, "5"));
    EXPECT_TRUE(factory.made.clientEdge);
    EXPECT_TRUE(factory.made.checkBox);
    EXPECT_EQ(factory.dialogControl, 1021);
    EXPECT_EQ(inDialog->GetText(), "5");
    SetItemEditorFactory(nullptr);
}

TEST(ItemTreeTest, DeletingAnItemDeletesItsWholeSubtree)
{
    Util::Buffer image(1);
    BitsItem::destroyed = 0;
    auto* top = new BitsItem("top", image, {});
    auto* middle = new BitsItem("middle", image, {});
    top->InsertChild(middle);
    middle->InsertChild(new BitsItem("a", image, {}));
    middle->InsertChild(new BitsItem("b", image, {}));
    top->InsertChild(new BitsItem("c", image, {}));

    // Deletes middle with a and b, which makes 3, and also takes middle out of top's children, so
    // that c alone is left there. Passing true to RemoveChild deletes the child as well.
    DeleteItemTree(middle);
    EXPECT_EQ(BitsItem::destroyed, 3);
    EXPECT_EQ(top->GetChildCount(), 1);
    top->RemoveChild(top->GetFirstChild(), true);
    EXPECT_EQ(BitsItem::destroyed, 4);
    DeleteItemTree(top);
    EXPECT_EQ(BitsItem::destroyed, 5);
}

TEST(ItemTreeTest, ACopyHasTheFieldsButNoPlaceInTheTree)
{
    Util::Buffer image(2);
    BitsItem parent("parent", image, {});
    auto* item = new BitsItem("item", image, {{0, 4, 8}});
    parent.InsertChild(item);
    item->SetWritable(false);
    // The child is added before cloning, so that the null first child of the copy shows that the
    // subtree was left behind.
    item->InsertChild(new BitsItem("child", image, {}));

    std::unique_ptr<CItem> copy(item->Clone());
    EXPECT_EQ(copy->GetName(), "item");
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetFirstChild(), nullptr);
    EXPECT_EQ(copy->GetBitCount(), 8);
    EXPECT_EQ(copy->GetAddress(0).bit, 4);
    EXPECT_FALSE(copy->IsWritable());
    // The copy points to the same image, so both items lie over the same bytes and the buffer must
    // outlive them.
    EXPECT_EQ(copy->GetImage(), &image);
}

TEST(ItemTreeTest, SettingsAreWrittenAsItemElementsWithTheirTexts)
{
    Util::Buffer image(4);
    BitsItem item("Name & title", image, {{0, 0, 16}});
    item.SetText("<a");
    // A child without a name is still written, with an empty name attribute, inside its parent's
    // output.
    item.InsertChild(new BitsItem("", image, {}));
    ItemTest::MemoryStream stream(Util::Stream::FORMAT_XML);
    item.WriteSettings(stream.GetWriter());
    const std::string text = stream.Text();
    EXPECT_NE(text.find("<item name=\"Name &amp; title\">"), std::string::npos) << text;
    EXPECT_NE(text.find("&lt;a"), std::string::npos) << text;
    EXPECT_NE(text.find("<item name=\"\""), std::string::npos) << text;
    EXPECT_NE(text.find("</item>"), std::string::npos) << text;
}

}  // namespace
