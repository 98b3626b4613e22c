/*
 * Checks that the room-correction image can be read from a proper file and that anything else
 * under its name fails with a fitting message. The test fills a scratch data folder, reads the
 * good image once, then puts one wrong thing after another in its place and reads again on a
 * second thread, so that a blocked read shows up as a timeout. The data folder is shared state, so
 * it is saved first and put back at the end.
 */
#include "roomcorrection/FixedImage.h"

#include "foundation/Exception.h"
#include "model/items/DefinitionFiles.h"
#include "products/RoomCorrectionImage.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The room-correction image read from the data folder: a pipe, a folder or a
// longer file in its place is refused at once with the reason, never waited on.
TEST(FixedImage, WhatIsNoImageOfItsSizeIsRefusedAtOnceWithTheReason)
{
    const fs::path folder = TestSupport::MakeScratchFolder("image-data");
    TestSupport::MakeDataFolderWithRoomCorrectionImage(folder);
    const fs::path saved = DefinitionFiles::GetDataFolder();
    DefinitionFiles::SetDataFolder(folder);
    const std::string_view named = Tulme::fixedImageName;
    // Only the part after the last backslash is joined to the folder. Without a backslash rfind
    // gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    const fs::path image = folder / named.substr(named.rfind('\\') + 1);
    EXPECT_EQ(Tulme::ReadFixedImage().size(), std::size_t(Tulme::fixedImageSize));

    const struct {
        const char* what;
        void (*make)(const fs::path&);
        const char* reason;
    } stands[] = {
        {"a pipe no one writes", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "is a pipe, not a file."},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "is a folder, not a file."},
        {"a longer file", [](const fs::path& at) { TestSupport::WriteFile(at, std::string(2000, 'x')); },
         "is not 834 bytes long."},
    };
    for (const auto& stand : stands) {
        SCOPED_TRACE(stand.what);
        fs::remove_all(image);
        stand.make(image);
        auto read = std::async(std::launch::async, [] {
            try {
                Tulme::ReadFixedImage();
                return std::string("read");
            } catch (const Util::Exception& error) {
                return std::string(error.what());
            }
        });
        if (read.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
            // A reader stuck on the pipe would also block read.get() below. Opening the pipe for
            // writing and closing it again gives that reader an end of file; O_NONBLOCK makes this
            // open fail rather than wait when no one is reading.
            ADD_FAILURE() << "the read waits";
            ::close(::open(image.c_str(), O_WRONLY | O_NONBLOCK));
        }
        const std::string message = read.get();
        EXPECT_NE(message.find(stand.reason), std::string::npos) << message;
    }
    DefinitionFiles::SetDataFolder(saved);
}

}  // namespace
