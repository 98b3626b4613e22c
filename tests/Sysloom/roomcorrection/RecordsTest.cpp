/*
 * Exercises the measurement and profile records of room correction, which live in lists that
 * CMeasurement and CProfile keep statically. Tests fill records directly or through ReadTulmeText,
 * then compare the text, warnings, notices or counts that result. Layouts and the filter budget
 * are shared state too, so the fixture resets them around the tests. ReadTulmeText resets as well
 * before it parses, so a record pointer taken before a read is dangling after it.
 */
#include "RoomCorrectionFixture.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/RoomCorrection.h"
#include "roomcorrection/Windows.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Tulme;

namespace {

// Stands in for a plot window or a profile editor and writes its closing into a log that several
// windows can share, so a test sees the order across windows. Close only logs, and the object
// stays on the test's stack.
class FakeWindow : public CPlotMeasurementForm {
public:
    explicit FakeWindow(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
    void Close() override { log.push_back(std::string("close ") + name); }
    void OnProfileChange(int) override {}

private:
    // Held by reference, so the vector must be declared before the windows and outlive them.
    std::vector<std::string>& log;
    const char* name;
};

// Adds a loudspeaker setup in which the three bass layouts collapse into two measurement layouts,
// 0 for Music and 2-channel Movie and 1 for Multichannel Movie.
class RecordsTest : public RoomCorrectionTest {
protected:
    // Music and 2-channel Movie share configuration "L", Multichannel Movie has
    // "B": front left is alike in both records, the centre is not, and only
    // "B" feeds the front subwoofer.
    void TwoRecords()
    {
        SetBass(0, "L");
        SetBass(1, "L");
        SetBass(2, "B");
        Place(CSpeakerType::FrontLeft);
        Place(CSpeakerType::FrontCentre);
        Place(CSpeakerType::FrontCentre, true);
        // Comes last because the layouts are derived from the bass rows and loudspeakers set
        // above.
        CLayout::BuildLayouts();
    }
};

// The exact text expected from the writer, down to the final line break. A sample is six hex
// digits of 24-bit two's complement with a scale of 16777216: -0.5 gives 800000 and 0.25 gives
// 400000. The comment naming a channel follows its output element. Layout 1 has no output for
// channel 0 because that record is shared and stands under layout 0, and layout 0 has none for
// channel 3, which it does not feed. The -999 is how a profile without a target decay is written.
const char* const goldenDocument = R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<tulme>
    <profile TRT60="0.40000000" layout="0" name="Front">
        <filter Fc="45.00000000" Fe="5.20000000" Fp="4.25000000" Fr="3.50000000" G="-3.50000000" RT60="0.60000000" TRT60="0.40000000" channels="0x00000005" />
    </profile>
    <profile TRT60="-999.00000000" layout="1" name="Bare">
        <!-- No filters in this profile -->
    </profile>
    <measurement name="Living room">
        <layout index="0">
            <!-- Music/2-channel Movie (Logic) -->
            <output Fs="3000" SNR="30" channel="0" power="20">800000400000</output>
            <!-- Music/2-channel Movie (Logic)/Multichannel Movie Front left -->
            <output Fs="2756.25" SNR="18" channel="2" power="45">800000400000</output>
            <!-- Music/2-channel Movie (Logic) Front centre -->
        </layout>
        <layout index="1">
            <!-- Multichannel Movie -->
            <output Fs="3000" SNR="30" channel="2" power="20">800000400000</output>
            <!-- Multichannel Movie Front centre -->
            <output Fs="3000" SNR="30" channel="3" power="20">800000400000</output>
            <!-- Multichannel Movie Centre Sub -->
        </layout>
    </measurement>
    <measurement name="Empty">
        <layout index="0">
            <!-- Music/2-channel Movie (Logic) -->
            <!-- No channels measured in this layout -->
        </layout>
        <layout index="1">
            <!-- Multichannel Movie -->
            <!-- No channels measured in this layout -->
        </layout>
    </measurement>
</tulme>
)";

TEST_F(RecordsTest, DocumentElementsAreWrittenAndReadBack)
{
    TwoRecords();
    CMeasurement* measurement = CMeasurement::Create("Living room");
    for (int layout = 0; layout < 2; ++layout) {
        for (int k : {0, 2, 3}) {
            const bool poor = layout == 0 && k == 2;
            // SetChannel hands out the buffer for the two samples, or null when it refuses its
            // arguments. Just the centre of layout 0 gets the poor values, so one record is
            // invalid while its neighbours are valid.
            if (double* samples = measurement->SetChannel(layout, k, 2, poor ? 2756.25 : 3000.0, poor ? 18 : 30,
                                                          poor ? 45 : 20)) {
                samples[0] = -0.5;
                samples[1] = 0.25;
            }
        }
    }
    // Front left is shared: layout 1 writes into the record of layout 0.
    EXPECT_EQ(measurement->GetChannelRecord(1, 0).samples, measurement->GetChannelRecord(0, 0).samples);
    // Channels 0, 2 and 3, with channel 0 counted through the shared record.
    EXPECT_EQ(measurement->GetMeasuredCount(1), 3);
    EXPECT_EQ(measurement->GetTotalMeasuredCount(), 3 + 3);  // channel 3 is measured for layout 0's record too
    CMeasurement::Create("Empty");
    CProfile* profile = CProfile::Create(0, "Front");
    profile->SetTargetDecay(0.4);
    CBiquad& filter = *profile->GetBiquad(profile->AddBiquad());
    filter.Fc = 45;
    filter.Fr = 3.5;
    filter.Fe = 5.2;
    filter.G = -3.5;
    filter.Fp = 4.25;
    filter.RT60 = 0.6;
    filter.TRT60 = 0.4;
    // Bit 8 lies beyond the eight channels. The writer drops it, so 0x105 appears as 0x00000005
    // and reads back as 5.
    filter.channels = 0x105;
    CProfile::Create(1, "Bare");

    const std::string written = WriteTulmeText();
    EXPECT_EQ(written, goldenDocument);

    // The text already holds a tulme element, so it is parsed as it stands. The pointers and the
    // filter reference from above are invalid from here on.
    ReadTulmeText(written);
    ASSERT_EQ(CMeasurement::GetCount(), 2);
    ASSERT_EQ(CProfile::GetCount(), 2);
    const CMeasurement& read = *CMeasurement::GetAt(0);
    EXPECT_EQ(read.GetName(), "Living room");
    const CChannelRecord& centre = read.GetChannelRecord(0, 2);
    EXPECT_EQ(centre.samples, (std::vector<double>{-0.5, 0.25}));
    EXPECT_EQ(centre.Fs, 2756.25);
    EXPECT_EQ(centre.power, 45);  // power travels, so validity survives the round trip
    EXPECT_FALSE(read.IsValid(0, 2));
    EXPECT_TRUE(read.IsValid(0, 0));
    const CProfile& front = *CProfile::GetAt(0);
    EXPECT_EQ(front.GetTargetDecay(), 0.4);
    ASSERT_EQ(front.GetBiquadCount(), 1);
    EXPECT_EQ(front.GetBiquad(0)->Fc, 45);
    EXPECT_EQ(front.GetBiquad(0)->channels, 5u);
    EXPECT_EQ(front.GetBiquad(0)->GetOwner(), &front);
    EXPECT_EQ(CProfile::GetAt(1)->GetTargetDecay(), CProfile::noTargetDecay);
    // Writing the records just read must give the same text, so nothing is lost or rounded on the
    // way. The layout comments match too, because reading rebuilds the layouts from loudspeakers
    // and bass rows that the reset leaves alone.
    EXPECT_EQ(WriteTulmeText(), goldenDocument);
}

TEST_F(RecordsTest, SamplesOutsideTheTextRangeAreLimitedOncePerChannel)
{
    TwoRecords();
    CMeasurement* measurement = CMeasurement::Create("Loud");
    double* samples = measurement->SetChannel(0, 0, 3, 3000.0, 30, 20);
    samples[0] = 0.6;
    samples[1] = -0.7;
    samples[2] = 0.5;
    ReportLog log;
    const std::string text = WriteTulmeText();
    EXPECT_NE(text.find(">7fffff8000007fffff<"), std::string::npos) << text;
    ASSERT_EQ(log.At(1).size(), 1u);
    EXPECT_NE(log.At(1)[0].find("Front left"), std::string::npos);
}

TEST_F(RecordsTest, DamagedElementsFailOrReadAsDocumented)
{
    const auto output = [](const char* attributes, const char* text) {
        return std::string(R"(<measurement name="m"><layout index="0"><output )") + attributes + ">" + text +
               "</output></layout></measurement>";
    };
    // Looks the filter up anew at each call, since a read replaces the records.
    const auto firstFilter = []() -> const CBiquad& { return *CProfile::GetAt(0)->GetBiquad(0); };
    // Whether a warning holds each of the texts.
    const auto warned = [](ReportLog& log, std::initializer_list<const char*> texts) {
        const std::vector<std::string> lines = log.At(1);
        for (const char* text : texts)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; }))
                << text << " in " << ::testing::PrintToString(lines);
    };
    // A bad sample rate does not fail the read: the measurement stays and its channel is empty.
    // Other warnings, such as one for a missing SNR, may stand beside this one.
    const auto channelEmptyWithWarning = [&](ReportLog& log) {
        EXPECT_EQ(CMeasurement::GetAt(0)->GetSampleCount(0, 0), 0);
        warned(log, {"\"m\", layout 0, channel 0: the sample rate is missing or not between"});
    };
    // Document and expected message. These faults end the read with an exception: a digit that is
    // not hex, five digits where a sample needs six, and a channel outside 0 to 7 or a layout
    // outside 0 to 2. A missing number counts as a bad one.
    const std::string cases[][3] = {
        {output(R"(Fs="3000" channel="0")", "12g456"), "Invalid measurement data \"0x12g456\".", ""},
        {output(R"(Fs="3000" channel="0")", "12345"), "Invalid measurement data", ""},
        {output(R"(Fs="3000")", "000000"), "Illegal room correction data -- bad channel number", ""},
        {output(R"(Fs="3000" channel="8")", "000000"), "Illegal room correction data -- bad channel number", ""},
        {output(R"(Fs="3000" channel="-1")", "000000"), "Illegal room correction data -- bad channel number", ""},
        {R"(<measurement><layout><output Fs="3000" channel="0">000000</output></layout></measurement>)",
         "Illegal room correction data -- bad layout number", ""},
        {R"(<measurement><layout index="3"/></measurement>)", "Illegal room correction data -- bad layout number", ""},
        {R"(<measurement><layout index="-1"/></measurement>)", "Illegal room correction data -- bad layout number",
         ""},
    };
    for (const auto& c : cases) {
        Tulme::ResetRoomCorrection();
        try {
            ReadTulmeText(c[0]);
            ADD_FAILURE() << "read: " << c[0];
        } catch (const Util::Exception& error) {
            EXPECT_EQ(std::string(error.GetMessage()), c[1]) << c[0];
        }
        // ReadTulmeText has emptied the list before parsing, so a count of zero here means that
        // the half-read measurement was removed again.
        EXPECT_EQ(CMeasurement::GetCount(), 0) << "a failed read leaves no measurement: " << c[0];
    }

    // The digits may be broken over lines.
    ReadTulmeText(output(R"(Fs="3000" SNR="20" channel="7")", "800\n 000\t7ff fff"));
    // White space is skipped even inside a sample. 7fffff is 8388607, and 8388607 / 16777216 is
    // 0.5 - 1/16777216.
    EXPECT_EQ(CMeasurement::GetAt(0)->GetChannelRecord(0, 7).samples, (std::vector<double>{-0.5, 0.5 - 1.0 / 16777216}));

    // Rates that are absent, too low, not finite, too high or no number share one outcome, an
    // empty channel with a warning.
    struct Rate {
        const char* attribute;
    } rates[] = {{""}, {R"(Fs="500")"}, {R"(Fs="nan")"}, {R"(Fs="inf")"}, {R"(Fs="200000")"}, {R"(Fs="x")"}};
    for (const Rate& rate : rates) {
        ReportLog log;
        ReadTulmeText(output((std::string(rate.attribute) + R"( channel="0")").c_str(), "000000"));
        channelEmptyWithWarning(log);
    }

    // Filter attributes and what they read as. Text that is no finite number gives 0 without
    // failing the read. Channel masks may be hex, binary or decimal and keep their low eight bits,
    // so 261, which is 0x105, gives 5.
    struct Number {
        const char* attributes;
        std::function<void(const CBiquad&)> check;
    } numbers[] = {
        {R"(Fc="45.00000000" channels="0x00000105")",
         [](const CBiquad& f) {
             EXPECT_EQ(f.Fc, 45);
             EXPECT_EQ(f.channels, 5u);
         }},
        {R"(Fe="abc" G="inf" Fr="nan" RT60="2.5")",
         [](const CBiquad& f) {
             EXPECT_EQ(f.Fe, 0.0);
             EXPECT_EQ(f.G, 0.0);
             EXPECT_EQ(f.Fr, 0.0);
             EXPECT_EQ(f.RT60, 2.5);
         }},
        {R"(channels="0b101")", [](const CBiquad& f) { EXPECT_EQ(f.channels, 5u); }},
        {R"(channels="261")", [](const CBiquad& f) { EXPECT_EQ(f.channels, 5u); }},
    };
    for (const Number& number : numbers) {
        ReadTulmeText(std::string(R"(<profile layout="0" name="p"><filter )") + number.attributes + "/></profile>");
        number.check(firstFilter());
    }
    {
        // Each value the filter does not say as written is told.
        ReportLog log;
        ReadTulmeText(R"(<profile layout="0" name="p"><filter Fc="45.5" Fe="abc" G="inf" channels="261"/></profile>)");
        EXPECT_EQ(firstFilter().Fc, 45);
        warned(log, {"filter 0: the Fc \"45.5\" is not a whole number, so it reads as 45.",
                     "filter 0: the Fe \"abc\" is not a number", "filter 0: the G \"inf\" is not a number",
                     "filter 0: the Fp is missing", "filter 0: the Fr is missing", "filter 0: the RT60 is missing",
                     "filter 0: the TRT60 is missing", "the channels \"261\" name channels beyond the eighth"});
        // One for each of the seven numbers and one for the channels. The profile has no TRT60
        // either, and the exact count shows that this alone brings no warning.
        EXPECT_EQ(log.At(1).size(), 8u) << ::testing::PrintToString(log.At(1));
    }
    {
        ReportLog log;
        ReadTulmeText(R"(<measurement name="m"><layout index="0"><output Fs="3000" channel="0">000000</output>)"
                      R"(<output Fs="3000" channel="0" SNR="1" power="2">000001</output></layout></measurement>)");
        warned(log, {"\"m\", layout 0, channel 0: the SNR is missing, so it reads as 0.",
                     "\"m\", layout 0, channel 0: the power is missing, so it reads as 0.",
                     "\"m\", layout 0, channel 0: the channel is given twice; the second is left out."});
        // 000000 reads as 0.0, while the second element would have given 1/16777216.
        EXPECT_EQ(CMeasurement::GetAt(0)->GetChannelRecord(0, 0).samples, std::vector<double>{0.0}) << "the first kept";
    }
    {
        ReportLog log;
        ReadTulmeText(R"(<profile name="p" TRT60="nan"><filter channels="zz"/></profile>)");
        EXPECT_EQ(firstFilter().channels, 0u);
        warned(log, {"Profile \"p\": the TRT60 \"nan\" is not a number", "the channels \"zz\" are not a number"});
        // A profile without a layout attribute is kept with layout -1, unlike a measurement layout
        // without an index, which fails the read.
        EXPECT_EQ(CProfile::GetAt(0)->GetLayout(), -1);
        EXPECT_EQ(CProfile::GetAt(0)->GetTargetDecay(), CProfile::noTargetDecay);
    }
}

TEST_F(RecordsTest, IndicesOutsideTheRecordsAreRefused)
{
    TwoRecords();
    CMeasurement* measurement = CMeasurement::Create("m");
    // The arguments are layout, channel, sample count, sample rate, SNR and power. Null means
    // refused. The calls below pin both sides of the count limit, with 65536 accepted and 65537
    // refused, and show 999 Hz as too low and 192000 Hz as allowed.
    EXPECT_EQ(measurement->SetChannel(3, 0, 4, 3000.0, 30, 0), nullptr);
    EXPECT_EQ(measurement->SetChannel(0, 8, 4, 3000.0, 30, 0), nullptr);
    EXPECT_EQ(measurement->SetChannel(-1, 0, 4, 3000.0, 30, 0), nullptr);
    EXPECT_EQ(measurement->SetChannel(0, 0, 65537, 3000.0, 30, 0), nullptr);
    EXPECT_EQ(measurement->SetChannel(0, 0, 4, 999.0, 30, 0), nullptr);
    EXPECT_EQ(measurement->SetChannel(0, 0, 4, NAN, 30, 0), nullptr);
    EXPECT_NE(measurement->SetChannel(0, 0, 65536, 192000.0, 30, 0), nullptr);
    EXPECT_EQ(measurement->GetSamples(-1, 0), nullptr);
    EXPECT_EQ(measurement->GetSampleCount(0, 99), 0);
    EXPECT_FALSE(measurement->IsValid(5, 5));
    // Layout 2 is no current layout here: its own records, shared with nothing.
    EXPECT_NE(measurement->SetChannel(2, 1, 4, 3000.0, 30, 0), nullptr);
    EXPECT_EQ(measurement->GetSampleCount(2, 1), 4);
    measurement->ClearLayout(2);
    EXPECT_EQ(measurement->GetSampleCount(2, 1), 0);

    // A profile tied to no layout takes no filters, whatever channel is asked for. With a layout,
    // -1 is accepted, and 8 is refused as one past the last channel.
    CProfile* orphan = CProfile::Create(-1, "Orphan");
    EXPECT_FALSE(orphan->CanAddFilter(-1));
    EXPECT_FALSE(orphan->CanAddFilter(0));
    CProfile* front = CProfile::Create(0, "Front");
    EXPECT_TRUE(front->CanAddFilter(-1));
    EXPECT_FALSE(front->CanAddFilter(8));
}

TEST_F(RecordsTest, UniqueNames)
{
    EXPECT_EQ(CMeasurement::MakeUniqueName("Measurement"), "Measurement");
    CMeasurement::Create("Measurement");
    CMeasurement::Create("Measurement 2");
    EXPECT_EQ(CMeasurement::MakeUniqueName("Measurement"), "Measurement 3");
    CMeasurement::Create("measurement 3");  // names compare with case
    EXPECT_EQ(CMeasurement::MakeUniqueName("Measurement"), "Measurement 3");
    CMeasurement::Create("A measurement name19");
    // Names here hold 20 characters and this one is full, so the number replaces the last
    // character instead of being appended after a space: name19 becomes name12.
    EXPECT_EQ(CMeasurement::MakeUniqueName("A measurement name19"), "A measurement name12");

    CProfile::Create(0, "Profile");
    EXPECT_EQ(CProfile::MakeUniqueName("Profile"), "Profile 2");
    CProfile::Create(0, "TenLetters");
    // Profile names hold 10 characters. "Profile 2" fits with its space, but "TenLetters" has to
    // give up its last letter.
    EXPECT_EQ(CProfile::MakeUniqueName("TenLetters"), "TenLetter2");
}

// Deleting a record closes its windows in the order they were added, before the delete returns.
TEST_F(RecordsTest, DeletingRecordsClosesWindowsAndGivesNoticesInOrder)
{
    std::vector<std::string> closed;
    FakeWindow first(closed, "first");
    FakeWindow second(closed, "second");
    FakeWindow editor(closed, "editor");
    CMeasurement* measurement = CMeasurement::Create("m");
    measurement->AddPlotWindow(&first);
    measurement->AddPlotWindow(&second);
    delete measurement;
    EXPECT_EQ(closed, (std::vector<std::string>{"close first", "close second"}));
    EXPECT_EQ(CMeasurement::GetCount(), 0);

    NoticeLog notices;
    CProfile* profile = CProfile::Create(0, "p");
    profile->AddBiquad();
    profile->AddBiquad();
    CProfile* copy = CProfile::CreateCopy(0, "q", *profile);
    EXPECT_EQ(copy->GetBiquadCount(), 2);
    EXPECT_EQ(copy->GetBiquad(1)->GetOwner(), copy);
    profile->SetEditor(&editor);
    delete profile;
    EXPECT_EQ(closed.back(), "close editor");
    // Creating and copying a profile each give one notice, while adding or copying filters gives
    // none. On deletion the profile is announced first, then its two filters.
    EXPECT_EQ(notices.codes, (std::vector<int>{ProfileAdded, ProfileAdded, ProfileDeleting, FilterDeleting,
                                               FilterDeleting}));
    ASSERT_EQ(CProfile::GetCount(), 1);
    EXPECT_EQ(CProfile::GetAt(0), copy);

    // One reset deletes the rest and brings the budget back.
    CLayout::s_maxFilters = 52;
    CMeasurement::Create("n");
    Tulme::ResetRoomCorrection();
    EXPECT_EQ(CProfile::GetCount(), 0);
    EXPECT_EQ(CMeasurement::GetCount(), 0);
    EXPECT_EQ(CLayout::GetCount(), 0);
    EXPECT_EQ(CLayout::s_maxFilters, 60);
}

TEST_F(RecordsTest, NoticesFromAWorkerAreHandedToTheUserInterfaceThread)
{
    // Claims not to be on the user interface thread, which sends the notice through RunOnUiThread.
    // The work runs at once on the same thread, so the notice has arrived before the checks and no
    // waiting is needed.
    struct WorkerShell : FakeShell {
        bool IsUiThread() const override { return false; }
        void RunOnUiThread(const std::function<void()>& work) override
        {
            ++handOvers;
            work();
        }
        int handOvers = 0;
    } worker;
    SetModelShell(&worker);
    NoticeLog notices;
    CPlotMeasurementForm::NotifyProfileChange(FiltersBuilt);
    // The worker is a local object, so the fixture's shell goes back in before it is destroyed.
    SetModelShell(&shell);
    EXPECT_EQ(notices.codes, std::vector<int>{FiltersBuilt});
    EXPECT_EQ(worker.handOvers, 1);
}

TEST_F(RecordsTest, FilterResponse)
{
    CProfile* profile = CProfile::Create(0, "p");
    CBiquad& filter = *profile->GetBiquad(profile->AddBiquad());
    filter.Fc = 40;
    filter.Fr = 3.5;
    filter.Fe = 5.2;
    // GetResponse multiplies into the buffer. Starting from 2 shows this, as a plain overwrite
    // would leave 1 at 0 Hz.
    std::vector<double> response(512, 2.0);
    filter.GetResponse(response.data(), 512, 3000.0);
    EXPECT_NEAR(response[0], 2.0, 1e-12);  // normalised to 1 at 0 Hz
    const double pi = 3.14159265358979323846;
    // Entry 80 falls on the 40 Hz centre, which fits steps of 0.5 Hz. The gain there is the ratio
    // of the two bandwidth tangents, close to 3.5 / 5.2 = 0.673, and the starting value of 2
    // brings it to about 1.346.
    EXPECT_NEAR(response[80], 2.0 * std::tan(pi * 3.5 / 3000.0) / std::tan(pi * 5.2 / 3000.0), 1e-3);
    EXPECT_LT(response[80], response[60]);  // the cut is deepest at the mode
    std::vector<double> untouched(8, 1.0);
    // A sample rate of zero must leave the buffer as it was instead of dividing by it.
    filter.GetResponse(untouched.data(), 8, 0.0);
    EXPECT_EQ(untouched, std::vector<double>(8, 1.0));
}

}  // namespace
