// Command lines against the real program: which folder goes, which stays.

#include "PurgillRun.h"
#include "TextReplace.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace PurgillTest;

namespace {

enum class Contents { Empty, HoldsFile, Missing };

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;  // {F}: the folder, {S}: its parent, {P}: a live process
    Contents contents;
    bool folderRemains;
    int exitCode;
    const char* folderName = "target dir";
};

const CommandLineCase commandLineCases[] = {
    {"plain empty folder", {"-dir=\"{F}\""}, Contents::Empty, false, 0},
    {"no closing quote takes the rest", {"-dir=\"{F}"}, Contents::Empty, false, 0},
    {"path split over two arguments", {"-dir=\"{S}/target", "dir\""}, Contents::Empty, false, 0},
    {"switch in another case", {"-DIR=\"{F}\""}, Contents::Empty, true, 1},
    {"wait switch in another case", {"-Wait={P}", "-dir=\"{F}\""}, Contents::Empty, false, 0},
    {"trailing slash", {"-dir=\"{F}/\""}, Contents::Empty, false, 0},
    {"trailing backslash", {"-dir=\"{F}\\\""}, Contents::Empty, false, 0},
    {"only one backslash dropped", {"-dir=\"{F}\\\\\""}, Contents::Empty, true, 1},
    {"plain mode keeps a folder with files", {"-dir=\"{F}\""}, Contents::HoldsFile, true, 1},
    {"recurse before dir", {"-recurse", "-dir=\"{F}\""}, Contents::HoldsFile, false, 0},
    {"recurse after dir", {"-dir=\"{F}\"", "-recurse"}, Contents::HoldsFile, false, 0},
    {"recurse inside the quoted path", {"-dir=\"{F}\""}, Contents::HoldsFile, true, 1, "a -recurse b"},
    {"later dir replaces earlier", {"-dir=\"{S}/other\"", "-dir=\"{F}\""}, Contents::Empty, false, 0},
    {"wait for id 0", {"-wait=0", "-dir=\"{F}\""}, Contents::Empty, false, 0},
    {"wait for a process that is gone", {"-wait=2147483647", "-dir=\"{F}\""}, Contents::Empty, false, 0},
    {"negative id", {"-wait=-1", "-dir=\"{F}\""}, Contents::Empty, false, 0},
    {"id beyond 32 bits", {"-wait=99999999999", "-dir=\"{F}\""}, Contents::Empty, false, 0},
    {"switches without blanks", {"-wait=0-recurse-dir=\"{F}\""}, Contents::HoldsFile, false, 0},
    {"missing folder", {"-dir=\"{F}\""}, Contents::Missing, false, 1},
};

}  // namespace

TEST(PurgillCommandLineTest, RemovesOnlyWhatTheCommandLineAsksFor)
{
    for (const CommandLineCase& row : commandLineCases) {
        SCOPED_TRACE(row.name);
        const fs::path scratch = TestSupport::MakeScratchFolder("command-line");
        const fs::path home = TestSupport::MakeScratchFolder("home");
        const fs::path folder = scratch / row.folderName;
        if (row.contents != Contents::Missing)
            fs::create_directory(folder);
        if (row.contents == Contents::HoldsFile)
            TestSupport::WriteFile(folder / "file.txt", "content");
        ProcessToWaitFor unrelated;

        std::vector<std::string> arguments;
        for (const std::string& argument : row.arguments)
            arguments.push_back(ReplaceAll(ReplaceAll(ReplaceAll(argument, "{F}", folder.string()), "{S}",
                                                      scratch.string()),
                                           "{P}", std::to_string(unrelated.Id())));
        const Outcome outcome = RunPurgill(arguments, home);

        EXPECT_EQ(fs::exists(folder), row.folderRemains);
        EXPECT_EQ(outcome.exitCode, row.exitCode);
        EXPECT_EQ(outcome.errorText, "") << "plain mode and successes say nothing";
        EXPECT_TRUE(unrelated.IsRunning()) << "no row asks to wait for this process";
    }
}
