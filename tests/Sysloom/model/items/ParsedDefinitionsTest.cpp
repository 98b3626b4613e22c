#include "model/items/ParsedDefinitions.h"

#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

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

}  // namespace
