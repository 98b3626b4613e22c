/*
 * Checks how folder trees are listed, counted, walked and deleted through FileName. A fixture
 * builds the same small tree before each test, and the tests compare counts, visiting order and
 * callback answers with it. The callbacks passed to Walk are lambdas that record names or count
 * calls, so both the walk's result and the number of visits can be checked.
 */
#include "foundation/FileName.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using Util::FileName;

// top/ a.txt b.txt sub/ c d e
class FileTree : public testing::Test {
protected:
    void SetUp() override
    {
        // The tree sits one level below the scratch folder, so a test can put siblings beside it
        // that a walk from the top must not reach.
        root = TestSupport::MakeScratchFolder("walk") / "top";
        fs::create_directories(root / "sub");
        for (auto name : {"a.txt", "b.txt", "sub/c", "sub/d", "sub/e"})
            TestSupport::WriteFile(root / name, name);
    }
    FileName Top() const { return FileName(root.string()); }
    fs::path root;
};

TEST_F(FileTree, EntryListsAndCountsFollowTheSelection)
{
    const struct {
        unsigned flags;
        // By the expected counts, bit 0x1 selects files, 0x2 folders, and 0x4 goes into
        // subfolders. So 0x5 finds a.txt, b.txt, c, d and e (5), 0x7 adds sub (6), and 0x6 still
        // finds just sub (1).
        std::size_t count;
    } cases[] = {{0x1, 2}, {0x5, 5}, {0x7, 6}, {0x2, 1}, {0x6, 1}, {0x3, 3}};
    for (const auto& entry : cases) {
        EXPECT_EQ(Top().CountEntries(entry.flags), entry.count) << entry.flags;
        EXPECT_EQ(Top().GetEntries(entry.flags).size(), entry.count) << entry.flags;
    }
    const auto all = Top().GetEntries(0x7);
    const auto sub = std::find(all.begin(), all.end(), FileName((root / "sub").string()));
    ASSERT_NE(sub, all.end());
    for (auto entry = all.begin(); entry != all.end(); ++entry) {
        if (entry->GetDirectory() == *sub) {
            EXPECT_LT(sub - all.begin(), entry - all.begin()) << "a folder comes before its contents";
        }
    }
}

TEST_F(FileTree, WalkFlagsStopSkipAndOrder)
{
    std::vector<FileName> visited;
    auto record = [&](const FileName& name, void*) {
        visited.push_back(name);
        return true;
    };
    EXPECT_TRUE(Top().Walk(record, nullptr, FileName::WALK_POST_ORDER));
    // Two files, sub, its three files and the start itself make seven; GetEntries above leaves the
    // start out and finds six.
    ASSERT_EQ(visited.size(), 7u);
    EXPECT_EQ(visited.back(), Top()) << "post-order visits the start last";

    visited.clear();
    int calls = 0;
    auto falseOnSecond = [&](const FileName& name, void*) {
        visited.push_back(name);
        // False comes on the second call alone, so the counter must be set back to 0 before each
        // walk that reuses this callback.
        return ++calls != 2;
    };
    EXPECT_FALSE(Top().Walk(falseOnSecond, nullptr, FileName::WALK_STOP_ON_FALSE));
    EXPECT_EQ(visited.size(), 2u) << "nothing is visited after the false answer";

    calls = 0;
    // The walk goes on through all seven names after the false answer, yet that one answer makes
    // the whole result false.
    EXPECT_FALSE(Top().Walk(falseOnSecond, nullptr, 0)) << "without a stop flag the answers are joined";
    EXPECT_EQ(calls, 7);

    calls = 0;
    auto trueOnThird = [&](const FileName&, void*) { return ++calls == 3; };
    EXPECT_TRUE(Util::Walk(Top(), trueOnThird, nullptr, FileName::WALK_STOP_ON_TRUE));
    EXPECT_EQ(calls, 3);

    calls = 0;
    auto count = [&](const FileName&, void*) { return ++calls, true; };
    EXPECT_TRUE(FileName((root / "a.txt").string()).Walk(count, nullptr, FileName::WALK_SKIP_SELF));
    EXPECT_EQ(calls, 0) << "a plain file with the start skipped calls nothing";
}

TEST_F(FileTree, ADeleteWalkOverALinkToAnOutsideFolderLeavesThatFolder)
{
    const fs::path outside = root.parent_path() / "outside";
    fs::create_directory(outside);
    TestSupport::WriteFile(outside / "precious", "keep");
    fs::create_directory_symlink(outside, root / "sub" / "link");

    auto remove = [](const FileName& name, void*) { return name.Delete(); };
    // Post-order empties a folder before deleting it. The link must be deleted as an entry, not
    // entered, or "precious" would go too.
    EXPECT_TRUE(Top().Walk(remove, nullptr, FileName::WALK_POST_ORDER));
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::exists(outside / "precious"));
    EXPECT_EQ(FileName(outside.string()).CountEntries(0x7), 1u);
}

TEST_F(FileTree, ListingsAndMatches)
{
    fs::create_directory(root / "empty");
    TestSupport::WriteFile(root / "sub" / ".hidden", "");
    EXPECT_FALSE(FileName((root / "empty").string()).HasMatches());
    EXPECT_FALSE(FileName((root / "missing").string()).HasMatches());
    EXPECT_FALSE(FileName((root / "a.txt").string()).HasMatches());
    EXPECT_TRUE(Top().HasMatches());

    std::set<std::string> names;
    for (auto entry = FileName((root / "sub").string()).Find(); !entry.AtEnd(); entry.Next())
        names.insert(entry.name.GetFileName());
    // A set is compared because listing order is not fixed; the hidden file is listed, while "."
    // and ".." are not.
    EXPECT_EQ(names, (std::set<std::string>{".hidden", "c", "d", "e"}));

    auto first = Top().Find();
    ASSERT_FALSE(first.AtEnd());
    // Copying moves the listing: the source then equals a default iterator, so go on with the
    // copy.
    FileName::FindIterator copy = first;
    EXPECT_TRUE(first == FileName::FindIterator()) << "the copy took the listing over";
    EXPECT_FALSE(copy.AtEnd());
}

}  // namespace
