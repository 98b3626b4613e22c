// Recursive removal: whole trees, links that point out of them, failures.

#include "PurgillRun.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace PurgillTest;

namespace {

const std::string caption = "Orvane Configuration Program Setup: ";

Outcome RemoveRecursively(const std::string& folder)
{
    return RunPurgill({"-recurse", "-dir=\"" + folder + "\""}, TestSupport::MakeScratchFolder("home"));
}

void WriteFile(const fs::path& file)
{
    std::ofstream(file) << "content";
}

}  // namespace

TEST(PurgillTreeTest, RemovesTreeButNeverWhatItsLinksPointAt)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("tree");
    const fs::path outside = scratch / "outside";
    fs::create_directories(outside / "kept");
    WriteFile(outside / "kept" / "precious.txt");
    WriteFile(scratch / "precious-file.txt");

    const fs::path tree = scratch / "install";
    fs::create_directories(tree / "bin" / "deep" / "deeper");
    fs::create_directories(tree / "empty");
    WriteFile(tree / "readme.txt");
    WriteFile(tree / "bin" / "deep" / "deeper" / "data.bin");
    fs::permissions(tree / "readme.txt", fs::perms::owner_read);
    fs::create_directory_symlink(outside, tree / "link-to-folder");
    fs::create_directory_symlink(outside, tree / "bin" / "deep" / "nested-link");
    fs::create_symlink(scratch / "precious-file.txt", tree / "link-to-file");
    fs::create_symlink(scratch / "nowhere", tree / "dangling-link");

    const Outcome outcome = RemoveRecursively(tree.string());

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.errorText, "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "kept" / "precious.txt"));
    EXPECT_TRUE(fs::exists(scratch / "precious-file.txt"));
}

TEST(PurgillTreeTest, FolderThatCannotBeEnteredIsReportedAsFailure)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("unenterable");
    const fs::path outside = scratch / "outside";
    fs::create_directory(outside);
    WriteFile(outside / "precious.txt");
    WriteFile(scratch / "plain-file");
    fs::create_directory_symlink(outside, scratch / "link");

    const struct {
        const char* given;
        const char* reported;  // after the one trailing separator is dropped
        const char* systemText;
    } cases[] = {
        {"missing", "missing", "No such file or directory"},
        {"plain-file", "plain-file", "Not a directory"},
        {"link", "link", "Not a directory"},
        {"link//", "link/", "Not a directory"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.given);
        const Outcome outcome = RemoveRecursively(scratch.string() + "/" + row.given);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errorText,
                  caption + "Failed to delete " + scratch.string() + "/" + row.reported + ".\n" + row.systemText + "\n");
    }
    EXPECT_TRUE(fs::exists(scratch / "plain-file"));
    EXPECT_TRUE(fs::is_symlink(scratch / "link"));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}
