/*
 * Makes products through the fixture and checks what their making leaves behind: connectors, item
 * values, source keys, prompts, wizard runs and calls to the shell. Types come from the role
 * catalogue or from a search of the type table by flags, and tests that need exact items put their
 * own definitions in a folder first. The first product made in an empty system acts as the
 * controller, so tests about ordinary sources make a default product before the one they look at.
 * The product list, the source keys and the prompt, shell and document fakes are shared by the
 * steps of a test, so the order of the Make calls matters. Makers, developer mode and environment
 * variables are put back within the test that changes them.
 */
#include "ProductTestSupport.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/EnumItemType.h"
#include "model/items/Item.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerType.h"

#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace {

class ProductFactoryTest : public ModelTest {};

// The product's own comms connectors: those of its cards are left out.
int CountComms(const CProduct& product)
{
    int count = 0;
    // The lookup wants a card to work with, but only its yes or no answer is used here.
    ConnectorCard card;
    for (const CConnection* connector : product.GetConnections())
        count += connector->IsComms() && !product.FindCardOfConnection(*connector, card) ? 1 : 0;
    return count;
}

// Gives the baseline for CountComms: the comms connectors the type itself brings. Taking this from
// the product's count leaves the connectors that were added during the making.
int CountTemplateComms(const CProductType& type)
{
    int count = 0;
    for (const CConnection* connector : type.GetConnections())
        count += connector->IsComms() ? 1 : 0;
    return count;
}

// A two-bit item whose starting text is "Source". The test of the controller values expects it to
// turn into 2 on a controller.
const char* const kControllerItem =
    R"(<item name="Controller" type="Controller"><address byte="64" bit="0" length="2"/>Source</item>)";

// Sets an environment variable for a scope.
class ScopedVariable {
public:
    // Passing null removes the variable, while an empty string sets it to empty, and the locale
    // test needs both states. Only the pointer to the name is kept, so the name must outlive the
    // object; the callers here pass literals.
    ScopedVariable(const char* name, const char* value) : name(name)
    {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the text getenv points to.
        if (const char* old = std::getenv(name))
            previous = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // The optional tells a variable that was unset from one that was empty, so each goes back to
    // the state it had.
    ~ScopedVariable()
    {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

}  // namespace

// With one controller kind in the system, the second gives null and exactly one report. The
// product and window counts stay at 1, which shows that the refused product left neither behind.
TEST_F(ProductFactoryTest, SecondControllerIsRefusedWithItsMessage)
{
    CProduct* first = Make(ProductRoles::Kemro());
    ASSERT_NE(first, nullptr);
    CapturedReports reports;
    EXPECT_EQ(Make(ProductRoles::Jultz()), nullptr);
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].second, "You cannot insert more than one controller into the system");
    EXPECT_EQ(SystemProducts().size(), 1u);
    EXPECT_EQ(shell.windows.size(), 1u);
}

// The refusal depends on a controller being there already, so the same type that is refused above
// is accepted in an empty system.
TEST_F(ProductFactoryTest, ControllerKindIsAcceptedFirst)
{
    EXPECT_NE(Make(ProductRoles::Jultz()), nullptr);
    EXPECT_NE(Make(ProductRoles::Mirta()), nullptr) << "a source is no controller kind";
}

TEST_F(ProductFactoryTest, ErrorsOfAnotherThreadDoNotRefuseTheProduct)
{
    // The join makes sure the report has been issued before the maker returns, so it falls within
    // the making of the product, but on a different thread.
    ProductMaker reportingMaker = [](const CProductType* type) {
        // A worker reports while the product is being made.
        std::thread([] { Util::ReportError("A worker failed."); }).join();
        return MakePlainProduct(type, 0);
    };
    SetProductMaker(ProductClass::Plain, reportingMaker);
    CProduct* product = Make(CProductType::GetDefault());
    // An empty function takes the maker out again, before the check, so that plain products made
    // later do not use it.
    SetProductMaker(ProductClass::Plain, {});
    EXPECT_NE(product, nullptr);
}

// Walks through the dialog's outcomes in one system. The optional choice has three states: null
// stands for Cancel, a type stands for OK with that type, and no value means that no dialog is
// expected.
TEST_F(ProductFactoryTest, HovanInsertDialog)
{
    // Cancel leaves nothing behind.
    prompt.hovanChoice = nullptr;
    EXPECT_EQ(Make(ProductRoles::Hovan(), true), nullptr);
    EXPECT_TRUE(SystemProducts().empty());
    EXPECT_TRUE(shell.windows.empty());

    // OK makes the type chosen.
    prompt.hovanChoice = ProductRoles::FirstHovanVariant();
    CProduct* chosen = Make(ProductRoles::Hovan(), true);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetProductType(), ProductRoles::FirstHovanVariant());
    // Each product is destroyed before the next is made, so that each insertion starts from an
    // empty system.
    CProduct::Destroy(chosen);

    // The second and third models are made without the dialog.
    prompt.hovanChoice.reset();
    for (const CProductType* type : {ProductRoles::Pirel(), ProductRoles::HovanModel3()}) {
        CProduct* product = Make(type, true);
        ASSERT_NE(product, nullptr) << type->GetCode();
        EXPECT_EQ(product->GetProductType(), type);
        CProduct::Destroy(product);
    }
    // Not interactive: no dialog either.
    EXPECT_NE(Make(ProductRoles::Hovan()), nullptr);
}

// Compares the connectors added beyond the template's own for ten kinds of type. A controller is
// made first because an amplifier in that place is treated differently, as the next test shows.
TEST_F(ProductFactoryTest, DefaultCommsConnectorsFollowTheTypeFlags)
{
    Make(CProductType::GetDefault());  // the controller
    // Finds a row with flag 0x10000 and none of the other five flags, outside the Hovan family and
    // the Novra series. The three rows found this way meet the same conditions except for bits
    // 0x30 of the second word, so a different count comes down to those bits.
    auto fixedSource = [](std::uint32_t flags2) {
        return FindRow([=](const CProductType& t) {
            return t.HasFlag(0x10000) && !t.HasFlag(0x8000000 | 0x4000 | 0x1000000 | 0x20000 | 0x40000) &&
                   !t.IsHovanFamily() && !t.IsNovraSeries() && (t.GetFlags2() & 0x30) == flags2;
        });
    };
    const CProductType* genericAmplifier = GenericAmplifierTypes()[0];
    // Dravik, Istrel and Hovan amplifiers are kept out of the search, since the Dravik has a case
    // of its own that expects two connectors where this one expects none.
    const CProductType* makerAmplifier = FindRow([](const CProductType& t) {
        return t.IsAmplifier() && t.HasFlag(0x10000) && !t.IsDravik() && !t.IsIstrel() && !t.IsHovanFamily() &&
               !t.HasFlag(0x20000 | 0x40000);
    });
    struct Case {
        const char* name;
        const CProductType* type;
        int added;
    };
    const Case cases[] = {
        {"two by default", fixedSource(0), 2},
        {"0x10 in the second word: one", fixedSource(0x10), 1},
        {"0x20 in the second word: none", fixedSource(0x20), 0},
        {"a Hovan", ProductRoles::Pirel(), 0},
        {"the Novra series", ProductRoles::Mirta(), 0},
        {"a sub-unit", ProductRoles::FalvoTuner(), 0},
        {"an amplifier", makerAmplifier, 0},
        {"a generic amplifier", genericAmplifier, 0},
        {"a Dravik amplifier", ProductRoles::Dravik(), 2},
        {"a loudspeaker", SpeakerTypes()[0], 0},
    };
    for (const Case& test : cases) {
        // FindRow may have found no fitting row, so the type is checked before it is used.
        ASSERT_NE(test.type, nullptr) << test.name;
        CProduct* product = Make(test.type);
        ASSERT_NE(product, nullptr) << test.name;
        // For example, a type whose template has one comms connector must end with three when the
        // case says two are added.
        EXPECT_EQ(CountComms(*product) - CountTemplateComms(*test.type), test.added) << test.name;
        // Connectors taken from the template must belong to the new product as well, not just the
        // added ones.
        for (const CConnection* connector : product->GetConnections())
            EXPECT_EQ(connector->GetProduct(), product);
        if (product->IsSpeaker())
            SpeakerTable()[0][0] = product;
    }
}

// No product is made beforehand, so the amplifier becomes the controller. It then gets two
// connectors, where a similar amplifier in the table above gets none.
TEST_F(ProductFactoryTest, AmplifierAsControllerGetsCommsConnectors)
{
    // Bits 0x30 of the second word must be clear, because they would lower the default of two to
    // one or none.
    const CProductType* amplifier = FindRow([](const CProductType& t) {
        return t.IsAmplifier() && t.HasFlag(0x10000) && !t.IsDravik() && !t.IsIstrel() && !t.IsHovanFamily() &&
               !t.HasFlag(0x20000 | 0x40000 | 0x8000000) && !(t.GetFlags2() & 0x30);
    });
    ASSERT_NE(amplifier, nullptr);
    CProduct* controller = Make(amplifier);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(CountComms(*controller) - CountTemplateComms(*amplifier), 2);
}

TEST_F(ProductFactoryTest, ControllerValuesDefaultsAndRevertValues)
{
    // The same item as kControllerItem, but starting as "Controller", so that each product starts
    // with the text that does not fit its place in the system.
    const char* const controllerFirst =
        R"(<item name="Controller" type="Controller"><address byte="64" bit="0" length="2"/>Controller</item>)";
    // The order of making decides the outcome: Mirta comes first and goes from "Source" to 2,
    // Sorvek comes second and goes from "Controller" to 3.
    DefinitionFolder folder({{"Mirta.ovl", DefinitionText("Mirta", "", kControllerItem)},
                             {"Sorvek.ovl", DefinitionText("Sorvek", "", controllerFirst)}});
    // The controller keeps its value, except that "Source" becomes "IR controller".
    CProduct* controller = Make(ProductRoles::Mirta());
    ASSERT_NE(controller, nullptr);
    CItem* item = controller->GetItem("Controller");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetValue(), 2);
    // Any other product becomes a source.
    CProduct* source = Make(ProductRoles::Sorvek());
    ASSERT_NE(source, nullptr);
    CItem* sourceItem = source->GetItem("Controller");
    EXPECT_EQ(sourceItem->GetValue(), 3);
    // What the factory set is each item's default and revert value.
    for (CItem* made : {item, sourceItem}) {
        EXPECT_EQ(made->GetDefaultText(), made->GetText());
        EXPECT_EQ(made->GetRevertText(), made->GetText());
    }
}

TEST_F(ProductFactoryTest, SlowAudioModelsLose192kHzOnTheirOwnCopyOfTheType)
{
    // The raw strings use the delimiter x because the name "Max audio rate (main)" contains a
    // closing bracket followed by a quote, which would end a plain raw string early.
    const char* const rateItems =
        R"x(<item name="Max audio rate (main)" type="Sample rate"><address byte="41" bit="0" length="2"/>48kHz</item>)x"
        R"x(<item name="Max audio rate" type="Sample rate"><address byte="42" bit="0" length="2"/>48kHz</item>)x";
    DefinitionFolder folder({{"Mirta.ovl", DefinitionText("Mirta", rateItems, "")},
                             {"Sorvek.ovl", DefinitionText("Sorvek", rateItems, "")}});
    // Answers the position of the 192kHz choice, -1 when the list lacks it, or -2 when the item is
    // not an enumeration. The separate -2 keeps an item of the wrong kind from passing as one that
    // lost the choice.
    auto choices = [](CProduct* product, const char* name) {
        const auto* type = dynamic_cast<const CEnumItemType*>(product->GetItem(name)->GetType());
        return type ? type->FindChoice("192kHz") : -2;
    };
    CProduct* plainMirta = Make(ProductRoles::Mirta());
    CProduct* mirtaV3 = Make(ProductRoles::MirtaV3());
    CProduct* sorvek = Make(ProductRoles::Sorvek());
    ASSERT_TRUE(plainMirta && mirtaV3 && sorvek);
    EXPECT_GE(choices(plainMirta, "Max audio rate (main)"), 0) << "a plain Mirta keeps it";
    EXPECT_EQ(choices(mirtaV3, "Max audio rate (main)"), -1);
    EXPECT_GE(choices(mirtaV3, "Max audio rate"), 0) << "only the Mirta's main rate is limited";
    EXPECT_EQ(choices(sorvek, "Max audio rate"), -1);
    // Products made later from the registered type still have it.
    CProduct::Destroy(mirtaV3);
    // Made after the limited product has been and gone. If the choice had been removed from the
    // shared type instead of a copy, it would be missing here.
    CProduct* another = Make(ProductRoles::Mirta());
    EXPECT_GE(choices(another, "Max audio rate (main)"), 0);
}

// Takes the type's preferred key first, so that the insertion has to move on to the following one.
TEST_F(ProductFactoryTest, InteractiveInsertionTakesTheNextFreeKeyAndRunsTheWizard)
{
    const CProductType* type = ProductRoles::Mirta();
    Make(CProductType::GetDefault());
    // The slot must be a real key, since it is used below as an index and as the start of the
    // search.
    ASSERT_LT(type->GetSourceSlot(), kNoSourceKey);
    const int slot = type->GetSourceSlot();
    UseKey(slot, "CD");
    CProduct* product = Make(type, true);
    ASSERT_NE(product, nullptr);
    // The search wraps round: from the last key, kSourceKeyCount - 1, the next one is key 0.
    const int key = (slot + 1) % kSourceKeyCount;
    EXPECT_EQ(product->GetSourceIndex(), key);
    EXPECT_EQ(SystemSources()[key].legend, Util::String(DefaultSourceLegends[key]));
    EXPECT_EQ(document.appliedKeys, std::vector<int>{key});
    EXPECT_TRUE(document.modified);
    EXPECT_EQ(prompt.wizardRuns, std::vector<const CProduct*>{product});
    EXPECT_EQ(shell.CountCalls("UpdatePaletteTabs"), 2);
}

// The question is asked because the connected type equals the type being inserted. The two
// insertions differ only in the outcome of the fetch, and the wizard runs just for the one that
// stays unfetched.
TEST_F(ProductFactoryTest, InsertionOffersAFetchFromTheSameProduct)
{
    Make(CProductType::GetDefault());
    const CProductType* type = ProductRoles::Mirta();
    document.connectedType = type;
    prompt.Expect("Fetch from Product", WinUtil::IDYES);
    prompt.fetchOutcome = {1, 1};
    CProduct* fetched = Make(type, true);
    ASSERT_NE(fetched, nullptr);
    EXPECT_TRUE(fetched->IsFetched());
    EXPECT_TRUE(prompt.wizardRuns.empty()) << "a fetched product needs no wizard";

    // An error during the fetch leaves the product unfetched.
    prompt.Expect("Fetch from Product", WinUtil::IDYES);
    prompt.fetchOutcome = {1, 2};
    CProduct* failed = Make(type, true);
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->IsFetched());
    // The list was empty after the first insertion, so this one run belongs to the second product.
    EXPECT_EQ(prompt.wizardRuns.size(), 1u);
    // On a Yes/No box, MB_DEFBUTTON2 makes No the default, so pressing Enter does not start a
    // fetch.
    EXPECT_EQ(prompt.asked[0].style, WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION | WinUtil::MB_DEFBUTTON2);
}

// A fetch offered as a product is inserted, stopped or failed, puts the
// system back as it was, in new products: the product being inserted goes
// with the rest and a new one stands in its place. Its making ends there
// without touching it (no connection wizard for it), and answers none.
TEST_F(ProductFactoryTest, AFetchAtInsertionThatPutsTheSystemBackEndsTheMakingOfTheProductItTookAway)
{
    Make(CProductType::GetDefault());
    const CProductType* type = ProductRoles::Mirta();
    document.connectedType = type;
    prompt.Expect("Fetch from Product", WinUtil::IDYES);
    prompt.fetchOutcome = {0, 2};
    CProduct* putBack = nullptr;
    // Plays the part of the restore: it destroys the product whose insertion is still running and
    // makes another of the same type. The inner Make is not interactive, so it asks no second
    // question.
    prompt.duringFetch = [&](CProduct& inserted) {
        CProduct::Destroy(&inserted);
        putBack = Make(type);
    };
    // The outer call must answer null, since the product it was making is gone and the replacement
    // is not its own.
    EXPECT_EQ(Make(type, true), nullptr);
    ASSERT_NE(putBack, nullptr);
    EXPECT_NE(SystemProducts().Find(putBack), -1);
    EXPECT_TRUE(prompt.wizardRuns.empty());
}

// The connected type differs from the type inserted, so a warning takes the place of the fetch
// question. It names the connected product, and the controller is still made, unfetched.
TEST_F(ProductFactoryTest, ControllerOnAnotherProductsPortIsWarned)
{
    document.connectedType = ProductRoles::Sorvek();
    prompt.Expect("Product Mismatch", WinUtil::IDOK);
    CProduct* controller = Make(ProductRoles::Mirta(), true);
    ASSERT_NE(controller, nullptr);
    // Exactly one question: a fetch offer on top of the warning would make it two.
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].text.find(ProductRoles::Sorvek()->GetCode()), std::string::npos);
    EXPECT_FALSE(controller->IsFetched());
}

// The item starts at 1 and must become 2 for a Japanese locale. LC_ALL outranks LC_MESSAGES, which
// outranks LANG, and an empty variable counts as unset. So LC_ALL "en_US.UTF-8" with LANG
// "ja_JP.UTF-8" stays at 1, while LC_ALL "" with LANG "ja" gives 2.
TEST_F(ProductFactoryTest, TunerRegionFollowsAJapaneseUser)
{
    DefinitionFolder folder({{"Mirta.ovl", DefinitionText("Mirta",
                                                          R"(<item name="Tuner region" type="Byte"><address byte="3" bit="0" length="8"/>1</item>)",
                                                          "")}});
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        int region;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", 2},
        {nullptr, "ja_JP", "en_GB.UTF-8", 2},
        {"en_US.UTF-8", nullptr, "ja_JP.UTF-8", 1},
        {"", nullptr, "ja", 2},
        {nullptr, nullptr, "de_DE", 1},
    };
    for (const Case& test : cases) {
        // All three variables are set or removed in each round, so the locale of the machine
        // running the test cannot affect the result.
        ScopedVariable all("LC_ALL", test.all);
        ScopedVariable messages("LC_MESSAGES", test.messages);
        ScopedVariable lang("LANG", test.lang);
        CProduct* product = Make(ProductRoles::Mirta(), true);
        ASSERT_NE(product, nullptr);
        CItem* region = product->GetItem("Tuner region");
        EXPECT_EQ(region->GetValue(), test.region) << (test.lang ? test.lang : "");
        EXPECT_EQ(region->GetDefaultText(), region->GetText());
        // Empties the system so that the next case inserts its product under the same conditions.
        DestroySystem();
        // The recorded runs point to products that have just been destroyed, so they are dropped
        // too.
        prompt.wizardRuns.clear();
    }
}

TEST_F(ProductFactoryTest, RegisteredMakerBuildsTheClassAndAnswersTheClassTest)
{
    int made = 0;
    // The maker counts its calls through a reference to a local variable, so it must be taken out
    // again before the test ends.
    SetProductMaker(ProductClass::Falvo, [&](const CProductType* type) {
        ++made;
        return MakePlainProduct(type, ImageSizeOf(ProductClass::Falvo));
    });
    CProduct* falvo = Make(ProductRoles::Falvo());
    SetProductMaker(ProductClass::Falvo, {});
    ASSERT_NE(falvo, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(falvo->IsOfClass(ProductClass::Falvo));
    EXPECT_EQ(falvo->GetImage().size(), 2560u);
    // Without a maker the class is made as a plain product of its image size.
    CProduct* grelt = Make(ProductRoles::Grelt());
    // The maker was registered for Falvo alone, so this product takes the default path and still
    // gets an image of its class's size.
    ASSERT_NE(grelt, nullptr);
    EXPECT_EQ(grelt->GetImage().size(), 2560u);
    EXPECT_EQ(ClassifyProductType(ProductRoles::FalvoTuner()), ProductClass::Plain);
    EXPECT_EQ(ClassifyProductType(ProductRoles::KalvoV3()), ProductClass::Kalvo3);
    EXPECT_EQ(ClassifyProductType(ProductRoles::KalvoV4Second()), ProductClass::Kalvo4);
}

TEST_F(ProductFactoryTest, ARowsClassFollowsDeveloperMode)
{
    // Hidden rows answer to their codes only in developer mode, so a row's
    // class may change with it; the class a row keeps must follow.
    const auto classes = [] {
        std::vector<ProductClass> found;
        for (const CProductType* row : ProductTypes())
            found.push_back(ClassifyProductType(row));
        return found;
    };
    const std::vector<ProductClass> before = classes();
    CProductType::SetDeveloperMode(true);
    const std::vector<ProductClass> developer = classes();
    // Developer mode is switched off before the checks, and the first check then shows that the
    // classes return to what they were.
    CProductType::SetDeveloperMode(false);
    EXPECT_EQ(classes(), before);
    EXPECT_NE(developer, before) << "no row's class depends on developer mode: the test shows nothing";
}

// ApplyDefaults(true, false) carries the system's state into the items, and (false, true) carries
// the items back to the system. The three items start at 0, so a 1 can only have come from the
// call.
TEST_F(ProductFactoryTest, DefaultsFollowTheSystemBothWays)
{
    const char* const items =
        R"(<item name="GUI-set" type="Byte"><address byte="1" bit="0" length="8"/>0</item>)"
        R"(<item name="Metric measurement" type="Byte"><address byte="2" bit="0" length="8"/>0</item>)"
        R"(<item name="Orvane DVD present" type="Byte"><address byte="3" bit="0" length="8"/>0</item>)";
    DefinitionFolder folder({{"Mirta.ovl", DefinitionText("Mirta", items, "")},
                             {"Falvo.ovl", ShippedDefinition("Falvo.ovl")}});
    CProduct* mirta = Make(ProductRoles::Mirta());
    ASSERT_NE(mirta, nullptr);
    shell.metric = true;
    mirta->ApplyDefaults(true, false);
    EXPECT_EQ(mirta->GetItem("GUI-set")->GetValue(), 1);
    EXPECT_EQ(mirta->GetItem("Metric measurement")->GetValue(), 1);
    EXPECT_EQ(mirta->GetItem("Orvane DVD present")->GetValue(), 0);
    // A depth of 0 shows that each wait cursor that was started has been ended.
    EXPECT_EQ(shell.waitCursorDepth, 0);

    ASSERT_NE(Make(ProductRoles::Falvo()), nullptr);  // a maker's product on comms type 3
    // Guards the next step: the DVD item is expected to change because of a product on this comms
    // type.
    ASSERT_EQ(ProductRoles::Falvo()->GetCommsType(), 3);
    mirta->ApplyDefaults(true, false);
    EXPECT_EQ(mirta->GetItem("Orvane DVD present")->GetValue(), 1);

    // The main window is metric at this point, so setting the item to 0 makes the two disagree and
    // shows which side wins.
    mirta->GetItem("Metric measurement")->SetValue(0);
    mirta->ApplyDefaults(false, true);
    EXPECT_FALSE(shell.metric) << "the item sets the main window's units";
    EXPECT_EQ(shell.CountCalls("LoadPages"), 1);
}

// Checks the comms mask of several types, then the lookups that pick products out of the system.
TEST_F(ProductFactoryTest, CommsMasksAndSelectableSources)
{
    struct Case {
        const CProductType* type;
        std::uint32_t extra;
    };
    Make(CProductType::GetDefault());
    const Case cases[] = {
        {ProductRoles::Mirta(), 0},
        {ProductRoles::Falvo(), 0x10},
        {ProductRoles::Istrel(), 0x10},
        {ProductRoles::FalvoTuner(), 0x100},
        {ProductRoles::Kemro(), 0},
    };
    for (const Case& test : cases) {
        CProduct* product = MakePlainProduct(test.type, 0);
        // The comms type becomes a bit number, and the mask 0x1F keeps the shift below 32. Type 3
        // gives 8, which is widened to 0xA so that bit 1 counts as well. The Falvo is on type 3,
        // so with its extra 0x10 it must answer 0x1A.
        std::uint32_t mask = 1u << (test.type->GetCommsType() & 0x1F);
        if (mask == 8)
            mask = 0xA;
        EXPECT_EQ(product->GetCommsTypeMask(), mask | test.extra) << test.type->GetCode();
        CProduct::Destroy(product);
    }
    CProduct* mirta = Make(ProductRoles::Mirta());
    CProduct* other = Make(CProductType::GetDefault());
    EXPECT_TRUE(mirta->IsSelectableSource()) << "fixed connectors and communicating";
    EXPECT_FALSE(other->IsSelectableSource());
    EXPECT_EQ(CountProductsOfType(CProductType::GetDefault()), 2);
    // The controller is of the default type too and is counted above, yet the search is expected
    // to answer the product made later.
    EXPECT_EQ(FindProductByType(CProductType::GetDefault()), other);
    EXPECT_EQ(CountCommsProducts(), 1);
    EXPECT_EQ(GetFirstProduct(), SystemProducts().front());
    EXPECT_TRUE(CProduct::IsSameUnit(mirta, mirta));
    EXPECT_FALSE(CProduct::IsSameUnit(mirta, other));
}

// Every item of a product's tree, however deep and wherever its folder ends,
// takes its current text as its revert text.
TEST_F(ProductFactoryTest, RevertValuesReachEveryItemOfTheTree)
{
    CProduct* controller = Make(ProductRoles::TavinV4());
    ASSERT_NE(controller, nullptr);
    CItem* root = controller->GetRootItem();
    ASSERT_NE(root, nullptr);
    std::vector<CItem*> items;
    // The items are gathered into a flat list first, so the final check does not rely on the walk
    // that SaveItemRevertValues makes.
    root->VisitWith([&](CItem* item) {
        items.push_back(item);
        return true;
    });
    int changedDeep = 0, changedLast = 0;
    for (CItem* item : items) {
        // Flipping the lowest bit moves each value by one. An item whose text still equals its
        // revert text proves nothing and is not counted.
        item->SetValue(item->GetValue() ^ 1);
        if (item->GetText() == item->GetRevertText())
            continue;
        int depth = 0;
        // Counts the steps up to the root: a direct child has depth 1, so depth 3 means an item
        // inside a folder within a folder.
        for (CItem* up = item; up != root; up = up->GetParent())
            ++depth;
        changedDeep += depth >= 3 ? 1 : 0;
        changedLast += item->GetNextSibling() == nullptr ? 1 : 0;
    }
    // Without enough changed items deep down and at the ends of folders, the final loop could pass
    // even if the walk missed them.
    ASSERT_GT(changedDeep, 10);
    ASSERT_GT(changedLast, 10);
    controller->SaveItemRevertValues();
    for (CItem* item : items)
        ASSERT_EQ(item->GetRevertText(), item->GetText()) << item->GetName();
}

// A definition starts some source folders on (CD, Radio, TV and DVD on a
// Tavin); inserted into a system, a product's folders show the system's
// sources instead, so that a free key does not come back as a phantom source
// when the file is opened again or the product fetched.
TEST_F(ProductFactoryTest, AnInsertedProductsSourceFoldersShowTheSystemsSources)
{
    // Lists the keys whose folder is switched on in the product. Keys without a folder are passed
    // over.
    const auto present = [](CProduct* product) {
        std::vector<int> keys;
        for (int key = 0; key < kSourceKeyCount; ++key)
            if (CItem* folder = product->GetSourceFolder(key); folder && folder->GetValue() != 0)
                keys.push_back(key);
        return keys;
    };
    // Lists the keys the system itself uses, in the same ascending order, so the two lists can be
    // compared directly.
    const auto inUse = [] {
        std::vector<int> keys;
        for (int key = 0; key < kSourceKeyCount; ++key)
            if (IsSourceInUse(key))
                keys.push_back(key);
        return keys;
    };
    CProduct* tavin = Make(ProductRoles::TavinV4());
    ASSERT_NE(tavin, nullptr);
    // A product made without interaction keeps the folders its definition switches on, which gives
    // the starting point for the comparison below.
    ASSERT_EQ(present(tavin), (std::vector<int>{0, 1, 3, 8})) << "as the definition starts";
    CProduct::Destroy(tavin);

    UseKey(6, "Tape");  // a phantom
    prompt.allowedInsertDialogs = 1;  // the Tavin's cards
    tavin = Make(ProductRoles::TavinV4(), true);
    ASSERT_NE(tavin, nullptr);
    // Keys 0, 1, 3 and 8 have been switched off and key 6, the only one in use, has been switched
    // on.
    EXPECT_EQ(present(tavin), std::vector<int>{6});
    UseKey(0, "CD", Make(CProductType::Find("CDP10")));
    CProduct* lurvo = Make(ProductRoles::LurvoModel1(), true);
    ASSERT_NE(lurvo, nullptr);
    EXPECT_EQ(present(lurvo), inUse());
    // The Tavin was inserted earlier, so its folders have to be brought up to date when the Lurvo
    // joins.
    EXPECT_EQ(present(tavin), inUse()) << "the key the new product takes is shown by every product";
}
