/*
 * Maps a timestamp to and from XML through option lists bound to the object's own fields. The form
 * decides which elements are bound, so it must be set before AddOptions runs. Reading picks the
 * form from the child elements present, lets the options fill the fields, then turns them into a
 * frame count with SetSeconds or SetHMSF. Writing goes the other way, from the frame count to a
 * label whose elements it writes itself.
 */
#include "foundation/SMPTETimestamp.h"

#include "foundation/Options.h"
#include "foundation/Stream.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"

namespace AudioUtil {
namespace {

using FrameRateOption = Util::EnumOption<SMPTETimestamp::FrameRate>;
using ByteOption = Util::NumericOption<unsigned char, 255>;

// The texts the frame-rate element accepts; the first name of each rate is the
// one written.
const Util::Vector<FrameRateOption::NameValue>& FrameRateNames()
{
    // A bare "29.97" reads as non-drop, but it stands after "29.97 NDF" so that the longer name is
    // the one written.
    static const Util::Vector<FrameRateOption::NameValue> names = {
        {"23.976", SMPTETimestamp::Fps23_976}, {"23.98", SMPTETimestamp::Fps23_976},
        {"24", SMPTETimestamp::Fps24},         {"24.0", SMPTETimestamp::Fps24},
        {"24.00", SMPTETimestamp::Fps24},      {"25", SMPTETimestamp::Fps25},
        {"25.0", SMPTETimestamp::Fps25},       {"25.00", SMPTETimestamp::Fps25},
        {"29.97 NDF", SMPTETimestamp::Fps29_97}, {"29.97 DF", SMPTETimestamp::Fps29_97DF},
        {"29.97", SMPTETimestamp::Fps29_97},   {"30", SMPTETimestamp::Fps30},
        {"30.0", SMPTETimestamp::Fps30},       {"30.00", SMPTETimestamp::Fps30},
        {"50", SMPTETimestamp::Fps50},         {"50.0", SMPTETimestamp::Fps50},
        {"50.00", SMPTETimestamp::Fps50},      {"59.94", SMPTETimestamp::Fps59_94},
        {"60", SMPTETimestamp::Fps60},         {"60.0", SMPTETimestamp::Fps60},
        {"60.00", SMPTETimestamp::Fps60},
    };
    return names;
}

void AddRequired(Util::Options& options, const char* name, const Util::Option& option)
{
    // The flag goes on the entry Add returns, since the option passed in is const.
    options.Add(name, option, "")->flags |= Util::Option::REQUIRED;
}

}  // namespace

// The options hold pointers to this object's fields, so the object must outlive their use.
void SMPTETimestamp::AddOptions(Util::Options& options)
{
    if (form == FormTime) {
        AddRequired(options, "hours", ByteOption(&timeHours, 0, 0, 23));
        AddRequired(options, "minutes", ByteOption(&timeMinutes, 0, 0, 59));
        // The seconds are a double and may carry a fraction; hours and minutes are whole bytes.
        AddRequired(options, "seconds", Util::DoubleOption(&timeSeconds, 0, 0, 60));
    } else if (form == FormSMPTE) {
        AddRequired(options, "SMPTE-hours", ByteOption(&labelHours, 0, 0, 23));
        AddRequired(options, "SMPTE-minutes", ByteOption(&labelMinutes, 0, 0, 59));
        AddRequired(options, "SMPTE-seconds", ByteOption(&labelSeconds, 0, 0, 59));
        AddRequired(options, "SMPTE-frames", ByteOption(&labelFrames, 0, 0, 59));
        // Unlike the label fields it is not marked as required.
        options.Add("sample-offset", Util::DoubleOption(&sampleOffset, 0, 0, 160), "");
    } else {
        // With no form chosen the names are still registered, but bound to no field.
        for (const char* name : {"hours", "minutes", "seconds", "SMPTE-hours", "SMPTE-minutes", "SMPTE-seconds",
                                 "SMPTE-frames", "sample-offset"})
            options.Add(name, Util::NullOption(), "");
    }
    options.Add("frame-rate", FrameRateOption(&frameRate, Fps23_976, FrameRateNames()), "");
    options.Add("drop-frame", Util::NullOption(), "");
}

void SMPTETimestamp::WriteXml(Util::XHTML::Writer& writer)
{
    Util::Options options;
    // Leaves the label and time names unbound, so the options do not supply their values; the
    // label is written by hand below. The object stays in this form afterwards.
    form = FormAny;
    AddOptions(options);
    std::uint8_t label[4];
    FramesToHMSF(frames, label);
    labelHours = label[0];
    labelMinutes = label[1];
    labelSeconds = label[2];
    labelFrames = label[3];
    options.WriteXml(writer, "values in SMPTE timecode", true);
    const char* names[] = {"SMPTE-hours", "SMPTE-minutes", "SMPTE-seconds", "SMPTE-frames"};
    for (int i = 0; i < 4; ++i)
        writer.WriteElement(names[i], Util::String::Format("%d", label[i]).c_str());
    // A negative offset is written as 0, because converting a negative double to unsigned can be
    // undefined.
    writer.WriteElement("sample-offset",
                        Util::String::Format("%u", static_cast<unsigned>(sampleOffset > 0 ? sampleOffset : 0)).c_str());
}

bool SMPTETimestamp::ReadXml(const Util::XMLElement& parent, std::uint32_t rate)
{
    // Kept even when there is no timestamp element.
    sampleRate = rate;
    const Util::XMLElement timestamp = parent.FindChild("timestamp");
    if (timestamp.IsNull())
        return false;
    auto has = [&timestamp](const char* name) { return !timestamp.FindChild(name).IsNull(); };
    // The clock time wins when both sets of elements are complete.
    if (has("hours") && has("minutes") && has("seconds"))
        form = FormTime;
    else if (has("SMPTE-hours") && has("SMPTE-minutes") && has("SMPTE-seconds") && has("SMPTE-frames"))
        form = FormSMPTE;
    else
        Util::ReportXmlError(timestamp, "Not all Timecode elements specified");
    Util::Options options;
    AddOptions(options);
    // Also fills frameRate, which both conversions below depend on, so it must come first.
    options.ReadXml(timestamp, false, true);
    // The label is packed with hours in the lowest byte: 01:02:03:04 becomes 0x04030201.
    if (form == FormTime)
        SetSeconds(timeHours * 3600.0 + timeMinutes * 60.0 + timeSeconds);
    else
        SetHMSF(static_cast<std::uint32_t>(labelHours | labelMinutes << 8 | labelSeconds << 16 | labelFrames << 24));
    return true;
}

}  // namespace AudioUtil
