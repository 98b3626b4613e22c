// The measurement run against a controller on a pseudo-terminal that measures
// a made-up room: the conversation, what lands in the measurement, the faults
// of the DSP, Stop, and the cleanup afterwards.

#include "products/RoomProduct.h"
#include "RoomWindowsFixture.h"

#include "catalogues/Roles.h"
#include "comms/OrletFile.h"
#include "document/ConfigDoc.h"
#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/SerialLog.h"
#include "model/system/BassConfig.h"
#include "platform/Clock.h"
#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "support/TestFiles.h"
#include "roomcorrection/MeasurementRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace Tulme;
using TestSupport::RoomProduct;

namespace {

constexpr const char* productIdentity = "KLV-30\rS/N 12345";

// The operation the run works in: the link on the product's terminal, a
// cancel token the test may trip, and the progress and time-outs it was given.
class RunHost : public IMeasurementRunHost {
public:
    MFCUtil::COrletFile link;
    std::string path;
    // Shared, because the run, the thread's current token and the test must all see the same
    // cancellation.
    std::shared_ptr<Util::CancelToken> token = std::make_shared<Util::CancelToken>();
    // The fields show up in the commands and results: "AT07" is sent as it stands, instance 0
    // becomes AA00, input 7 becomes AI07 and sensitivity 3 becomes %S3. The rate of 48000 gives
    // responses sampled at 48000 / 16 = 3000 Hz.
    std::optional<MeasurementSetup> setup = MeasurementSetup{"AT07", 48000, 0, 7, 3};
    std::vector<int> timeouts;
    int progress = 0;
    int connects = 0;
    int channelsMeasured = 0;

    MFCUtil::COrletFile& GetLink() override { return link; }
    void ConnectToProduct() override
    {
        // Counted so that a test can prove a refused run did not even try to open the port.
        ++connects;
        link.Open(path.c_str(), false, true);
    }
    std::shared_ptr<Util::CancelToken> GetCancelToken() override { return token; }
    void SetCancelTimeout(int milliseconds) override { timeouts.push_back(milliseconds); }
    void AdvanceProgress(int points) override { progress += points; }
    void OnChannelMeasured() override { ++channelsMeasured; }
    std::optional<MeasurementSetup> GetSetup() override { return setup; }
};

// The fixture room: two long low modes.
RoomProduct::Room MeasuredRoom()
{
    RoomProduct::Room room;
    // The modes lie 25 Hz apart, far more than the 2 Hz by which a filter may miss its mode in the
    // analysis check, so one filter cannot pass for both.
    room.modes = {{42.0, 1.3, 0.4}, {67.0, 1.0, 0.3}};
    return room;
}

// The product, its boot loader and the run, made afresh for each case; a
// Hovan-family controller's or another's (a Tavin's) DSP. The product sends
// its replies whole, so that the responses move in a few seconds.
struct Rig {
    // The host's token is the thread's, as on an operation's worker.
    explicit Rig(bool hovan = true)
        : product(simulated, loader, hovan, MeasuredRoom()),
          previousToken(Util::SetCurrentCancelToken(host.token))
    {
        host.path = simulated.SlavePath();
        simulated.SendRepliesWhole(true);
    }
    ~Rig()
    {
        // The destructor's body runs before any member is destroyed, so the link is closed while
        // the simulated product at its other end still exists, and the thread gets its former
        // token back before the host's goes.
        host.link.Close(true);
        Util::SetCurrentCancelToken(previousToken);
    }

    // The order of the members matters, as they are constructed from top to bottom and destroyed
    // in reverse. The clock, the loader and the product refer to the simulated terminal and so
    // follow it, and the run follows the host it works for.
    TestSupport::SimulatedProduct simulated{productIdentity};
    Platform::ScopedClock clock{simulated.Clock()};
    TestSupport::BootLoader loader{simulated, {}};
    RoomProduct product;
    RunHost host;
    CMeasurementRun run{host};
    ReportLog reports;
    // Declared after the host, since its initializer installs the host's token and therefore needs
    // it to exist.
    std::shared_ptr<Util::CancelToken> previousToken;
};

// Each test gets a fresh rig from SetUp. Tests with a table of cases call TearDown and SetUp
// themselves at the start of each pass, so the two must stay a matching pair that can be repeated
// within one test.
class MeasurementRunTest : public RoomCorrectionTest {
protected:
    void SetUp() override
    {
        RoomCorrectionTest::SetUp();
        // GetRetries yields a reference to the stored setting, which tests overwrite; the copy
        // taken here is put back in TearDown.
        retries = CConfigDoc::GetRetries();
        rig = std::make_unique<Rig>();
    }
    void TearDown() override
    {
        // The rig goes first, so the link is closed and the thread's token restored before the
        // base fixture takes down what lies beneath.
        rig.reset();
        CConfigDoc::GetRetries() = retries;
        RoomCorrectionTest::TearDown();
    }

    static CMeasurementRun::ChannelSelection All()
    {
        CMeasurementRun::ChannelSelection selection;
        selection.fill(1);
        return selection;
    }
    // The run's failure text, empty when it went through.
    std::string Run(CMeasurement* measurement, int share = 33,
                    const CMeasurementRun::ChannelSelection& selection = All())
    {
        try {
            rig->run.RunSession(measurement, selection, share);
        } catch (const Util::CancelException& cancel) {
            // A cancel gets a prefix of its own, so a test can tell a Stop, "(cancelled) Aborted",
            // from a failure.
            return std::string("(cancelled) ") + cancel.GetMessage();
        } catch (const Util::Exception& failure) {
            return std::string(failure.GetMessage());
        }
        return {};
    }
    // The product's command lines from the first `from` on.
    std::vector<std::string> CommandsFrom(const std::string& from)
    {
        std::vector<std::string> lines = rig->simulated.Commands();
        // If `from` was not sent, the result is empty, and an InOrder check on it with any wanted
        // line fails.
        auto first = std::find(lines.begin(), lines.end(), from);
        return {first, lines.end()};
    }
    std::vector<std::string> Reports(int level, const char* beginning = "") const
    {
        // rfind from position 0 tests whether the text starts with `beginning`; the empty default
        // keeps each text. In these tests level 0 holds notes, 1 warnings, 2 errors and 3 status
        // lines.
        std::vector<std::string> texts;
        for (const std::string& text : rig->reports.At(level))
            if (text.rfind(beginning, 0) == 0)
                texts.push_back(text);
        return texts;
    }
    static bool Contains(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
    {
        // Other lines may stand between the wanted ones, so a check names just the commands whose
        // order matters. A missing line makes the whole check fail.
        auto at = lines.begin();
        for (const std::string& line : wanted) {
            at = std::find(at, lines.end(), line);
            if (at == lines.end())
                return false;
        }
        return true;
    }

    std::unique_ptr<Rig> rig;
    int retries = 3;
};

TEST_F(MeasurementRunTest, MeasuresEveryLoudspeakerOfAFiveOneLayout)
{
    // All three bass configurations get the same row, and the build below then has to come out as
    // a single layout.
    for (int layout = 0; layout < 3; ++layout)
        SetBass(layout, "B");
    for (int position : {CSpeakerType::FrontLeft, CSpeakerType::FrontRight, CSpeakerType::FrontCentre,
                         CSpeakerType::SideLeft, CSpeakerType::SideRight})
        Place(position);
    // The second argument places a subwoofer, which is looked up with GetSubwooferAt further down.
    // Five loudspeakers and this one make the 6 channels expected.
    Place(CSpeakerType::FrontCentre, true);
    CLayout::BuildLayouts();
    ASSERT_EQ(CLayout::GetCount(), 1);
    std::vector<int> channels;
    for (int channel = 0; channel < 8; ++channel)
        if (CLayout::At(0).HasChannel(channel))
            channels.push_back(channel);
    ASSERT_EQ(channels.size(), 6u);
    // The log is started before the run and closed before its file is read below.
    WinUtil::CSerial::GetLog().Start();

    CMeasurement* measurement = CMeasurement::Create("Room");
    ASSERT_EQ(Run(measurement, 100 / 6), "");

    // The product is set up, measured channel by channel and let go.
    const auto lines = CommandsFrom("LMN");
    EXPECT_TRUE(InOrder(lines, {"LMN", "LM2", "AT07", "AA00", "AI07", "%S3", "LM3", "LL0103"}))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(InOrder(lines, {"LL0103", "LMX", "!R"}));
    // Once room correction has been left, %HV must not be sent again; the state read next confirms
    // that the mode is off.
    EXPECT_FALSE(InOrder(lines, {"LMX", "%HV"}));
    const auto state = rig->product.GetState();
    EXPECT_FALSE(state.roomMode);
    EXPECT_FALSE(state.hv);
    EXPECT_EQ(state.volume, CMeasurementRun::restVolume);
    EXPECT_EQ(rig->host.link.GetMode(), MFCUtil::COrletFile::normalMode);
    const CSpeaker* subwoofer = CSpeaker::GetSubwooferAt(CSpeakerType::FrontCentre);
    for (int channel : channels) {
        SCOPED_TRACE(channel);
        const bool isSubwoofer = FindSpeakerForOutputChannel(channel) == subwoofer;
        // The output is chosen by a bit mask in hexadecimal: channel 0 gives %90001, channel 1
        // %90002 and channel 5 %90020. The subwoofer is measured at volume 99, the others at 87,
        // and each channel ends back at 50.
        EXPECT_TRUE(InOrder(lines, {Util::String::Format("%%900%02X", 1u << channel).c_str(),
                                    isSubwoofer ? "VN99" : "VN87", "%HV", "%V1F10", "%V1F10", "%HV", "VN50"}));
        EXPECT_EQ(state.measured.at(channel), 1);
        EXPECT_EQ(rig->run.GetPower(channel), RoomProduct::PowerOf(channel));
        EXPECT_EQ(rig->run.GetSNR(channel), RoomProduct::SNROf(channel));
        // The samples are the product's words, bit for bit.
        const CChannelRecord& record = measurement->GetChannelRecord(0, channel);
        EXPECT_EQ(record.samples, rig->product.Samples(channel));
        EXPECT_EQ(record.Fs, 3000.0);
        EXPECT_EQ(record.power, RoomProduct::PowerOf(channel));
        EXPECT_EQ(record.SNR, RoomProduct::SNROf(channel));
    }
    EXPECT_EQ(rig->host.channelsMeasured, 6);
    // 5 at each channel's start, then its share in thirds.
    EXPECT_EQ(rig->host.progress, 6 * (5 + 3 * (100 / 6 / 3)));
    // Every status query let a Stop wait for it, and gave it back its limit.
    ASSERT_FALSE(rig->host.timeouts.empty());
    for (std::size_t k = 0; k < rig->host.timeouts.size(); ++k)
        EXPECT_EQ(rig->host.timeouts[k], k % 2 == 0 ? -1 : 1000);

    const auto status = Reports(3);
    EXPECT_TRUE(Contains(status, "Initializing product..."));
    EXPECT_TRUE(Contains(status, "      MLS measurement..."));
    EXPECT_TRUE(Contains(status, "      Calculating impulse response..."));
    EXPECT_TRUE(Contains(status, Util::String::Format("      Calculation complete; power=-%ddB, SNR=%ddB",
                                                      RoomProduct::PowerOf(0), RoomProduct::SNROf(0))
                                     .c_str()));
    EXPECT_TRUE(Reports(1).empty()) << ::testing::PrintToString(Reports(1));
    EXPECT_TRUE(Reports(2).empty()) << ::testing::PrintToString(Reports(2));

    // The serial log tells each step by name.
    WinUtil::CSerial::GetLog().Close();
    const std::string log = TestSupport::ReadFile(WinUtil::CSerial::LogStream::GetPath().c_str());
    std::size_t at = 0;
    // The search is literal, so the doubled percent sign is what the log itself contains.
    for (const char* step : {"HV mode", "Room correction", "Quiet source", "Card type", "Card address",
                             "Input number", "Sensitivity", "Start measurement", "Start measurements - Layout '",
                             "Product layout", "Begin measurement", "%%HV - HV mode true", "Hovan DSPC - MLS",
                             "Query DSPC status", "DSP Status=4", "Power=-20dB SNR=45dB", "Exit room correction mode"}) {
        // Each search starts where the last one matched, which checks the order as well as the
        // presence of the steps.
        at = log.find(step, at);
        EXPECT_NE(at, std::string::npos) << step;
        // Searching on from npos would fail for the remaining steps too; stopping reports the one
        // that is missing.
        if (at == std::string::npos)
            break;
    }

    // The analysis finds the room's modes in what was measured.
    CProfile* profile = CProfile::Create(0, "Room");
    // The analysis takes a cancel token as well; this one is not tripped, so it runs to its end.
    Util::CancelToken running;
    ASSERT_TRUE(measurement->BuildFilters(*profile, 0, 2, running, 0.4));
    for (int channel : channels) {
        for (const TestSupport::Mode& mode : MeasuredRoom().modes) {
            bool found = false;
            for (int k = 0; k < profile->GetBiquadCount(); ++k) {
                // A filter may serve several channels: `channels` is a bit mask, and the shift
                // binds tighter than the &, so the test picks out this channel's bit. A mode at 42
                // Hz accepts filters from 40 to 44 Hz, and a decay of 1.0 accepts 0.75 to 1.25.
                const CBiquad& filter = *profile->GetBiquad(k);
                // Within 2 Hz, and the decay within 25 %.
                if ((filter.channels & 1u << channel) && std::abs(filter.Fc - mode.frequency) <= 2.0 &&
                    std::abs(filter.RT60 - mode.rt60) <= 0.25 * mode.rt60)
                    found = true;
            }
            EXPECT_TRUE(found) << "channel " << channel << ", mode " << mode.frequency;
        }
    }
}

TEST_F(MeasurementRunTest, LayoutCodesFollowTheBassRowAndTheSurroundSizes)
{
    struct Case {
        const char* row;
        std::vector<int> positions;
        bool rearsLarge, sidesLarge;
        int layoutCode, sizeCode;
    };
    // The size codes add up from two parts: rears count 0 when absent, 1 when small and 2 when
    // large, and sides 0, 3 and 6. Large rears with small sides give 2 + 3 = 5, and both large
    // give 2 + 6 = 8. One loudspeaker of a pair is enough to count. For rows L and M, "+LFE"
    // raises the layout code by 4: 0x0A to 0x0E and 0x0B to 0x0F.
    const Case cases[] = {
        {"L", {}, false, false, 0x0A, 0},
        {"G+LFE", {}, false, false, 0x0D, 0},
        {"L+LFE", {CSpeakerType::RearLeft, CSpeakerType::SideLeft}, true, false, 0x0E, 5},
        {"M+LFE", {CSpeakerType::RearLeft}, false, false, 0x0F, 1},
        {"M", {CSpeakerType::SideRight}, false, true, 0x0B, 6},
        {"A", {CSpeakerType::SideRight, CSpeakerType::RearRight}, true, true, 0x00, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Starts each case from an empty system, so loudspeakers placed for the case before do not
        // count in this one.
        TearDown();
        SetUp();
        CBassConfig::Get(0).SetRearsLarge(c.rearsLarge ? 1 : 0);
        CBassConfig::Get(0).SetSidesLarge(c.sidesLarge ? 1 : 0);
        SetBass(0, c.row);
        // The front left gives BuildLayouts something to build from in the cases without
        // surrounds.
        Place(CSpeakerType::FrontLeft);
        for (int position : c.positions)
            Place(position);
        CLayout::BuildLayouts();
        ASSERT_GE(CLayout::GetCount(), 1);
        // Checks the case's own preconditions: if the sizes did not take effect, the codes below
        // would be compared under the wrong assumptions.
        ASSERT_EQ(CBassConfig::AreRearsLarge(), c.rearsLarge);
        ASSERT_EQ(CBassConfig::AreSidesLarge(), c.sidesLarge);
        EXPECT_EQ(CMeasurementRun::LayoutCode(0), c.layoutCode);
        EXPECT_EQ(CMeasurementRun::SpeakerSizeCode(), c.sizeCode);
    }
}

TEST_F(MeasurementRunTest, ATavinIsMeasuredThroughTheDocumentsCardAtItsOwnDsp)
{
    // SetUp has already built a rig for a Hovan-family controller. It is dropped before the
    // controller changes, and a new one with the other kind of DSP is made once the loudspeakers
    // stand.
    rig.reset();
    UseController(ProductRoles::TavinV4());
    ASSERT_TRUE(controller->IsTavin());
    ASSERT_FALSE(controller->IsHovanFamily());
    PlaceThreeFronts();
    rig = std::make_unique<Rig>(false);
    // An analogue card's second instance, its third input.
    rig->host.setup = MeasurementSetup{"AT01", 44100, 1, 2, 1};
    // One bad measurement of channel 1 forces a single retry, which is where the one warning
    // checked below comes from.
    rig->product.SetFault(1, RoomProduct::Fault::LowSNR, 1);
    WinUtil::CSerial::GetLog().Start();
    CMeasurement* measurement = CMeasurement::Create("Room");
    ASSERT_EQ(Run(measurement), "");

    const auto lines = CommandsFrom("LMN");
    EXPECT_TRUE(InOrder(lines, {"LMN", "LM2", "AT01", "AA01", "AI02", "%S1", "LM3"})) << ::testing::PrintToString(lines);
    // The signal is started with another command here than on the Hovan family, whose %V1F10 must
    // be absent.
    EXPECT_TRUE(Contains(lines, "%VDB08"));
    EXPECT_FALSE(Contains(lines, "%V1F10"));
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        const CChannelRecord& record = measurement->GetChannelRecord(0, channel);
        EXPECT_EQ(record.samples, rig->product.Samples(channel));
        // The responses are again sampled at a sixteenth of the card's rate: 44100 / 16 = 2756.25
        // Hz. The .0 keeps the division from being rounded to 2756.
        EXPECT_EQ(record.Fs, 44100 / 16.0);
    }
    // The retried loudspeaker's warning points at the Tavin's input selection.
    ASSERT_EQ(Reports(1).size(), 1u) << ::testing::PrintToString(Reports(1));
    EXPECT_EQ(Reports(1)[0],
              "Signal to noise ratio is too low (12dB); the minimum acceptable level is 18dB. Please check the input "
              "selection and connections (refer to the Configuration Program manual for more information).\n"
              "When using an SPL meter the C weighting must be used; the recommended range is 90dB (80dB if "
              "loudspeakers measured less than 75dB SPL during calibration). Retrying...");
    WinUtil::CSerial::GetLog().Close();
    const std::string log = TestSupport::ReadFile(WinUtil::CSerial::LogStream::GetPath().c_str());
    EXPECT_NE(log.find("Tavin DSPC - MLS"), std::string::npos);
    EXPECT_EQ(log.find("Hovan DSPC - MLS"), std::string::npos);
}

TEST(MeasurementRunSamples, TwentyFourBitWordsAreFullScaleFractions)
{
    struct Case {
        unsigned char bytes[3];
        double value;
    };
    // The bytes come lowest first and form a signed number that is divided by 2^23. 00 00 80 is
    // 0x800000, that is -8388608, and gives -1.0; 00 00 40 is 4194304 and gives 0.5. Positive full
    // scale stays one step short of 1.
    const Case cases[] = {
        {{0x00, 0x00, 0x80}, -1.0},
        {{0xFF, 0xFF, 0x7F}, 8388607.0 / 8388608.0},
        {{0x01, 0x00, 0x00}, 1.0 / 8388608.0},
        {{0xFF, 0xFF, 0xFF}, -1.0 / 8388608.0},
        {{0x00, 0x00, 0x40}, 0.5},
    };
    // Exact comparison is right here: a 24-bit whole number divided by a power of two has no
    // rounding in a double.
    for (const Case& c : cases)
        EXPECT_EQ(CMeasurementRun::SampleValue(c.bytes), c.value);
}

TEST_F(MeasurementRunTest, EachFaultOfTheDspEndsTheChannelAsItShould)
{
    using Fault = RoomProduct::Fault;
    struct Case {
        const char* name;
        Fault fault;
        int attempts;           // measurements of channel 1 that fail
        std::string failure;    // the run's failure text, begins with
        int measurements;       // of channel 1
        bool samples;           // channel 1 holds samples afterwards
        int warnings, infos;
    };
    // With one retry allowed, 1000 failing attempts mean "always" and give two measurements. A
    // status error, an unreadable status line and a cut line end the run after one measurement,
    // without a retry. A missing result, a low level or a low SNR is measured again with a
    // warning, while a poor SNR is measured again with just a note, and its samples are kept.
    const Case cases[] = {
        {"status error", Fault::StatusError, 1, "Product status error: status=5A 01 123456 F 152E10", 1, false, 0, 0},
        {"bad status line", Fault::BadLine, 1, "Product status error: st=\"5A 01 123456 X 152E01\"", 1, false, 0, 0},
        {"no result once", Fault::NoResult, 1, "", 2, true, 1, 0},
        {"low level always", Fault::LowLevel, 1000, "", 2, false, 2, 0},
        {"low SNR once", Fault::LowSNR, 1, "", 2, true, 1, 0},
        {"poor SNR always", Fault::PoorSNR, 1000, "", 2, true, 0, 2},
        {"line cut in the transfer", Fault::CutLine, 1, "(the link's own)", 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PlaceThreeFronts();
        CConfigDoc::GetRetries() = 1;
        rig->product.SetFault(1, c.fault, c.attempts);
        CMeasurement* measurement = CMeasurement::Create("Room");
        // The faulty front right alone, or first and then the centre.
        CMeasurementRun::ChannelSelection selection{};
        // Each channel has three entries in the selection, so 3 * 1 is the first of channel 1 and
        // 3 * 2 the first of channel 2.
        selection[3 * 1] = 1;
        // The centre is added just for the low level case, to show that a channel given up after
        // its retries does not stop the ones behind it.
        selection[3 * 2] = c.failure.empty() && c.fault == Fault::LowLevel ? 1 : 0;
        const std::string failure = Run(measurement, 50, selection);
        // The text of a broken link comes from the link itself, so the test asks only that there
        // is one.
        if (c.fault == Fault::CutLine)
            EXPECT_FALSE(failure.empty());
        else
            EXPECT_EQ(failure, c.failure);
        const auto state = rig->product.GetState();
        EXPECT_EQ(state.measured.at(1), c.measurements);
        EXPECT_EQ(measurement->GetSamples(0, 1) != nullptr, c.samples);
        EXPECT_EQ(Reports(1).size(), std::size_t(c.warnings)) << ::testing::PrintToString(Reports(1));
        EXPECT_EQ(Reports(0, "Signal to noise ratio is poor (38dB).").size(), std::size_t(c.infos));
        // The first warning announces a retry. The second is the last, as no attempt is left, and
        // must not promise another.
        if (c.warnings == 2) {
            EXPECT_NE(Reports(1)[0].find(" Retrying..."), std::string::npos);
            EXPECT_EQ(Reports(1)[1].find(" Retrying..."), std::string::npos);
        }
        if (c.failure.empty()) {
            // The run goes on with the next channel.
            if (selection[3 * 2] != 0) {
                EXPECT_NE(measurement->GetSamples(0, 2), nullptr);
            }
            continue;
        }
        // After a failure the cleanup takes the product out of room correction.
        rig->reports.reports.clear();
        rig->run.Cleanup();
        EXPECT_FALSE(rig->host.link.IsOpen());
        // With the line cut the cleanup cannot reach the product, so it must say so exactly once
        // and still close the link.
        if (c.fault == Fault::CutLine) {
            EXPECT_EQ(Reports(2),
                      std::vector<std::string>{
                          "Cleanup failed. Please turn the power to the product off and then on again."});
            continue;
        }
        EXPECT_TRUE(Reports(1).empty()) << ::testing::PrintToString(Reports(1));
        const auto after = rig->product.GetState();
        EXPECT_FALSE(after.roomMode);
        EXPECT_EQ(after.volume, CMeasurementRun::restVolume);
        // The cleanup first asks for the identity, then leaves room correction; ID therefore marks
        // where its commands begin.
        const auto lines = CommandsFrom("ID");
        EXPECT_TRUE(InOrder(lines, {"ID", "LMX", "!R"})) << ::testing::PrintToString(lines);
    }
}

// A low level on channel 0 ends the run at once, without a retry, and blames the microphone. The
// same fault on channel 1 or 2 just warns, even when that channel is the first one selected, as
// the tests around this one show.
TEST_F(MeasurementRunTest, TheFirstChannelDecidesWhetherTheMicrophoneWorks)
{
    PlaceThreeFronts();
    rig->product.SetFault(0, RoomProduct::Fault::LowLevel, 1);
    const std::string failure = Run(CMeasurement::Create("Room"));
    // Only the beginning is compared, since the text goes on to name what the microphone should be
    // connected to.
    EXPECT_EQ(failure.rfind("Power is too low (-50dB); the minimum acceptable level is -44dB. Please check that the "
                            "microphone is turned on and correctly connected to the ",
                            0),
              0u)
        << failure;
    EXPECT_EQ(rig->product.GetState().measured.at(0), 1);
}

TEST_F(MeasurementRunTest, ADspThatTakesOverAMinuteEndsTheRunOnceAndTheCleanupFollows)
{
    PlaceThreeFronts();
    rig->product.SetFault(1, RoomProduct::Fault::SlowCalculation);
    CMeasurement* measurement = CMeasurement::Create("Room");
    const std::string failure = Run(measurement);
    EXPECT_EQ(failure.rfind("Measurement timeout [waiting for calculations to complete for 60 seconds]. Please power "
                            "cycle the product, then retry.",
                            0),
              0u)
        << failure;
    // The run says it once, as its failure, and measures nothing more.
    EXPECT_TRUE(Reports(2).empty()) << ::testing::PrintToString(Reports(2));
    // `measured` has no entry for a channel that was not measured, so this uses count; at() would
    // throw.
    EXPECT_EQ(rig->product.GetState().measured.count(2), 0u);
    EXPECT_EQ(measurement->GetSamples(0, 1), nullptr);
    // What was measured before the failure stays in the measurement: channel 0 keeps its response
    // although channel 1 ended the run.
    EXPECT_NE(measurement->GetSamples(0, 0), nullptr);

    rig->run.Cleanup();
    const auto state = rig->product.GetState();
    EXPECT_FALSE(state.roomMode);
    EXPECT_EQ(state.volume, CMeasurementRun::restVolume);
    EXPECT_FALSE(rig->host.link.IsOpen());
    EXPECT_TRUE(Reports(1).empty()) << ::testing::PrintToString(Reports(1));
}

TEST_F(MeasurementRunTest, RetriesZeroWarnsOnceAndGoesOn)
{
    PlaceThreeFronts();
    // Zero is a valid setting and means one measurement without a repeat. It must not be taken for
    // "not set" and replaced by the default.
    CConfigDoc::GetRetries() = 0;
    rig->product.SetFault(2, RoomProduct::Fault::LowLevel);
    CMeasurement* measurement = CMeasurement::Create("Room");
    // The braces set each entry to zero, so nothing but the centre is measured.
    CMeasurementRun::ChannelSelection centre{};
    centre[3 * 2] = 1;
    EXPECT_EQ(Run(measurement, 100, centre), "");
    ASSERT_EQ(Reports(1).size(), 1u);
    EXPECT_EQ(Reports(1)[0].find("Retrying"), std::string::npos);
    EXPECT_EQ(rig->product.GetState().measured.at(2), 1);
    EXPECT_EQ(measurement->GetSamples(0, 2), nullptr);
    // The channel is reported as complete although its response was rejected and no samples were
    // stored.
    EXPECT_TRUE(Contains(Reports(3), "Front centre measurement complete"));
}

TEST_F(MeasurementRunTest, StoredRetriesOutsideTheRangeCountAsThree)
{
    // The valid range is 0 to 9. The values -1 and 10 lie just outside its two ends, and 9 below
    // is the largest that is kept.
    for (int stored : {-1, 10, 1000}) {
        CConfigDoc::GetRetries() = stored;
        EXPECT_EQ(CMeasurementRun::GetRetries(), 3) << stored;
    }
    CConfigDoc::GetRetries() = 9;
    EXPECT_EQ(CMeasurementRun::GetRetries(), 9);
}

TEST_F(MeasurementRunTest, RefusesToStartWithoutAMeasurementCard)
{
    PlaceThreeFronts();
    // Without a setup the run has to refuse before it touches the product, hence no connection and
    // no command.
    rig->host.setup.reset();
    const std::string failure = Run(CMeasurement::Create("Room"));
    EXPECT_NE(failure.find("No measurement card"), std::string::npos) << failure;
    EXPECT_EQ(rig->host.connects, 0);
    EXPECT_TRUE(rig->simulated.Commands().empty());
}

TEST_F(MeasurementRunTest, StopEndsTheRunAtTheNextExchangeAndTheCleanupRestoresTheProduct)
{
    struct Case {
        const char* phase;
        std::string line;  // the product's command line at which Stop is pressed
        int occurrence;
        int acknowledgements = 0;  // else the boot loader's ACK after the first MLS measurement
    };
    // The same command is sent several times in a channel, so the occurrence picks the phase: the
    // first %V1F10 starts the measurement, and the third falls into a status query. %90002 selects
    // channel 1, so a Stop there comes after channel 0 is done. The last two cases have no line
    // and wait for a number of acknowledgements instead.
    const Case cases[] = {
        {"initialising", "LM2", 1},
        {"before the signal", "%90001", 1},
        {"between channels", "%90002", 1},
        {"starting the MLS measurement", "%V1F10", 1},
        {"in a status query", "%V1F10", 3},
        {"entering the boot loader", "", 0, 1},
        {"during the transfer", "", 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        TearDown();
        SetUp();
        PlaceThreeFronts();
        int seen = 0;
        rig->product.OnLine([&, c](const std::string& line) {
            // `seen` goes up only on a matching line, because the comparison comes first. For the
            // cases without a line the occurrence is 0, which a count that has just been raised
            // cannot equal.
            if (line == c.line && ++seen == c.occurrence)
                rig->host.token->Cancel();
        });
        rig->product.OnAcknowledge([&, c](int count) {
            if (count == c.acknowledgements)
                rig->host.token->Cancel();
        });
        CMeasurement* measurement = CMeasurement::Create("Room");
        // Ended as a cancel, which its operation does not show as a failure.
        const std::string failure = Run(measurement);
        EXPECT_EQ(failure, "(cancelled) Aborted");
        // A snapshot of the commands sent up to the Stop; the last check of the loop compares
        // against it to prove that the cleanup sent more.
        const auto stopped = rig->simulated.Commands();
        // A query under way runs to its end: its status line was read.
        if (std::string(c.phase) == "in a status query") {
            ASSERT_FALSE(rig->host.timeouts.empty());
            EXPECT_EQ(rig->host.timeouts.back(), 1000);
        }
        if (c.acknowledgements > 0) {
            // The boot loader was left before the run ended, the response not kept.
            const auto commands = rig->loader.Commands();
            ASSERT_FALSE(commands.empty());
            EXPECT_EQ(commands.back().number, 5);
            // The run leaves the boot loader by itself but stays in room correction, with the link
            // still in measurement mode. Taking the product out of that state is the cleanup's
            // job, so an operation has to call Cleanup after a cancel.
            EXPECT_EQ(rig->run.GetPlace(), CMeasurementRun::Place::RoomCorrection);
            EXPECT_EQ(rig->host.link.GetMode(), MFCUtil::COrletFile::measurementMode);
            EXPECT_EQ(measurement->GetSamples(0, 0), nullptr);
            EXPECT_TRUE(rig->product.GetState().roomMode);
        }
        // The test does not replace the tripped token, so the cleanup has to get through its own
        // exchanges although a Stop was requested.
        rig->run.Cleanup();
        const auto state = rig->product.GetState();
        EXPECT_FALSE(state.roomMode);
        EXPECT_FALSE(state.hv);
        EXPECT_EQ(state.volume, CMeasurementRun::restVolume);
        EXPECT_FALSE(rig->host.link.IsOpen());
        EXPECT_TRUE(Reports(1).empty()) << ::testing::PrintToString(Reports(1));
        EXPECT_TRUE(Contains(Reports(3), "Attempting to reset product state..."));
        EXPECT_GT(rig->simulated.Commands().size(), stopped.size());
    }
}

TEST_F(MeasurementRunTest, ACleanupOfAnAnsweringProductSendsNothingElseAndClosesTheLink)
{
    rig->host.link.Open(rig->host.path.c_str(), false, false);
    // Commands sent before the cleanup are counted, so that just the lines after them are
    // compared.
    const std::size_t before = rig->simulated.Commands().size();
    rig->run.Cleanup();
    const auto lines = rig->simulated.Commands();
    // One ID and no more: a product that answers outside room correction needs no reset.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + long(before), lines.end()), std::vector<std::string>{"ID"});
    // The operation that opened the link is over: the port goes.
    EXPECT_FALSE(rig->host.link.IsOpen());
}

TEST_F(MeasurementRunTest, TheSameVolumeTwiceIsSentOnce)
{
    rig->host.link.Open(rig->host.path.c_str(), false, false);
    // The second of two equal calls must neither send a command nor report a status, so 65 appears
    // once in both lists below.
    rig->run.SetVolume(65, -1);
    rig->run.SetVolume(65, -1);
    // With a channel given instead of -1, the status line is indented by six spaces, like the
    // other steps within a channel.
    rig->run.SetVolume(50, 3);
    const auto lines = rig->simulated.Commands();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "VN65"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "VN50"), 1);
    EXPECT_EQ(Reports(3), (std::vector<std::string>{"Setting volume to 65...", "      Setting volume to 50..."}));
}

}  // namespace
