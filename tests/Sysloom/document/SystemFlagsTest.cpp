#include "DocumentFixture.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "foundation/Stream.h"
#include "model/CardProducts.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/DynamicTypes.h"
#include "model/products/MissingItems.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/CardType.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"
#include "roomcorrection/RoomCorrectionSeam.h"
#include "support/Regex.h"

namespace fs = std::filesystem;

namespace {

using Position = CSpeakerType::SpeakerPosition;

const char* const kInternalItems[] = {"IsController",   "MainCount",     "SubCount",
                                      "RearsExist",     "SidesExist",    "CenterExists",
                                      "SurroundsExist", "HSOutPossible", "FrontSpeakersAnalogue",
                                      "AllSpeakersAnalogueRJ45", "RoomCorrection"};

// The items the document derives from the system, in the free bytes 900-1000
// of a Tavin's image; the named items are left out.
std::string SystemItems(const std::set<std::string>& missing)
{
    std::string internal = "    <node name=\"Internal\">\n";
    int bit = 0;
    for (const char* name : kInternalItems) {
        const bool count = std::string(name).find("Count") != std::string::npos;
        const std::string address = count ? "<address byte=\"" + std::to_string(902 + (name[0] == 'S')) +
                                                "\" bit=\"0\" length=\"8\"/>"
                                          : "<address byte=\"" + std::to_string(900 + bit / 8) + "\" bit=\"" +
                                                std::to_string(bit % 8) + "\" length=\"1\"/>";
        bit += count ? 0 : 1;
        if (!missing.count(name))
            internal += std::string("      <item name=\"") + name + "\" type=\"" + (count ? "Byte" : "Yes/No") +
                        "\">" + address + "</item>\n";
    }
    internal += "    </node>\n";

    std::string outputs;
    const char* const crossovers[] = {"Crossover (Music)", "Crossover (Logic)", "Crossover (5.1)"};
    for (int n = 0; n < 3; ++n)
        if (!missing.count(crossovers[n]))
            outputs += std::string("      <item name=\"") + crossovers[n] + "\" type=\"string\" maxlength=\"3\">" +
                       "<address byte=\"" + std::to_string(904 + 3 * n) + "\" bit=\"0\" length=\"24\"/>80</item>\n";
    outputs += "      <item name=\"Fronts 96/24 capable\" type=\"Yes/No\"><address byte=\"913\" bit=\"0\" length=\"1\"/></item>\n"
               "      <item name=\"Rears 96/24 capable\" type=\"Yes/No\"><address byte=\"913\" bit=\"1\" length=\"1\"/></item>\n"
               "      <item name=\"Encrypt\" type=\"Test encryption\"><address byte=\"913\" bit=\"2\" length=\"2\"/></item>\n";
    for (int n = 1; n <= 16; ++n)
        outputs += "      <node name=\"" + std::to_string(n) + "\"><item name=\"Level\" type=\"Test output level\">" +
                   "<address byte=\"" + std::to_string(914 + n) + "\" bit=\"0\" length=\"8\"/>50</item></node>\n";
    return internal + "|" + outputs;
}

std::string TavinDefinition(const std::set<std::string>& missing)
{
    std::string text = ReadBytes(fs::path(ORVANE_OVL_FOLDER) / "Tavin.ovl");
    const std::string items = SystemItems(missing);
    const std::size_t split = items.find('|');
    const std::string types =
        "  <type name=\"Test output level\" display=\"int\" min=\"10\" max=\"100\"/>\n"
        "  <type name=\"Test encryption\" display=\"enum\"><choice name=\"Off\" value=\"0\"/>"
        "<choice name=\"On\" value=\"1\"/></type>\n";
    const std::string presence = "      <item name=\"" + std::string(CardRoles::Dsp52()->GetCode()) +
                                 "Present\" type=\"Yes/No\"><address byte=\"914\" bit=\"0\" length=\"1\"/></item>\n";
    text = TestSupport::RegexReplace(text, "(<xinclude href=\"Common.ovl\" once=\"true\"/>\n)", "$1" + types);
    text = TestSupport::RegexReplace(text, "(<item name=\"Volume\"[^\n]*\n)", "$1" + presence);
    text = TestSupport::RegexReplace(text, "(<xinclude href=\"BassManagement.ovl\"/>\n)",
                                     "$1" + items.substr(split + 1));
    text = TestSupport::RegexReplace(text, "    <xinclude href=\"Internal.ovl\"/>\n", "");
    text = TestSupport::RegexReplace(text, "    <xinclude href=\"HighResolutionInternal.ovl\"/>\n", "");
    text = TestSupport::RegexReplace(text, "(  </node>\n</product>)", items.substr(0, split) + "$1");
    return text;
}

// The text without the lines of the named items, so that a shared file the
// model includes does not bring them back.
std::string WithoutItems(const std::string& text, const std::set<std::string>& missing)
{
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start + 1);
        bool named = false;
        for (const std::string& name : missing)
            named = named || line.find("<item name=\"" + name + "\"") != std::string::npos;
        if (!named)
            kept += line;
        start = end + 1;
    }
    return kept;
}

}  // namespace

class SystemFlagsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Tulme::RegisterModelRoomCorrection();
        UseTavinDefinition({});
    }
    void TearDown() override
    {
        DocumentTest::TearDown();
        SetModelRoomCorrection(nullptr);
        DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    }

    void UseTavinDefinition(const std::set<std::string>& missing)
    {
        const fs::path data = Scratch() / ("ovl" + std::to_string(++folders));
        fs::copy(ORVANE_OVL_FOLDER, data);
        for (const auto& file : fs::directory_iterator(data))
            WriteBytes(file.path(), WithoutItems(ReadBytes(file.path()), missing));
        WriteBytes(data / "Tavin.ovl", TavinDefinition(missing));
        DefinitionFiles::SetDataFolder(data);
    }

    int Value(const char* path)
    {
        CItem* item = GetFirstProduct()->GetRootItem()->Find(path);
        EXPECT_NE(item, nullptr) << path;
        return item ? item->GetValue() : -1;
    }

    CardMakers makers{{ProductClass::Tavin}, true};
    int folders = 0;
};

TEST_F(SystemFlagsTest, InternalItemsDescribeTheLoudspeakersPlaced)
{
    const CSpeakerType* analogue = SpeakerRoles::GenericPassive();
    const CSpeakerType* digital = SpeakerRoles::DefaultDigitalLoudspeaker();
    ASSERT_TRUE(analogue->IsAnalogue());
    ASSERT_FALSE(digital->IsAnalogue());
    struct Placed {
        const CSpeakerType* type;
        Position at;
    };
    const struct {
        const char* what;
        std::vector<Placed> speakers;
        std::map<std::string, int> expected;
    } cases[] = {
        {"no loudspeakers",
         {},
         {{"MainCount", 0}, {"SubCount", 0}, {"AllSpeakersAnalogueRJ45", 1}, {"FrontSpeakersAnalogue", 0},
          {"CenterExists", 0}, {"SurroundsExist", 0}}},
        {"front analogue pair",
         {{analogue, Position::FrontLeft}, {analogue, Position::FrontRight}},
         {{"MainCount", 2}, {"FrontSpeakersAnalogue", 1}, {"AllSpeakersAnalogueRJ45", 1}}},
        {"front right only", {{analogue, Position::FrontRight}}, {{"MainCount", 1}, {"FrontSpeakersAnalogue", 0}}},
        {"front left analogue, right digital",
         {{analogue, Position::FrontLeft}, {digital, Position::FrontRight}},
         {{"FrontSpeakersAnalogue", 0}, {"AllSpeakersAnalogueRJ45", 0}}},
        {"surround and subwoofer",
         {{analogue, Position::FrontCentre}, {analogue, Position::SideLeft}, {analogue, Position::RearRight},
          {SpeakerRoles::GenericSubwoofer(), Position::FrontCentre}},
         {{"MainCount", 3}, {"SubCount", 1}, {"CenterExists", 1}, {"SidesExist", 1}, {"RearsExist", 1},
          {"SurroundsExist", 1}}},
    };
    for (const auto& c : cases) {
        MakeOfCode("9TV40");
        for (const Placed& placed : c.speakers)
            ASSERT_NE(CSpeaker::CreateAt(placed.type, placed.at), nullptr) << c.what;
        doc->UpdateSystemFlags();
        for (const auto& [item, value] : c.expected)
            EXPECT_EQ(Value(("Internal\\" + item).c_str()), value) << c.what << ": " << item;
        EXPECT_EQ(Value("Internal\\IsController"), 1) << c.what;
        EXPECT_EQ(Value("Internal\\RoomCorrection"), 1) << c.what << ": a Tavin corrects the room";
        const bool fronts = AreFrontSpeakersConnected();
        const bool others = AreOtherSpeakersConnected();
        EXPECT_EQ(Value("Internal\\HSOutPossible"), fronts) << c.what;
        EXPECT_EQ(Value("Outputs\\Fronts 96/24 capable"), fronts) << c.what;
        EXPECT_EQ(Value("Outputs\\Rears 96/24 capable"), others) << c.what;
        EXPECT_EQ(Value("Outputs\\Encrypt"), fronts && others) << c.what;
        doc->DeleteContents();
        ASSERT_TRUE(doc->OnNewDocument());
    }
}

TEST_F(SystemFlagsTest, AProductInsertedLaterTakesTheFactsOfTheSystemItJoins)
{
    MakeOfCode("9TV40");
    for (const Position at : {Position::FrontLeft, Position::FrontRight, Position::FrontCentre})
        ASSERT_NE(CSpeaker::CreateAt(SpeakerRoles::GenericPassive(), at), nullptr);
    CProduct* tuner = MakeOfCode("LR15");
    {
        Util::PushCurrentStream quiet(Util::GetNullStream());
        ASSERT_TRUE(tuner->OnInserted(kNoSourceKey, ""));
    }
    const auto fact = [&](const char* name) {
        CItem* item = tuner->GetRootItem()->Find((std::string("Internal\\") + name).c_str());
        EXPECT_NE(item, nullptr) << name;
        return item ? item->GetValue() : -1;
    };
    EXPECT_EQ(fact("MainCount"), 3);
    EXPECT_EQ(fact("CenterExists"), 1);
    EXPECT_EQ(fact("IsController"), 0);
}

TEST_F(SystemFlagsTest, AfterAFileIsReadEachChangeWorksTheFlagsOutAgain)
{
    const std::string centre = "<speaker angle=\"0\" id=\"%\" pos=\"Front centre\" type=\"" +
                               std::string(SpeakerRoles::GenericPassive()->GetCode()) + "\" />\n";
    const struct {
        const char* what;
        const char* id;
        bool opens;
        int mainCount;  // after a front left loudspeaker is added
    } cases[] = {
        {"a file read whole", "0x2", true, 2},
        {"a file refused while its loudspeakers were read", "two", false, 1},
    };
    for (const auto& c : cases) {
        const fs::path path = Scratch() / "speakers.ovl";
        std::string speaker = centre;
        speaker.replace(speaker.find('%'), 1, c.id);
        WriteBytes(path, TavinDocument(speaker));
        if (!c.opens)
            docPrompt.Expect("", WinUtil::IDOK);
        {
            Util::PushCurrentStream quiet(Util::GetNullStream());
            ASSERT_EQ(doc->OnOpenDocument(path.string()), c.opens) << c.what;
        }
        if (!c.opens)
            MakeOfCode("9TV40");
        {
            Util::PushCurrentStream quiet(Util::GetNullStream());
            ASSERT_NE(InsertSpeaker(SpeakerRoles::GenericPassive(), Position::FrontLeft, false, false), nullptr)
                << c.what;
        }
        EXPECT_EQ(Value("Internal\\MainCount"), c.mainCount) << c.what;
        EXPECT_EQ(Value("Internal\\FrontSpeakersAnalogue"), 1) << c.what;
        doc->DeleteContents();
        ASSERT_TRUE(doc->OnNewDocument());
    }
}

TEST_F(SystemFlagsTest, OutputLevelsAreBroughtIntoTheirLimits)
{
    MakeOfCode("9TV40");
    const std::pair<int, int> cases[] = {{120, 100}, {3, 10}, {50, 50}, {100, 100}};
    for (const auto& [stored, kept] : cases) {
        GetFirstProduct()->GetRootItem()->Find("Outputs\\7\\Level")->SetValue(stored);
        doc->UpdateSystemFlags();
        EXPECT_EQ(Value("Outputs\\7\\Level"), kept) << stored;
    }
}

TEST_F(SystemFlagsTest, MissingItemsAreSkippedAndTheRestWritten)
{
    UseTavinDefinition({"SidesExist", "Crossover (Logic)"});
    MakeOfCode("9TV40");
    CSpeaker::CreateAt(SpeakerRoles::GenericPassive(), Position::SideLeft);
    doc->UpdateSystemFlags();
    EXPECT_EQ(Value("Internal\\SurroundsExist"), 1);
    EXPECT_EQ(Value("Internal\\MainCount"), 1);

    CConfigDoc::SpeakerLayout layout;
    layout.crossoverLogic = 55;
    doc->GetSpeakerLayout(layout);
    EXPECT_EQ(layout.crossoverMusic, 80);
    EXPECT_EQ(layout.crossoverLogic, 55) << "kept without its item";
    EXPECT_TRUE(layout.sidesExist);
    EXPECT_FALSE(layout.rearsExist);
}

TEST_F(SystemFlagsTest, CardItemsAreWritten)
{
    CProduct* tavin = MakeOfCode("9TV40");
    const std::string item = std::string("Setup\\") + CardRoles::Dsp52()->GetCode() + "Present";
    ASSERT_TRUE(CardsOf(tavin)->AddCard(CardRoles::Dsp52(), 0));
    tavin->GetRootItem()->Find(item.c_str())->SetValue(0);
    doc->UpdateSystemFlags();
    EXPECT_EQ(Value(item.c_str()), 1);
}

TEST_F(SystemFlagsTest, ChangedLayoutAsksBeforeDroppingMeasurements)
{
    const fs::path path = Scratch() / "room.ovl";
    WriteBytes(path, TavinDocument("<tulme><profile layout=\"0\" name=\"Front\"/>"
                                   "<measurement name=\"m\"><layout index=\"0\"/></measurement></tulme>\n"));
    const std::string original = ReadBytes(path);
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    IModelRoomCorrection& roomCorrection = GetModelRoomCorrection();
    EXPECT_EQ(roomCorrection.GetMeasurementCount(), 1) << "the file's own measurements survive the open";
    EXPECT_EQ(roomCorrection.GetProfileCount(), 1);
    EXPECT_FALSE(doc->GetSavedSpeakerLayout().sidesExist);

    CSpeaker::CreateAt(SpeakerRoles::GenericPassive(), Position::SideLeft);
    docPrompt.Expect("Speaker Layout Changed", WinUtil::IDCANCEL);
    EXPECT_FALSE(doc->OnSaveDocument(path.string()));
    EXPECT_EQ(docPrompt.asked.back().text,
              "The speaker layout has changed.\nIf you continue, room correction measurements and profiles will be lost.");
    EXPECT_EQ(ReadBytes(path), original) << "declined: nothing written";
    EXPECT_EQ(roomCorrection.GetMeasurementCount(), 1);

    docPrompt.Expect("Speaker Layout Changed", WinUtil::IDOK);
    EXPECT_TRUE(doc->OnSaveDocument(path.string()));
    EXPECT_EQ(roomCorrection.GetMeasurementCount(), 0);
    EXPECT_EQ(roomCorrection.GetProfileCount(), 0);
    EXPECT_TRUE(doc->GetSavedSpeakerLayout().sidesExist);
    EXPECT_TRUE(doc->IsRoomCorrectionReset());

    EXPECT_TRUE(doc->OnSaveDocument(path.string())) << "an unchanged layout asks nothing";
}

TEST_F(SystemFlagsTest, WithoutRoomCorrectionDataTheLayoutChangesSilently)
{
    const fs::path path = Scratch() / "plain.ovl";
    WriteBytes(path, TavinDocument(""));
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    CSpeaker::CreateAt(SpeakerRoles::GenericPassive(), Position::RearRight);
    EXPECT_TRUE(doc->OnSaveDocument(path.string()));
    EXPECT_TRUE(doc->GetSavedSpeakerLayout().rearsExist);
    EXPECT_EQ(doc->GetSavedSpeakerLayout().crossoverMusic, 80);
}

TEST_F(SystemFlagsTest, ADocumentOfEachShippedModelOpensWithNoMissingItem)
{
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    InstallDynamicTypeRules();
    docShell.developerMode = true;
    std::set<std::string> files;
    int opened = 0;
    for (const CProductType* row : ProductTypes()) {
        const std::string file = Util::String(row->GetFileName());
        if (file.empty() || !row->GetFlags() || row->IsHidden() || !files.insert(file).second)
            continue;
        const fs::path path = Scratch() / (std::to_string(files.size()) + ".ovl");
        WriteBytes(path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document schema=\"5\">\n<source id=\"0x1\" "
                         "name=\"" + std::string(row->GetCode()) + "\" type=\"" + row->GetCode() + "\" />\n</document>\n");
        testing::internal::CaptureStderr();
        const bool open = doc->OnOpenDocument(path.string());
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(open) << file;
        EXPECT_EQ(trace.find("has no item"), std::string::npos) << file << ":\n" << trace;
        opened += GetFirstProduct() && GetFirstProduct()->GetRootItem()->Find("Internal") ? 1 : 0;
    }
    EXPECT_GT(opened, 10) << "the models that keep system facts were opened";
    ForgetTracedMissingItems();
    SetDynamicTypeResolver(nullptr);
}
