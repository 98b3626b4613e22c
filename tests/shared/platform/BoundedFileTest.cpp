/*
 * Checks how Platform::BoundedFile and ReadBoundedFile hold a read to one kind of file and its
 * size limit. A table puts a device link, a pipe, a folder and an oversized file where a file is
 * expected and compares the whole text of each refusal. The other tests read files that are full
 * to the limit, empty, missing or grown after opening, and check how sizes are worded.
 */
#include "platform/BoundedFile.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr Platform::FileKind kSmall{"test file", 4096};

// What stands in a file's place, and the refusal it gets ({P}: the path).
struct Stand {
    // Doubles as the name of the entry made in the scratch folder, so it must differ from row to
    // row and hold no slash.
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string refusal;
};

const Stand kNoFiles[] = {
    {"a link to an endless device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
     "The test file {P} is a device, not a file."},
    {"a pipe no one writes", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
     "The test file {P} is a pipe, not a file."},
    {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "The test file {P} is a folder, not a file."},
    {"a file past the size of its kind", [](const fs::path& at) {
         TestSupport::WriteFile(at, "");
         // One byte past the 4096 that kSmall allows; the file of exactly 4096 bytes is read in
         // the next test.
         fs::resize_file(at, 4097);
     },
     "The test file {P} is larger than 4 KB."},
};

TEST(BoundedFile, WhatIsNoFileOfItsKindIsRefusedAtOnceNamingTheKind)
{
    const fs::path folder = TestSupport::MakeScratchFolder("bounded");
    for (const Stand& stand : kNoFiles) {
        SCOPED_TRACE(stand.what);
        const fs::path path = folder / stand.what;
        stand.make(path);
        std::string refusal = stand.refusal;
        refusal.replace(refusal.find("{P}"), 3, path.string());
        // A reader that waits on the pipe is let go after a while, to fail rather than hang.
        auto read = std::async(std::launch::async, [&] {
            try {
                Platform::ReadBoundedFile(path.string(), kSmall);
                return std::string("read");
            } catch (const Platform::FileRefused& refused) {
                // Zero marks a refusal by kind or size; a failed open carries its errno instead,
                // as ENOENT does below.
                EXPECT_EQ(refused.error(), 0);
                return std::string(refused.what());
            }
        });
        // Opening the pipe's write end and closing it again gives a blocked reader its end of
        // file, so read.get() returns and the test ends.
        if (read.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
            ADD_FAILURE() << "the read waits";
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_EQ(read.get(), refusal);
    }
}

TEST(BoundedFile, AFileOfItsSizeIsReadWholeAndAMissingOneGivesItsError)
{
    const fs::path folder = TestSupport::MakeScratchFolder("bounded-read");
    const std::string full(4096, 'x');
    TestSupport::WriteFile(folder / "full", full);
    EXPECT_EQ(Platform::ReadBoundedFile((folder / "full").string(), kSmall), full);
    TestSupport::WriteFile(folder / "empty", "");
    EXPECT_EQ(Platform::ReadBoundedFile((folder / "empty").string(), kSmall), "");
    try {
        Platform::ReadBoundedFile((folder / "missing").string(), kSmall);
        ADD_FAILURE() << "a missing file was read";
    } catch (const Platform::FileRefused& refused) {
        EXPECT_EQ(refused.error(), ENOENT);
        EXPECT_EQ(std::string(refused.what()), "Cannot open " + (folder / "missing").string() + ".");
    }
}

TEST(BoundedFile, AFileThatGrowsWhileItIsReadIsReadNoFurtherThanItsKindAllows)
{
    // Opened at its size, then grown past the limit before the read.
    const fs::path path = TestSupport::MakeScratchFolder("bounded-grow") / "growing";
    TestSupport::WriteFile(path, "small");
    Platform::BoundedFile file(path.string(), kSmall);
    // The 5 bytes found at opening pass the limit, so the refusal of these 10000 has to come from
    // ReadAll itself.
    TestSupport::WriteFile(path, std::string(10000, 'y'));
    EXPECT_THROW(file.ReadAll(), Platform::FileRefused);
}

TEST(BoundedFile, SizesAreSaidInTheLargestWholeUnit)
{
    EXPECT_EQ(Platform::SizeText(std::uint64_t(64) << 20), "64 MB");
    EXPECT_EQ(Platform::SizeText(std::uint64_t(4) << 30), "4 GB");
    // 3 << 29 bytes are 1.5 GB, not a whole number, so the text falls back to 1536 MB; likewise
    // 1536 bytes are 1.5 KB and stay bytes.
    EXPECT_EQ(Platform::SizeText(std::uint64_t(3) << 29), "1536 MB");
    EXPECT_EQ(Platform::SizeText(1536), "1536 bytes");
    EXPECT_EQ(Platform::SizeText(2048), "2 KB");
}

}  // namespace
