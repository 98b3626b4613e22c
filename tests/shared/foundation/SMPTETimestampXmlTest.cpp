/*
 * Checks how an SMPTETimestamp passes through XML and through command options. One test writes a
 * value inside an element opened by the caller, compares the text and reads it back. Two more feed
 * small documents to ReadXml, which is given the parent element, and check either the resulting
 * form, rate and frame count or the exact error message. The last binds a value to an Options
 * object and sets the rate by its text. The tests that expect warnings or errors push a
 * MemoryStream as the current stream, so reports land there.
 */
#include "foundation/SMPTETimestamp.h"

#include "foundation/Exception.h"
#include "foundation/Options.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"
#include "MemoryStream.h"
#include "ReportText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using AudioUtil::SMPTETimestamp;
using TestSupport::MemoryStream;
using TestSupport::Thrown;
using TestSupport::WithoutCR;

namespace {

// Adjacent literals join into one string. The order and spelling matter: both the refusal messages
// and the option's value name are compared with this exact text, so a new rate name has to be
// added here too.
const char* const allRateNames = "23.976|23.98|24|24.0|24.00|25|25.0|25.00|29.97 NDF|29.97 DF|29.97|30|30.0|30.00|"
                                 "50|50.0|50.00|59.94|60|60.0|60.00";

}  // namespace

// Drop-frame labels skip two numbers in every minute except each tenth one: an hour has 30 * 3600
// = 108000 labels less 54 * 2 = 108, so frame 107892 carries the label 1:00:00:00.
TEST(SMPTETimestampXml, WritesTheLabelOfTheFrameCount)
{
    auto value = SMPTETimestamp::FromFrames(107892, SMPTETimestamp::Fps29_97DF, 48000);
    MemoryStream stream(MemoryStream::FORMAT_XML);
    {
        Util::XHTML::Element timestamp(stream.GetWriter(), "timestamp");
        value.WriteXml(stream.GetWriter());
    }
    stream.Close();
    EXPECT_EQ(WithoutCR(stream.bytes), R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<timestamp>
    <!-- values in SMPTE timecode -->
    <frame-rate>29.97 DF</frame-rate>
    <SMPTE-hours>1</SMPTE-hours>
    <SMPTE-minutes>0</SMPTE-minutes>
    <SMPTE-seconds>0</SMPTE-seconds>
    <SMPTE-frames>0</SMPTE-frames>
    <sample-offset>27</sample-offset>
</timestamp>
)");
    // The value keeps the fraction that the XML leaves out (27 there), yet the read-back below
    // still has to compare equal.
    EXPECT_NEAR(value.GetSampleOffset(), 27.2, 1e-6);

    // What was written reads back as the same value.
    Util::XMLDoc doc;
    // Cutting at the timestamp tag removes the XML declaration, which may stand only at the very
    // start of a document and so could not follow the clip tag.
    doc.Parse("<clip>" + stream.bytes.substr(stream.bytes.find("<timestamp>")) + "</clip>");
    SMPTETimestamp read;
    ASSERT_TRUE(read.ReadXml(doc.GetRoot(), 48000));
    EXPECT_EQ(read, value);
    EXPECT_EQ(read.GetForm(), SMPTETimestamp::FormSMPTE);
}

TEST(SMPTETimestampXml, ReadsTheClockAndTheLabelForms)
{
    // In the clock case 1:02:03.5 is 3723.5 s; times 25 that is 93087.5, and with the added 0.001
    // s the cast gives 93087. In the drop-frame case the label 0:01:00:02 is frame 1800, because
    // labels 00 and 01 of that minute do not exist. The sample offset of 99 leaves the frame count
    // alone.
    const struct {
        const char* elements;
        SMPTETimestamp::Form form;
        SMPTETimestamp::FrameRate rate;
        std::uint32_t frames;
    } cases[] = {
        {"<hours>1</hours><minutes>2</minutes><seconds>3.5</seconds><frame-rate>25</frame-rate>",
         SMPTETimestamp::FormTime, SMPTETimestamp::Fps25, static_cast<std::uint32_t>(25 * (3723.5 + 0.001))},
        {"<SMPTE-hours>0</SMPTE-hours><SMPTE-minutes>1</SMPTE-minutes><SMPTE-seconds>0</SMPTE-seconds>"
         "<SMPTE-frames>2</SMPTE-frames><sample-offset>99</sample-offset><frame-rate>29.97 DF</frame-rate>",
         SMPTETimestamp::FormSMPTE, SMPTETimestamp::Fps29_97DF, 1800},
        // Without a frame rate the table's reset gives 23.976.
        {"<SMPTE-hours>0</SMPTE-hours><SMPTE-minutes>0</SMPTE-minutes><SMPTE-seconds>1</SMPTE-seconds>"
         "<SMPTE-frames>0</SMPTE-frames>",
         SMPTETimestamp::FormSMPTE, SMPTETimestamp::Fps23_976, 24},
        // Neither form complete: read with the form the value had (here none), the
        // label as it stands (cleared at construction).
        {"<frame-rate>29.97</frame-rate><drop-frame/>", SMPTETimestamp::FormAny, SMPTETimestamp::Fps29_97, 0},
    };
    for (const auto& c : cases) {
        Util::XMLDoc doc;
        doc.Parse(std::string("<clip><timestamp>") + c.elements + "</timestamp></clip>");
        SMPTETimestamp value;
        MemoryStream reports(MemoryStream::FORMAT_TEXT);
        Util::PushCurrentStream current(reports);
        ASSERT_TRUE(value.ReadXml(doc.GetRoot(), 44100)) << c.elements;
        EXPECT_EQ(value.GetForm(), c.form) << c.elements;
        EXPECT_EQ(value.GetFrameRate(), c.rate) << c.elements;
        EXPECT_EQ(value.GetFrames(), c.frames) << c.elements;
        EXPECT_EQ(value.GetSampleRate(), 44100u);
        // The drop-frame element occurs in just the incomplete case, so it tells which round must
        // produce the warning; the other rounds must not.
        const bool incomplete = std::string(c.elements).find("drop-frame") != std::string::npos;
        EXPECT_EQ(reports.bytes.find("Not all Timecode elements specified") != std::string::npos, incomplete);
    }

    // With no timestamp element ReadXml returns false and the value stays without a timecode, but
    // the sample rate passed in is still taken over.
    Util::XMLDoc none;
    none.Parse("<clip/>");
    SMPTETimestamp value;
    EXPECT_FALSE(value.ReadXml(none.GetRoot(), 48000));
    EXPECT_EQ(value.GetSampleRate(), 48000u);
    EXPECT_TRUE(value.HasNoTimecode());
}

TEST(SMPTETimestampXml, RefusedTexts)
{
    // Rates are matched as text, so 29.970 is refused although it equals 29.97 as a number. In the
    // mixed case the clock elements come first, which rules out SMPTE elements after them. Its
    // column 74 follows from the text before it: 17 characters for the two opening tags plus 16 +
    // 20 + 20 for hours, minutes and seconds. Changing that input moves the column.
    const struct {
        const char* elements;
        std::string message;
    } cases[] = {
        {"<frame-rate>29.970</frame-rate>",
         std::string("\"29.970\" does not match any of the legal values {") + allRateNames + "}"},
        {"<frame-rate>30 fps</frame-rate>",
         std::string("\"30 fps\" does not match any of the legal values {") + allRateNames + "}"},
        {"<SMPTE-hours>0</SMPTE-hours><SMPTE-minutes>0</SMPTE-minutes><SMPTE-seconds>0</SMPTE-seconds>"
         "<SMPTE-frames>60</SMPTE-frames>",
         "\"60\" is greater than the maximum 59"},
        {"<hours>0</hours><minutes>0</minutes><seconds>1</seconds><SMPTE-hours>0</SMPTE-hours>"
         "<SMPTE-minutes>0</SMPTE-minutes><SMPTE-seconds>0</SMPTE-seconds><SMPTE-frames>0</SMPTE-frames>",
         "[<no file> line 1 column 74]\n<SMPTE-hours>: Unrecognized element: expected one of {drop-frame, "
         "frame-rate, hours, minutes, seconds}."},
    };
    for (const auto& c : cases) {
        Util::XMLDoc doc;
        doc.Parse(std::string("<clip><timestamp>") + c.elements + "</timestamp></clip>");
        SMPTETimestamp value;
        MemoryStream reports(MemoryStream::FORMAT_TEXT);
        Util::PushCurrentStream current(reports);
        EXPECT_EQ(Thrown([&] { value.ReadXml(doc.GetRoot(), 48000); }), c.message) << c.elements;
    }
}

TEST(SMPTETimestampXml, FrameRateOptionTexts)
{
    // The options write straight into this value, as the rate checks after each Set show, so it is
    // declared first and outlives them.
    SMPTETimestamp value = SMPTETimestamp::FromFrames(0, SMPTETimestamp::Fps25, 48000);
    Util::Options options;
    value.SetForm(SMPTETimestamp::FormAny);
    value.AddOptions(options);
    Util::Option* rate = options.Find("frame-rate");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->valueName, allRateNames);
    // The default text is the table's first name, not the 25 fps the value was made with.
    EXPECT_EQ(rate->GetDefaultText(), "23.976");
    rate->Set("frame-rate", "29.97");
    EXPECT_EQ(value.GetFrameRate(), SMPTETimestamp::Fps29_97);
    EXPECT_EQ(rate->GetValueText(), "3");
    rate->count = 0;
    rate->Set("frame-rate", "29.97 DF");
    EXPECT_EQ(value.GetFrameRate(), SMPTETimestamp::Fps29_97DF);
    EXPECT_EQ(options.Find("hours")->valueName, "");
}
