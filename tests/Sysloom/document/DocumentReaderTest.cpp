#include "DocumentFixture.h"

#include "document/DocumentBounds.h"
#include "document/DocumentParts.h"
#include "document/DocumentRepairs.h"
#include "document/ReportCollector.h"
#include "catalogues/Roles.h"
#include "model/CardProducts.h"
#include "model/items/Item.h"
#include "model/system/Card.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/products/SystemState.h"

#include <algorithm>
#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Document(const std::string& body, const std::string& root = "configversion=\"1.2.3.4\" schema=\"5\"")
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document " + root + ">\n" + body + "</document>\n";
}

// The lines of the reports of that level: an open tells all it lost in one.
std::vector<std::string> Texts(const ReportCollector& reports, int level)
{
    std::vector<std::string> texts;
    for (const ReportCollector::Entry& entry : reports.entries)
        if (entry.level == level)
            for (std::size_t at = 0, end = 0; at <= entry.text.size(); at = end + 1) {
                end = std::min(entry.text.find('\n', at), entry.text.size());
                texts.push_back(entry.text.substr(at, end - at));
            }
    return texts;
}

CConnection* ConnectorNamed(CProduct* product, const char* name)
{
    for (CConnection* connector : product->GetConnections())
        if (connector->GetName() == name)
            return connector;
    return nullptr;
}

CProduct* ProductOfType(const char* code)
{
    for (CProduct* product : SystemProducts())
        if (product && CProductType::GetName(product->GetProductType()) == code)
            return product;
    return nullptr;
}

}  // namespace

class DocumentReaderTest : public DocumentTest {
protected:
    // Opens the text as a document file; the reports made meanwhile are kept.
    bool Open(const std::string& text)
    {
        path = Scratch() / "read.ovl";
        WriteBytes(path, text);
        Util::PushCurrentStream collect(reports);
        return doc->OnOpenDocument(path.string());
    }
    std::string CouldNotLoad(const std::string& reason) const
    {
        return "Could not load \"" + path.string() + "\".\n" + reason;
    }

    std::filesystem::path path;
    ReportCollector reports;
};

TEST_F(DocumentReaderTest, SchemaNumbersBelowTheCurrentOneAreRefused)
{
    const std::string controller = "<source id=\"0x1\" name=\"JLT11\" type=\"JLT11\" />\n";
    const struct {
        const char* root;
        const char* refusal;  // null: accepted
    } cases[] = {
        {"configversion=\"1.0.0.0\"", "The document has no schema number."},
        {"schema=\"-1\"", "The document has no schema number."},
        {"schema=\"4\"", "The document has schema number 4 (5 was expected)."},
        {"schema=\"5\"", nullptr},
        {"schema=\"6\"", nullptr},
    };
    for (const auto& c : cases) {
        if (c.refusal)
            docPrompt.Expect("", WinUtil::IDOK);
        EXPECT_EQ(Open(Document(controller, c.root)), c.refusal == nullptr) << c.root;
        if (c.refusal)
            EXPECT_EQ(docPrompt.asked.back().text, CouldNotLoad(c.refusal)) << c.root;
        else
            EXPECT_NE(GetFirstProduct(), nullptr) << c.root;
    }

    docShell.developerMode = true;
    docPrompt.Expect("", WinUtil::IDYES);
    EXPECT_TRUE(Open(Document(controller, "schema=\"4\"")));
    EXPECT_EQ(docPrompt.asked.back().text,
              "The document has schema number 4 (5 was expected).\nDo you wish to continue loading anyway?");
    EXPECT_NE(GetFirstProduct(), nullptr);
    docPrompt.Expect("", WinUtil::IDNO);
    docPrompt.Expect("", WinUtil::IDOK);
    EXPECT_FALSE(Open(Document(controller, "")));
    EXPECT_EQ(docPrompt.asked.back().text, CouldNotLoad("The document has no schema number."));
}

TEST_F(DocumentReaderTest, OlderElementAndAttributeFormsAreRead)
{
    ASSERT_TRUE(Open(Document("<controller id=\"1\" type=\"JLT11\" x=\"101\" y=\"5\" />\n"
                              "<product id=\"2\" type=\"CDP10\" Pexil=\"Radio\" x=\"0\" y=\"0\">\n"
                              "  <connector id=\"20\" />\n"
                              "</product>\n"
                              "<product id=\"3\" type=\"CDP10\" Pexil=\"3\" />\n"
                              "<product type=\"Nonsense\" />\n"
                              "<source id=\"4\" type=\"Other...\" name=\"Deck\" Pexil=\"13\">\n"
                              "  <connector id=\"5\" kind=\"0x1\" name=\"In\" input=\"true\" />\n"
                              "  <connector id=\"6\" kind=\"0x1\" name=\"Out\" output=\"true\" />\n"
                              "  <connector id=\"7\" name=\"None\" />\n"
                              "  <connector id=\"8\" kind=\"0x3\" name=\"Two\" />\n"
                              "</source>\n"
                              "<source type=\"Phantom\" Pexil=\"Game\" />\n"
                              "<connections>\n"
                              "  <connection from=\"6\" to=\"0x55\" />\n"
                              "  <connection from=\"0x99\" to=\"5\" />\n"
                              "  <connection from=\"6\" to=\"20\" />\n"
                              "</connections>\n")));
    CProduct* controller = GetFirstProduct();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(CProductType::GetName(controller->GetProductType()), "JLT11");
    EXPECT_EQ(docShell.places.count(controller), 0u) << "x beyond 100 keeps the place insertion gave";
    CProduct* radio = CProduct::GetPexilKeyProduct(1);
    ASSERT_NE(radio, nullptr) << "a legend names the key";
    EXPECT_EQ(docShell.places.at(radio), (std::pair<double, double>{0.0, 0.0}));
    EXPECT_NE(CProduct::GetPexilKeyProduct(3), nullptr) << "a number names the key";
    EXPECT_EQ(CProduct::GetPexilKeyProduct(11), nullptr) << "a phantom makes nothing";

    CProduct* deck = nullptr;
    for (CProduct* product : SystemProducts())
        if (product->GetName() == "Deck")
            deck = product;
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->GetSourceIndex(), kNoSourceKey);
    ASSERT_EQ(deck->GetConnections().GetCount(), 2);
    EXPECT_TRUE(ConnectorNamed(deck, "In")->IsInput());
    EXPECT_TRUE(ConnectorNamed(deck, "Out")->IsOutput());
    EXPECT_FALSE(ConnectorNamed(deck, "In")->IsConnected()) << "an incompatible pair stays unlinked";

    // Each part left out is named, and one that names no connector too, and
    // the link the rules refused after them: all in one message.
    ASSERT_EQ(reports.entries.size(), 1u);
    std::vector<std::string> told = Texts(reports, Util::Stream::LEVEL_ERROR);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().rfind("Cannot connect ", 0), 0u) << told.back();
    told.pop_back();
    EXPECT_EQ(told,
              (std::vector<std::string>{"Place x=\"101\" y=\"5\" of the JLT11: outside the diagram",
                                        "Illegal Pexil legend attribute 13",
                                        "Unrecognized product class \"product\" type \"Nonsense\"",
                                        "\"kind\" attribute missing for connection None of the Deck",
                                        "Illegal \"kind\" attribute for connection Two of the Deck",
                                        "Link from Deck[Out] to connector \"0x55\": the document has no such connector",
                                        "Link from connector \"0x99\" to Deck[In]: the document has no such connector"}));
}

// A tuner part that no Falvo takes is named among the parts left out: one
// without a source key, and one whose key finds no Falvo without a tuner.
TEST_F(DocumentReaderTest, ATunerPartNoFalvoTakesIsNamedAsLeftOut)
{
    const std::string tuner = ProductRoles::FalvoTuner()->GetCode();
    ASSERT_TRUE(Open(Document("<source id=\"1\" type=\"JLT11\" />\n<source id=\"2\" type=\"" + tuner +
                              "\" name=\"FM\" />\n<source id=\"3\" type=\"" + tuner +
                              "\" name=\"AM\" Pexil=\"Radio\" />\n")));
    EXPECT_EQ(Texts(reports, Util::Stream::LEVEL_ERROR),
              (std::vector<std::string>{"Product FM (" + tuner + "): a tuner part without a source key",
                                        "Product AM (" + tuner + "): no Falvo without a tuner part takes it"}));
}

TEST_F(DocumentReaderTest, ManyLostPartsAreToldInOneMessageNamingTheFirst)
{
    std::string links;
    for (int link = 0; link < 200; ++link)
        links += "  <connection from=\"6\" to=\"0x" + std::to_string(1000 + link) + "\" />\n";
    ASSERT_TRUE(Open(Document("<controller id=\"1\" type=\"JLT11\" />\n"
                              "<source id=\"4\" type=\"Other...\" name=\"Deck\">\n"
                              "  <connector id=\"6\" kind=\"0x1\" name=\"Out\" output=\"true\" />\n"
                              "</source>\n"
                              "<connections>\n" +
                              links + "</connections>\n")));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries.front().level, Util::Stream::LEVEL_ERROR);
    const std::vector<std::string> lines = Texts(reports, Util::Stream::LEVEL_ERROR);
    ASSERT_EQ(lines.size(), OneMessageReports::kMostNamed + 1);
    EXPECT_EQ(lines.front(), "Link from Deck[Out] to connector \"0x1000\": the document has no such connector");
    EXPECT_EQ(lines[OneMessageReports::kMostNamed - 1],
              "Link from Deck[Out] to connector \"0x1019\": the document has no such connector");
    EXPECT_EQ(lines.back(), "and 180 more");
}

TEST_F(DocumentReaderTest, AProductElementAddsAtMostSoManyConnectors)
{
    std::string connectors;
    for (int i = 0; i <= CConfigDoc::kMaxConnectors; ++i)
        connectors += "<connector id=\"" + std::to_string(100 + i) + "\" kind=\"0x1\" name=\"A\" flags=\"0x1000000\" />\n";
    ASSERT_TRUE(Open(Document("<source id=\"1\" type=\"JLT11\" />\n<source id=\"2\" type=\"Other...\">\n" +
                              connectors + "</source>\n")));
    CProduct* other = ProductOfType("Other...");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetConnections().GetCount(), CConfigDoc::kMaxConnectors);
    const std::vector<std::string> errors = Texts(reports, Util::Stream::LEVEL_ERROR);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
}

TEST_F(DocumentReaderTest, TheDemodulatorIsReadByItsCodeAndByTheCodeEarlierDocumentsStored)
{
    for (const char* stored : {"Pello", "LDM"}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(Open(Document(std::string("<source id=\"1\" type=\"JLT11\" />\n<source id=\"2\" type=\"") +
                                  stored + "\" Pexil=\"5\" />\n")));
        ASSERT_EQ(SystemProducts().size(), 2u);
        EXPECT_EQ(SystemProducts()[1]->GetProductType(), ProductRoles::LaserdiscDemodulator());
        EXPECT_EQ(SystemProducts()[1]->GetDefaultName(), "Pello");
        EXPECT_TRUE(Texts(reports, Util::Stream::LEVEL_ERROR).empty());
    }
}

TEST_F(DocumentReaderTest, CardsAreFittedWithTheirInstancesAndBadOnesLeftOut)
{
    CardMakers makers({ProductClass::Tavin}, true);
    ASSERT_TRUE(Open(Document("<source id=\"1\" type=\"9TV40\">\n"
                              "  <card instance=\"0\" name=\"AI61\"><connector id=\"7\" /></card>\n"
                              "  <card instance=\"9\" name=\"RC52\" />\n"
                              "  <card instance=\"one\" name=\"RC52\" />\n"
                              "  <card name=\"RC52\" />\n"
                              "  <card instance=\"0\" />\n"
                              "  <card instance=\"0\" name=\"ZZ99\" />\n"
                              "</source>\n")));
    CCardContainer* cards = GetFirstProduct()->GetCardContainer();
    ASSERT_NE(cards, nullptr);
    EXPECT_NE(cards->FindCard(CardRoles::Analogue96Tavin(), 0), nullptr);
    EXPECT_EQ(cards->FindCard(CardRoles::Dsp52()), nullptr);
    const std::string file = path.string();
    EXPECT_EQ(Texts(reports, Util::Stream::LEVEL_ERROR),
              (std::vector<std::string>{"Illegal \"instance\" attribute for card in " + file,
                                        "\"instance\" attribute missing for card in " + file,
                                        "\"name\" attribute missing for card in " + file,
                                        "Unrecognized card type \"ZZ99\" card in " + file}));
}

TEST_F(DocumentReaderTest, OlderCardCodesAreTranslatedForTheirProducts)
{
    const struct {
        const char* code;
        const CProductType* owner;
        const char* read;
    } cases[] = {
        {"AI60", ProductRoles::MirtaV3(), "AI61"}, {"AI60", ProductRoles::MirtaV5(), "AI61"},
        {"AI60", ProductRoles::MirtaV6(), "AI60"}, {"DI50", ProductRoles::MirtaV6(), "DI51"},
        {"DI50", ProductRoles::SorvekV3(), "DI51"}, {"DI50", ProductRoles::MirtaV3(), "DI50"},
        {"AI600", ProductRoles::MirtaV3(), "AI600"}, {"AI60", ProductRoles::TavinV4(), "AI60"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateOlderCardCode(c.code, c.owner), c.read) << c.code << " " << c.owner->GetCode();
}

TEST_F(DocumentReaderTest, OlderWritersFilesAreRepairedOnRead)
{
    const std::string doubleClosed = Document("<source id=\"1\" type=\"JLT11\">\n        />\n");
    ASSERT_TRUE(Open(doubleClosed));
    EXPECT_NE(GetFirstProduct(), nullptr);
    EXPECT_TRUE(reports.entries.empty()) << "mended without a word";

    // A controller with room correction: the open reads the file three times.
    const std::string unclosed = Document("<source id=\"1\" type=\"9TV40\" />\n<State><LastPage value=\"x\"</LastPage></State>\n");
    ASSERT_TRUE(Open(unclosed));
    ASSERT_TRUE(GetFirstProduct()->HasTypeFlag(0x2000000));
    ASSERT_EQ(reports.entries.size(), 1u) << "one warning, though the open reads the file three times";
    EXPECT_EQ(reports.entries[0].text,
              "The document was written by an earlier version of the Configuration Program (1.2.3.4).\n"
              "It should be saved so as to update it to a more recent format.");

    docPrompt.Expect("", WinUtil::IDOK);
    EXPECT_FALSE(Open(Document("<source id=\"1\" type=\"JLT11\">\n")));
    EXPECT_EQ(docPrompt.asked.back().text.rfind(CouldNotLoad("Failed to load " + path.string() + " at line "), 0), 0u)
        << docPrompt.asked.back().text;
}

TEST_F(DocumentReaderTest, WhatCannotBeADocumentIsRefusedSayingWhatIsWrongWithItsPathAndLine)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document schema=\"5\">\n";
    std::string wide = "\xFF\xFE";
    for (const char ch : Document("<source id=\"1\" type=\"JLT11\" />\n")) {
        wide += ch;
        wide += '\0';
    }
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        // What the reason begins with, holds and ends with; {P} stands for the path.
        std::string start, holds, end;
    } cases[] = {
        {"a pipe", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "The document {P} is a pipe, not a file.", "", ""},
        {"a link to a device", [](const auto& at) { std::filesystem::create_symlink("/dev/zero", at); },
         "The document {P} is a device, not a file.", "", ""},
        {"a folder", [](const auto& at) { std::filesystem::create_directory(at); },
         "The document {P} is a folder, not a file.", "", ""},
        {"UTF-16", [&wide](const auto& at) { WriteBytes(at, wide); },
         "The document {P} is written in UTF-16 or UTF-32; only UTF-8 and ISO-8859-1 documents can be read.", "",
         ""},
        {"empty", [](const auto& at) { WriteBytes(at, " \r\n"); }, "Failed to load {P}: it is empty.", "", ""},
        {"ending in an older writer's unclosed output, with no line end after it",
         [](const auto& at) { WriteBytes(at, "<output>x\n" + std::string(17, ' ') + "/>"); },
         "Failed to load {P} at line ", "", ""},
        {"cut off inside a tag", [&head](const auto& at) { WriteBytes(at, head + "<source id=\"1\" ty"); },
         "Failed to load {P} at line 3 col 17.\n", "", "\nThe text ends before its elements are closed."},
        {"a fault in an element", [&head](const auto& at) {
             WriteBytes(at, head + "<source id=\"1\" type=\"JLT11\" />\n\n  <source id=\"2\" type=\"Other...\" "
                                   "name=\"Box\" x=\"left\" />\n</document>\n");
         },
         "", "[{P} line 5 column 3]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        path = Scratch() / (std::string(c.what) + ".ovl");
        c.make(path);
        const auto placed = [this](std::string text) {
            const std::size_t at = text.find("{P}");
            return at == std::string::npos ? text : text.replace(at, 3, path.string());
        };
        docPrompt.Expect("", WinUtil::IDOK);
        // A reader that waits on the pipe is let go after a while, to fail
        // rather than hang.
        auto opened = std::async(std::launch::async, [this] { return doc->OnOpenDocument(path.string()); });
        if (opened.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            ADD_FAILURE() << "the open waits";
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_FALSE(opened.get());
        ASSERT_FALSE(docPrompt.asked.empty());
        const std::string message = docPrompt.asked.back().text;
        EXPECT_EQ(message.rfind(CouldNotLoad(placed(c.start)), 0), 0u) << message;
        EXPECT_NE(message.find(placed(c.holds)), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with(c.end)) << message;
        EXPECT_EQ(GetFirstProduct(), nullptr);
    }
}

TEST(DocumentRepairsTest, EachRepairMendsOnlyItsOwnFlaw)
{
    const std::string indent(17, ' ');
    const struct {
        bool (*repair)(std::string&);
        std::string text;
        std::string mended;  // empty: unchanged
    } cases[] = {
        {DocumentRepairs::RemoveDoubleClose, "<a x=\"1\">\r\n    />", "<a x=\"1\"\r\n    />"},
        {DocumentRepairs::RemoveDoubleClose, "<a>\n\n/>", ""},
        {DocumentRepairs::CloseEmptyOutputs, "<output>\n" + indent + "/>\n", "<output>\n" + indent + "</output>"},
        {DocumentRepairs::CloseEmptyOutputs, "<output>\r\n" + indent + "/>\r\n", "<output>\r\n" + indent + "</output>"},
        {DocumentRepairs::CloseEmptyOutputs, "<output>\n" + indent.substr(1) + "/>\n", ""},
        {DocumentRepairs::CloseAttributeBeforeEndTag, "<a b=\"c\"</a>", "<a b=\"c\"></a>"},
        {DocumentRepairs::CloseAttributeBeforeEndTag, "<a b=\"c\"></a>", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(c.repair(text), !c.mended.empty()) << c.text;
        EXPECT_EQ(text, c.mended.empty() ? c.text : c.mended) << c.text;
    }
}

TEST_F(DocumentReaderTest, LoudspeakerElementsArePlacedOrRefusedWithAReason)
{
    ASSERT_TRUE(Open(Document("<source id=\"1\" type=\"JLT11\" />\n"
                              "<speaker id=\"2\" pos=\"Left ceiling\" type=\"Veltra\" angle=\"2.5\" />\n"
                              "<speaker id=\"3\" pos=\"Front centre\" type=\"NoSuchSpeaker\" angle=\"1\" dsp=\"false\" />\n"
                              "<speaker id=\"4\" type=\"Veltra\" angle=\"1\" />\n"
                              "<speaker id=\"5\" pos=\"Rear centre\" type=\"Veltra\" />\n"
                              "<speaker id=\"6\" pos=\"Rear left\" type=\"Veltra\" angle=\"nan\" />\n"
                              "<speaker id=\"7\" pos=\"Rear right\" type=\"Veltra\" angle=\"1e999\" />\n")));
    const CSpeaker* height = CSpeaker::GetSpeakerAt(CSpeakerType::LeftHeight);
    ASSERT_NE(height, nullptr) << "an older position name";
    EXPECT_DOUBLE_EQ(height->GetAngle(), 2.5);
    const CSpeaker* centre = CSpeaker::GetSpeakerAt(CSpeakerType::FrontCentre);
    ASSERT_NE(centre, nullptr) << "an unknown type is the position's default";
    EXPECT_EQ(centre->GetSpeakerType(), CSpeakerType::GetDefaultSubwooferType(CSpeakerType::FrontCentre, false, false));
    for (const int position : {CSpeakerType::RearCentre, CSpeakerType::RearLeft, CSpeakerType::RearRight})
        EXPECT_EQ(CSpeaker::GetSpeakerAt(position), nullptr) << position;
    EXPECT_EQ(Texts(reports, Util::Stream::LEVEL_ERROR),
              (std::vector<std::string>{"Loudspeaker NoSuchSpeaker at \"Front centre\": read as Analogue [active]",
                                        "\"pos\" attribute missing for product Veltra",
                                        "\"angle\" attribute missing for product Veltra",
                                        "The attribute \"angle\" of <speaker> at line 8: \"nan\" is outside what it "
                                        "can hold; left out",
                                        "Illegal \"angle\" attribute for product Veltra",
                                        "The attribute \"angle\" of <speaker> at line 9: \"1e999\" is not a number; "
                                        "left out"}));
}

// A number of another kind than its attribute or element takes is told as
// such, never as one too large for it: an integer attribute refuses a
// fraction or an exponent as the attribute reader refuses what is no
// integer; an integer too long is outside what it can hold.
TEST_F(DocumentReaderTest, ANumberOfAnotherKindIsToldAsSuchNotAsOneTooLarge)
{
    const auto controller = [](const std::string& id) {
        return "<source id=\"" + id + "\" name=\"JLT11\" type=\"JLT11\" />\n";
    };
    const std::string outside = "is outside what it can hold";
    const struct {
        std::string body;
        std::string told;
        bool refused;
    } cases[] = {
        {controller("1.5"), "Illegal integer value \"1.5\" on \"id\" attribute.", true},
        {controller("1e3"), "Illegal integer value \"1e3\" on \"id\" attribute.", true},
        {controller("0x1") + "<State><LastPage>1.5</LastPage></State>\n", "The last page reached \"1.5\" is not a number",
         false},
        {controller("99999999999"), "\"99999999999\" " + outside + "; left out", false},
        {controller("0x100000000"), "\"0x100000000\" " + outside + "; left out", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        reports.entries.clear();
        if (c.refused)
            docPrompt.Expect("", WinUtil::IDOK);
        EXPECT_EQ(Open(Document(c.body)), !c.refused);
        std::vector<std::string> told = Texts(reports, Util::Stream::LEVEL_ERROR);
        if (c.refused) {
            ASSERT_FALSE(docPrompt.asked.empty());
            told.push_back(docPrompt.asked.back().text);
        }
        EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                [&](const std::string& line) { return line.find(c.told) != std::string::npos; }))
            << ::testing::PrintToString(told);
        if (c.told.find(outside) == std::string::npos) {
            for (const std::string& line : told)
                EXPECT_EQ(line.find(outside), std::string::npos) << line;
        }
    }
}

TEST_F(DocumentReaderTest, AFileTooLargeToBeADocumentIsNotRead)
{
    path = Scratch() / "huge.ovl";
    WriteBytes(path, Document("<source id=\"1\" type=\"JLT11\" />\n"));
    std::filesystem::resize_file(path, DocumentBounds::Current().maxBytes + 1);
    docPrompt.Expect("", WinUtil::IDOK);
    EXPECT_FALSE(doc->OnOpenDocument(path.string()));
    EXPECT_EQ(docPrompt.asked.back().text, CouldNotLoad("The document " + path.string() + " is larger than 64 MB."));
    EXPECT_EQ(GetFirstProduct(), nullptr);
}

TEST_F(DocumentReaderTest, AFalvosTunerPartIsMadeFromItsAttributesAndWrittenBack)
{
    ASSERT_TRUE(Open(Document("<source id=\"1\" type=\"" + std::string(ProductRoles::Falvo()->GetCode()) +
                              "\" int=\"Radio\" intname=\"FM\" />\n")));
    CProduct* falvo = GetFirstProduct();
    ASSERT_NE(falvo, nullptr);
    CProduct* tuner = falvo->GetTunerProduct();
    ASSERT_NE(tuner, nullptr);
    EXPECT_EQ(tuner->GetSourceIndex(), 1);
    EXPECT_EQ(tuner->GetDisplayName(), "FM");
    const std::string saved = ReadBytes(Save("falvo.ovl"));
    EXPECT_NE(saved.find("int=\"Radio\" intname=\"FM\""), std::string::npos) << saved.substr(0, 400);
    EXPECT_EQ(saved.find("type=\"" + std::string(ProductRoles::FalvoTuner()->GetCode()) + "\""), std::string::npos)
        << "the tuner part is no element of its own";
    // The file it wrote reads back silently.
    reports.entries.clear();
    ASSERT_TRUE(Open(saved));
    EXPECT_EQ(Texts(reports, Util::Stream::LEVEL_ERROR), std::vector<std::string>{});
    EXPECT_EQ(Texts(reports, Util::Stream::LEVEL_WARNING), std::vector<std::string>{});
}

// A source on the key a Falvo's tuner part or another source holds is kept
// without a key, and named: the file is not read whole.
TEST_F(DocumentReaderTest, ASourceOnAKeyAnotherHoldsIsKeptWithoutOneAndNamed)
{
    ASSERT_TRUE(Open(Document("<source id=\"1\" type=\"" + std::string(ProductRoles::Falvo()->GetCode()) +
                              "\" int=\"Radio\" intname=\"FM\" />\n"
                              "<source Pexil=\"Radio\" id=\"2\" name=\"CD\" type=\"CDP10\" />\n"
                              "<source Pexil=\"Radio\" id=\"3\" name=\"Deck\" type=\"Other...\" />\n")));
    const CProduct* tuner = GetFirstProduct()->GetTunerProduct();
    ASSERT_NE(tuner, nullptr);
    EXPECT_EQ(tuner->GetSourceIndex(), 1);
    const CProduct* player = ProductOfType("CDP10");
    ASSERT_NE(player, nullptr) << "the player is kept";
    EXPECT_EQ(player->GetSourceIndex(), kNoSourceKey);
    ASSERT_NE(ProductOfType("Other..."), nullptr) << "the second source is kept";
    EXPECT_EQ(Texts(reports, Util::Stream::LEVEL_ERROR),
              (std::vector<std::string>{
                  "Product CD (CDP10): its source key Radio is held by the FM; read without a source key",
                  "Product Deck (Other...): its source key Radio is held by the FM; read without a source key"}));
}

// A tuner's name without the tuner's key is told, with its line, not dropped
// without a word.
TEST_F(DocumentReaderTest, AFalvosTunerNameWithoutItsKeyIsTold)
{
    ASSERT_TRUE(Open(Document("<source id=\"1\" type=\"" + std::string(ProductRoles::Falvo()->GetCode()) +
                              "\" intname=\"FM\" />\n")));
    ASSERT_NE(GetFirstProduct(), nullptr);
    const std::vector<std::string> errors = Texts(reports, Util::Stream::LEVEL_ERROR);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& text) {
        return text.find("intname=\"FM\" at line") != std::string::npos;
    })) << ::testing::PrintToString(errors);
}

TEST_F(DocumentReaderTest, ARefusedOpenLeavesTheDocumentAsANewOne)
{
    // A controller, a user source with an output, a loudspeaker and a link:
    // each case spoils one attribute that the reader meets after the
    // controller has been read.
    const auto file = [](const std::map<std::string, std::string>& spoilt) {
        const auto at = [&spoilt](const char* place) {
            const auto found = spoilt.find(place);
            return found == spoilt.end() ? std::string() : " " + found->second;
        };
        return Document("<source id=\"1\" name=\"JLT11\" type=\"JLT11\"><connector id=\"10\" /></source>\n"
                        "<source " + (spoilt.count("id") ? spoilt.at("id") : std::string("id=\"2\"")) +
                        " type=\"Other...\" name=\"Box\"" + at("source") +
                        "><connector id=\"20\" name=\"Out\" kind=\"1\" output=\"true\"" + at("connector") +
                        " /></source>\n"
                        "<speaker id=\"3\" pos=\"Front left\" type=\"Veltra\" angle=\"1\"" + at("speaker") +
                        " />\n"
                        "<connections><connection from=\"20\" to=\"10\"" + at("link") + " /></connections>\n");
    };
    const struct {
        const char* what;
        std::map<std::string, std::string> spoilt;
        const char* reason;
    } cases[] = {
        {"an illegal integer", {{"source", "x=\"left\""}}, "Illegal integer value \"left\" on \"x\" attribute."},
        {"an illegal id", {{"id", "id=\"two\""}}, "Illegal integer value \"two\" on \"id\" attribute."},
        {"an illegal connector flag", {{"connector", "flags=\"0x1G\""}}, "Illegal integer value \"0x1G\""},
        {"an illegal boolean", {{"connector", "input=\"yes\""}}, "Illegal boolean value \"yes\" on \"input\""},
        {"an illegal loudspeaker boolean", {{"speaker", "S9624=\"often\""}}, "Illegal boolean value \"often\""},
        {"an illegal link", {{"link", "multichannel=\"2\""}}, "Illegal boolean value \"2\" on \"multichannel\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        docPrompt.Expect("", WinUtil::IDOK);
        EXPECT_FALSE(Open(file(c.spoilt)));
        const std::string message = docPrompt.asked.back().text;
        EXPECT_EQ(message.rfind(CouldNotLoad(""), 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_TRUE(SystemProducts().empty());
        EXPECT_EQ(CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft), nullptr);
        EXPECT_EQ(doc->GetPathName(), "");
        EXPECT_EQ(doc->GetTitle(), "Untitled");
        EXPECT_FALSE(doc->IsModified());
        ASSERT_NE(CItem::GetRoot(), nullptr);
        EXPECT_EQ(CItem::GetRoot()->GetFirstChild(), nullptr);
    }
    // The same file unspoilt opens whole.
    ASSERT_TRUE(Open(file({})));
    EXPECT_EQ(SystemProducts().size(), 2u);
    EXPECT_NE(CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft), nullptr);
}

namespace {

// Every link of the system, "from to to" by full names, in order.
std::vector<std::string> Links()
{
    std::vector<std::string> links;
    for (CProduct* product : SystemProducts())
        for (CConnection* connector : product->GetConnections())
            for (const CConnection* peer : connector->GetConnections())
                links.push_back(std::string(connector->GetFullName(true).c_str()) + " to " +
                                peer->GetFullName(true).c_str());
    std::sort(links.begin(), links.end());
    return links;
}

}  // namespace

// Two amplifiers fed from one controller output, as the rules let an output
// feed two: both links come back, and -auto writes the file as it was. A
// third link into that output, which the rules refuse, is named, and -auto
// leaves the file alone and fails.
TEST_F(DocumentReaderTest, EveryLinkTheRulesAllowComesBackAndARefusedOneIsNamed)
{
    CardMakers makers({ProductClass::Tavin}, true);
    CProduct* tavin = MakeOfCode("9TV40");
    ASSERT_TRUE(tavin->GetCardContainer()->AddCard(CardRoles::Jumper16(), 0));
    const auto output = [tavin](const char* name) -> CConnection* {
        for (CConnection* connector : tavin->GetConnections())
            if (connector->GetFullName() == name)
                return connector;
        return nullptr;
    };
    CConnection* shared = output("AO16#1:A1");
    CConnection* other = output("AO16#1:A2");
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(other, nullptr);
    CProduct* mono = MakeOfCode("MA1");
    CProduct* three = MakeOfCode("PA3");
    CProduct* secondMono = MakeOfCode("MA1");
    ConnectorNamed(mono, "A")->Connect(shared, false);
    ConnectorNamed(three, "A3")->Connect(shared, false);
    ConnectorNamed(secondMono, "A")->Connect(other, false);
    ASSERT_EQ(shared->GetConnections().GetCount(), 2);
    ASSERT_TRUE(other->IsConnected());
    const std::vector<std::string> links = Links();
    const std::filesystem::path saved = Save("shared.ovl");

    ASSERT_TRUE(doc->OnNewDocument());
    ASSERT_TRUE(Open(ReadBytes(saved)));
    EXPECT_EQ(Links(), links);
    EXPECT_EQ(Texts(reports, Util::Stream::LEVEL_WARNING), std::vector<std::string>{});
    EXPECT_FALSE(doc->IsModified());
    // Saved again as the program saves a document it opened, with the
    // system's derived settings settled.
    ASSERT_TRUE(doc->OnSaveDocument(saved.string()));
    const std::string bytes = ReadBytes(saved);
    docShell.action = DocumentAction::SaveAndExit;
    ASSERT_TRUE(doc->OnOpenDocument(saved.string()));
    EXPECT_EQ(docShell.exitStatus, 0);
    EXPECT_EQ(ReadBytes(saved), bytes) << "-auto";

    // The second amplifier's link moved into the shared output.
    // The "to" of the link written just before the comment that names it.
    std::string third = bytes;
    const auto toBefore = [&third](const std::string& comment) {
        const std::size_t at = third.find("<!-- " + comment + " -->");
        const std::size_t to = third.rfind("to=\"", at);
        return at == std::string::npos ? std::string::npos : to + 4;
    };
    const std::size_t sharedAt = toBefore("AO16#1:A1 to A3");
    const std::size_t movedAt = toBefore("AO16#1:A2 to A");
    ASSERT_NE(sharedAt, std::string::npos) << third;
    ASSERT_NE(movedAt, std::string::npos) << third;
    const std::string sharedId = third.substr(sharedAt, third.find('"', sharedAt) - sharedAt);
    third.replace(movedAt, third.find('"', movedAt) - movedAt, sharedId);
    reports.entries.clear();
    docPrompt.Expect("", WinUtil::IDOK);
    docShell.action = DocumentAction::SaveAndExit;
    ASSERT_TRUE(Open(third));
    const std::vector<std::string> warnings = Texts(reports, Util::Stream::LEVEL_WARNING);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_EQ(warnings[0].rfind("Cannot connect ", 0), 0u) << warnings[0];
    EXPECT_EQ(ReadBytes(path), third) << "-auto leaves the file as it was";
    EXPECT_EQ(docShell.exitStatus, 1);
    ASSERT_FALSE(docPrompt.asked.empty());
    EXPECT_NE(docPrompt.asked.back().text.find("MA1[A] to 9TV40[AO16#1:A1]"), std::string::npos)
        << docPrompt.asked.back().text;
}
