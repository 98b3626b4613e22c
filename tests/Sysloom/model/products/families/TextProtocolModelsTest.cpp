/*
 * Tests two products that are read and set with short text commands over a serial port. Each test
 * scripts the port with pairs of expected command and answer, then runs Fetch or Store and checks
 * items, reports or exceptions. Fetch only gathers the answers; the items change when OnFetched is
 * called, so a fetch that throws must leave them as they were. The item definitions are built here
 * as strings, and the commands sent and understood follow from them.
 */
#include "ProductTestSupport.h"

#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/products/families/Bralo.h"
#include "model/products/families/Cindro.h"
#include "platform/Clock.h"

#include <optional>

namespace {

// "fcommand" ties an item to the text protocol in two ways. A single word is a prefix followed by
// the number, so "BRT12" means Brightness 12. A list of words stands for the values in order, so
// NORMAL is Mode 0 and MOVIE is Mode 1.
const char* const kBraloItems =
    "<item name=\"Brightness\" type=\"int\" min=\"0\" max=\"99\" fcommand=\"BRT\"><address byte=\"0\" bit=\"0\" length=\"7\"/>0</item>"
    "<item name=\"Mode\" type=\"int\" min=\"0\" max=\"1\" fcommand=\"NORMAL MOVIE\"><address byte=\"1\" bit=\"0\" length=\"1\"/>0</item>"
    "<item name=\"Contrast\" type=\"int\" min=\"0\" max=\"99\" fcommand=\"CON\"><address byte=\"2\" bit=\"0\" length=\"7\"/>0</item>";

std::string TextModelDefinition(const std::string& model, const std::string& items, const std::string& sources = "")
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product><xinclude href=\"Common.ovl\" once=\"true\"/>"
           "<node name=\"" + model + "\"><node name=\"Setup\">" + items + "</node>" + sources + "</node></product>\n";
}

std::string CindroSources()
{
    // Key folders K0 to K11 use bytes 0 to 11, one each, and the power-up input follows at byte
    // 12. Three bits are needed because the inputs run from 1 to 4.
    std::string sources = "<node name=\"Sources\">";
    for (int key = 0; key < 12; ++key)
        sources += "<node name=\"K" + std::to_string(key) +
                   "\"><item name=\"Input\" type=\"int\" min=\"1\" max=\"4\"><address byte=\"" + std::to_string(key) +
                   "\" bit=\"0\" length=\"3\"/>1</item></node>";
    return sources + "</node>";
}

class TextProtocolTest : public ModelTest {
protected:
    void TearDown() override
    {
        folder.reset();
        ModelTest::TearDown();
    }

    // The Bralo row names no definition file: the test gives it one. The
    // row is hidden: only developer mode knows it.
    CProduct* MakeBralo(const std::string& items = kBraloItems)
    {
        CProductType::SetDeveloperMode(true);
        folder.emplace(std::map<std::string, std::string>{{"Bralo.ovl", TextModelDefinition("Bralo", items)}});
        CProduct* bralo = Make(ProductRoles::Bralo());
        CItem::CPushForceValid forceValid;
        CItem::LoadDefinitionFile(bralo, "ovl\\Bralo.ovl", CItem::GetRoot(), &bralo->GetImage());
        return bralo;
    }
    CProduct* MakeCindro()
    {
        folder.emplace(std::map<std::string, std::string>{
            {"Cindro.ovl",
             TextModelDefinition("Cindro", "<item name=\"Power-up input\" type=\"int\" min=\"1\" max=\"4\"><address byte=\"12\" bit=\"0\" length=\"3\"/>1</item>",
                                 CindroSources())}});
        return Make(ProductRoles::Cindro());
    }
    static int Value(CProduct* product, const char* path) { return product->GetRootItem()->Find(path)->GetValue(); }

    std::optional<DefinitionFolder> folder;
    // Declared before scopedClock, which is built from a reference to it. Members are destroyed in
    // reverse order, so the clock outlives the scope that uses it.
    Platform::ManualClock clock;
    Platform::ScopedClock scopedClock{clock};
};

// --- Bralo ---

TEST_F(TextProtocolTest, BraloProductsAreTheirOwnClassAndNoSelectableSource)
{
    CProduct* bralo = MakeBralo();
    ASSERT_NE(dynamic_cast<CBralo*>(bralo), nullptr);
    EXPECT_FALSE(bralo->IsSelectableSource());
    EXPECT_EQ(bralo->GetImage().size(), 13u);
}

TEST_F(TextProtocolTest, BraloFetchTakesTheFieldsItemsKnowAndCommitsThemAfterwards)
{
    CProduct* bralo = MakeBralo();
    serial.Expect("qtx,st\r", "ON, VE, 480i, P5, BRT12");
    // Covers the parsing rules in one answer: case and surrounding blanks do not matter ("movie "
    // gives Mode 1, "  CON7 " gives 7), and an empty field is skipped. "BRTX" has no number after
    // the prefix, so Brightness keeps the 12 of the first answer and nothing is reported. Only
    // "XYZ" is reported.
    serial.Expect("qtx,fst\r", "movie ,BRTX,  XYZ,,  CON7 ");
    CapturedReports reports;
    bralo->Fetch(0);
    EXPECT_EQ(serial.baudRate, 19200);
    EXPECT_EQ(serial.discards, 2);
    EXPECT_EQ(Value(bralo, "Setup\\Brightness"), 0) << "nothing changes before the fetch is taken over";
    bralo->OnFetched({}, false);
    EXPECT_EQ(Value(bralo, "Setup\\Brightness"), 12);
    EXPECT_EQ(Value(bralo, "Setup\\Mode"), 1);
    EXPECT_EQ(Value(bralo, "Setup\\Contrast"), 7);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].first, 1);
    EXPECT_EQ(reports.reports[0].second, "Unrecognized response component \"XYZ\".");
}

TEST_F(TextProtocolTest, BraloItemWithoutCommandTextTakesEveryFieldThatReachesIt)
{
    CProduct* bralo = MakeBralo(
        "<item name=\"Brightness\" type=\"int\" min=\"0\" max=\"99\" fcommand=\"BRT\"><address byte=\"0\" bit=\"0\" length=\"7\"/>0</item>"
        "<item name=\"Any\" type=\"int\" min=\"0\" max=\"99\"><address byte=\"4\" bit=\"0\" length=\"7\"/>0</item>");
    // "BRT3" is claimed by Brightness and "42" goes on to the item without a command. "XYZ"
    // reaches that item too: it leaves the 42 alone, but counts as taken, so no report is made.
    serial.Expect("qtx,st\r", "BRT3, 42, XYZ");
    serial.Expect("qtx,fst\r", "ON");
    CapturedReports reports;
    bralo->Fetch(0);
    bralo->OnFetched({}, false);
    EXPECT_EQ(Value(bralo, "Setup\\Brightness"), 3);
    EXPECT_EQ(Value(bralo, "Setup\\Any"), 42);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(TextProtocolTest, BraloFetchThatFailsChangesNothing)
{
    const struct {
        const char* what;
        const char* second;
    } cases[] = {{"refused", "Invalid request"}, {"silent", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CProduct* bralo = MakeBralo();
        // The first answer is good and only the second fails, so the 12 already read must be
        // dropped as well: Brightness is still 0 after OnFetched.
        serial.Expect("qtx,st\r", "BRT12");
        serial.Expect("qtx,fst\r", c.second);
        try {
            bralo->Fetch(0);
            ADD_FAILURE() << "no failure";
        } catch (const Util::Exception& error) {
            EXPECT_STREQ(error.what(), "Failed to fetch Bralo data");
        }
        bralo->OnFetched({}, false);
        EXPECT_EQ(Value(bralo, "Setup\\Brightness"), 0);
        DestroySystem();
    }
    serial.open = false;
    CProduct* bralo = MakeBralo();
    EXPECT_THROW(bralo->Fetch(0), Util::Exception);
}

TEST_F(TextProtocolTest, BraloStoreSendsEveryVisibleItemAndReportsTheAnswersAsText)
{
    CProduct* bralo = MakeBralo(std::string(kBraloItems) +
                                "<item name=\"Hidden\" type=\"int\" min=\"0\" max=\"9\" fcommand=\"HID\"><address byte=\"3\" bit=\"0\" length=\"4\"/>0</item>");
    CItem::CPushForceValid forceValid;
    bralo->GetRootItem()->Find("Setup\\Hidden")->SetVisible(false);
    bralo->GetRootItem()->Find("Setup\\Brightness")->SetValue(99);
    bralo->GetRootItem()->Find("Setup\\Mode")->SetValue(1);
    bralo->GetRootItem()->Find("Setup\\Contrast")->SetValue(5);
    // The hidden item has no scripted command, since Store passes over it. In an answer that
    // starts with "ERROR", that word is replaced by the command, giving "BRT99: out of range",
    // while an "Invalid Command" answer is reported as it stands. Other answers go out as plain
    // lines without their line end. The percent signs must survive, so an answer may not be used
    // as a format string.
    serial.Expect("qtx,BRT99\r", "ERROR: out of range\r\n");
    serial.Expect("qtx,MOVIE\r", "done %s%n\r\n");
    serial.Expect("qtx,CON5\r", "CON5 Invalid Command");
    CapturedReports reports;
    bralo->Store(0);
    EXPECT_EQ(serial.baudRate, 19200);
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[0], std::make_pair(2, std::string("BRT99: out of range")));
    EXPECT_EQ(reports.reports[1], std::make_pair(2, std::string("CON5 Invalid Command")));
    EXPECT_EQ(reports.lines, std::vector<std::string>{"done %s%n"});
}

// --- Cindro ---

TEST_F(TextProtocolTest, CindroFetchReadsTwelveInputsAndThePowerUpInput)
{
    CProduct* cindro = MakeCindro();
    ASSERT_NE(dynamic_cast<CCindro*>(cindro), nullptr);
    EXPECT_FALSE(cindro->IsSelectableSource());
    // Thirteen digits: one for each key in order, then the power-up input. K0 gets the first 4,
    // K11 the twelfth digit 1, and the last 2 is the power-up input.
    serial.Expect("%G\r", "4321432143212\r");
    cindro->Fetch(0);
    EXPECT_EQ(Value(cindro, "Sources\\K0\\Input"), 1);
    prompt.Expect("No IR Controller", WinUtil::IDNO);  // the shared hook runs
    cindro->OnFetched({}, false);
    EXPECT_EQ(Value(cindro, "Sources\\K0\\Input"), 4);
    EXPECT_EQ(Value(cindro, "Sources\\K11\\Input"), 1);
    EXPECT_EQ(Value(cindro, "Setup\\Power-up input"), 2);
}

TEST_F(TextProtocolTest, CindroAnswersOfTheWrongShapeFailAndChangeNothing)
{
    CProduct* cindro = MakeCindro();
    // In turn: twelve digits, fourteen digits, thirteen with a 0, and thirteen with a 5. The last
    // two have the right length but leave the range 1 to 4.
    for (const char* answer : {"123412341234", "12341234123412", "1234123412340", "1234123452341"}) {
        SCOPED_TRACE(answer);
        serial.Expect("%G\r", std::string(answer) + "\r");
        try {
            cindro->Fetch(0);
            ADD_FAILURE() << "no failure";
        } catch (const Util::Exception& error) {
            EXPECT_STREQ(error.what(), "Failed to fetch Pavor Cindro data");
        }
        EXPECT_FALSE(cindro->HasFetchedData());
    }
}

TEST_F(TextProtocolTest, CindroStoreSendsTheInputsAsOneCommand)
{
    CProduct* cindro = MakeCindro();
    CItem::CPushForceValid forceValid;
    // Gives the keys 1, 2, 3, 4 three times over. With the power-up input 2 behind them, the
    // command is "%T" and 1234123412342.
    for (int key = 0; key < 12; ++key)
        cindro->GetSourceFolder(key)->Find("Input")->SetValue(key % 4 + 1);
    cindro->GetItem()->Find("Power-up input")->SetValue(2);
    serial.Expect("%T1234123412342\r", "OK\r");
    cindro->Store(0);
    serial.open = false;
    EXPECT_THROW(cindro->Store(0), Util::Exception);
}

}  // namespace
