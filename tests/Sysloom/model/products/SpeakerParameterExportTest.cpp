/*
 * Checks the speaker parameter text that is exported for the three layouts: Music, Logic and 5.1.
 * A definition file written here gives a Mirta a set of outputs, and the export goes to three
 * files named by the base path with 0, 1 or 2 after it. The tests compare whole files with text
 * put together by hand, and also cover a system without outputs, a file that cannot be written and
 * outputs without a type. MakeController has to run before an export, since it creates both the
 * product and the folder.
 */
#include "ProductTestSupport.h"

#include "catalogues/Roles.h"
#include "foundation/Stream.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "support/Sandbox.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string OutputByteItem(const std::string& name, int byte, int value)
{
    return "<item name=\"" + name + "\" type=\"Byte\"><address byte=\"" + std::to_string(byte) +
           "\" bit=\"0\" length=\"8\"/>" + std::to_string(value) + "</item>";
}

std::string TextItem(const std::string& name, int byte, const std::string& text)
{
    // The length is in bits: 56 bits are the seven characters that maxlength allows.
    return "<item name=\"" + name + "\" type=\"string\" maxlength=\"7\"><address byte=\"" + std::to_string(byte) +
           "\" bit=\"0\" length=\"56\"/>" + text + "</item>";
}

struct OutputSpec {
    int number;
    bool used;
    int type;
    int sub;
    int music, logic, surround;  // the layouts' output values
};

std::string OutputFolder(const OutputSpec& o)
{
    // Outputs lie 8 bytes apart and use the first six. Output 4 has its flag at 132 and its values
    // at 133 to 137; output 6 ends at 153, well below the text items at 300.
    const int base = 100 + o.number * 8;
    return "<node name=\"" + std::to_string(o.number) + "\" optional=\"true\" type=\"bool\"><address byte=\"" +
           std::to_string(base) + "\" bit=\"0\" length=\"1\"/>" + (o.used ? "Yes" : "No") +
           OutputByteItem("Output type", base + 1, o.type) + OutputByteItem("Sub", base + 2, o.sub) +
           OutputByteItem("Music output", base + 3, o.music) + OutputByteItem("Logic output", base + 4, o.logic) +
           OutputByteItem("5.1 output", base + 5, o.surround) + "</node>";
}

// A controller with outputs 1 (analogue), 2 (digital), 4 (a subwoofer that is
// the LFE in Music, the mono sub in Logic and the centre sub in 5.1), 5 (not
// in use) and 6 (a subwoofer); 3 and 7 to 12 are missing.
std::string ControllerDefinition(bool withOutputs)
{
    std::string outputs = "<node name=\"Outputs\">";
    // Output 5 carries a type, a sub flag and layout values although it is not in use, so the
    // expected text shows that they are ignored.
    for (const OutputSpec& o : {OutputSpec{1, true, 1, 0, 0, 0, 0}, OutputSpec{2, true, 3, 0, 0, 0, 0},
                                OutputSpec{4, true, 1, 1, 1, 2, 0}, OutputSpec{5, false, 1, 1, 6, 6, 6},
                                OutputSpec{6, true, 1, 1, 0, 0, 0}})
        outputs += OutputFolder(o);
    // The texts differ in form on purpose of the test: "120Hz" has to come out as 120, and the 5.1
    // value "255" as 0 with the word OFF.
    outputs += TextItem("Crossover (Music)", 300, "80") + TextItem("Crossover (Logic)", 310, "120Hz") +
               TextItem("LFE LPF 5.1", 320, "255") + TextItem("LFE LPF Music", 330, "90") + "</node>";
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><product><xinclude href=\"Common.ovl\" once=\"true\"/>"
           "<node name=\"Mirta\"><node name=\"Setup\">" +
           OutputByteItem("Boundary gain compensation", 20, 1) + "</node>" + (withOutputs ? outputs : "") +
           "</node></product>";
}

std::string Read(const std::filesystem::path& path)
{
    // Read in binary, so the comparison sees the bytes as written, with no line ends translated.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ErrorCapture : public Util::Stream {
public:
    // Becomes the current stream while it lives, so errors reported by the code under test arrive
    // in Report.
    ErrorCapture() : Stream(unsigned{CREATE} | FORMAT_TEXT), push(*this) {}
    void Report(const char* text, int level) override
    {
        if (level == LEVEL_ERROR)
            errors.emplace_back(text);
    }
    // Declared before push, so the list is built earlier and destroyed later than the redirection
    // that leads reports into it.
    std::vector<std::string> errors;

private:
    Util::PushCurrentStream push;
};

}  // namespace

class SpeakerParameterExportTest : public ModelTest {
protected:
    void MakeController(bool withOutputs)
    {
        folder = std::make_unique<DefinitionFolder>(
            std::map<std::string, std::string>{{"Mirta.ovl", ControllerDefinition(withOutputs)}});
        ASSERT_NE(Make(ProductRoles::Mirta()), nullptr);
        // In the test's own sandbox: a folder named by the test alone would be
        // shared with every other run of the suite on the machine.
        directory = TestSupport::MakeScratchFolder("export");
        // The layout number is appended to the whole name, after the extension, which gives
        // Outputs.txt0 and so on.
        base = (directory / "Outputs.txt").string();
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        folder.reset();
    }

    std::unique_ptr<DefinitionFolder> folder;
    std::filesystem::path directory;
    std::string base;
};

TEST_F(SpeakerParameterExportTest, WritesOneGoldenFilePerLayout)
{
    MakeController(true);
    CProduct::ExportSpeakerParameters(base);

    // Eight lines, as many as a used output has and as the last line of the file states, so output
    // 5 keeps its full block although it is not in use.
    const std::string unused = "0\t% KSpeakerTypeNone\n-1\t% ChannelType UNKNOWN\n-1\t% XOver UNKNOWN\n"
                               "%CROSS%\t% Crossover Freq\n-1\t% Dither UNKNOWN\n0\t% KAnalogue\n"
                               "-1\t% LFEChannel UNKNOWN\n-1\t% BassProtection UNKNOWN\n";
    auto used = [](const char* channel, bool sub, bool digital) {
        return std::string(channel) + (sub ? "1\t% KSubwoofer\n" : "0\t% KMainChannel\n") +
               "1\t% KCrossoverYes\n%CROSS%\t% Crossover Freq\n24\t% KDither\n" +
               (digital ? "1\t% KDigital\n" : "0\t% KAnalogue\n") + "-1\t% LFEChannel UNKNOWN\n0\t% KBassProtectionNo\n";
    };
    const struct {
        int layout;
        const char* crossover;
        // Output 4 stores 1 for Music, 2 for Logic and 0 for 5.1, which is why its speaker type
        // changes from file to file while the other outputs stay the same.
        const char* output4;
    } layouts[] = {{0, "80", "20\t% KSpeakerTypeLFE\n"},
                   {1, "120", "21\t% KSpeakerTypeMonoSub\n"},
                   {2, "0", "7\t% KSpeakerTypeCentreSub\n"}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        const std::string fileName = base + std::to_string(l.layout);
        // An output missing from the definition leaves one empty line: a single one for output 3
        // and six for 7 to 12. The last active output is 6, the highest one in use.
        std::string expected = "% " + base + "\n% " + fileName + "\n% " + std::to_string(l.layout) + "\n%\n\n" +
                               "% Output 1\n" + used("1\t% KSpeakerTypeLeft\n", false, false) + "\n" +
                               "% Output 2\n" + used("4\t% KSpeakerTypeRight\n", false, true) + "\n" + "\n" +
                               "% Output 4\n" + used(l.output4, true, false) + "\n" + "% Output 5\n" + unused +
                               "\n" + "% Output 6\n" + used("4\t% KSpeakerTypeRightSub\n", true, false) + "\n" +
                               std::string(6, '\n') + "0\t% 5.1 LFE LPF OFF\n90\t% Music LFE LPF freq\n" +
                               "1\t% Boundary Gain Compensation ON\n\n6\t% Last active output\n" +
                               "8\t% Parameters per output\n";
        // The 7 is the length of the placeholder. The loop ends because the inserted number never
        // contains the placeholder again.
        for (std::size_t at; (at = expected.find("%CROSS%")) != std::string::npos;)
            expected.replace(at, 7, l.crossover);
        EXPECT_EQ(Read(fileName), expected);
    }
}

TEST_F(SpeakerParameterExportTest, NothingWithoutOutputsAndAFailedFileDoesNotStopTheOthers)
{
    MakeController(false);
    CProduct::ExportSpeakerParameters(base);
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    // The first system and its files are cleared away in this order, so that MakeController can
    // set up a second one within the same test.
    DestroySystem();
    folder.reset();

    MakeController(true);
    // A directory under the name of the second file makes opening that file fail, while 0 and 2
    // stay writable.
    std::filesystem::create_directory(base + "1");
    ErrorCapture capture;
    CProduct::ExportSpeakerParameters(base);
    // One error is expected, and it has to name the path that failed.
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find(base + "1"), std::string::npos) << capture.errors[0];
    EXPECT_TRUE(std::filesystem::is_regular_file(base + "0"));
    EXPECT_TRUE(std::filesystem::is_regular_file(base + "2"));
    EXPECT_TRUE(std::filesystem::is_directory(base + "1"));
}

TEST_F(SpeakerParameterExportTest, OutputsWithoutATypeAreNotInUse)
{
    MakeController(true);
    CItem* outputs = GetSystemState().products.front()->GetRootItem()->Find("Outputs");
    ASSERT_NE(outputs, nullptr);
    for (CItem* output = outputs->GetFirstChild(); output; output = output->GetNextSibling())
        if (CItem* type = output->Find("Output type"))
            type->SetValue(0);
    const std::string text = GetSystemState().products.front()->MakeSpeakerParameters(base, base + "0", 0);
    // The line break in front makes the search match a line that is exactly 0, not a number that
    // ends in 0.
    EXPECT_NE(text.find("\n0\t% Last active output\n"), std::string::npos);
    EXPECT_EQ(text.find("KMainChannel"), std::string::npos);
}
