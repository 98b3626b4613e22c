// Documents that lose a part as they are read: each made from the program's
// own writing of a golden document with one part damaged, one for every kind
// of part a reader leaves out. "-auto" leaves such a file as it is and ends
// with a failing status after naming the part; File > Open opens the rest and
// names the part, for the user to decide what to keep.

#include "RoadFixture.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Road {
namespace {

namespace fs = std::filesystem;

struct Damage {
    const char* golden;
    // A text of the program's own writing of the golden document, and what
    // it becomes.
    const char* found;
    const char* becomes;
    // What the messages name.
    const char* told;
};

const Damage kDamages[] = {
    {"system.ovl", " kind=\"0x1\" name=\"C\"", " name=\"C\"", "\"kind\" attribute missing for connection C of the"},
    {"system.ovl", " kind=\"0x1\" name=\"C\"", " kind=\"0x3\" name=\"C\"",
     "Illegal \"kind\" attribute for connection C of the"},
    {"system.ovl", "to=\"0x3\"", "to=\"0x99\"", "connector \"0x99\""},
    {"system.ovl", "from=\"0x1a\"", "from=\"0x9999\"", "connector \"0x9999\""},
    {"system.ovl", "from=\"0x1a\"", "from=\"0\"", "connector \"0\""},
    {"system.ovl", "Pexil=\"CD\"", "Pexil=\"13\"", "Illegal Pexil legend attribute 13"},
    {"system.ovl", "x=\"55\" xfine=\"555000\" y=\"99\"", "x=\"101\" xfine=\"555000\" y=\"99\"",
     "Place x=\"101\" y=\"99\" of the Turntable"},
    {"system.ovl", "xfine=\"555000\"", "xfine=\"777000\"",
     "Place xfine=\"777000\" of the Turntable: not within x=\"55\""},
    {"system.ovl", "<connections>", "<product type=\"Nonsense\" />\n    <connections>",
     "Unrecognized product class \"product\" type \"Nonsense\""},
    {"cards-and-speakers.ovl", "name=\"RC52\"", "name=\"ZZ99\"", "Unrecognized card type \"ZZ99\""},
    {"cards-and-speakers.ovl", "<card instance=\"0\" name=\"RC52\"", "<card name=\"RC52\"",
     "\"instance\" attribute missing for card"},
    {"cards-and-speakers.ovl", "pos=\"Side right\"", "pos=\"\"", "\"pos\" attribute missing for product Brenna"},
    {"cards-and-speakers.ovl", "pos=\"Side right\"", "pos=\"Nowhere\"",
     "Loudspeaker Brenna at \"Nowhere\" cannot be placed"},
    {"cards-and-speakers.ovl", "angle=\"0\"", "angle=\"left\"", "Illegal \"angle\" attribute for product Brenna"},
    {"cards-and-speakers.ovl", "style=\"true\" type=\"Brenna\"", "style=\"true\" type=\"Zzz\"",
     "Loudspeaker Zzz at \"Side right\": read as"},
    {"cards-and-speakers.ovl", "<tulme />",
     "<tulme><profile TRT60=\"0.5\" layout=\"0\" name=\"P1\"><filter Fc=\"100\" Fe=\"10\" Fp=\"10\" Fr=\"10\" "
     "G=\"-3\" RT60=\"0.4\" TRT60=\"0.3\" channels=\"x\" /></profile></tulme>",
     "Profile \"P1\", filter 0: the channels \"x\" are not a number"},
    {"cards-and-speakers.ovl", "<tulme />",
     "<tulme><measurement name=\"Room\"><layout index=\"0\"><output SNR=\"20\" channel=\"0\" "
     "power=\"1\">000100000200</output></layout></measurement></tulme>",
     "Measurement \"Room\", layout 0, channel 0: the sample rate is missing"},
    // A product on a key another holds is kept without one.
    {"system.ovl", "name=\"Turntable\" type=\"Other...\"", "Pexil=\"CD\" name=\"Turntable\" type=\"Other...\"",
     "its source key CD is held by the"},
    // A second loudspeaker at a place one holds.
    {"cards-and-speakers.ovl", "<connections>",
     "<speaker angle=\"0\" channel=\"6\" id=\"0x99\" large=\"false\" pos=\"Side right\" style=\"true\" "
     "type=\"Brenna\" />\n    <connections>",
     "Loudspeaker Brenna at \"Side right\": the"},
    // Room correction values a filter or a channel does not say as written.
    {"cards-and-speakers.ovl", "<tulme />",
     "<tulme><profile TRT60=\"0.5\" layout=\"0\" name=\"P1\"><filter Fc=\"100\" Fe=\"10\" Fp=\"10\" Fr=\"10\" "
     "RT60=\"0.4\" TRT60=\"0.3\" channels=\"0x1\" /></profile></tulme>",
     "Profile \"P1\", filter 0: the G is missing"},
    {"cards-and-speakers.ovl", "<tulme />",
     "<tulme><profile TRT60=\"0.5\" layout=\"0\" name=\"P1\"><filter Fc=\"100\" Fe=\"10\" Fp=\"10\" Fr=\"10\" "
     "G=\"-3\" RT60=\"0.4\" TRT60=\"0.3\" channels=\"0x100\" /></profile></tulme>",
     "Profile \"P1\", filter 0: the channels \"0x100\" name channels beyond the eighth"},
    {"cards-and-speakers.ovl", "<tulme />",
     "<tulme><measurement name=\"Room\"><layout index=\"0\"><output Fs=\"48000\" channel=\"0\" "
     "power=\"1\">000100000200</output></layout></measurement></tulme>",
     "Measurement \"Room\", layout 0, channel 0: the SNR is missing"},
    {"cards-and-speakers.ovl", "<tulme />",
     "<tulme><measurement name=\"Room\"><layout index=\"0\"><output Fs=\"48000\" SNR=\"20\" channel=\"7\" "
     "power=\"1\">000100000200</output></layout></measurement></tulme>",
     "Measurement \"Room\", layout 0, channel 7: the system has no loudspeaker for it"},
    {"cards-and-speakers.ovl", "<tulme />",
     "<tulme><measurement name=\"Room\"><layout index=\"0\"><output Fs=\"48000\" SNR=\"20\" channel=\"0\" "
     "power=\"1\">000100000200</output><output Fs=\"48000\" SNR=\"20\" channel=\"0\" "
     "power=\"1\">000300000400</output></layout></measurement></tulme>",
     "Measurement \"Room\", layout 0, channel 0: the channel is given twice"},
    // The pages reached, not a number.
    {"system.ovl", "<LastPage>", "<LastPage>abc", "The last page reached \"abc"},
    // A product's settings no product takes, by their name or their id.
    {"system.ovl", "<node id=\"0x00000001\" name=\"Jultz\">", "<node id=\"0x00000001\" name=\"Jultx\">",
     "Settings \"Jultx\" (id \"0x00000001\"): no product of the system has them"},
    {"system.ovl", "<node id=\"0x00000001\" name=\"Jultz\">", "<node id=\"0x00000002\" name=\"Jultz\">",
     "Settings \"Jultz\" (id \"0x00000002\"): no product of the system has them"},
    // A second value for one setting.
    {"system.ovl", "<item name=\"Display brightness\">5</item>",
     "<item name=\"Display brightness\">5</item><item name=\"Display brightness\">4</item>",
     "Setting \"Setup\\Display brightness\" of the JLT11: set twice; the second value \"4\" left out"},
    // A text longer than its setting keeps.
    {"system.ovl", "<item name=\"Legend\">Tape</item>", "<item name=\"Legend\">CassetteDeck</item>",
     "\"CassetteDeck\" is read as \"Casse\""},
    // A number with more after it than its units.
    {"system.ovl", "<item name=\"Display brightness\">5</item>", "<item name=\"Display brightness\">4x</item>",
     "Setting \"Setup\\Display brightness\" of the JLT11: \"4x\" is read as \"4\""},
    // What a newer version may add: elements and attributes this one does not know.
    {"system.ovl", "<connections>", "<zone name=\"Kitchen\" />\n    <connections>",
     "The element <zone> in <document> at line"},
    {"system.ovl", "name=\"Turntable\" type=\"Other...\"", "colour=\"red\" name=\"Turntable\" type=\"Other...\"",
     "The attribute \"colour\" of <source> at line"},
    {"system.ovl", "</LastPage>", "</LastPage><Zoom>2</Zoom>", "The element <Zoom> in <State>"},
    {"cards-and-speakers.ovl", "pos=\"Side right\"", "height=\"2\" pos=\"Side right\"",
     "The attribute \"height\" of <speaker>"},
    {"cards-and-speakers.ovl", "<card instance=\"0\" name=\"RC52\"", "<card instance=\"0\" name=\"RC52\" slot=\"3\"",
     "The attribute \"slot\" of <card>"},
    {"cards-and-speakers.ovl", "<tulme />", "<tulme><equaliser /></tulme>", "The element <equaliser> in <tulme>"},
    // A product, a connector or a product's settings given twice: the first keeps what is given.
    {"system.ovl", "<connections>", "<source id=\"0x14\" name=\"Tape\" type=\"Other...\" />\n    <connections>",
     "Product Tape (Other...): the Recorder has the id \"0x14\" already"},
    {"system.ovl", "<Settings>",
     "<Settings><node id=\"0x00000001\" name=\"Jultz\"><node name=\"Setup\"><item name=\"Display brightness\">3</item>"
     "</node></node>",
     "Settings \"Jultz\" (id \"0x00000001\"): the JLT11 has its settings already; left out"},
    {"system.ovl", "<node name=\"Audio\">",
     "<node name=\"Setup\"><item name=\"Display brightness\">3</item></node><node name=\"Audio\">",
     "Setting \"Setup\\Display brightness\" of the JLT11: set twice; the second value \"3\" left out"},
    {"system.ovl", "</Settings>", "</Settings><Settings><node id=\"0x00000001\" name=\"Jultz\" /></Settings>",
     "The element <Settings> at line"},
    {"cards-and-speakers.ovl", "<connector id=\"0x3\" />", "<connector id=\"0x2\" />",
     "Connector 9TV40[VS14:J2]: the 9TV40[VS14:J1] has the id \"0x2\" already"},
    {"system.ovl", "flags=\"0x01100000\" id=\"0x16\"", "flags=\"0x01100000\" id=\"0x15\"",
     "has the id \"0x15\" already"},
    // Parts a product of its type does not hold.
    {"system.ovl", "<connections>",
     "<tulme><profile TRT60=\"0.5\" layout=\"0\" name=\"P1\" /></tulme>\n    <connections>",
     "The room correction <tulme> at line"},
    {"system.ovl", "type=\"CDP10\" x=\"0\" y=\"0\">", "type=\"CDP10\" x=\"0\" y=\"0\"><card instance=\"0\" name=\"DI42\" />",
     "the CD holds no cards; the card \"DI42\""},
    {"system.ovl", "name=\"Turntable\" type=\"Other...\"", "int=\"Radio\" name=\"Turntable\" type=\"Other...\"",
     "holds no tuner part; int=\"Radio\" left out"},
    {"system.ovl", "name=\"Turntable\" type=\"Other...\"", "intname=\"FM\" name=\"Turntable\" type=\"Other...\"",
     "holds no tuner part; intname=\"FM\" left out"},
    // A Falvo's tuner part on a key the Falvo itself or another product holds.
    {"system.ovl", "<connections>",
     "<source Pexil=\"Radio\" id=\"0x99\" int=\"Radio\" name=\"FLV10\" type=\"FLV10\" />\n    <connections>",
     "its tuner part's source key int=\"Radio\" is its own Pexil key; the tuner part is left out"},
    {"system.ovl", "<connections>",
     "<source Pexil=\"Radio\" id=\"0x99\" int=\"CD\" name=\"FLV10\" type=\"FLV10\" />\n    <connections>",
     "its tuner part's source key int=\"CD\" is held by the CD; the tuner part is left out"},
    {"system.ovl", "<connections>", "<controller id=\"0x99\" name=\"9TV40\" type=\"9TV40\" />\n    <connections>",
     "Product 9TV40 (9TV40): it cannot be made"},
    // Numbers with more after them than the number.
    {"system.ovl", "x=\"55\" xfine", "x=\"55 12\" xfine", "The attribute \"x\" of <source> at line"},
    {"system.ovl", "x=\"55\" xfine", "x=\"5,5\" xfine", "\"5,5\" is read as \"5\""},
    {"system.ovl", "y=\"99\"", "y=\"9&#0;9\"", "\"9&#0;9\" is read as \"9\""},
    {"system.ovl", "from=\"0x1a\"", "from=\"0x1a 2\"", "The attribute \"from\" of <connection> at line"},
    {"cards-and-speakers.ovl", "angle=\"0\"", "angle=\"0 1\"", "The attribute \"angle\" of <speaker> at line"},
    {"cards-and-speakers.ovl", "<card instance=\"0\" name=\"RC52\"", "<card instance=\"0 1\" name=\"RC52\"",
     "Illegal \"instance\" attribute for card"},
    {"system.ovl", "</LastPage>", " 4</LastPage>", " 4\" is not a number"},
    {"cards-and-speakers.ovl", "<tulme />",
     "<tulme><profile TRT60=\"0.5\" layout=\"0\" name=\"P1\"><filter Fc=\"100 200\" Fe=\"10\" Fp=\"10\" Fr=\"10\" "
     "G=\"-3\" RT60=\"0.4\" TRT60=\"0.3\" channels=\"0x1\" /></profile></tulme>",
     "Profile \"P1\", filter 0: the Fc \"100 200\" is not a number"},
    {"cards-and-speakers.ovl", "<tulme />",
     "<tulme><measurement name=\"Room\"><layout index=\"0\"><output Fs=\"48000Hz\" SNR=\"20\" channel=\"0\" "
     "power=\"1\">000100000200</output></layout></measurement></tulme>",
     "The attribute \"Fs\" of <output> at line"},
    {"system.ovl", "<node id=\"0x00000001\" name=\"Jultz\">", "<node id=\"0x0000000 1\" name=\"Jultz\">",
     "The attribute \"id\" of <node> at line"},
    // What a newer version may add to the settings.
    {"system.ovl", "<node id=\"0x00000001\" name=\"Jultz\">", "<node id=\"0x00000001\" locked=\"true\" name=\"Jultz\">",
     "The attribute \"locked\" of <node>"},
    {"system.ovl", "<node name=\"Audio\">", "<node name=\"Audio\" rev=\"7\">", "The attribute \"rev\" of <node>"},
    {"system.ovl", "<item name=\"Display brightness\">5</item>", "<item hidden=\"true\" name=\"Display brightness\">5</item>",
     "The attribute \"hidden\" of <item>"},
    // A product's key whose source the controller's settings say is not enabled.
    {"system.ovl", "id=\"0x1\" name=\"JLT11\"", "Pexil=\"Tape\" id=\"0x1\" name=\"JLT11\"", "source key Tape"},
    {"system.ovl", "id=\"0xd\" name=\"DRV2\"", "Pexil=\"Aux\" id=\"0xd\" name=\"DRV2\"",
     "its source key Aux is not enabled in the JLT11's settings"},
    {"system.ovl", "name=\"Turntable\" type=\"Other...\"", "Pexil=\"Aux\" name=\"Turntable\" type=\"Other...\"",
     "its source key Aux is not enabled in the JLT11's settings"},
    {"system.ovl", "Pexil=\"CD\"", "Pexil=\"Aux\"", "its source key Aux is not enabled in the JLT11's settings"},
    // Numbers outside what their element can hold.
    {"system.ovl", "flags=\"0x01100000\" id=\"0x16\"", "flags=\"-1\" id=\"0x16\"",
     "\"-1\" is outside what it can hold; left out"},
    // Angles no loudspeaker is written at: each would move the controller's aspect.
    {"cards-and-speakers.ovl", "angle=\"0\"", "angle=\"-400\"", "Illegal \"angle\" attribute for product Brenna"},
    {"cards-and-speakers.ovl", "angle=\"0\"", "angle=\"1e308\"", "Illegal \"angle\" attribute for product Brenna"},
    {"cards-and-speakers.ovl", "angle=\"0\"", "angle=\"inf\"", "Illegal \"angle\" attribute for product Brenna"},
    {"cards-and-speakers.ovl", "angle=\"0\"", "angle=\"6.3\"", "Illegal \"angle\" attribute for product Brenna"},
    // Texts that cannot be read as the file holds them: a NUL a reference
    // gives, characters beyond ISO-8859-1, references to no character, an
    // encoding not read.
    {"system.ovl", "<item name=\"Display brightness\">5</item>", "<item name=\"Display brightness\">3&#0;9</item>",
     "The character reference \"&#0;\" at line"},
    {"system.ovl", "<LastPage>9</LastPage>", "<LastPage>3&#0;1</LastPage>", "The character reference \"&#0;\" at line"},
    {"system.ovl", "<item name=\"Legend\">Tape</item>", "<item name=\"Legend\">C&#0;D</item>",
     "The character reference \"&#0;\" at line"},
    {"system.ovl", "name=\"Turntable\" type=\"Other...\"", "name=\"Turn&#0;table\" type=\"Other...\"",
     "The character reference \"&#0;\" at line"},
    {"cards-and-speakers.ovl", "<tulme />",
     "<tulme><measurement name=\"Room\"><layout index=\"0\"><output Fs=\"48000\" SNR=\"20\" channel=\"0\" "
     "power=\"1\">000100&#0;000200fff000</output></layout></measurement></tulme>",
     "The character reference \"&#0;\" at line"},
    {"system.ovl", "name=\"Turntable\" type=\"Other...\"", "name=\"Turn&#x100000041;table\" type=\"Other...\"",
     "\"&#x100000041;\" at line"},
    {"system.ovl", "name=\"Turntable\" type=\"Other...\"", "name=\"Turn&zz;table\" type=\"Other...\"",
     "The reference \"&zz;\" at line"},
    {"system.ovl", "<item name=\"Legend\">Tape</item>", "<item name=\"Legend\">T&eacute;</item>",
     "The reference \"&eacute;\" at line"},
    {"system.ovl", "name=\"Turntable\" type=\"Other...\"", "name=\"Turn & table\" type=\"Other...\"",
     "The \"&\" at line"},
    {"system.ovl", "encoding=\"ISO-8859-1\"", "encoding=\"windows-1252\"", "\"windows-1252\", which this program"},
    {"system.ovl", "encoding=\"ISO-8859-1\"", "encoding=\"KOI8-R\"", "\"KOI8-R\", which this program"},
    {"system.ovl", "<?xml", "\xEF\xBB\xBF<?xml", "UTF-8 byte-order mark but is declared in \"ISO-8859-1\""},
    // The sources' settings, read by their places, one missing.
    {"system.ovl",
     "<node name=\"\">\r\n                    Yes\r\n                    <item name=\"Legend\">Radio</item>\r\n"
     "                    <item name=\"Enabled\">\r\n                        1\r\n                        <!-- Yes -->\r\n"
     "                    </item>\r\n                    <item name=\"Comms type\">0</item>\r\n"
     "                    <item name=\"Comms address\">0</item>\r\n                    <item name=\"Input\">\r\n"
     "                        0xf\r\n                        <!-- None -->\r\n                    </item>\r\n"
     "                </node>\r\n                ",
     "", "Setting \"Sources\" of the JLT11: 11 folders where it holds 12"},
    // Stored settings no item takes as the file holds them.
    {"system.ovl", "<item name=\"Display brightness\">5</item>", "<item name=\"Zq\">5</item>",
     "Setting \"Setup\\Zq\" of the JLT11: no such setting; \"5\" left out"},
    {"system.ovl", "<node name=\"Audio\">", "<node name=\"Qz\">", "Setting \"Qz\" of the JLT11: no such setting"},
    {"system.ovl", "<item name=\"Display brightness\">5</item>", "<item name=\"Display brightness\">9</item>",
     "Setting \"Setup\\Display brightness\" of the JLT11: \"9\" is not a value it takes; left out"},
    {"system.ovl", "<item name=\"Language\">\r\n                    0", "<item name=\"Language\">\r\n                    77",
     "Setting \"Setup\\Language\" of the JLT11: \"77\" is not a value it takes; left out"},
    {"system.ovl", "0xb4", "0xc8",
     "Setting \"Setup\\Max volume\" of the JLT11: \"0xc8\" is out of range; read as \"+10.0 dB\""},
};

// The first line where the written bytes differ from those expected, both
// ways; empty when they are the same.
std::string Differing(const std::string& written, const std::string& expected)
{
    if (written == expected)
        return {};
    const auto [in, at] = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    const auto line = [](const std::string& text, std::string::const_iterator from) {
        const std::size_t offset = static_cast<std::size_t>(from - text.begin());
        const std::size_t start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
        const std::size_t begin = start == std::string::npos ? 0 : start + 1;
        return text.substr(begin, text.find('\n', offset) - begin);
    };
    return "written: " + line(written, in) + "\nexpected: " + line(expected, at);
}

// Where the settings' damages begin in kDamages.
constexpr std::size_t kFirstSettingDamage = std::size(kDamages) - 5;

class RoadDamagedDocument : public RoadTest {
protected:
    // The golden document as this program writes it.
    std::string OwnWriting(const std::string& golden)
    {
        const fs::path copy = sandbox / ("as-found-" + golden);
        const fs::path written = sandbox / ("own-" + golden);
        if (!fs::exists(written)) {
            fs::copy_file(fs::path(DOCUMENT_GOLDEN_FOLDER) / golden, copy, fs::copy_options::overwrite_existing);
            Start({copy.string()});
            AnswerFileName(written);
            ClickMenu("FileMenu", "Save &As...");
            Quit();
            TakeAsked();
        }
        return TestSupport::ReadFile(written);
    }
    // The damaged documents, a file each, in the order of kDamages.
    std::vector<fs::path> DamagedFiles()
    {
        std::vector<fs::path> files;
        for (const Damage& damage : kDamages) {
            std::string text = OwnWriting(damage.golden);
            if (!Damaged(text, damage))
                continue;
            files.push_back(Written("damaged-" + std::to_string(files.size()) + ".ovl", text));
        }
        return files;
    }
    static bool Damaged(std::string& text, const Damage& damage)
    {
        const std::size_t at = text.find(damage.found);
        EXPECT_NE(at, std::string::npos) << damage.found;
        if (at == std::string::npos)
            return false;
        text.replace(at, std::string(damage.found).size(), damage.becomes);
        return true;
    }
    fs::path Written(const std::string& name, const std::string& text)
    {
        const fs::path file = sandbox / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    // Runs "-auto" on the file to its end; the run's exit status.
    int AutoOn(const fs::path& file)
    {
        Start({"-auto", file.string()});
        Idle();
        const int status = App().GetExitStatus();
        program->app->ExitInstance();
        program.reset();
        return status;
    }
    static bool Names(const std::vector<std::string>& asked, const char* part, const char* alsoSays = "")
    {
        return std::any_of(asked.begin(), asked.end(), [&](const std::string& question) {
            return question.find(part) != std::string::npos && question.find(alsoSays) != std::string::npos;
        });
    }
};

TEST_F(RoadDamagedDocument, AutoLeavesTheFileAndFailsNamingThePartLost)
{
    const std::vector<fs::path> files = DamagedFiles();
    ASSERT_EQ(files.size(), std::size(kDamages));
    for (std::size_t at = 0; at < files.size(); ++at) {
        SCOPED_TRACE(kDamages[at].becomes);
        const std::string bytes = TestSupport::ReadFile(files[at]);
        EXPECT_EQ(AutoOn(files[at]), 1);
        EXPECT_TRUE(TestSupport::ReadFile(files[at]) == bytes) << "-auto changed the file";
        const std::vector<std::string> asked = TakeAsked();
        EXPECT_TRUE(Names(asked, kDamages[at].told, "was not saved again")) << ::testing::PrintToString(asked);
    }
}

TEST_F(RoadDamagedDocument, FileOpenOpensTheRestAndNamesThePartLost)
{
    const std::vector<fs::path> files = DamagedFiles();
    ASSERT_EQ(files.size(), std::size(kDamages));
    Start();
    for (std::size_t at = 0; at < files.size(); ++at) {
        SCOPED_TRACE(kDamages[at].becomes);
        TakeAsked();
        AnswerFileName(files[at]);
        ClickMenu("FileMenu", "&Open...");
        Idle();
        EXPECT_EQ(App().GetDocument()->GetPathName(), files[at].string());
        EXPECT_NE(GetFirstProduct(), nullptr) << "the rest of the system is open";
        const std::vector<std::string> asked = TakeAsked();
        EXPECT_TRUE(Names(asked, kDamages[at].told)) << ::testing::PrintToString(asked);
    }
    Quit();
}

// Many settings lost in one file are told in one message, not a box each.
TEST_F(RoadDamagedDocument, FileOpenTellsTheSettingsLostInOneMessage)
{
    // Every damage of the settings but the brightness's second, which the
    // first has renamed.
    const std::size_t damages[] = {0, 1, 3, 4};
    std::string text = OwnWriting("system.ovl");
    for (const std::size_t damage : damages)
        ASSERT_TRUE(Damaged(text, kDamages[kFirstSettingDamage + damage]));
    const fs::path file = Written("damaged-settings.ovl", text);

    Start();
    TakeAsked();
    AnswerFileName(file);
    ClickMenu("FileMenu", "&Open...");
    Idle();
    EXPECT_EQ(App().GetDocument()->GetPathName(), file.string());
    const std::vector<std::string> asked = TakeAsked();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const std::string& question) { return question.find("Setting \"") != std::string::npos; }),
              1)
        << ::testing::PrintToString(asked);
    for (const std::size_t damage : damages)
        EXPECT_TRUE(Names(asked, kDamages[kFirstSettingDamage + damage].told)) << ::testing::PrintToString(asked);
    Quit();
}

// A file of another program's version may lose many settings: "-auto" names
// the first forty in its one message, counts the rest, and leaves the file.
TEST_F(RoadDamagedDocument, AutoNamesTheFirstFortySettingsLostAndCountsTheRest)
{
    std::string many = "<item name=\"Display brightness\">5</item>";
    for (int i = 1; i <= 45; ++i)
        many += "<item name=\"Zq" + std::to_string(i) + "\">1</item>";
    std::string text = OwnWriting("system.ovl");
    ASSERT_TRUE(Damaged(text, {"system.ovl", "<item name=\"Display brightness\">5</item>", many.c_str(), ""}));
    const fs::path file = Written("many-settings.ovl", text);
    EXPECT_EQ(AutoOn(file), 1);
    EXPECT_TRUE(TestSupport::ReadFile(file) == text) << "-auto changed the file";
    // The open's message and the one that ends the run: each names the same.
    const std::vector<std::string> asked = TakeAsked();
    ASSERT_EQ(asked.size(), 2u) << ::testing::PrintToString(asked);
    EXPECT_NE(asked[1].find("was not saved again"), std::string::npos) << asked[1];
    for (const std::string& told : asked) {
        EXPECT_NE(told.find("Setting \"Setup\\Zq1\" of the JLT11: no such setting; \"1\" left out"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("Setup\\Zq40\""), std::string::npos) << told;
        EXPECT_EQ(told.find("Setup\\Zq41\""), std::string::npos) << told;
        EXPECT_NE(told.find("\n5 more settings"), std::string::npos) << told;
    }
}

// A setting an older program wrote under a name close to the item's own is
// found by that likeness and keeps its value: nothing is lost or told, and
// "-auto" writes the file again under the item's own name.
TEST_F(RoadDamagedDocument, ASettingUnderACloseOlderNameIsReadSilently)
{
    std::string text = OwnWriting("system.ovl");
    ASSERT_TRUE(Damaged(text, {"system.ovl", "<item name=\"Display brightness\">5</item>",
                               "<item name=\"Display Brightnes\">6</item>", ""}));
    const fs::path file = Written("older-name.ovl", text);
    EXPECT_EQ(AutoOn(file), 0);
    EXPECT_EQ(TakeAsked(), std::vector<std::string>{});
    const std::string written = TestSupport::ReadFile(file);
    EXPECT_NE(written.find("<item name=\"Display brightness\">6</item>"), std::string::npos);
    EXPECT_EQ(written.find("Brightnes\""), std::string::npos);
}

// Texts with blanks, tabs and line breaks of their own, in a legend (which
// takes neither tabs nor line breaks), also one of a source that is not
// enabled, and in a product's name: "-auto" and Save As write them back byte
// for byte, and no save adds to them.
TEST_F(RoadDamagedDocument, TextsKeepTheirWhiteSpaceThroughAutoAndSaveAs)
{
    const struct {
        const char* golden;
        const char* legendFound;  // the legend element the row writes again
        const char* legend;       // as the program writes the element's text
        const char* name;         // and the attribute; none for a golden without a Turntable
    } texts[] = {
        {"system.ovl", "CD", "C  D", "Turn  table"},
        {"system.ovl", "CD", "CD", " Turn table "},
        {"system.ovl", "CD", "CD", "Turn&#9;table"},
        {"system.ovl", "CD", "CD", "Turn&#10;table"},
        {"system.ovl", "CD", "CD", "&#13;&#10;Turntable&#10;"},
        {"system.ovl", "CD", "&#32;C D", "Turntable"},
        {"system.ovl", "CD", "C D&#32;", "Turntable"},
        {"system.ovl", "CD", "&#32;CD&#32;", "Turntable"},
        // Aux and Tape are not enabled.
        {"system.ovl", "Aux", "Deck", "Turntable"},
        {"cards-and-speakers.ovl", "Tape", "Deck", nullptr},
        {"cards-and-speakers.ovl", "Tape", "&#32;T&#32;", nullptr},
    };
    int saves = 0;
    for (const auto& text : texts) {
        SCOPED_TRACE(std::string(text.legend) + " / " + (text.name ? text.name : ""));
        std::string bytes = OwnWriting(text.golden);
        const std::string legendFound = std::string("<item name=\"Legend\">") + text.legendFound + "</item>";
        ASSERT_TRUE(Damaged(bytes, {text.golden, legendFound.c_str(),
                                    (std::string("<item name=\"Legend\">") + text.legend + "</item>").c_str(), ""}));
        if (text.name) {
            ASSERT_TRUE(Damaged(bytes, {text.golden, "name=\"Turntable\" type",
                                        (std::string("name=\"") + text.name + "\" type").c_str(), ""}));
        }
        const fs::path file = Written("texts.ovl", bytes);
        EXPECT_EQ(AutoOn(file), 0) << ::testing::PrintToString(TakeAsked());
        EXPECT_EQ(Differing(TestSupport::ReadFile(file), bytes), "");

        const fs::path saved = sandbox / ("texts-saved-" + std::to_string(++saves) + ".ovl");
        Start({file.string()});
        AnswerFileName(saved);
        ClickMenu("FileMenu", "Save &As...");
        Quit();
        TakeAsked();
        EXPECT_EQ(Differing(TestSupport::ReadFile(saved), bytes), "");
    }
}

// Every number the document gives in a place a save writes one, with the
// range a save can write there. The table below is generated from it: each
// value past its range (and one past what an integer holds) is a loss, each
// at the range's edge is taken.
struct NumberSite {
    const char* golden;
    // A text of the program's own writing, and the same text with "@" where
    // its number stands.
    const char* found;
    const char* pattern;
    std::vector<const char*> past;
    std::vector<const char*> edges;
};

const NumberSite kNumberSites[] = {
    {"system.ovl", "id=\"0xd\" name=\"DRV2\"", "id=\"@\" name=\"DRV2\"", {"0", "-1", "2147483648"}, {}},
    {"system.ovl", "<connector id=\"0x2\" />", "<connector id=\"@\" />", {"0", "-7", "0x100000000"}, {}},
    {"system.ovl", "flags=\"0x01100000\" id=\"0x16\"", "flags=\"@\" id=\"0x16\"", {"-1", "-2147483648", "0x1ffffffff"},
     {}},
    {"system.ovl", "from=\"0x1a\"", "from=\"@\"", {"-1", "99999999999"}, {}},
    {"system.ovl", "<LastPage>9</LastPage>", "<LastPage>@</LastPage>", {"-2", "1000", "99999999999"}, {"-1"}},
    {"cards-and-speakers.ovl", "angle=\"0\"", "angle=\"@\"", {"-400", "1e308", "inf", "nan"}, {"6.28318"}},
};

std::string AtSite(const NumberSite& site, const std::string& value)
{
    std::string text = site.pattern;
    text.replace(text.find('@'), 1, value);
    return text;
}

class RoadDocumentNumbers : public RoadDamagedDocument {
protected:
    // The golden's own writing with the site's number replaced.
    fs::path WithNumber(const NumberSite& site, const std::string& value)
    {
        std::string text = OwnWriting(site.golden);
        const std::string becomes = AtSite(site, value);
        EXPECT_TRUE(Damaged(text, {site.golden, site.found, becomes.c_str(), ""}));
        return Written("number-" + std::to_string(++made) + ".ovl", text);
    }
    int made = 0;
};

TEST_F(RoadDocumentNumbers, ANumberPastItsRangeIsToldAndLeavesTheFileAsItWas)
{
    for (const NumberSite& site : kNumberSites)
        for (const std::string value : site.past) {
            SCOPED_TRACE(AtSite(site, value));
            const fs::path file = WithNumber(site, value);
            const std::string bytes = TestSupport::ReadFile(file);
            EXPECT_EQ(AutoOn(file), 1);
            EXPECT_TRUE(TestSupport::ReadFile(file) == bytes) << "-auto changed the file";
            const std::vector<std::string> asked = TakeAsked();
            EXPECT_TRUE(Names(asked, value.c_str(), "was not saved again")) << ::testing::PrintToString(asked);

            Start();
            TakeAsked();
            AnswerFileName(file);
            ClickMenu("FileMenu", "&Open...");
            Idle();
            const std::vector<std::string> opened = TakeAsked();
            EXPECT_EQ(std::count_if(opened.begin(), opened.end(),
                                    [&](const std::string& told) { return told.find(value) != std::string::npos; }),
                      1)
                << ::testing::PrintToString(opened);
            Quit();
            TakeAsked();
        }
}

TEST_F(RoadDocumentNumbers, ANumberAtItsRangesEdgeIsTakenWithoutAWord)
{
    for (const NumberSite& site : kNumberSites)
        for (const std::string value : site.edges) {
            SCOPED_TRACE(AtSite(site, value));
            EXPECT_EQ(AutoOn(WithNumber(site, value)), 0);
            EXPECT_EQ(TakeAsked(), std::vector<std::string>{});
        }
}

}  // namespace
}  // namespace Road
