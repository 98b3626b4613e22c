/*
 * Checks stream features over memory and files: line reading, bit positions, the cache window, XML
 * reports and temporary files. Most tests fill a BufferStream, work on it and compare its text at
 * the end. SetPosition, MapBits and MarkCacheModified count in bits, while GetPosition, Skip and
 * StepBack count in bytes, so many arguments are written as a byte number times 8.
 */
#include "foundation/BufferStream.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/XML.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Util::BufferStream;
using Util::Stream;
using Util::String;

// A read-write stream over text held in memory.
std::unique_ptr<BufferStream> Holding(const std::string& bytes)
{
    auto stream = std::make_unique<BufferStream>(0, Stream::UPDATE);
    stream->Write(bytes.data(), bytes.size());
    // Writing leaves the position at the end, so it goes back for the reads that follow.
    stream->SetPosition(0);
    return stream;
}

TEST(BufferStream, HoldsExactlyWhatWasWritten)
{
    // The format shares one number with the open mode. It adds nothing to the bytes written
    // directly.
    BufferStream xml(0, Stream::CREATE | static_cast<unsigned>(Stream::FORMAT_XML));
    xml.Write("abc", 3);
    xml.Close();
    EXPECT_EQ(xml.GetText(), "abc");

    BufferStream zeros(16, Stream::UPDATE);
    EXPECT_EQ(zeros.GetByteSize(), 16u);
    // The leading 1 shows that the read really overwrites the buffer. Passing a count makes a
    // short read acceptable: 16 of 20 bytes.
    char bytes[20] = {1};
    std::size_t got = 0;
    zeros.Read(bytes, sizeof bytes, &got);
    EXPECT_EQ(got, 16u);
    EXPECT_EQ(std::string(bytes, 16), std::string(16, '\0'));

    // Bit 32 is byte 4, so the result is 4 zeros, the 2 new bytes and the 10 zeros that remain of
    // 16.
    zeros.SetPosition(4 * 8);
    zeros.Write("xy", 2);
    zeros.Close();
    EXPECT_EQ(zeros.GetText(), std::string(4, '\0') + "xy" + std::string(10, '\0'))
        << "writing in the middle keeps the bytes after it";
    EXPECT_EQ(BufferStream(0, Stream::UPDATE).GetText(), "");
}

TEST(StreamLines, EveryLineEndCountsOnceAndTheLineNumberFollows)
{
    // CR LF is one line end and a lone CR is another: in "b\r\r\nc" the first CR ends "b" and the
    // CR LF ends an empty line. A line end at the close of the text starts no further line. A zero
    // byte cuts the line there, and the rest up to the line end is dropped. The long rows check
    // that a line comes back whole whatever its length.
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"one\r\ntwo\nthree", {"one", "two", "three"}},
        {"\r", {""}},
        {"a\n\nb\r\r\nc\n", {"a", "", "b", "", "c"}},
        {std::string(79, 'x') + "\r\nnext", {std::string(79, 'x'), "next"}},
        {std::string(80, 'y') + "\r\n", {std::string(80, 'y')}},
        {std::string(200, 'z') + "\nlast", {std::string(200, 'z'), "last"}},
        {std::string("ab\0cd\nef", 8), {"ab", "ef"}},
        {std::string("\0\0\0\nx", 5), {"", "x"}},
        {"", {}},
    };
    for (const auto& entry : cases) {
        auto stream = Holding(entry.bytes);
        std::vector<std::string> lines;
        String line;
        while (stream->ReadLine(line))
            lines.push_back(line);
        EXPECT_EQ(lines, entry.lines) << testing::PrintToString(entry.bytes);
        // Numbering starts at 1, so after three lines it stands at 4.
        EXPECT_EQ(stream->GetLineNumber(), static_cast<int>(entry.lines.size()) + 1);
        EXPECT_EQ(stream->GetPosition(), entry.bytes.size());
    }
}

TEST(StreamPosition, StepsSkipsAndScopedBitPositions)
{
    auto stream = Holding("0123456789");
    stream->Skip(4);
    EXPECT_EQ(stream->GetPosition(), 4u);
    stream->StepBack(3);
    EXPECT_EQ(stream->GetPosition(), 1u);
    // From byte 1, two back would fall before the start and ten on would reach 11 of 10. Both
    // throw and leave the position alone.
    EXPECT_THROW(stream->StepBack(2), Util::Exception);
    EXPECT_THROW(stream->Skip(10), Util::Exception);
    EXPECT_EQ(stream->GetPosition(), 1u);
    {
        // Bit 59 is byte 7, bit 3. Leaving the block restores bit 8, which is byte 1.
        Stream::PushBitPosition at(*stream, 8 * 7 + 3);
        EXPECT_EQ(stream->GetPosition(), 7u);
        EXPECT_EQ(stream->GetBitOffset(), 3u);
    }
    EXPECT_EQ(stream->GetBitPosition(), 8u);
    EXPECT_THROW(Stream::PushBitPosition(*stream, 8 * 11), Util::Exception);
    EXPECT_EQ(stream->GetOpenMode(), Stream::UPDATE);
    EXPECT_TRUE(stream->IsWritable());
    EXPECT_FALSE(BufferStream(0, Stream::OPEN).IsWritable());
}

TEST(StreamCache, MappedBitsAreReadInPlaceAndWrittenBackOnlyWhenMarked)
{
    auto stream = Holding("ABCDEFGH");
    // Bits 20 to 31 lie in bytes 2 and 3. The pointer goes to the byte that holds the first bit,
    // not to the bit itself.
    unsigned char* bytes = stream->MapBits(2 * 8 + 4, 12);
    EXPECT_EQ(bytes[0], 'C');
    EXPECT_TRUE(stream->IsInCache(3 * 8, 8));
    EXPECT_EQ(stream->GetCacheWindowSize(), Stream::cacheSize);

    // Changed without being marked, so later reads see it but the flush must not store it.
    bytes[0] = 'c';
    String text;
    stream->SetPosition(0);
    stream->ReadLine(text);
    EXPECT_EQ(text, "ABcDEFGH") << "reads see the window";
    stream->SetPosition(3 * 8);
    // This write falls inside the window and marks only its own byte, so "d" is stored while the
    // "c" beside it is lost.
    stream->Write("d", 1);
    stream->FlushCache();
    EXPECT_EQ(stream->GetText(), "ABCdEFGH") << "a write into the window goes back; an unmarked change does not";

    // Both bytes are marked this time, and their changes must survive the mapping of a distant
    // byte that follows.
    bytes = stream->MapBits(2 * 8, 16);
    bytes[0] = 'c';
    bytes[1] = 'd';
    stream->MarkCacheModified(2 * 8, 16);
    stream->MapBits(20 * 8, 8)[0] = '!';  // beyond the end: zeros up to it
    stream->MarkCacheModified(20 * 8, 8);
    stream->Close();
    EXPECT_EQ(stream->GetText(), std::string("ABcdEFGH") + std::string(12, '\0') + "!");

    const auto file = TestSupport::MakeScratchFolder("cache-cut") / "data.bin";
    TestSupport::WriteFile(file, "ABCDEFGH");
    {
        Util::File cut(file.c_str(), Stream::UPDATE);
        cut.MapBits(6 * 8, 8)[0] = 'g';
        cut.MarkCacheModified(6 * 8, 8);
        cut.SetPosition(4 * 8);
        // The cut is at byte 4, before the changed byte 6. Writing the window back on Close must
        // not make the file longer again.
        cut.Truncate();
        cut.Close();
    }
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ABCD") << "a byte changed beyond a cut stays cut";

    BufferStream readOnly(4, Stream::OPEN);
    readOnly.MapBits(0, 8);
    EXPECT_EQ(readOnly.GetCacheWindowSize(), 4u) << "a read-only window ends at the stream's end";
}

TEST(StreamReports, NameTheElementsFileLineAndColumn)
{
    const auto folder = TestSupport::MakeScratchFolder("xml-reports");
    TestSupport::WriteFile(folder / "settings.xml", "<?xml version=\"1.0\"?>\n<root>\n    <item/>\n</root>\n");
    Util::XMLDoc document;
    document.Load((folder / "settings.xml").c_str());
    const Util::XMLElement item = document.GetRoot().FindChild("item");

    BufferStream out(0, Stream::UPDATE | static_cast<unsigned>(Stream::FORMAT_TEXT));
    // The report counters belong to the whole process, so only the difference counts.
    const auto before = Util::GetReportCounts();
    out.ReportXmlErrorF(item, "bad %s", "value");
    {
        Util::PushCurrentStream current(out);
        Util::ReportXmlWarning(item, "odd");
        // A document parsed from text has no file to name, so the report says so.
        Util::XMLDoc fragment;
        fragment.Parse("<a/>");
        Util::ReportXmlInfo(fragment.GetRoot(), "parsed");
    }
    out.Close();
    const std::string name = (folder / "settings.xml").string();
    EXPECT_EQ(std::string(out.GetText()), "Error:   [" + name + " line 3 column 5] <item>: bad value.\r\n\r\n"
                             "Warning: [" + name + " line 3 column 5] <item>: odd.\r\n\r\n"
                             "[<no file> line 1 column 1] <a>: parsed.\r\n");
    EXPECT_EQ(Util::GetReportCounts().errors, before.errors + 1);
}

TEST(TemporaryFile, IsCreatedReadWriteAndGoneOnceClosed)
{
    Util::File file;
    file.OpenTemporary("tmp", "part");
    // The name is copied while the file is open, to ask for it again after closing has removed the
    // file.
    const Util::FileName name = file.GetName();
    EXPECT_TRUE(name.Exists());
    // The first argument becomes the extension and the second the end of the base name.
    EXPECT_NE(name.GetFileName().find("-part.tmp"), String::npos) << name;
    file.Write("data", 4);
    file.SetPosition(0);
    char back[4];
    file.Read(back, 4);
    EXPECT_EQ(std::string(back, 4), "data");
    file.Close();
    EXPECT_FALSE(name.Exists());
}

}  // namespace
