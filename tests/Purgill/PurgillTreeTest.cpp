// Recursive removal: whole trees, links that point out of them, failures.

#include "PurgillRun.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using namespace PurgillTest;

namespace {

const std::string caption = "Purgill: ";

Outcome RemoveRecursively(const std::string& folder)
{
    return RunPurgill({"-recurse", "-dir=\"" + folder + "\""}, TestSupport::MakeScratchFolder("home"));
}

void WriteFile(const fs::path& file)
{
    TestSupport::WriteFile(file, "content");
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
    WriteFile(scratch / "plain-file");

    const struct {
        const char* given;
        const char* systemText;
    } cases[] = {
        {"missing", "No such file or directory"},
        {"missing/below", "No such file or directory"},
        {"plain-file", "Not a directory"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.given);
        const Outcome outcome = RemoveRecursively(scratch.string() + "/" + row.given);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errorText,
                  caption + "Failed to delete " + scratch.string() + "/" + row.given + ".\n" + row.systemText + "\n");
    }
    EXPECT_TRUE(fs::exists(scratch / "plain-file"));
}

TEST(PurgillTreeTest, LinkNamedAsTheFolderIsRemovedAsALinkOrWithItsEmptyFolder)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("named-link");
    const fs::path outside = scratch / "outside";
    fs::create_directory(outside);
    fs::create_directory(scratch / "empty");
    WriteFile(outside / "precious.txt");

    for (const char* spelling : {"link", "link/", "link//"}) {
        SCOPED_TRACE(spelling);
        fs::create_directory_symlink(outside, scratch / "link");
        const Outcome outcome = RemoveRecursively(scratch.string() + "/" + spelling);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.errorText, "");
        EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "link")));
        EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    }

    // Plain mode removes only an empty folder: a link named as the folder goes
    // with the folder it points at once that is empty, and stays with it while
    // it holds anything.
    const auto plain = [&scratch] {
        return RunPurgill({"-dir=\"" + (scratch / "link").string() + "\""}, TestSupport::MakeScratchFolder("home"))
            .exitCode;
    };
    fs::create_directory_symlink(outside, scratch / "link");
    EXPECT_EQ(plain(), 1);
    EXPECT_TRUE(fs::is_symlink(scratch / "link"));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    fs::remove(scratch / "link");
    fs::create_directory_symlink(scratch / "empty", scratch / "link");
    EXPECT_EQ(plain(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "link")));
    EXPECT_FALSE(fs::exists(scratch / "empty"));

    // A link through other links (one written relative to its folder) goes
    // with every one of them: none is left leading nowhere.
    fs::create_directories(scratch / "elsewhere" / "empty");
    fs::create_directory_symlink(scratch / "elsewhere" / "empty", scratch / "elsewhere" / "last");
    fs::create_directory_symlink("elsewhere/last", scratch / "middle");
    fs::create_directory_symlink(scratch / "middle", scratch / "link");
    EXPECT_EQ(plain(), 0);
    for (const char* gone : {"link", "middle", "elsewhere/last", "elsewhere/empty"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / gone))) << gone;
    EXPECT_TRUE(fs::exists(scratch / "elsewhere"));
}

TEST(PurgillTreeTest, DeepTreeIsRemovedWithFewOpenFiles)
{
    // Three times deeper than the program may open files: a walk that holds a
    // descriptor per level fails part way, after deleting the files below.
    constexpr int depth = 300;
    constexpr long openFileLimit = 100;
    const fs::path scratch = TestSupport::MakeScratchFolder("deep");
    fs::path folder = scratch;
    for (int i = 0; i < depth; ++i) {
        folder /= "d";
        fs::create_directory(folder);
        if (i % 10 == 0)
            WriteFile(folder / "file");
    }

    const Outcome outcome =
        RunPurgill({"-recurse", "-dir=\"" + (scratch / "d").string() + "\""}, TestSupport::MakeScratchFolder("home"),
                   RunOptions {.workingFolder = {}, .openFileLimit = openFileLimit, .launcher = {}});

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.errorText, "");
    EXPECT_TRUE(fs::is_empty(scratch));
}

namespace {

// Runs Purgill in a private mount namespace in which `source` ("tmpfs" for a
// fresh one, otherwise a folder to bind) is mounted on `point`, with a file
// "on-mount" written on the mount first; standard output then lists what the
// mount holds after the run. Exit code 77 when the mount could not be made.
RunOptions InMountNamespace(const std::string& source, const fs::path& point)
{
    const char* const script = R"(source=$1; point=$2; shift 2
if [ "$source" = tmpfs ]; then mount -t tmpfs purgill-test "$point"; else mount --bind "$source" "$point"; fi || exit 77
echo content > "$point/on-mount" || exit 77
"$@"; code=$?
ls -A "$point"
exit $code)";
    return RunOptions {.workingFolder = {}, .openFileLimit = 0, .launcher = {"unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh", source,
                                    point.string()}};
}

// Why this process may not mount, or empty when it may.
std::string WhyNoMount()
{
    const fs::path point = TestSupport::MakeScratchFolder("mount-probe");
    const std::string probe =
        "unshare --mount --propagation private mount -t tmpfs purgill-probe '" + point.string() + "' 2>/dev/null";
    return std::system(probe.c_str()) == 0
               ? std::string()
               : "this process may not mount a file system in a private mount namespace (unshare --mount)";
}

}  // namespace

TEST(PurgillTreeTest, MountBelowTheFolderIsLeftWithItsContentsAndReported)
{
    if (const std::string why = WhyNoMount(); !why.empty())
        GTEST_SKIP() << why;
    const fs::path scratch = TestSupport::MakeScratchFolder("mounts");
    const fs::path outside = scratch / "outside";
    fs::create_directory(outside);
    WriteFile(outside / "precious.txt");

    const struct {
        const char* what;
        std::string source;
        std::string leftOnMount;
    } cases[] = {
        {"another file system", "tmpfs", "on-mount\n"},
        {"a folder of the same file system bound there", outside.string(), "on-mount\nprecious.txt\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const fs::path tree = scratch / "install";
        fs::create_directories(tree / "data" / "mounted");
        WriteFile(tree / "readme.txt");
        WriteFile(tree / "data" / "file.txt");

        const Outcome outcome =
            RunPurgill({"-recurse", "-dir=\"" + tree.string() + "\""}, TestSupport::MakeScratchFolder("home"),
                       InMountNamespace(row.source, tree / "data" / "mounted"));

        ASSERT_NE(outcome.exitCode, 77) << outcome.errorText;
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errorText, caption + "Failed to delete " + (tree / "data" / "mounted").string() +
                                         ".\nAnother file system or folder is mounted there: it is left with "
                                         "everything on it.\n");
        EXPECT_EQ(outcome.outputText, row.leftOnMount);
        EXPECT_TRUE(fs::is_directory(tree / "data" / "mounted"));
        EXPECT_TRUE(fs::exists(outside / "precious.txt"));
        fs::remove_all(tree);
    }
}
