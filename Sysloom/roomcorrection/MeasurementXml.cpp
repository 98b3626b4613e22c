// The "measurement" element of a document: one "layout" per measurement layout,
// one "output" per channel it measured, the samples as six hexadecimal digits
// each (24-bit two's complement of the sample times 2^24) or read from a
// sample file that the "path" attribute names.

#include "roomcorrection/Measurement.h"

#include "roomcorrection/SampleFile.h"

#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Stream.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Tulme {

namespace {

// Turns the "measurement" element into channel records and back. On reading, ReadXml creates the
// measurement and passes its layout elements to ReadLayout, which checks the indices and rate,
// gets the samples from the element's text or a named file, and fills the record that Resolve
// gives. One set of filled records is shared by all layouts, so that repeats are noticed. A bad
// index or malformed sample text throws and ends the whole read, while a problem with a single
// channel is reported and reading goes on. WriteXml embeds the samples as text, including those
// that came from a file.
constexpr double sampleScale = 16777216.0;  // 2^24
// The text holds -0.5 up to just under 0.5.
constexpr double lowestSample = -0.5;
// One step below 0.5, which becomes 0x7fffff. A sample of exactly 0.5 would become 0x800000 and
// read back as -0.5.
constexpr double highestSample = 0.5 - 1.0 / sampleScale;

// Sets limited when a sample had to be changed but never clears it, so the caller must start it at
// false.
Util::String SampleText(const std::vector<double>& samples, bool& limited)
{
    Util::String text(samples.size() * 6, '0');
    char digits[16];
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double x = samples[i];
        // Written as a negation so that NaN, which fails both comparisons, also lands here. It
        // becomes 0, while infinities go to the nearer end of the range.
        if (!(x >= lowestSample && x <= highestSample)) {
            limited = true;
            x = std::isnan(x) ? 0.0 : std::clamp(x, lowestSample, highestSample);
        }
        // The conversion drops the fraction towards zero, and the mask keeps the low 24 bits of a
        // negative value: -0.25 gives -4194304, written as c00000.
        const std::int64_t value = std::int64_t(x * sampleScale);
        std::snprintf(digits, sizeof digits, "%06x", unsigned(value & 0xFFFFFF));
        text.replace(i * 6, 6, digits, 6);
    }
    return text;
}

std::vector<double> ParseSampleText(const Util::String& joined)
{
    // White space is dropped before grouping, so line breaks and indentation may fall anywhere,
    // even inside a six-digit group.
    Util::String text;
    for (char ch : joined)
        if (!Util::IsWhiteSpace(ch))
            text += ch;
    // Empty text passes this test and yields no samples, which ReadLayout then reports as an empty
    // channel.
    if (text.size() % 6 != 0)
        throw Util::Exception("Invalid measurement data");
    std::vector<double> samples(text.size() / 6);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Util::String group = "0x" + text.substr(i * 6, 6);
        int value = 0;
        if (!Util::TryParseInt(group.c_str(), value))
            throw Util::Exception(Util::String::Format("Invalid measurement data \"%s\".", group.c_str()).c_str());
        // Bit 23 is the sign: c00000 parses as 12582912, becomes -4194304 here and ends as -0.25.
        if (value & 0x800000)
            value -= 0x1000000;
        samples[i] = value / sampleScale;
    }
    return samples;
}

// The samples of a sample file, or none after the warning; the user may then
// pick another file, which is read by the same rules except the folder rule.
std::vector<double> ReadNamedSamples(const Util::XMLElement& element, const char* name)
{
    // The folder of the file the element was read from, else of the open document.
    Util::FileName document = element.GetFileName();
    if (document.empty() || document == Util::FileName("<no file>"))
        document = GetModelDocument().GetPathName();
    const bool hasFile = !document.empty();
    const Util::String folder = hasFile ? Util::String(document.GetDirectory()) : Util::String();
    Util::String shown = hasFile ? Util::String(Util::FileName(folder, name)) : Util::String(name);
    Util::String chosen;
    // The first attempt reads the named file, the second the one the user picked. A failure of the
    // second is warned about too, but not followed by another prompt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // Resolving the name stands inside the try as well, so a name that is refused gets the
            // same warning and the same chance to pick another file.
            return ReadSampleFile(attempt == 0 ? ResolveSampleFile(folder, name) : chosen);
        } catch (const Util::Exception& error) {
            Util::Warning("Could not read measurement data file\n%s.\n%s", shown.c_str(), error.GetMessage());
        }
        if (attempt == 0) {
            chosen = GetModelPrompt().ChooseMeasurementFile(shown);
            if (chosen.empty())
                break;
            // The second warning must name the file the user picked, not the one from the
            // document.
            shown = chosen;
        }
    }
    return {};
}

}  // namespace

CMeasurement* CMeasurement::ReadXml(const Util::XMLElement& element)
{
    const char* name = element.GetAttribute("name");
    // A document that fails part way leaves no half-read measurement behind.
    std::unique_ptr<CMeasurement> measurement(Create(name ? name : ""));
    // The channels read so far: a file may give one twice.
    std::set<const CChannelRecord*> read;
    // The same set goes to each layout element, so a channel is recognised as a repeat even when
    // the document gives its layout twice.
    for (auto layout = element.Children("layout"); layout != element.End(); ++layout)
        measurement->ReadLayout(*layout, read);
    // The caller takes over ownership of the finished measurement.
    return measurement.release();
}

void CMeasurement::ReadLayout(const Util::XMLElement& element, std::set<const CChannelRecord*>& read)
{
    const int layout = ReadIntAttribute(element, "index").value_or(-1);
    // Checked against the largest possible number of layouts, not the current system's. A document
    // made for a system with more layouts therefore still loads, and the surplus is reported
    // below.
    if (layout < 0 || layout >= CLayout::maxLayouts)
        throw Util::Exception("Illegal room correction data -- bad layout number");

    for (auto it = element.Children("output"); it != element.End(); ++it) {
        const Util::XMLElement& output = *it;
        const int channel = ReadIntAttribute(output, "channel").value_or(-1);
        if (channel < 0 || channel >= CLayout::channelCount)
            throw Util::Exception("Illegal room correction data -- bad channel number");
        const int power = ReadIntAttribute(output, "power").value_or(0);
        const int snr = ReadIntAttribute(output, "SNR").value_or(0);
        const double rate = ReadRealAttribute(output, "Fs").value_or(0.0);
        // Told here unless the reader of a sample file told why already.
        const auto tell = [&](const Util::String& what, bool told = false) {
            const Util::String text = Util::String::Format("Measurement \"%s\", layout %d, channel %d: %s",
                                                           name.c_str(), layout, channel, what.c_str());
            if (!told)
                Util::ReportWarning(text.c_str());
            // The note goes to the document even when the user has already been warned, so the
            // loss stays on record there.
            GetModelDocument().NoteLeftOut(text);
        };
        const auto leftEmpty = [&](const char* reason, bool told = false) {
            tell(Util::String::Format("%s, so the channel is left empty.", reason), told);
        };
        // This only reports. The record is still filled below, but WriteXml passes over it because
        // it visits just the layouts and channels the system has. The count is tested first so
        // that At is not asked for a layout beyond it.
        if (layout >= CLayout::GetCount() || !CLayout::At(layout).HasChannel(channel))
            tell("the system has no loudspeaker for it, so the channel is not kept.");
        for (const char* attribute : {"SNR", "power"})
            if (!output.GetAttribute(attribute))
                tell(Util::String::Format("the %s is missing, so it reads as 0.", attribute));
        // Tested before the samples are fetched, so the user is not asked to find a file for a
        // channel that would be dropped anyway. A missing rate reads as 0.
        if (!IsAcceptable(0, rate)) {
            leftEmpty("the sample rate is missing or not between 1000 and 192000 Hz");
            continue;
        }
        const char* path = output.GetAttribute("path");
        const std::vector<double> samples = path ? ReadNamedSamples(output, path) : ParseSampleText(output.GetText());
        if (samples.size() > std::size_t(maxSamples)) {
            leftEmpty("more than 65536 samples");
            continue;
        }
        if (samples.empty()) {
            leftEmpty(path ? "its sample file could not be read" : "it holds no samples", path != nullptr);
            continue;
        }
        CChannelRecord* record = Resolve(layout, channel);
        // Compares records by address, so two layout and channel pairs that resolve to one record
        // count as a repeat. Only outputs that passed the checks above are entered, so a rejected
        // first one does not block a good second one.
        if (!read.insert(record).second) {
            tell("the channel is given twice; the second is left out.");
            continue;
        }
        record->samples = samples;
        record->Fs = rate;
        record->SNR = snr;
        record->power = power;
    }
}

void CMeasurement::WriteXml(Util::XHTML::Writer& writer) const
{
    Util::XHTML::Element element(writer, "measurement", Util::XHTML::Attributes("name", name));
    for (int layout = 0; layout < CLayout::GetCount(); ++layout) {
        const CLayout& record = CLayout::At(layout);
        Util::XHTML::Element layoutElement(writer, "layout",
                                           Util::XHTML::Attributes("index", Util::String::Format("%d", layout)));
        writer.WriteComment(record.GetName().c_str());
        bool written = false;
        for (int k = 0; k < CLayout::channelCount; ++k) {
            const CChannelRecord& channel = GetChannelRecord(layout, k);
            // A shared channel is left out here. If one record were written under two layouts, the
            // reader would report the second as given twice.
            if (!record.HasChannel(k) || !channel.IsMeasured() || CLayout::IsSharedChannel(layout, k))
                continue;
            bool limited = false;
            const Util::String text = SampleText(channel.samples, limited);
            if (limited)
                Util::Warning("Measurement \"%s\", %s %s: samples outside -0.5 to 0.5 were limited to that range.",
                              name.c_str(), record.GetName().c_str(), record.GetChannelName(k).c_str());
            Util::XHTML::Attributes attributes;
            // Six significant digits are enough for a sixteenth of the usual card rates: 44100 /
            // 16 is written as 2756.25 without loss.
            attributes["Fs"] = Util::String::Format("%g", channel.Fs);
            attributes["SNR"] = Util::String::Format("%d", channel.SNR);
            attributes["channel"] = Util::String::Format("%d", k);
            attributes["power"] = Util::String::Format("%d", channel.power);
            writer.WriteElement("output", text.c_str(), attributes);
            writer.WriteComment(Util::String::Format("%s %s", CLayout::GetSharedName(layout, k).c_str(),
                                                     record.GetChannelName(k).c_str())
                                    .c_str());
            written = true;
        }
        if (!written)
            writer.WriteComment("No channels measured in this layout");
    }
}

}  // namespace Tulme
