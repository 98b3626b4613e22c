// Command lines against the real program: which folder goes, which stays.

#include "PurgillRun.h"
#include "TextReplace.h"
#include "support/ChildRun.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace PurgillTest;

namespace {

// What the folder holds before the run. Missing leaves it uncreated, so the program is given a
// path that does not exist.
enum class Contents { Empty, HoldsFile, Missing };

// One run of the program and what must be true after it. The exit code is needed beside
// folderRemains: for a missing folder nothing remains either, yet the run has to end with 1.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;  // {F}: the folder, {S}: its parent, {P}: a live process
    Contents contents;
    bool folderRemains;
    int exitCode;
    // The default name has a blank in it, so most rows also test that a path with a blank is read
    // whole.
    const char* folderName = "target dir";
};

// Arguments are read as one text joined by blanks: "{S}/target" and "dir" name "target dir" again,
// while "{S}/target" and "--help" name the folder "target --help", which does not exist, so that
// run ends with 1 and not with the usage. One backslash before the closing quote is dropped; of
// two, one stays and the name no longer fits the folder. Switches count only outside the quotes,
// so "a -recurse b" is a plain-mode path and its file keeps it in place. The process id 2147483647
// is the largest a 32-bit int can hold.
const CommandLineCase commandLineCases[] = {
    {"plain empty folder", {"-dir=\"{F}\""}, Contents::Empty, false, 0},
    {"no closing quote takes the rest", {"-dir=\"{F}"}, Contents::Empty, false, 0},
    {"path split over two arguments", {"-dir=\"{S}/target", "dir\""}, Contents::Empty, false, 0},
    {"trailing slash", {"-dir=\"{F}/\""}, Contents::Empty, false, 0},
    {"trailing backslash", {"-dir=\"{F}\\\""}, Contents::Empty, false, 0},
    {"only one backslash dropped", {"-dir=\"{F}\\\\\""}, Contents::Empty, true, 1},
    {"plain mode keeps a folder with files", {"-dir=\"{F}\""}, Contents::HoldsFile, true, 1},
    {"recurse before dir", {"-recurse", "-dir=\"{F}\""}, Contents::HoldsFile, false, 0},
    {"recurse after dir", {"-dir=\"{F}\"", "-recurse"}, Contents::HoldsFile, false, 0},
    {"recurse inside the quoted path", {"-dir=\"{F}\""}, Contents::HoldsFile, true, 1, "a -recurse b"},
    {"later dir replaces earlier", {"-dir=\"{S}/other\"", "-dir=\"{F}\""}, Contents::Empty, false, 0},
    {"wait for a process that is gone", {"-wait=2147483647", "-dir=\"{F}\""}, Contents::Empty, false, 0},
    {"switches without blanks", {"-wait=2147483647-recurse-dir=\"{F}\""}, Contents::HoldsFile, false, 0},
    {"missing folder", {"-dir=\"{F}\""}, Contents::Missing, false, 1},
    {"help inside the quoted path", {"-dir=\"{S}/target", "--help\""}, Contents::Empty, true, 1},
};

// The arguments with {F}, {S} and {P} filled in.
std::vector<std::string> Filled(const std::vector<std::string>& arguments, const fs::path& folder,
                                const fs::path& scratch, pid_t process)
{
    std::vector<std::string> filled;
    // Each argument stays a single argument, even when the path put into it contains a blank. The
    // result of one replacement is searched by the next, so the paths themselves must not contain
    // a later placeholder.
    for (const std::string& argument : arguments)
        filled.push_back(ReplaceAll(
            ReplaceAll(ReplaceAll(argument, "{F}", folder.string()), "{S}", scratch.string()), "{P}",
            std::to_string(process)));
    return filled;
}

}  // namespace

TEST(PurgillCommandLineTest, RemovesOnlyWhatTheCommandLineAsksFor)
{
    for (const CommandLineCase& row : commandLineCases) {
        SCOPED_TRACE(row.name);
        // Each row asks for its own folders, because a run may remove the one it is given. The
        // home folder is a separate one, since the program refuses to remove home or a folder
        // above it.
        const fs::path scratch = TestSupport::MakeScratchFolder("command-line");
        const fs::path home = TestSupport::MakeScratchFolder("home");
        const fs::path folder = scratch / row.folderName;
        if (row.contents != Contents::Missing)
            fs::create_directory(folder);
        if (row.contents == Contents::HoldsFile)
            TestSupport::WriteFile(folder / "file.txt", "content");
        // Lives until the end of the row, so the check below can tell whether the run disturbed
        // it.
        ProcessToWaitFor unrelated;

        const Outcome outcome = RunPurgill(Filled(row.arguments, folder, scratch, unrelated.Id()), home);

        EXPECT_EQ(fs::exists(folder), row.folderRemains);
        EXPECT_EQ(outcome.exitCode, row.exitCode);
        // This holds for the rows that end with 1 as well: they all run in plain mode, where the
        // exit code is the only sign that the folder was not removed.
        EXPECT_EQ(outcome.errorText, "") << "plain mode and successes say nothing";
        EXPECT_TRUE(unrelated.IsRunning()) << "no row asks to wait for this process";
    }
}

// Every row must end with 2 and leave the folder alone, including the rows whose -dir= names it
// correctly: one bad switch or one --help stops the whole run before anything is removed.
TEST(PurgillCommandLineTest, UsageForHelpUnknownSwitchesAndNoFolder)
{
    // Only the beginning of the help text is compared word for word; a single phrase from the rest
    // is looked for further down.
    const std::string usage = "Usage: Purgill -dir=\"FOLDER\" [-wait=ID] [-recurse]\n";
    // A row sets unknown or noId, not both. noId comes last and has a default, so the rows that do
    // not need it can leave it out.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* unknown;  // the switch named before the usage, if any
        bool onOutput;        // the usage on standard output, not on standard error
        const char* noId = nullptr;  // the -wait= named as naming no process, if any
    } cases[] = {
        {"no arguments", {}, nullptr, false},
        {"help", {"--help"}, nullptr, true},
        {"help beside a folder", {"-dir=\"{F}\"", "--help"}, nullptr, true},
        {"a plain path", {"{F}"}, nullptr, false},
        {"no folder", {"-wait={P}", "-recurse"}, nullptr, false},
        {"an empty folder name", {"-dir=\"\""}, nullptr, false},
        {"an empty folder name, recursive", {"-recurse", "-dir=\"\""}, nullptr, false},
        {"a lone opening quote", {"-recurse", "-dir=\""}, nullptr, false},
        {"dir without its quote", {"-dir={F}"}, "-dir={F}", false},
        {"dir in another case", {"-DIR=\"{F}\""}, "-DIR=\"{F}\"", false},
        {"wait in another case", {"-Wait={P}", "-dir=\"{F}\""}, "-Wait={P}", false},
        {"a short switch", {"-dir=\"{F}\"", "-r"}, "-r", false},
        // The folder would go at once, before the process ends.
        {"wait for a name", {"-wait=abc", "-dir=\"{F}\""}, nullptr, false, "-wait=abc"},
        {"wait for nothing", {"-wait=", "-dir=\"{F}\""}, nullptr, false, "-wait="},
        {"wait for a number cut short", {"-wait={P}abc", "-dir=\"{F}\""}, nullptr, false, "-wait={P}abc"},
        {"wait for id 0", {"-wait=0", "-dir=\"{F}\""}, nullptr, false, "-wait=0"},
        {"wait for a negative id", {"-wait=-5", "-dir=\"{F}\""}, nullptr, false, "-wait=-5"},
        {"wait for an id beyond an int", {"-wait=2147483648", "-dir=\"{F}\""}, nullptr, false, "-wait=2147483648"},
        {"wait for an overflowing id", {"-wait=99999999999999999999999", "-dir=\"{F}\""}, nullptr, false,
         "-wait=99999999999999999999999"},
        {"wait for a large id cut short", {"-wait=999999abc", "-dir=\"{F}\""}, nullptr, false, "-wait=999999abc"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const fs::path scratch = TestSupport::MakeScratchFolder("usage");
        const fs::path folder = scratch / "target";
        // The folder is empty, so plain mode could remove it; that it survives shows that the
        // arguments were rejected first.
        fs::create_directory(folder);
        ProcessToWaitFor unrelated;
        // Fills the expected switch names as well as the arguments, so that the message is
        // compared with the same path and process id the program was given.
        const auto fill = [&](const std::vector<std::string>& texts) {
            return Filled(texts, folder, scratch, unrelated.Id());
        };

        const Outcome outcome = RunPurgill(fill(row.arguments), TestSupport::MakeScratchFolder("home"));

        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(fs::exists(folder));
        const std::string& shown = row.onOutput ? outcome.outputText : outcome.errorText;
        // The complaint stands before the usage: for "-r" it is the line Purgill: unknown switch
        // "-r". Rows with neither field set expect the usage alone.
        const std::string named =
            row.unknown  ? "Purgill: unknown switch \"" + fill({row.unknown}).front() + "\"\n"
            : row.noId   ? "Purgill: \"" + fill({row.noId}).front() +
                             "\" names no process: -wait= takes a process id, a whole decimal number above 0\n"
                         : "";
        // If the output is shorter than expected, substr returns what there is and the comparison
        // fails without an exception.
        EXPECT_EQ(shown.substr(0, named.size() + usage.size()), named + usage);
        EXPECT_NE(shown.find("Exit status: 0 when the folder was removed"), std::string::npos) << shown;
        // The other stream must stay empty, so the text is not printed on both.
        EXPECT_EQ(row.onOutput ? outcome.errorText : outcome.outputText, "");
        EXPECT_TRUE(unrelated.IsRunning());
    }
}

// Purgill needs no display and no runtime folder: a stale DISPLAY (under ssh,
// sudo or cron) and a runtime folder it cannot write in ("su" without "-"
// keeps another user's) change nothing of what it does or the status it ends
// with.
TEST(PurgillCommandLineTest, AnUnansweredDisplayAndAnUnwritableRuntimeFolderChangeNothing)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("command-line");
    const fs::path home = TestSupport::MakeScratchFolder("home");
    const fs::path runtime = scratch / "runtime";
    fs::create_directory(runtime);
    // Read and execute without write: the folder can be entered and listed, but nothing can be
    // created in it.
    fs::permissions(runtime, fs::perms::owner_read | fs::perms::owner_exec);
    RunOptions options;
    // The launcher is a chain of commands. env comes first and sets the variables for what it
    // starts, leaving the test's own environment as it is; when setpriv is added, it stands behind
    // env and drops the two capabilities that let root pass file permissions.
    options.launcher = {"env", "DISPLAY=" + TestSupport::UnansweredDisplay(), "XDG_RUNTIME_DIR=" + runtime.string(),
                        "ORVANE_SANDBOX=" + TestSupport::SandboxWithoutRuntimeFolder(scratch / "su").string()};
    // Root keeps to the folders' permissions as another user would.
    if (geteuid() == 0)
        options.launcher.insert(options.launcher.end(), {"setpriv", "--bounding-set=-dac_override,-dac_read_search"});
    const fs::path folder = scratch / "target dir";
    fs::create_directory(folder);
    const Outcome removed = RunPurgill({"-dir=\"" + folder.string() + "\""}, home, options);
    EXPECT_EQ(removed.exitCode, 0) << removed.errorText;
    EXPECT_FALSE(fs::exists(folder));
    // The second run uses the same options, because the path that only prints the help must not
    // depend on the display or the runtime folder either. Its exit code is 2, as for any other
    // usage text.
    const Outcome help = RunPurgill({"--help"}, home, options);
    EXPECT_EQ(help.exitCode, 2) << help.errorText;
    EXPECT_NE(help.outputText.find("Usage"), std::string::npos) << help.outputText;
}
