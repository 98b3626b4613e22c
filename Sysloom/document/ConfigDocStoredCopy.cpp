// The compressed copy of the system that controllers keep, so that a fetch
// on another computer can rebuild the diagram without the document file: the
// system part and the pages reached, deflated, after its 32-bit little-endian
// length. It is made in memory, so nothing is left behind when it fails.

#include "document/ConfigDoc.h"
#include "document/DocumentBounds.h"
#include "document/DocumentIds.h"
#include "document/DocumentParts.h"
#include "document/ReportCollector.h"

#include "foundation/BufferStream.h"
#include "foundation/Compress.h"
#include "foundation/Exception.h"
#include "document/WriterVersion.h"
#include "foundation/XHTML.h"
#include "model/products/MainWindowPages.h"
#include "model/products/MemoryAreas.h"
#include "model/products/Product.h"

namespace {

constexpr std::size_t kLengthBytes = 4;

Util::XHTML::Attributes CopyRootAttributes()
{
    Util::XHTML::Attributes attributes("configversion", WriterVersionText());
    attributes["schema"] = Util::String::Format("%d", kDocumentSchema);
    return attributes;
}

// The first error the copy met, as the exception that refuses it.
[[noreturn]] void ThrowFirstError(const ReportCollector& reports)
{
    for (const ReportCollector::Entry& entry : reports.entries)
        if (entry.level == Util::Stream::LEVEL_ERROR)
            throw Util::Exception(entry.text.c_str());
    throw Util::Exception("The stored copy of the document could not be written.");
}

}  // namespace

void CConfigDoc::WriteToBuffer(Util::Buffer& buffer)
{
    // What is reported while the copy is written is told afterwards, never
    // written into the copy.
    ReportCollector reports;
    Util::BufferStream text(0, Util::Stream::CREATE | static_cast<unsigned>(Util::Stream::FORMAT_XML));
    {
        Util::PushCurrentStream collect(reports);
        Util::XHTML::Writer& writer = text.GetWriter();
        DocumentIds ids;
        Util::XHTML::Element root(writer, "document", CopyRootAttributes());
        WriteSystem(writer, ids);
        Util::XHTML::Element state(writer, "State");
        writer.WriteElement("LastPage", Util::String::Format("%d", GetMainWindowPages().GetLastDonePage()).c_str());
    }
    text.Close();
    if (reports.HasErrors())
        ThrowFirstError(reports);
    // A fetch reads the copy back as a document, no larger than it inflates.
    if (const Util::String refusal = DocumentBounds::Current().Refusal(text, kLargestInflatedDocument);
        !refusal.empty())
        throw Util::Exception(
            Util::String::Format("The stored copy of the document would not be read back: %s", refusal.c_str()).c_str());
    Util::Buffer compressed;
    Util::CompressBuffer(text, compressed, true);
    buffer = std::move(compressed);
    reports.Replay(Util::GetCurrentStream());
}

Util::Buffer CConfigDoc::GetStoredCopy()
{
    Util::Buffer compressed;
    WriteToBuffer(compressed);
    return compressed;
}

Util::Buffer CConfigDoc::GetStoredRecord()
{
    const Util::Buffer compressed = GetStoredCopy();
    const auto length = static_cast<std::uint32_t>(compressed.size());
    Util::Buffer record(kLengthBytes + compressed.size());
    for (std::size_t i = 0; i < kLengthBytes; ++i)
        record[i] = static_cast<unsigned char>(length >> (8 * i));
    std::copy(compressed.begin(), compressed.end(), record.begin() + kLengthBytes);
    return record;
}
