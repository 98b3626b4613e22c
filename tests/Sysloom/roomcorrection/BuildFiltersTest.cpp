/*
 * Runs BuildFilters on synthetic room responses with known modes and checks the cuts, status lines
 * and notices it leaves. Each test places speakers and then builds the layouts, because
 * measurements and profiles refer to a layout by its index. After that it fills channels of a
 * measurement, which BuildFilters turns into biquads of a profile. The fixture puts a manual clock
 * in place, so that the pauses of the calculation can be read back as a list of sleeps. A report
 * listener can trip the cancel token in the middle of a run.
 */
#include "RoomCorrectionFixture.h"

#include "SyntheticRoom.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/Windows.h"

#include "foundation/CancelToken.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

using namespace Tulme;

namespace {

// Cancels the token when the status of a channel's calculation names it.
class CancelAt : public ReportLog {
public:
    CancelAt(Util::CancelToken& token, std::string status) : token(token), status(std::move(status)) {}
    void Report(const char* text, int level) override
    {
        // Recorded first, so the line that triggers the cancel is in the log as well. The match is
        // on the whole text, newline included.
        ReportLog::Report(text, level);
        if (status == text)
            token.Cancel();
    }

private:
    Util::CancelToken& token;
    std::string status;
};

class BuildFiltersTest : public RoomCorrectionTest {
protected:
    void SetUp() override
    {
        RoomCorrectionTest::SetUp();
        // All three sources get the same bass row and so share layout 0, which is why a report
        // below names them together.
        SetBass(0, "L");
        SetBass(1, "L");
        SetBass(2, "L");
    }
    void Fill(CMeasurement& measurement, int layout, int channel, const std::vector<TestSupport::Mode>& modes,
              int SNR = 40, int power = 20, double Fs = 3000.0)
    {
        const auto samples = TestSupport::SyntheticResponse(modes, Fs, 16384, 60.0, unsigned(channel + 1));
        double* to = measurement.SetChannel(layout, channel, int(samples.size()), Fs, SNR, power);
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_NE(to, nullptr);
        std::copy(samples.begin(), samples.end(), to);
    }
    // The filters of a channel as (Fc, RT60) in list order.
    static std::vector<int> Frequencies(const CProfile& profile, int channel)
    {
        // A filter counts only if its mask names this one channel and no other. The result holds
        // Fc alone, in ascending order, so the first element is the lowest cut.
        std::vector<int> out;
        for (int k = 0; k < profile.GetBiquadCount(); ++k)
            if (profile.GetBiquad(k)->channels == 1u << channel)
                out.push_back(profile.GetBiquad(k)->Fc);
        std::sort(out.begin(), out.end());
        return out;
    }

    // The clock is declared before the guard that is built from it, so it is constructed first and
    // destroyed last.
    Platform::ManualClock clock{0};
    Platform::ScopedClock useClock{clock};
};

TEST_F(BuildFiltersTest, LongModesGetCutsOnTheirChannels)
{
    Place(CSpeakerType::FrontLeft);
    Place(CSpeakerType::FrontRight);
    Place(CSpeakerType::FrontCentre);
    CLayout::BuildLayouts();
    CMeasurement* room = CMeasurement::Create("Room");
    // Only modes that ring longer than the 0.4 s target should be cut: 42 Hz at 1.3 s qualifies,
    // 150 Hz at 0.35 s does not.
    Fill(*room, 0, 0, {{42, 1.3}, {150, 0.35, 0.1}});
    Fill(*room, 0, 1, {{67, 1.1}});
    Fill(*room, 0, 2, {{113, 0.9}, {200, 0.3, 0.1}});
    CProfile* profile = CProfile::Create(0, "Room");
    profile->AddBiquad();  // rebuilt from nothing
    NoticeLog notices;
    ReportLog log;
    Util::CancelToken running;
    EXPECT_TRUE(room->BuildFilters(*profile, 0, 2, running, 0.4));
    EXPECT_EQ(profile->GetTargetDecay(), 0.4);
    // A strong mode's skirt rings as long as the mode itself, so cuts may also
    // fall a few hertz beside it; none falls anywhere else.
    const std::vector<std::pair<int, int>> expected = {{0, 42}, {1, 67}, {2, 113}};
    // Each channel needs a cut within 1 Hz of its long mode and may have none more than 20 Hz
    // away, which also rules out cuts at 150 and 200 Hz.
    for (const auto& [channel, frequency] : expected) {
        const auto found = Frequencies(*profile, channel);
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [f = frequency](int c) { return std::abs(c - f) <= 1; }))
            << channel << ": " << ::testing::PrintToString(found);
        for (int c : found)
            EXPECT_LE(std::abs(c - frequency), 20) << channel << ": " << ::testing::PrintToString(found);
    }
    for (int k = 0; k < profile->GetBiquadCount(); ++k) {
        const CBiquad& filter = *profile->GetBiquad(k);
        EXPECT_LT(filter.G, -1.0);
        EXPECT_GT(filter.RT60, filter.TRT60);
        // 6.91 is about ln(1000), the 60 dB of a decay time: an RT60 of 1.3 s gives 6.91 / (pi *
        // 1.3) = 1.69 Hz.
        EXPECT_NEAR(filter.Fr, 6.91 / (M_PI * filter.RT60), 1e-9);
        // Fp is the geometric mean of Fr and Fe rounded to float, and the exact comparison insists
        // on that rounding.
        EXPECT_EQ(filter.Fp, double(float(std::sqrt(filter.Fr * filter.Fe))));
    }
    EXPECT_EQ(notices.codes.back(), FiltersBuilt);
    const auto status = log.At(3);
    EXPECT_NE(std::find(status.begin(), status.end(), "Front left: calculating...\n"), status.end());
    const auto complete = Util::String::Format("Front right calculation complete: %d filter%s\n",
                                               int(Frequencies(*profile, 1).size()),
                                               Frequencies(*profile, 1).size() == 1 ? "" : "s");
    EXPECT_NE(std::find(status.begin(), status.end(), complete), status.end());
    // One second's pause per channel, slept in steps of at most 50 ms.
    const auto sleeps = clock.Sleeps();
    EXPECT_EQ(std::accumulate(sleeps.begin(), sleeps.end(), std::int64_t(0)), 3000000);
    EXPECT_LE(*std::max_element(sleeps.begin(), sleeps.end()), 50000);
}

TEST_F(BuildFiltersTest, CancelInTheSecondChannelKeepsTheFirst)
{
    Place(CSpeakerType::FrontLeft);
    Place(CSpeakerType::FrontRight);
    CLayout::BuildLayouts();
    CMeasurement* room = CMeasurement::Create("Room");
    Fill(*room, 0, 0, {{42, 1.3}});
    Fill(*room, 0, 1, {{67, 1.1}});
    CProfile* profile = CProfile::Create(0, "Room");
    NoticeLog notices;
    Util::CancelToken running;
    // The token trips on the status line that opens the second channel. The first channel's cuts
    // are kept, the call returns false, and the notice still goes out once.
    CancelAt log(running, "Front right: calculating...\n");
    EXPECT_FALSE(room->BuildFilters(*profile, 0, 2, running, 0.4));
    EXPECT_FALSE(Frequencies(*profile, 0).empty());
    EXPECT_TRUE(Frequencies(*profile, 1).empty());
    EXPECT_EQ(notices.codes, std::vector<int>{FiltersBuilt});
}

TEST_F(BuildFiltersTest, PoorEmptyAndMissingChannels)
{
    Place(CSpeakerType::FrontLeft);
    Place(CSpeakerType::FrontRight);
    CLayout::BuildLayouts();
    CMeasurement* room = CMeasurement::Create("Room");
    Fill(*room, 0, 0, {{42, 1.3}}, 17);  // SNR 17: not valid
    CProfile* profile = CProfile::Create(0, "Room");
    ReportLog log;
    Util::CancelToken running;
    // The call succeeds although nothing was built. Only the poor channel gets a warning; Front
    // right, which was never filled, is passed over without one.
    EXPECT_TRUE(room->BuildFilters(*profile, 0, 2, running, 0.4));
    EXPECT_EQ(profile->GetBiquadCount(), 0);
    ASSERT_EQ(log.At(1).size(), 1u);
    EXPECT_EQ(log.At(1)[0],
              "Music/2-channel Movie (Logic)/Multichannel Movie Front left: No filters were generated due to poor "
              "measurement data.");

    // A layout index without channels builds nothing and still announces it.
    NoticeLog notices;
    // All sources share layout 0 here, so index 2 has no channels.
    EXPECT_TRUE(room->BuildFilters(*profile, 2, 2, running, 0.4));
    EXPECT_EQ(profile->GetBiquadCount(), 0);
    EXPECT_EQ(notices.codes, std::vector<int>{FiltersBuilt});
}

TEST_F(BuildFiltersTest, SubwooferSearchEndsAtTheLayoutsLimit)
{
    Place(CSpeakerType::FrontLeft);
    Place(CSpeakerType::FrontCentre, true);
    // The 124 Hz mode tells the limits apart: row B cuts it with a crossover of 110 but not of 80,
    // while G+LFE cuts it at 80 too. The 52 Hz mode must be cut each time, so an empty result
    // cannot pass for a low limit.
    struct Case {
        const char* row;
        int crossover;
        bool highModeCut;
    } cases[] = {{"G+LFE", 80, true}, {"B", 80, false}, {"B", 110, true}};
    for (const Case& c : cases) {
        SetBass(0, c.row);
        SetBass(1, c.row[0] == 'G' ? "G" : c.row);
        SetBass(2, c.row);
        SetCrossover(0, c.crossover);
        // The rows and the crossover set above go into the layouts, so they are built anew for
        // each case.
        CLayout::BuildLayouts();
        ASSERT_TRUE(CLayout::At(0).HasChannel(3)) << c.row;
        Tulme::CMeasurement* room = CMeasurement::Create(c.row);
        Fill(*room, 0, 3, {{52, 1.2}, {124, 1.2}});
        CProfile* profile = CProfile::Create(0, c.row);
        Util::CancelToken running;
        room->BuildFilters(*profile, 0, 2, running, 0.4);
        const auto found = Frequencies(*profile, 3);
        ASSERT_FALSE(found.empty()) << c.row;
        EXPECT_NEAR(found[0], 52, 1);
        EXPECT_EQ(found.size() == 2, c.highModeCut) << c.row << " " << c.crossover;
    }
}

TEST_F(BuildFiltersTest, ChannelLimitFollowsTheBudget)
{
    for (int position : {CSpeakerType::FrontLeft, CSpeakerType::FrontRight, CSpeakerType::FrontCentre,
                         CSpeakerType::SideLeft, CSpeakerType::SideRight})
        Place(position);
    CLayout::BuildLayouts();
    ASSERT_EQ(CLayout::At(0).GetChannelCount(), 5);
    std::vector<TestSupport::Mode> many;
    // 20 to 240 Hz in steps of 11 make 21 modes, more than the 12 cuts that a channel may have
    // when five share 60.
    for (int f = 20; f <= 240; f += 11)
        many.push_back({double(f), 1.2, 0.1});
    CMeasurement* room = CMeasurement::Create("Busy");
    Fill(*room, 0, 0, many);
    CProfile* profile = CProfile::Create(0, "Busy");
    Util::CancelToken running;
    room->BuildFilters(*profile, 0, 2, running, 0.4);
    EXPECT_GT(profile->GetBiquadCount(), 6);
    EXPECT_LE(profile->GetBiquadCount(), 12);  // 60 / 5 channels
}

// The channels are worked on side by side; however many threads do it, the
// cuts, their order, the status lines and the default target are those of one thread.
TEST_F(BuildFiltersTest, ThreadsDoNotChangeTheResult)
{
    const int positions[] = {CSpeakerType::FrontLeft, CSpeakerType::FrontRight, CSpeakerType::FrontCentre,
                             CSpeakerType::SideLeft, CSpeakerType::SideRight};
    for (int position : positions)
        Place(position);
    CLayout::BuildLayouts();
    CMeasurement* room = CMeasurement::Create("Room");
    // Each channel gets its own frequencies, so cuts that end up on the wrong channel or in the
    // wrong order show. The modes from 560 to 640 Hz lie in the range from which the default
    // target is measured.
    for (int k = 0; k < 5; ++k)
        Fill(*room, 0, k, {{31.0 + 7 * k, 1.3}, {64.0 + 5 * k, 0.9}, {113.0 + 3 * k, 0.7}, {190.0 - 4 * k, 0.5, 0.2},
                           {560.0 + 20 * k, 0.6, 0.05}});
    struct Run {
        std::vector<std::vector<double>> cuts;  // Fc, channels and the values of each, in list order
        std::vector<std::string> status;
        double target = 0.0;
    };
    const auto build = [&](int threads) {
        Run run;
        // Each run starts with a new profile and log and deletes the profile afterwards, so no run
        // sees another's filters.
        CProfile* profile = CProfile::Create(0, "Threads");
        ReportLog log;
        Util::CancelToken running;
        EXPECT_TRUE(room->BuildFilters(*profile, 0, 2, running, -1.0, threads));
        for (int k = 0; k < profile->GetBiquadCount(); ++k) {
            const CBiquad& f = *profile->GetBiquad(k);
            run.cuts.push_back({double(f.Fc), double(f.channels), f.RT60, f.TRT60, f.Fr, f.Fe, f.G, f.Fp});
        }
        run.status = log.At(3);
        run.target = profile->GetTargetDecay();
        delete profile;
        return run;
    };
    const Run one = build(1);
    // Makes sure that there is something to compare; empty lists would agree as well.
    EXPECT_GE(one.cuts.size(), 10u);
    // Eight is more threads than there are channels, and 0 must be accepted too. The doubles are
    // compared exactly, so even a changed order of summation could show.
    for (int threads : {2, 3, 8, 0}) {
        const Run many = build(threads);
        EXPECT_EQ(many.cuts, one.cuts) << threads << " threads";
        EXPECT_EQ(many.status, one.status) << threads << " threads";
        EXPECT_EQ(many.target, one.target) << threads << " threads";
        EXPECT_EQ(room->GetDefaultTargetDecay(0, threads), room->GetDefaultTargetDecay(0, 1)) << threads << " threads";
    }
}

TEST_F(BuildFiltersTest, DefaultTargetDecay)
{
    Place(CSpeakerType::FrontLeft);
    Place(CSpeakerType::FrontRight);
    Place(CSpeakerType::FrontCentre, true);
    SetBass(0, "B");
    CLayout::BuildLayouts();
    // Decaying noise rings alike in every band of 500 to 890 Hz.
    const auto decayingNoise = [](double rt60, unsigned seed) {
        std::mt19937 generator(seed);
        std::normal_distribution<double> noise(0.0, 0.2);
        std::vector<double> samples(16384);
        // The amplitude exp(-t / tau) is down to 1/1000, which is 60 dB, at t = 3 * ln(10) * tau =
        // rt60; for 1.3 s tau is 0.188 s. The small second noise does not decay and forms a floor.
        const double tau = rt60 / (3.0 * std::log(10.0));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = noise(generator) * std::exp(-(i / 3000.0) / tau) + noise(generator) * 1e-4;
        return samples;
    };
    const auto put = [](CMeasurement& m, int channel, const std::vector<double>& samples, int SNR) {
        double* to = m.SetChannel(0, channel, int(samples.size()), 3000.0, SNR, 20);
        std::copy(samples.begin(), samples.end(), to);
    };
    CMeasurement* none = CMeasurement::Create("None");
    EXPECT_EQ(none->GetDefaultTargetDecay(0), 0.4);
    put(*none, 0, decayingNoise(1.3, 1), 10);  // not valid
    put(*none, 3, decayingNoise(0.5, 2), 40);  // the subwoofer does not count
    EXPECT_EQ(none->GetDefaultTargetDecay(0), 0.4);

    CMeasurement* live = CMeasurement::Create("Live");
    put(*live, 0, decayingNoise(1.3, 3), 40);
    put(*live, 1, decayingNoise(1.5, 4), 40);
    // 1.3 s and 1.5 s lie above the upper limit and 0.03 s below the lower one, so these rooms
    // give exactly 1.0 and 0.1. The 0.5 s room lies between and is met only within a tolerance.
    EXPECT_EQ(live->GetDefaultTargetDecay(0), 1.0);
    CMeasurement* dead = CMeasurement::Create("Dead");
    put(*dead, 0, decayingNoise(0.03, 5), 40);
    EXPECT_EQ(dead->GetDefaultTargetDecay(0), 0.1);
    CMeasurement* room = CMeasurement::Create("Room");
    put(*room, 0, decayingNoise(0.5, 6), 40);
    EXPECT_NEAR(room->GetDefaultTargetDecay(0), 0.5, 0.05);

    // Asked for with -1, reported in milliseconds.
    CProfile* profile = CProfile::Create(0, "p");
    ReportLog log;
    Util::CancelToken running;
    live->BuildFilters(*profile, 0, 2, running, -1.0);
    EXPECT_EQ(profile->GetTargetDecay(), 1.0);
    const auto status = log.At(3);
    EXPECT_NE(std::find(status.begin(), status.end(), "Target decay time=1000 msec\n"), status.end());
    // Other targets are held to 0.1 .. 1.0 s.
    live->BuildFilters(*profile, 0, 2, running, 5.0);
    EXPECT_EQ(profile->GetTargetDecay(), 1.0);
    // Zero does not ask for the default as -1 does: it is raised to 0.1, where the default for
    // this room would be 1.0.
    live->BuildFilters(*profile, 0, 2, running, 0.0);
    EXPECT_EQ(profile->GetTargetDecay(), 0.1);
}

}  // namespace
