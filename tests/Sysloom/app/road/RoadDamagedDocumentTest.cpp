// Documents that lose a part as they are read: each made from the program's
// own writing of a golden document with one part damaged, one for every kind
// of part a reader leaves out. "-auto" leaves such a file as it is and ends
// with a failing status after naming the part; File > Open opens the rest and
// names the part, for the user to decide what to keep.

#include "RoadFixture.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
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
    {"system.ovl", "x=\"55\" y=\"99\"", "x=\"101\" y=\"99\"", "Place x=\"101\" y=\"99\" of the Turntable"},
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
};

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
            const std::size_t at = text.find(damage.found);
            EXPECT_NE(at, std::string::npos) << damage.found;
            if (at == std::string::npos)
                continue;
            text.replace(at, std::string(damage.found).size(), damage.becomes);
            files.push_back(sandbox / ("damaged-" + std::to_string(files.size()) + ".ovl"));
            std::ofstream(files.back(), std::ios::binary) << text;
        }
        return files;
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
        Start({"-auto", files[at].string()});
        Idle();
        EXPECT_EQ(App().GetExitStatus(), 1);
        program->app->ExitInstance();
        program.reset();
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

}  // namespace
}  // namespace Road
