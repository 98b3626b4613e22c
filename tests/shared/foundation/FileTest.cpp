#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/XHTML.h"
#include "MemoryStream.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>

namespace {

using Util::File;

void WriteBytes(const std::string& path, const std::string& bytes)
{
    TestSupport::WriteFile(path, bytes);
}

std::string OpenError(const std::string& path, unsigned flags)
{
    try {
        File file(path.c_str(), flags);
    } catch (const Util::DerivedException<Util::Exception>& error) {
        return error.GetMessage();
    }
    return "";
}

size_t CountEntries(const std::filesystem::path& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(File, ModesTreatExistingAndMissingFilesAsTheySay)
{
    const struct {
        unsigned mode;
        const char* existingError;  // message start, or "" when the open succeeds
        const char* existingAfter;  // content after opening and closing
        const char* missingError;
    } cases[] = {
        {File::OPEN, "", "old", "Cannot open "},
        {File::CREATE, "", "", ""},
        {File::CREATE_NOCLOBBER, "Cannot create ", "old", ""},
        {File::UPDATE, "", "old", ""},
        {File::UPDATE_EXISTING, "", "old", "Cannot update "},
    };
    auto folder = TestSupport::MakeScratchFolder("modes");
    for (const auto& c : cases) {
        std::string existing = (folder / "existing.bin").string();
        std::string missing = (folder / "missing.bin").string();
        WriteBytes(existing, "old");
        std::filesystem::remove(missing);

        std::string error = OpenError(existing, c.mode);
        EXPECT_EQ(error.rfind(c.existingError, 0), 0u) << c.mode << ": " << error;
        EXPECT_EQ(error.empty(), !*c.existingError) << c.mode;
        EXPECT_EQ(TestSupport::ReadFile(existing), c.existingAfter) << c.mode;

        error = OpenError(missing, c.mode);
        EXPECT_EQ(error.empty(), !*c.missingError) << c.mode << ": " << error;
        if (*c.missingError) {
            // "Cannot open <path>." and the system's reason on a line of its own.
            EXPECT_EQ(error.rfind(c.missingError + missing + ".\n", 0), 0u) << error;
            EXPECT_GT(error.size(), strlen(c.missingError) + missing.size() + 2);
        }
        EXPECT_EQ(std::filesystem::exists(missing), !*c.missingError && c.mode != File::OPEN) << c.mode;
    }
}

TEST(File, RefusesIllegalModesAndFolders)
{
    auto folder = TestSupport::MakeScratchFolder("refuse");
    std::string path = (folder / "f").string();
    EXPECT_EQ(OpenError(path, 0xA0), "Cannot open " + path + ".\nAn illegal file mode was requested.");
    EXPECT_EQ(OpenError(folder.string(), File::UPDATE), "Cannot update " + folder.string() + ".\nIt is a directory.");

    File closed;
    EXPECT_FALSE(closed.IsOpen());
    try {
        closed.Write("x", 1);
        FAIL() << "a closed file refuses writes";
    } catch (const Util::Exception& error) {
        EXPECT_STREQ(error.GetMessage(), "write error: the stream is not open.");
    }
}

TEST(File, NamesModesAndFileUrls)
{
    auto folder = TestSupport::MakeScratchFolder("names");
    std::string path = (folder / "sub" / "log.txt").string();
    File file(("file://" + path).c_str(), File::UPDATE | File::CREATE_DIRECTORIES | File::DELETE_ON_CLOSE);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetName(), path);
    EXPECT_EQ(file.GetModeText(), "UPDATE|CREATE_DIRECTORIES|DELETE_ON_CLOSE");
    EXPECT_EQ(file.GetFormat(), File::FORMAT_TEXT) << "the extension chooses the format";
    EXPECT_FALSE(file.IsTerminal());
    file.Close();
    EXPECT_FALSE(std::filesystem::exists(path)) << "deleted on close";
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sub"));

    const struct {
        unsigned flags;
        const char* text;
    } modes[] = {{File::OPEN, "OPEN"},
                 {File::CREATE, "CREATE"},
                 {File::CREATE_NOCLOBBER, "CREATE(NOCLOBBER)"},
                 {File::UPDATE_EXISTING | File::DELETE_ON_CLOSE, "UPDATE_EXISTING|DELETE_ON_CLOSE"}};
    for (const auto& mode : modes) {
        std::string name = (folder / "mode.bin").string();
        std::filesystem::remove(name);
        if ((mode.flags & File::MODE_MASK) != File::CREATE_NOCLOBBER)
            WriteBytes(name, "");
        File opened(name.c_str(), mode.flags);
        EXPECT_EQ(opened.GetModeText(), mode.text);
    }
    EXPECT_EQ(File::StandardOutput().GetName(), "<stdout>");
    EXPECT_EQ(File::StandardInput().GetName(), "<stdin>");
    EXPECT_EQ(File::StandardError().GetName(), "<stderr>");
}

TEST(File, ReadsAndWritesAtPositions)
{
    auto folder = TestSupport::MakeScratchFolder("positions");
    std::string path = (folder / "image.bin").string();
    WriteBytes(path, std::string("0123456789"));

    File file(path.c_str(), File::UPDATE);
    EXPECT_EQ(file.GetSize(), 10u);
    file.SetPosition(10 * 8);
    file.Write("abc", 3);
    EXPECT_EQ(file.GetSize(), 13u);

    file.SetPosition(4 * 8);
    file.Write("\x00\xFF", 2);
    char bytes[16] = {};
    file.SetPosition(3 * 8);
    size_t got = 0;
    file.Read(bytes, sizeof bytes, &got);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(std::string(bytes, got), std::string("3\x00\xFF" "6789abc", 10));
    EXPECT_EQ(file.GetPosition(), 13u);

    file.SetPosition(6 * 8);
    file.Truncate();
    EXPECT_EQ(file.GetSize(), 6u);
    file.Close();
    EXPECT_EQ(TestSupport::ReadFile(path), std::string("0123\x00\xFF", 6));
}

TEST(File, ClosesWhatAnOperationLeftOpen)
{
    auto folder = TestSupport::MakeScratchFolder("leftopen");
    File before((folder / "before.txt").c_str(), File::UPDATE);
    unsigned mark = File::GetOpenCounter();
    File during((folder / "during.txt").c_str(), File::UPDATE);
    File::CloseFilesOpenedSince(mark);
    EXPECT_FALSE(during.IsOpen());
    EXPECT_TRUE(before.IsOpen());
    EXPECT_TRUE(File::StandardOutput().IsOpen());
}

TEST(File, ReplacingAFileIsAllOrNothing)
{
    auto folder = TestSupport::MakeScratchFolder("replace");
    std::string path = (folder / "system.ovl").string();
    WriteBytes(path, "good old document");

    try {
        File file(path.c_str(), File::CREATE);
        file.PrintLine("half a new doc");
        throw std::runtime_error("the writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(TestSupport::ReadFile(path), "good old document") << "a writer that failed leaves the old file";
    EXPECT_EQ(CountEntries(folder), 1u) << "and no temporary file";

    {
        File file(path.c_str(), File::CREATE | unsigned(File::FORMAT_TEXT));
        file.PrintLine("new document");
        EXPECT_EQ(TestSupport::ReadFile(path), "good old document")
            << "the old file stays until the new one is complete";
    }
    EXPECT_EQ(TestSupport::ReadFile(path), "new document\r\n");
    EXPECT_EQ(CountEntries(folder), 1u);
}

TEST(File, AFailedWriteLeavesTheOldFileIntact)
{
    auto folder = TestSupport::MakeScratchFolder("failedwrite");
    std::string path = (folder / "report.txt").string();
    WriteBytes(path, "the report that was there");

    // A file-size limit makes the write fail part way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string error;
    {
        File file(path.c_str(), File::CREATE);
        try {
            std::string block(600, 'x');
            file.Write(block.data(), block.size());
            file.Write(block.data(), block.size());
        } catch (const Util::Exception& failure) {
            error = failure.GetMessage();
        }
        file.Close();
    }
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(error.rfind(path + ": Write error\n", 0), 0u) << error;
    EXPECT_EQ(TestSupport::ReadFile(path), "the report that was there");
    EXPECT_EQ(CountEntries(folder), 1u);
}

TEST(File, AReplacementThatCannotBePutInPlaceIsReported)
{
    auto folder = TestSupport::MakeScratchFolder("noreplace");
    std::filesystem::path path = folder / "doc.ovl";
    WriteBytes(path.string(), "old");
    TestSupport::MemoryStream reports;
    Util::PushCurrentStream current(reports);
    {
        File file(path.c_str(), File::CREATE);
        file.PrintLine("new");
        // Something else takes the name meanwhile: the rename must fail.
        std::filesystem::remove(path);
        std::filesystem::create_directories(path / "in the way");
    }
    EXPECT_EQ(reports.bytes.rfind("Error:   Cannot write " + path.string() + ".\r\n", 0), 0u) << reports.bytes;
    EXPECT_EQ(CountEntries(folder), 1u) << "the temporary file is gone";
}

const char* const existingReport =
    "<html>\r\n"
    "    <body>\r\n"
    "        <p>First run.</p>\r\n"
    "    </body>\r\n"
    "</html>\r\n";

TEST(File, ContinuingAReportWritesBeforeItsClosingLines)
{
    auto folder = TestSupport::MakeScratchFolder("continue");
    std::string path = (folder / "report.html").string();
    WriteBytes(path, existingReport);
    {
        File file(path.c_str(), File::UPDATE);
        file.Report("second run failed", File::LEVEL_ERROR);
    }
    EXPECT_EQ(TestSupport::ReadFile(path),
              "<html>\r\n"
              "    <body>\r\n"
              "        <p>First run.</p>\r\n"
              "        <div class=\"errorwarningbox\">\r\n"
              "            <span class=\"errorbox\">Error:</span>\r\n"
              "            <span class=\"errortext\">Second run failed.</span>\r\n"
              "        </div>\r\n"
              "        <br />\r\n"
              "    </body>\r\n"
              "</html>\r\n");
}

TEST(File, ContinuingAReportWithoutItsClosingLinesAppends)
{
    auto folder = TestSupport::MakeScratchFolder("append");
    std::string path = (folder / "report.html").string();
    WriteBytes(path, "<html><body><p>Cut short");
    {
        File file(path.c_str(), File::UPDATE);
        file.Report("more", File::LEVEL_INFO);
    }
    EXPECT_EQ(TestSupport::ReadFile(path), "<html><body><p>Cut short        <p>More.</p>\r\n");
}

TEST(File, ContinuingAnXmlFileWritesNoSecondDeclaration)
{
    auto folder = TestSupport::MakeScratchFolder("xmlcontinue");
    std::string path = (folder / "data.xml").string();
    WriteBytes(path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n");
    {
        File file(path.c_str(), File::UPDATE);
        file.SetPosition(file.GetSize() * 8);
        file.GetWriter().WriteElement("a", "x");
    }
    EXPECT_EQ(TestSupport::ReadFile(path), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n    <a>x</a>\r\n");
}

}  // namespace
