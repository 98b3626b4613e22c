#include "model/items/ParsedDefinitions.h"

#include "model/items/DefinitionCaches.h"

#include "support/Sandbox.h"
#include "support/Sanitizers.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include "foundation/Exception.h"

#if ORVANE_ADDRESS_SANITIZER
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The root element's name of the kept parse of a file.
std::string RootOf(const fs::path& file)
{
    return ParsedDefinitions::Read(file)->GetRoot().GetName().c_str();
}

// Each change leaves the file the same size, so only its identity and times
// tell it apart; files are dated back so that they count as long settled.
TEST(ParsedDefinitionsTest, AKeptParseIsAnsweredUntilTheFileChanges)
{
    ParsedDefinitions::Forget();
    const fs::path folder = TestSupport::MakeScratchFolder("ParsedDefinitionsTest");
    const fs::path file = folder / "Kept.ovl";
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    TestSupport::WriteFile(file, "<aaaa/>");
    fs::last_write_time(file, longAgo);

    const auto first = ParsedDefinitions::Read(file);
    EXPECT_EQ(ParsedDefinitions::Read(file), first) << "a settled file is parsed once";

    struct Change {
        const char* what;
        const char* text;
        bool replaced;  // written beside it and renamed over it, keeping the time
        fs::file_time_type::duration age;
    } const changes[] = {
        {"rewritten in place, dated back to another time", "<bbbb/>", false, std::chrono::hours(3)},
        {"replaced by another file of the same time", "<cccc/>", true, std::chrono::hours(3)},
        {"rewritten just now", "<dddd/>", false, {}},
    };
    for (const Change& change : changes) {
        const fs::path written = change.replaced ? folder / "New.ovl" : file;
        TestSupport::WriteFile(written, change.text);
        if (change.age != fs::file_time_type::duration{})
            fs::last_write_time(written, fs::file_time_type::clock::now() - change.age);
        if (change.replaced) {
            fs::last_write_time(written, fs::last_write_time(file));
            fs::rename(written, file);
        }
        const std::string expected = std::string(change.text).substr(1, 4);
        EXPECT_EQ(RootOf(file), expected) << change.what;
    }
    // Written within the settling time, the file is read again at each parse,
    // so a second change of the same size and time is seen too.
    const auto time = fs::last_write_time(file);
    TestSupport::WriteFile(file, "<eeee/>");
    fs::last_write_time(file, time);
    EXPECT_EQ(RootOf(file), "eeee");
    ParsedDefinitions::Forget();
}

// The loader hands over the stat it found the file by; a file that changes
// between that stat and the read is read as it is when read.
TEST(ParsedDefinitionsTest, AFileThatChangesAfterItWasLocatedIsReadAsItIsThen)
{
    const fs::path folder = TestSupport::MakeScratchFolder("ParsedDefinitionsTest");
    const fs::path file = folder / "Moving.ovl";
    struct Change {
        const char* text;
        const char* root;
    } const changes[] = {{"<grown/>", "grown"}, {"<s/>", "s"}, {"<wxyz/>", "wxyz"}};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.text);
        ParsedDefinitions::Forget();
        TestSupport::WriteFile(file, "<abcd/>");
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(2));
        struct stat located {};
        ASSERT_EQ(::stat(file.c_str(), &located), 0);
        TestSupport::WriteFile(file, change.text);
        EXPECT_EQ(ParsedDefinitions::Read(file, &located)->GetRoot().GetName().c_str(), std::string(change.root));
        // Kept under the state it was located by, the text read is not
        // answered for the file as it stands now, nor is it lost.
        TestSupport::WriteFile(file, "<abcd/>");
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(2));
        ASSERT_EQ(::stat(file.c_str(), &located), 0);
        EXPECT_EQ(ParsedDefinitions::Read(file, &located)->GetRoot().GetName().c_str(), std::string("abcd"));
    }
    ParsedDefinitions::Forget();
}

// The heap in use now, as the allocator counts it. AddressSanitizer brings an
// allocator of its own, which glibc's statistics do not see.
std::size_t HeapInUse()
{
#if ORVANE_ADDRESS_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// A parsed file holds many times its text (a node, attributes and strings for
// each element); the caches count what the parse left on the heap, as the
// allocator sees it, and a file whose text fits the budget but whose parse
// does not is not kept.
TEST(ParsedDefinitionsTest, TheBudgetCountsTheHeapAParsedFileHolds)
{
    const fs::path folder = TestSupport::MakeScratchFolder("ParsedDefinitionsTest");
    const fs::path file = folder / "Products.ovl";
    std::string text = "<products>\n";
    for (int i = 0; i < 1000; ++i)
        text += "  <product name=\"loudspeaker " + std::to_string(i) + "\" kind=\"passive\" level=\"-3\"/>\n";
    text += "</products>\n";
    TestSupport::WriteFile(file, text);
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(2));

    ParsedDefinitions::Forget();
    const std::size_t before = HeapInUse();
    ParsedDefinitions::Read(file);
    const std::size_t held = HeapInUse() - before;
    const std::size_t counted = ParsedDefinitions::KeptBytes();
    EXPECT_GT(held, 5 * text.size()) << "the fixture's parse holds many times its text";
    EXPECT_NEAR(static_cast<double>(counted), static_cast<double>(held), 0.15 * static_cast<double>(held))
        << "counted " << counted << " bytes, the heap holds " << held;

    const std::size_t budget = DefinitionCaches::GetBudget();
    DefinitionCaches::SetBudget(counted / 2);
    ParsedDefinitions::Forget();
    ParsedDefinitions::Read(file);
    EXPECT_TRUE(ParsedDefinitions::KeptFiles().empty()) << "a parse past the budget is not kept";
    EXPECT_LE(DefinitionCaches::HeldBytes(), counted / 2);
    DefinitionCaches::SetBudget(budget);
    ParsedDefinitions::Forget();
}

}  // namespace

namespace {

// A definition file's place taken by what is no definition file: refused at
// once, whether the file was found by a folder's scan or named, the kind said.
TEST(ParsedDefinitionsTest, WhatIsNoDefinitionFileIsRefusedAtOnceNamingTheKind)
{
    const fs::path folder = TestSupport::MakeScratchFolder("ParsedDefinitionsRefused");
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* refusal;
    } cases[] = {
        {"a link to an endless device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
         "is a device, not a file."},
        {"a pipe no one writes", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "is a pipe, not a file."},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "is a folder, not a file."},
        {"a file larger than any definitions", [](const fs::path& at) {
             TestSupport::WriteFile(at, "<a/>");
             fs::resize_file(at, ParsedDefinitions::kDefinitionFile.maxBytes + 1);
         },
         "is larger than 16 MB."},
    };
    for (const auto& c : cases) {
        for (const bool located : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (located ? ", found by a scan" : ", named"));
            const fs::path file = folder / (std::string(c.what) + (located ? " found.ovl" : ".ovl"));
            c.make(file);
            struct stat found {};
            ASSERT_EQ(::stat(file.c_str(), &found), 0);
            // A reader that waits on the pipe is let go after a while, to fail rather than hang.
            auto read = std::async(std::launch::async, [&] {
                try {
                    ParsedDefinitions::Read(file, located ? &found : nullptr);
                    return std::string("read");
                } catch (const Util::Exception& refused) {
                    return std::string(refused.what());
                }
            });
            if (read.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
                ADD_FAILURE() << "the read waits";
                ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK));
            }
            EXPECT_EQ(read.get(), "The definition file " + file.string() + " " + c.refusal);
        }
    }
}

}  // namespace
