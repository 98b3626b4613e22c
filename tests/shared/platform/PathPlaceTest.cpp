/*
 * PlaceInFolder is asked where a path lies in relation to a folder: below it, the folder itself,
 * or outside. The fixture builds a small tree with links in both directions, and a table gives the
 * expected answer twice for each path, once with its last link followed and once with that link
 * kept. Further checks vary how the folder is written and take relative paths from the working
 * folder. The paths need not exist, since several rows name files that are never made.
 */
#include "platform/PathPlace.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Platform::LastLink;
using Platform::PathPlace;

// A folder with a file, a sub-folder, links that stay inside and links that
// lead out, and a neighbour whose name begins with the folder's.
class PathPlaceTest : public ::testing::Test {
protected:
    // The tree is base/kit with its contents, and beside it base/kitchen, base/secret and
    // base/kit-link.
    void SetUp() override
    {
        base = TestSupport::MakeScratchFolder("path-place");
        folder = base / "kit";
        fs::create_directories(folder / "sub");
        // A comparison of plain text would take base/kitchen/x for something below base/kit,
        // because the one name begins with the other.
        fs::create_directories(base / "kitchen");
        TestSupport::WriteFile(folder / "tool.bin", "x");
        TestSupport::WriteFile(base / "secret", "s");
        fs::create_symlink(base / "secret", folder / "out-file");
        fs::create_symlink(base, folder / "out-dir");
        fs::create_symlink("/", folder / "root");
        // A relative target counts from the folder that holds the link, so this one leads to
        // kit/sub whatever the working folder is.
        fs::create_symlink("sub", folder / "in-dir");
        fs::create_symlink(folder, base / "kit-link");
    }

    fs::path base, folder;
};

TEST_F(PathPlaceTest, ResolvesLinksDotsAndTheWorkingFolder)
{
    // The two answers differ only where the path's last part is itself a link that leads out. For
    // out-dir/secret the link stands in the middle and is followed either way. In
    // missing/../../secret the first ".." cancels the missing name and the second leaves the
    // folder, so it is outside. The path out-dir/kit/tool.bin goes out and comes back in, so it is
    // below.
    const struct {
        fs::path path;
        PathPlace place;
        PathPlace placeKeepingLastLink;
    } cases[] = {
        {folder / "tool.bin", PathPlace::below, PathPlace::below},
        {folder / "sub" / "new" / "file", PathPlace::below, PathPlace::below},
        {folder / "sub/../tool.bin", PathPlace::below, PathPlace::below},
        {folder / "in-dir" / "x", PathPlace::below, PathPlace::below},
        {folder, PathPlace::folderItself, PathPlace::folderItself},
        {folder / ".", PathPlace::folderItself, PathPlace::folderItself},
        {folder / "sub" / "..", PathPlace::folderItself, PathPlace::folderItself},
        {fs::path(folder.string() + "/"), PathPlace::folderItself, PathPlace::folderItself},
        {folder / "..", PathPlace::outside, PathPlace::outside},
        {folder / "../secret", PathPlace::outside, PathPlace::outside},
        {folder / "sub/../../secret", PathPlace::outside, PathPlace::outside},
        {folder / "missing/../../secret", PathPlace::outside, PathPlace::outside},
        {base / "kitchen" / "x", PathPlace::outside, PathPlace::outside},
        {base / "kit-link" / "tool.bin", PathPlace::below, PathPlace::below},
        {"/etc/hostname", PathPlace::outside, PathPlace::outside},
        {"/", PathPlace::outside, PathPlace::outside},
        // A link inside the folder: what it leads to is outside, the link itself is not.
        {folder / "out-file", PathPlace::outside, PathPlace::below},
        {folder / "out-dir", PathPlace::outside, PathPlace::below},
        {folder / "root", PathPlace::outside, PathPlace::below},
        {folder / "out-dir" / "secret", PathPlace::outside, PathPlace::outside},
        {folder / "root" / "etc" / "hostname", PathPlace::outside, PathPlace::outside},
        {folder / "out-dir" / "kit" / "tool.bin", PathPlace::below, PathPlace::below},
        {"", PathPlace::outside, PathPlace::outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(Platform::PlaceInFolder(c.path, folder), c.place);
        EXPECT_EQ(Platform::PlaceInFolder(c.path, folder, LastLink::keep), c.placeKeepingLastLink);
    }
    EXPECT_EQ(Platform::PlaceInFolder(folder / "tool.bin", base / "kit-link"), PathPlace::below)
        << "the folder's own links are followed too";
    EXPECT_EQ(Platform::PlaceInFolder(folder / "tool.bin", fs::path(folder.string() + "/")), PathPlace::below);
    // An empty folder contains nothing, and an empty path in the table above is outside as well.
    // Neither is taken for the working folder.
    EXPECT_EQ(Platform::PlaceInFolder(folder / "tool.bin", ""), PathPlace::outside);
}

TEST_F(PathPlaceTest, RelativePathsAreTakenFromTheWorkingFolder)
{
    // The working folder belongs to the whole process. The answers are therefore gathered first
    // and checked after it is restored, so that later tests don't start from this one's folder.
    const fs::path before = fs::current_path();
    fs::current_path(folder / "sub");
    const PathPlace below = Platform::PlaceInFolder("x", folder);
    // From kit/sub, "../.." is base, one level above the folder asked about.
    const PathPlace up = Platform::PlaceInFolder("../..", folder);
    // Here the folder is the relative one: from kit/sub, ".." is kit, which holds tool.bin.
    const PathPlace relativeFolder = Platform::PlaceInFolder(folder / "tool.bin", "..");
    fs::current_path(before);
    EXPECT_EQ(below, PathPlace::below);
    EXPECT_EQ(up, PathPlace::outside);
    EXPECT_EQ(relativeFolder, PathPlace::below);
}

}  // namespace
