/*
 * Checks File against real files in scratch folders: open modes, names, positions, replacement of
 * existing files, and continued reports. In CREATE mode over an existing file, new content takes
 * effect on Commit; closing, throwing or failing leaves the old content. The harder cases run in a
 * child process, because they give up permissions, mount a file system or die from a signal, and
 * the child reports back as text. Small helpers turn exceptions into message strings, where an
 * empty string means success, and count folder entries to reveal leftover temporary files.
 */
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/XHTML.h"
#include "MemoryStream.h"
#include "platform/Folders.h"
#include "platform/InPlaceFile.h"
#include "support/ChildRun.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Util::File;

void WriteBytes(const std::string& path, const std::string& bytes)
{
    TestSupport::WriteFile(path, bytes);
}

// The file is closed again as the try block ends, so a successful call also shows what opening and
// closing alone does to the content. Exceptions of other types are not caught and fail the test.
std::string OpenError(const std::string& path, unsigned flags)
{
    try {
        File file(path.c_str(), flags);
    } catch (const Util::DerivedException<Util::Exception>& error) {
        return error.GetMessage();
    }
    return "";
}

// Counts direct entries without going into subfolders; a result of 1 after a save shows that no
// temporary file was left beside the target.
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
        const char* existingAfter;  // content after opening and closing (without a commit)
        const char* missingError;
    } cases[] = {
        {File::OPEN, "", "old", "Cannot open "},
        {File::CREATE, "", "old", ""},
        {File::CREATE_NOCLOBBER, "Cannot create ", "old", ""},
        {File::UPDATE, "", "old", ""},
        {File::UPDATE_EXISTING, "", "old", "Cannot update "},
    };
    auto folder = TestSupport::MakeScratchFolder("modes");
    for (const auto& c : cases) {
        std::string existing = (folder / "existing.bin").string();
        std::string missing = (folder / "missing.bin").string();
        WriteBytes(existing, "old");
        // The previous mode may have created this file, so it is removed on each round; likewise
        // "existing.bin" is written afresh.
        std::filesystem::remove(missing);

        std::string error = OpenError(existing, c.mode);
        // rfind with position 0 works as a "starts with" test. An empty prefix matches any
        // message, which is why the next check compares emptiness separately.
        EXPECT_EQ(error.rfind(c.existingError, 0), 0u) << c.mode << ": " << error;
        EXPECT_EQ(error.empty(), !*c.existingError) << c.mode;
        EXPECT_EQ(TestSupport::ReadFile(existing), c.existingAfter) << c.mode;

        error = OpenError(missing, c.mode);
        EXPECT_EQ(error.empty(), !*c.missingError) << c.mode << ": " << error;
        if (*c.missingError) {
            // "Cannot open <path>." and the system's reason on a line of its own.
            EXPECT_EQ(error.rfind(c.missingError + missing + ".\n", 0), 0u) << error;
            // The 2 stands for the "." and the newline, so anything longer proves that a reason
            // follows them.
            EXPECT_GT(error.size(), strlen(c.missingError) + missing.size() + 2);
        }
        // A successful open of a missing name leaves a file behind even without a commit, since
        // there was no old content to protect.
        EXPECT_EQ(std::filesystem::exists(missing), !*c.missingError && c.mode != File::OPEN) << c.mode;
    }
}

TEST(File, RefusesIllegalModesAndFolders)
{
    auto folder = TestSupport::MakeScratchFolder("refuse");
    std::string path = (folder / "f").string();
    // The mode is refused before any file is made, and the message falls back to the "Cannot open"
    // wording.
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
    // The path starts with a slash, so the URL has three in a row. The "sub" folder does not exist
    // yet and is made by CREATE_DIRECTORIES.
    File file(("file://" + path).c_str(), File::UPDATE | File::CREATE_DIRECTORIES | File::DELETE_ON_CLOSE);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetName(), path);
    EXPECT_EQ(file.GetModeText(), "UPDATE|CREATE_DIRECTORIES|DELETE_ON_CLOSE");
    EXPECT_EQ(file.GetFormat(), File::FORMAT_TEXT) << "the extension chooses the format";
    EXPECT_FALSE(file.IsTerminal());
    file.Close();
    EXPECT_FALSE(std::filesystem::exists(path)) << "deleted on close";
    // Deleting on close takes the file alone; the folder created for it stays.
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
        // CREATE_NOCLOBBER needs the name to be free, while OPEN and UPDATE_EXISTING need the file
        // to be there. The mask strips option bits such as DELETE_ON_CLOSE before the comparison.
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
    // SetPosition takes bits, so byte 10 is passed as 80; GetSize and GetPosition answer in bytes.
    // Byte 10 is the end of the file, and writing three bytes there grows it to 13.
    file.SetPosition(10 * 8);
    file.Write("abc", 3);
    EXPECT_EQ(file.GetSize(), 13u);

    file.SetPosition(4 * 8);
    // The length is given explicitly because the first byte is zero. Bytes 4 and 5 are overwritten
    // and the size stays 13.
    file.Write("\x00\xFF", 2);
    char bytes[16] = {};
    file.SetPosition(3 * 8);
    size_t got = 0;
    // Sixteen bytes are asked for from byte 3 of 13, so ten arrive. The count comes back through
    // the last argument, and the short read does not throw.
    file.Read(bytes, sizeof bytes, &got);
    EXPECT_EQ(got, 10u);
    // The literal is split after \xFF because a hex escape would otherwise swallow the digits that
    // follow it. The length 10 keeps the string from ending at the zero byte.
    EXPECT_EQ(std::string(bytes, got), std::string("3\x00\xFF" "6789abc", 10));
    EXPECT_EQ(file.GetPosition(), 13u);

    file.SetPosition(6 * 8);
    // Cuts the file at the current position, byte 6, and so drops "6789abc".
    file.Truncate();
    EXPECT_EQ(file.GetSize(), 6u);
    file.Close();
    EXPECT_EQ(TestSupport::ReadFile(path), std::string("0123\x00\xFF", 6));
}

TEST(File, ClosesWhatAnOperationLeftOpen)
{
    auto folder = TestSupport::MakeScratchFolder("leftopen");
    File before((folder / "before.txt").c_str(), File::UPDATE);
    // The mark is taken between two opens: files opened after it are closed by
    // CloseFilesOpenedSince, while "before" and the standard output stay open.
    unsigned mark = File::GetOpenCounter();
    File during((folder / "during.txt").c_str(), File::UPDATE);
    // A file the operation was replacing when it was stopped keeps its old content.
    WriteBytes((folder / "replaced.txt").string(), "as it was");
    File replacing((folder / "replaced.txt").c_str(), File::CREATE);
    replacing.PrintLine("the start of a new one");
    File::CloseFilesOpenedSince(mark);
    EXPECT_FALSE(during.IsOpen());
    EXPECT_FALSE(replacing.IsOpen());
    EXPECT_EQ(TestSupport::ReadFile(folder / "replaced.txt"), "as it was");
    EXPECT_TRUE(before.IsOpen());
    EXPECT_TRUE(File::StandardOutput().IsOpen());
}

// A file written over an existing one takes its place only when the writer
// commits it: a writer that failed, or closed without committing, leaves the
// old file as it was and nothing beside it.
TEST(File, ReplacingAFileIsAllOrNothing)
{
    auto folder = TestSupport::MakeScratchFolder("replace");
    std::string path = (folder / "system.ovl").string();
    WriteBytes(path, "good old document");

    try {
        File file(path.c_str(), File::CREATE);
        file.PrintLine("half a new doc");
        // Unwinding destroys the File without a commit, which must discard the half-written
        // content.
        throw std::runtime_error("the writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(TestSupport::ReadFile(path), "good old document") << "a writer that failed leaves the old file";
    EXPECT_EQ(CountEntries(folder), 1u) << "and no temporary file";

    {
        File file(path.c_str(), File::CREATE | unsigned(File::FORMAT_TEXT));
        file.PrintLine("new document");
        file.Close();
    }
    EXPECT_EQ(TestSupport::ReadFile(path), "good old document") << "closed without a commit";
    EXPECT_EQ(CountEntries(folder), 1u);

    {
        File file(path.c_str(), File::CREATE | unsigned(File::FORMAT_TEXT));
        file.PrintLine("new document");
        EXPECT_EQ(TestSupport::ReadFile(path), "good old document")
            << "the old file stays until the new one is complete";
        // Commit both puts the new content in place and closes the file, so no Close is needed
        // afterwards.
        file.Commit();
        EXPECT_FALSE(file.IsOpen());
    }
    // PrintLine ends its line with CR LF, hence the two extra bytes.
    EXPECT_EQ(TestSupport::ReadFile(path), "new document\r\n");
    EXPECT_EQ(CountEntries(folder), 1u);
}

TEST(File, AFailedWriteLeavesTheOldFileIntact)
{
    auto folder = TestSupport::MakeScratchFolder("failedwrite");
    std::string path = (folder / "report.txt").string();
    WriteBytes(path, "the report that was there");

    std::string error;
    {
        // Two blocks of 600 bytes make 1200, so the first fits under the limit of 1000 and the
        // second cannot be written whole. The surrounding block destroys the file and then the
        // limit object before the results are checked.
        const TestSupport::FileSizeLimit full(1000);
        ASSERT_TRUE(full.Set());
        File file(path.c_str(), File::CREATE);
        try {
            std::string block(600, 'x');
            file.Write(block.data(), block.size());
            file.Write(block.data(), block.size());
        } catch (const Util::Exception& failure) {
            error = failure.GetMessage();
        }
        // A writer that goes on to commit after its failure is refused.
        try {
            file.Commit();
            // Reached when the commit is wrongly accepted; the text then lacks the "Cannot write"
            // part and the check below fails.
            error += "\ncommitted";
        } catch (const Util::Exception& failure) {
            error += "\n" + std::string(failure.GetMessage());
        }
    }

    // The message must begin with the write failure, which shows that it was raised by Write and
    // not first by Commit.
    EXPECT_EQ(error.rfind(path + ": Write error\n", 0), 0u) << error;
    EXPECT_NE(error.find("\nCannot write " + path + ".\n"), std::string::npos) << error;
    EXPECT_EQ(TestSupport::ReadFile(path), "the report that was there");
    EXPECT_EQ(CountEntries(folder), 1u);
}

TEST(File, AReplacementThatCannotBePutInPlaceIsReported)
{
    auto folder = TestSupport::MakeScratchFolder("noreplace");
    std::filesystem::path path = folder / "doc.ovl";
    WriteBytes(path.string(), "old");
    std::string error;
    try {
        File file(path.c_str(), File::CREATE);
        file.PrintLine("new");
        // Something else takes the name meanwhile: the rename must fail.
        std::filesystem::remove(path);
        // A folder that is not empty now holds the target name, and a file cannot be renamed over
        // a folder.
        std::filesystem::create_directories(path / "in the way");
        file.Commit();
    } catch (const Util::Exception& failure) {
        error = failure.GetMessage();
    }
    EXPECT_EQ(error.rfind("Cannot write " + path.string() + ".\n", 0), 0u) << error;
    // The one entry left is the folder that took the name.
    EXPECT_EQ(CountEntries(folder), 1u) << "the temporary file is gone";
}

// Writes the new content over an existing file in mode CREATE and commits it
// (or only closes it); answers the message of a failure, or "".
std::string WriteOver(const std::filesystem::path& path, const std::string& content, bool commit = true)
{
    try {
        File file(path.c_str(), File::CREATE);
        // If this throws, the File is destroyed uncommitted before the handler runs, so whatever
        // is put back is already in place when the message is returned.
        file.Write(content.data(), content.size());
        if (commit)
            file.Commit();
        else
            file.Close();
    } catch (const Util::Exception& error) {
        return error.GetMessage();
    }
    return "";
}

// The file's folder takes no new file, so it is rewritten in place: its old
// content is kept safe elsewhere meanwhile and put back when the write fails
// or the writer does not commit, or kept for the file's next reader when the
// writer is killed part way. A copy is named only for its own file, only once
// it is whole, and no longer once the file was saved whole again.
TEST(File, AFileInAFolderThatTakesNoNewFileIsRewrittenWithItsOldContentKeptSafe)
{
    // The sizes are chosen around the limits below. A limit of 30000 lets the 10000-byte copy of
    // the old content through but stops the 60000-byte write; a limit of 5000 already stops the
    // copy.
    const std::string old(10000, 'o');
    const std::string written(60000, 'n');
    // In the killed cases no message can come back, so error is null. A null "after" means the
    // content is not checked: a writer killed part way leaves the file neither old nor new, and
    // the kept copy is what counts.
    const struct {
        const char* name;
        rlim_t sizeLimit;     // RLIM_INFINITY, or where a write stops as on a full disk
        bool killedAtLimit;   // the writer is killed there rather than told
        bool commit;          // the writer commits, or only closes the file
        const char* error;    // after the file's name; "" when the write succeeds
        const std::string* after;
        size_t keptCopies;
    } cases[] = {
        {"written whole", RLIM_INFINITY, false, true, "", &written, 0},
        {"closed without a commit", RLIM_INFINITY, false, false, "", &old, 0},
        {"out of room part way", 30000, false, true, ": Write error\nFile too large\nThe file was put back as it was.",
         &old, 0},
        {"killed part way", 30000, true, true, nullptr, nullptr, 1},
        {"killed while its copy is made", 5000, true, true, nullptr, &old, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = TestSupport::MakeScratchFolder("inplace");
        const auto path = folder / "system.ovl";
        WriteBytes(path.string(), old);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        // Without write permission on the folder no file can be created or renamed in it, though
        // the file itself can still be written.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // A child is used because it gives up its right to pass over permissions and, in two
        // cases, is killed by the size limit; neither must happen to the test program.
        const TestSupport::ChildOutcome outcome = TestSupport::RunInChild([&]() -> std::string {
            if (!TestSupport::KeepToPermissions())
                return "skip: root cannot give up passing over permissions";
            const TestSupport::FileSizeLimit full(c.sizeLimit, c.killedAtLimit);
            // The prefix tells a run that succeeded with an empty message from a skip, or from a
            // child that died before it could answer.
            return "said: " + WriteOver(path, written, c.commit);
        });
        // Permissions are restored before the skip and before any check that can end the test,
        // since a folder without write permission could not be emptied afterwards.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        if (outcome.said.starts_with("skip: "))
            GTEST_SKIP() << outcome.said;
        // This branch must come first: error is null in these cases and would be dereferenced in
        // the other one.
        if (c.killedAtLimit) {
            EXPECT_EQ(outcome.signal, SIGXFSZ) << outcome.said;
        } else {
            EXPECT_EQ(outcome.signal, 0);
            EXPECT_EQ(outcome.said, "said: " + (*c.error ? path.string() + c.error : std::string()));
        }
        if (c.after) {
            // Compared inside EXPECT_TRUE so that a failure prints the size and not tens of
            // thousands of bytes.
            EXPECT_TRUE(TestSupport::ReadFile(path) == *c.after) << TestSupport::ReadFile(path).size() << " bytes";
        }
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // A replacement by rename would give the path a new inode; the same number shows that the
        // original file was written to.
        EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten in place";
        EXPECT_EQ(CountEntries(folder), 1u);
        const std::vector<std::filesystem::path> kept = Platform::KeptCopiesOf(path);
        ASSERT_EQ(kept.size(), c.keptCopies);
        if (!kept.empty()) {
            EXPECT_TRUE(TestSupport::ReadFile(kept[0]) == old) << "the copy holds the file as it was";
            // The copy lies two levels below the user's data folder's "kept", in a folder of its
            // own.
            EXPECT_EQ(kept[0].parent_path().parent_path(), Platform::UserDataFolder() / "kept")
                << "where it outlives a restart";
            // Another file of the same inode, even of the same name, is not the
            // one the copy was made of.
            const auto other = TestSupport::MakeScratchFolder("inplace-other") / path.filename();
            // The hard link shares the inode and the file name but has another path, which shows
            // that copies are looked up by more than those two.
            std::filesystem::create_hard_link(path, other);
            EXPECT_TRUE(Platform::KeptCopiesOf(other).empty());
            std::filesystem::remove(other);
            // Saved whole again: said once, and the copy is no longer named.
            TestSupport::MemoryStream reports;
            {
                // Messages written to the current stream are caught in memory for both saves, and
                // the inner block ends the redirection before the text is searched.
                Util::PushCurrentStream current(reports);
                EXPECT_EQ(WriteOver(path, "saved again"), "");
                EXPECT_EQ(WriteOver(path, "saved once more"), "");
            }
            const std::string told = path.string() + " was saved whole. The copy of it as it was before an earlier "
                                                     "save that did not finish, kept in " + kept[0].string();
            EXPECT_NE(reports.bytes.find(told), std::string::npos) << reports.bytes;
            // The first and last occurrence are the same, so the second save did not repeat the
            // notice.
            EXPECT_EQ(reports.bytes.find(told), reports.bytes.rfind(told)) << "said once";
            EXPECT_TRUE(Platform::KeptCopiesOf(path).empty());
            EXPECT_TRUE(std::filesystem::exists(kept[0])) << "only the user removes the copy of what they last had whole";
            EXPECT_TRUE(TestSupport::ReadFile(kept[0]) == old);
        }
    }
}

// A full disk, a full quota or a process out of files is no folder that takes
// no new file: the old file is never cut for the new one.
TEST(File, AFileOnAFullDiskIsNeverRewrittenInPlace)
{
    const auto folder = TestSupport::MakeScratchFolder("fulldisk");
    const auto path = folder / "system.ovl";
    const TestSupport::ChildOutcome outcome = TestSupport::RunInChild([&]() -> std::string {
        if (!TestSupport::MountSmallFileSystem(folder, 256 * 1024, 64))
            return "skip: no file system may be mounted here";
        const std::string old(40000, 'o');
        WriteBytes(path.string(), old);
        // No inode left, and no room.
        for (int file = 0; ::close(::open((folder / std::to_string(file)).c_str(), O_CREAT | O_WRONLY, 0600)) == 0; ++file) {
        }
        // Appending to a file that exists needs no new inode, so the remaining room can still be
        // used up after no more files can be created.
        const int filler = ::open((folder / "0").c_str(), O_WRONLY | O_APPEND);
        const std::string block(4096, 'f');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
        const std::string error = WriteOver(path, std::string(60000, 'n'));
        // The child compares the content itself and sends the verdict as text, because a failed
        // expectation in the child would not be counted in the parent.
        return error + (TestSupport::ReadFile(path) == old ? "|old file intact" : "|old file changed");
    });
    if (outcome.said.starts_with("skip: "))
        GTEST_SKIP() << outcome.said;
    EXPECT_EQ(outcome.said, "Cannot create " + path.string() + ".\nNo space left on device|old file intact");
}

// Five lines with CR LF ends. The last two are the closing lines that a continued report must keep
// at the end.
const char* const existingReport =
    "<html>\r\n"
    "    <body>\r\n"
    "        <p>First run.</p>\r\n"
    "    </body>\r\n"
    "</html>\r\n";

// UPDATE writes straight to the file, so no commit is needed. The new box goes in after the first
// paragraph at its indentation, and the closing lines appear once. Report also capitalises the
// message and adds the full stop.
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

// With no closing lines to step back over, the text goes to the very end, indentation included,
// and no closing tags are made up.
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
        // Moves to the end of the existing content, in bits; the writer must then leave out the
        // declaration it would put at the start of a new file.
        file.SetPosition(file.GetSize() * 8);
        file.GetWriter().WriteElement("a", "x");
    }
    EXPECT_EQ(TestSupport::ReadFile(path), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n    <a>x</a>\r\n");
}

}  // namespace
