// Folders that are never removed, whatever the mode.

#include "PurgillRun.h"
#include "TextReplace.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace PurgillTest;

namespace {

// The tests compare the whole error output with this text, so a change to the program's wording
// has to be made here too.
const std::string protectedFolder =
    "It is a protected folder: the root folder, the system folders below it, the home folder, the working folder "
    "and every folder above those two are never removed.";
// Expected only where the dots lead to a folder that is not protected; otherwise the protected
// reason is the one given.
const std::string namedByDots =
    "Its name ends in \".\" or \"..\", which stand for another folder: give that folder by its own name.";

// What the program says when it will not remove `path`: by default, why a
// protected folder stays.
std::string Refusal(const std::string& path, const std::string& reason = protectedFolder)
{
    // The path appears exactly as it was typed, trailing slash and dots included: "/tmp/.." is
    // reported as /tmp/.. and not as the root folder.
    return "Purgill: Failed to delete " + path + ".\n" + reason + "\n";
}

}  // namespace

TEST(PurgillRefusalTest, NeverRemovesTheHomeFolder)
{
    // HOME of the child points into the sandbox, so a fault costs only this folder.
    const fs::path home = TestSupport::MakeScratchFolder("home");
    // Gives the recursive runs something to lose; the file still being there is the proof that
    // nothing was removed.
    TestSupport::WriteFile(home / "settings.txt", "content");
    const fs::path scratch = TestSupport::MakeScratchFolder("refusal");
    fs::create_directory_symlink(home, scratch / "link-to-home");

    // Different spellings of one folder: with a trailing slash, with a dot, out through the parent
    // and back by name, and through a link. "{H}/." ends in a dot and still gets the protected
    // reason, so that reason goes before the one about names.
    for (const char* spelling : {"{H}", "{H}/", "{H}/.", "{H}/../home", "{L}/"}) {
        for (bool recursive : {false, true}) {
            const std::string path =
                ReplaceAll(ReplaceAll(spelling, "{H}", home.string()), "{L}", (scratch / "link-to-home").string());
            SCOPED_TRACE(path + (recursive ? " -recurse" : ""));
            std::vector<std::string> arguments {"-dir=\"" + path + "\""};
            if (recursive)
                arguments.push_back("-recurse");

            const Outcome outcome = RunPurgill(arguments, home);

            EXPECT_EQ(outcome.exitCode, 1);
            // A refusal is reported in plain mode as well, unlike an ordinary plain-mode failure,
            // which leaves only the exit code.
            EXPECT_EQ(outcome.errorText, Refusal(path));
            EXPECT_TRUE(fs::exists(home / "settings.txt"));
        }
    }
}

TEST(PurgillRefusalTest, NeverRemovesTheRootFolder)
{
    // Plain mode only: if the refusal failed, an attempt on "/" in plain mode still harms nothing.
    const fs::path home = TestSupport::MakeScratchFolder("home");
    // "/tmp/.." leads to the root folder only once it is resolved, so a comparison with "/" as
    // text would not be enough to pass.
    for (const char* path : {"/", "//", "/.", "/tmp/.."}) {
        SCOPED_TRACE(path);
        const Outcome outcome = RunPurgill({"-dir=\"" + std::string(path) + "\""}, home);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errorText, Refusal(std::string(path)));
    }
}

TEST(PurgillRefusalTest, NameThatStillHoldsAQuoteIsRefused)
{
    // One argument `-dir="…/victim" -recurse"` names the empty folder
    // `victim" -recurse`; it once removed `victim` with all it holds.
    const fs::path home = TestSupport::MakeScratchFolder("home");
    const fs::path scratch = TestSupport::MakeScratchFolder("quote");
    fs::create_directory(scratch / "victim");
    TestSupport::WriteFile(scratch / "victim" / "precious.txt", "content");
    // Both folders with a quote in their names exist and are empty, so even plain mode could
    // remove them if the name were accepted.
    fs::create_directory(scratch / "victim\" -recurse");
    fs::create_directory(scratch / "a\"b");

    // The field named is the path left once the opening quote and a closing quote at the very end
    // are taken off. The last row has no quote at the end, so its -recurse belongs to the name and
    // is not a switch.
    const struct {
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {{"-dir=\"" + scratch.string() + "/victim\" -recurse\""}, scratch.string() + "/victim\" -recurse"},
        {{"-recurse", "-dir=\"" + scratch.string() + "/victim\" -recurse\""}, scratch.string() + "/victim\" -recurse"},
        {{"-dir=\"" + scratch.string() + "/a\"b\""}, scratch.string() + "/a\"b"},
        {{"-dir=\"" + scratch.string() + "/victim\"-recurse"}, scratch.string() + "/victim\"-recurse"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.named);
        const Outcome outcome = RunPurgill(row.arguments, home);
        EXPECT_EQ(outcome.exitCode, 1);
        // The reason here is the system's text for EINVAL, not the one about protected folders.
        EXPECT_EQ(outcome.errorText, Refusal(row.named, "Invalid argument"));
    }
    // Checked after all the rows, which share these folders. The file comes first because it is
    // what a name cut at the inner quote, together with -recurse, would cost.
    EXPECT_TRUE(fs::exists(scratch / "victim" / "precious.txt"));
    EXPECT_TRUE(fs::exists(scratch / "victim\" -recurse"));
    EXPECT_TRUE(fs::exists(scratch / "a\"b"));
}

TEST(PurgillRefusalTest, NeverRemovesAFolderAboveHomeWhateverTheSpelling)
{
    // Builds home/u as the home folder, with one link to the scratch folder and one to home, so
    // that the same folders can be reached by several paths.
    const fs::path scratch = TestSupport::MakeScratchFolder("above-home");
    fs::create_directories(scratch / "home" / "u");
    TestSupport::WriteFile(scratch / "home" / "u" / "settings.txt", "content");
    fs::create_directory_symlink(scratch, scratch / "to-scratch");
    fs::create_directory_symlink(scratch / "home", scratch / "home-link");

    // A path joined with "" ends in a slash, so some rows test that on the home, on the folder or
    // on both. With HOME at home-link/u, both the real folder home and the link itself lie above
    // the home folder and must stay.
    const struct {
        fs::path home;
        fs::path folder;
    } cases[] = {
        {scratch / "home" / "u", scratch / "home"},
        {scratch / "home" / "u", scratch},
        {scratch / "home" / "u", scratch / "to-scratch" / "home"},
        {scratch / "home" / "u", scratch / "home" / "u" / ""},
        {scratch / "home" / "u" / "", scratch / "home" / ""},
        // A home reached through a link: the folders above it on either path.
        {scratch / "home-link" / "u", scratch / "home"},
        {scratch / "home-link" / "u", scratch / "home-link"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE("HOME=" + row.home.string() + " -dir=" + row.folder.string());
        // Run with -recurse only: plain mode would keep these folders anyway because they hold
        // something, and the test would prove little.
        const Outcome outcome = RunPurgill({"-recurse", "-dir=\"" + row.folder.string() + "\""}, row.home);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errorText, Refusal(row.folder.string()));
        EXPECT_TRUE(fs::exists(scratch / "home" / "u" / "settings.txt"));
    }
}

TEST(PurgillRefusalTest, NeverRemovesATopLevelSystemFolder)
{
    // Plain mode only, and only folders that hold something or are mount points:
    // were the refusal to fail, nothing would go.
    const fs::path home = TestSupport::MakeScratchFolder("home");
    const fs::path scratch = TestSupport::MakeScratchFolder("system");
    // Through these links system folders are reached by paths that begin in the scratch folder, so
    // the refusal cannot rest on the first characters of the path.
    fs::create_directory_symlink("/", scratch / "to-root");
    fs::create_directory_symlink("/etc", scratch / "to-etc");
    for (const std::string& path :
         std::vector<std::string> {"/usr", "/etc/", "/var/../etc", "/bin", "/lib64/", "/libnothing", "/proc",
                                   (scratch / "to-root" / "usr").string(), (scratch / "to-etc").string()}) {
        SCOPED_TRACE(path);
        const Outcome outcome = RunPurgill({"-dir=\"" + path + "\""}, home);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errorText, Refusal(path));
    }
    // is_symlink looks at the link itself, where exists would follow it to /etc; this shows that
    // the link was not removed in place of its target.
    EXPECT_TRUE(fs::is_symlink(scratch / "to-etc"));
}

TEST(PurgillRefusalTest, NeverRemovesTheWorkingFolderOrWhatDotsLeadTo)
{
    const fs::path home = TestSupport::MakeScratchFolder("home");
    const fs::path scratch = TestSupport::MakeScratchFolder("dots");
    // Two levels deep, so that ".." from the working folder is "work", a folder that belongs to
    // this test.
    const fs::path working = scratch / "work" / "inner";
    fs::create_directories(working);
    TestSupport::WriteFile(working / "kept.txt", "content");
    TestSupport::WriteFile(scratch / "work" / "kept.txt", "content");
    fs::create_directory(scratch / "outside");
    TestSupport::WriteFile(scratch / "outside" / "kept.txt", "content");
    fs::create_directory_symlink(scratch / "outside", working / "link");

    // Dots that lead to an ordinary folder are refused too, for what they are.
    const std::string& byDots = namedByDots;
    // "link/." is the folder outside, which is not protected, so the reason is its name. "link/.."
    // is the parent of outside, the scratch folder; that lies above the working folder and so
    // counts as protected. "inner/." ends in a dot too, but as the working folder it gets the
    // protected reason.
    for (const auto& [folder, reason] : std::vector<std::pair<std::string, std::string>> {
             {".", protectedFolder}, {"./", protectedFolder}, {"..", protectedFolder}, {"../", protectedFolder},
             {"link/.", byDots}, {"link/..", protectedFolder}, {"../inner", protectedFolder},
             {working.string(), protectedFolder}, {(scratch / "work").string(), protectedFolder},
             {(scratch / "work" / "inner" / ".").string(), protectedFolder}}) {
        SCOPED_TRACE(folder);
        // The child starts in the working folder, which is what gives the relative names in the
        // table their meaning.
        const Outcome outcome =
            RunPurgill({"-recurse", "-dir=\"" + folder + "\""}, home, RunOptions {.workingFolder = working, .openFileLimit = 0, .launcher = {}});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errorText, Refusal(folder, reason));
        // Each of the three files stands for a folder some row leads to: the working folder, the
        // one above it and the target of the link.
        EXPECT_TRUE(fs::exists(working / "kept.txt"));
        EXPECT_TRUE(fs::exists(scratch / "work" / "kept.txt"));
        EXPECT_TRUE(fs::exists(scratch / "outside" / "kept.txt"));
    }
}

namespace {

// An ordinary folder named through ".." (".../a/b/../..") is not removed, and
// not called a protected folder: the refusal says what is wrong with the name.
TEST(PurgillRefusalTest, AnOrdinaryFolderNamedThroughDotsIsRefusedForItsName)
{
    const fs::path home = TestSupport::MakeScratchFolder("home");
    const fs::path scratch = TestSupport::MakeScratchFolder("ordinary");
    fs::create_directories(scratch / "a" / "b");
    TestSupport::WriteFile(scratch / "a" / "kept.txt", "content");
    // Two steps up from a/b is the scratch folder, which is neither the home folder nor above the
    // working folder of this run, so only the form of the name speaks against it.
    const std::string path = (scratch / "a" / "b").string() + "/../..";
    // Both modes must give the same refusal. In recursive mode the file in "a" would be lost if
    // the name were followed.
    for (bool recursive : {false, true}) {
        SCOPED_TRACE(recursive ? "-recurse" : "plain");
        std::vector<std::string> arguments {"-dir=\"" + path + "\""};
        if (recursive)
            arguments.push_back("-recurse");
        const Outcome outcome = RunPurgill(arguments, home);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errorText, Refusal(path, namedByDots));
        EXPECT_TRUE(fs::exists(scratch / "a" / "kept.txt"));
    }
}

}  // namespace
