// What designing a profile costs: one measurement layout of eight channels
// (seven loudspeakers and a subwoofer) of 16,384 samples at 3000 Hz, each with
// a few long room modes and noise 60 dB down, built into a profile with the
// filter budget 60 (7 filters and 14 candidates per channel) against a target
// decay of 0.4 s. The channels are designed side by side: on one thread and on
// one thread per core (at most eight), taken in turns with a loop that shares
// nothing on as many threads, so that the machine's load falls on all alike;
// the loop's speed-up is the most this machine gives at that time. The build
// must be at least 0.7 times the threads faster than on one thread, or where
// the machine's ceiling is below that, 0.7 times the ceiling; take under
// 100 ms, and under 30 ms on eight threads (each the fastest of its rounds). The one-second pause per channel
// runs on a manual clock. Also timed: the waterfall of one channel against a
// full transform per frame, and the default target decay over the seven main
// channels on one thread and on all of them.
//
//   bench_roomcorrection [repetitions [threads]]   (threads: one per core the run may use, at most 8)

#include "SyntheticRoom.h"
#include "Timing.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "roomcorrection/Analysis.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/RoomCorrection.h"

#include "foundation/CancelToken.h"
#include "foundation/Stream.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <sched.h>

namespace RoomCorrectionBenchmark {

namespace {

constexpr double kFs = 3000.0;
constexpr double kBuildBoundMs = 100.0;
constexpr double kEightThreadBoundMs = 30.0;
constexpr double kSpeedUpPerThread = 0.7;

// The direct reading: a full 4096-point transform of every frame.
void ReferenceWaterfall(const std::vector<double>& response)
{
    const int n = int(response.size());
    const int frames = Tulme::CAnalysis::WaterfallFrameCount(n, kFs);
    const int bins = int(251 * 4096.0 / kFs);
    std::vector<double> levels(std::size_t(frames) * bins);
    Util::CancelToken running;
    Tulme::CAnalysis::Spectrogram(response.data(), levels.data(), 4096, n, frames, 0.002, kFs, 2, bins, running);
}

// Loudspeakers on the eight output channels, the Music layout one record of its own.
void PlaceRoom()
{
    for (int position : {CSpeakerType::FrontLeft, CSpeakerType::FrontRight, CSpeakerType::FrontCentre,
                         CSpeakerType::SideLeft, CSpeakerType::SideRight, CSpeakerType::RearLeft,
                         CSpeakerType::RearRight})
        CSpeaker::CreateAt(SpeakerRoles::GenericPassive(), position);
    CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), CSpeakerType::FrontCentre);
    CBassConfig& music = CBassConfig::Get(CBassConfig::Music);
    for (int variant = 0; variant < 4 && music.GetRow() != 11; ++variant)
        music.Find(1, 1, 1, variant);  // "L+LFE": large fronts and centre, an LFE-fed subwoofer
    Tulme::CLayout::BuildLayouts();
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 9);
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    CItem::CreateRoot("Products");
    PlaceRoom();
    const Tulme::CLayout& layout = Tulme::CLayout::At(0);
    std::printf("layout \"%s\": %d channels, %d filters per channel\n", layout.GetName().c_str(),
                layout.GetChannelCount(), layout.GetMaxFilters() / layout.GetChannelCount());
    if (layout.GetChannelCount() != 8) {
        std::printf("the room does not have eight channels\n");
        return 1;
    }

    Tulme::CMeasurement* room = Tulme::CMeasurement::Create("Benchmark");
    for (int k = 0; k < 8; ++k) {
        const double shift = 3.0 * k;
        std::vector<TestSupport::Mode> modes = {{31 + shift, 1.3},      {47 + shift, 0.9},      {64 + shift, 1.1},
                                                {88 + shift, 0.7},      {113 + shift, 0.8},     {150 + shift, 0.5, 0.2},
                                                {190 + shift, 0.45, 0.2}};
        // The room's upper range, where the default target decay is read, rings for 0.4 s.
        for (double f = 505.0; f < 900.0; f += 15.0)
            modes.push_back({f + shift, 0.4, 0.05});
        const auto samples = TestSupport::SyntheticResponse(modes, kFs, 16384, 60.0, unsigned(k + 1));
        double* to = room->SetChannel(0, k, int(samples.size()), kFs, 40, 20);
        std::copy(samples.begin(), samples.end(), to);
    }
    Tulme::CProfile* profile = Tulme::CProfile::Create(0, "Benchmark");

    Platform::ManualClock clock(0);
    Platform::ScopedClock useClock(clock);
    Util::NullStream quiet;
    Util::PushCurrentStream silence(quiet);
    Util::CancelToken running;

    const auto& channel = room->GetChannelRecord(0, 0).samples;
    const Bench::Spread waterfall = Bench::Summarise(Bench::Time(repetitions, [&] {
        Tulme::CAnalysis::DecayWaterfall(251, channel.data(), int(channel.size()), kFs, 2, running);
    }));
    const Bench::Spread fullWaterfall =
        Bench::Summarise(Bench::Time(std::min(repetitions, 3), [&] { ReferenceWaterfall(channel); }));
    // The cores the run may use (a run pinned to some has only those).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                          : int(std::thread::hardware_concurrency());
    const int cores = std::clamp(usable, 1, 8);
    const int threads = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 8) : cores;
    const auto buildOn = [&](int used) { return [&, used] { room->BuildFilters(*profile, 0, 2, running, 0.4, used); }; };
    const double oneThread = Bench::Summarise(Bench::Time(3, buildOn(1))).median;
    Bench::SharedNothingLoop loopOnOne(1, oneThread);
    Bench::SharedNothingLoop loopOnMany(threads, oneThread);
    const std::vector<std::vector<double>> turns = Bench::TimeInTurns(
        repetitions, {buildOn(1), buildOn(threads), [&] { loopOnOne.Run(); }, [&] { loopOnMany.Run(); }});
    const Bench::Spread buildOne = Bench::Summarise(turns[0]), buildMany = Bench::Summarise(turns[1]);
    const Bench::Spread loopOne = Bench::Summarise(turns[2]), loopMany = Bench::Summarise(turns[3]);
    double target = 0.0;
    const auto decayOn = [&](int used) { return [&, used] { target = room->GetDefaultTargetDecay(0, used); }; };
    const std::vector<std::vector<double>> decays = Bench::TimeInTurns(repetitions, {decayOn(1), decayOn(threads)});
    const Bench::Spread decayOne = Bench::Summarise(decays[0]), decayMany = Bench::Summarise(decays[1]);

    std::printf("waterfall of one channel (251 rows, 2048 frames): %.2f / %.2f ms, full transforms %.1f / %.1f ms\n",
                waterfall.fastest, waterfall.median, fullWaterfall.fastest, fullWaterfall.median);
    std::printf("BuildFilters, 8 channels, %d filters: one thread %.1f / %.1f ms, %d threads %.1f / %.1f ms\n",
                profile->GetBiquadCount(), buildOne.fastest, buildOne.median, threads, buildMany.fastest,
                buildMany.median);
    std::printf("  the machine's ceiling: a loop sharing nothing, one thread %.1f / %.1f ms, %d threads %.1f / %.1f ms\n",
                loopOne.fastest, loopOne.median, threads, loopMany.fastest, loopMany.median);
    const double goal = threads > 1 ? kSpeedUpPerThread * threads : 1.0;
    const double speedUp = buildOne.fastest / buildMany.fastest;
    const double reachable = loopOne.fastest / loopMany.fastest;
    // The goal assumes threads that each get a core; where the machine gives
    // less, it can show only the same share of what it gives.
    const bool machineCanShowGoal = reachable >= goal;
    const double wanted = machineCanShowGoal ? goal : kSpeedUpPerThread * reachable;
    std::printf("  speed-up %.2f on %d threads against the ceiling's %.2f (%.0f%% of it), the fastest of each; goal "
                "at least %.1f, bound %.0f ms%s\n",
                speedUp, threads, reachable, 100.0 * speedUp / reachable, goal, kBuildBoundMs,
                threads >= 8 ? ", 30 ms on eight threads" : "");
    if (threads > 1 && !machineCanShowGoal)
        std::printf("  this machine cannot show the goal of %.1f now (its ceiling is %.2f): the goal it can show is "
                    "%.0f%% of its ceiling, %.2f\n",
                    goal, reachable, 100.0 * kSpeedUpPerThread, wanted);
    // A speed-up of at least `wanted`: the many threads' fastest at most
    // 1 / wanted times the one thread's.
    if (threads > 1)
        std::printf("  speed-up: %s\n",
                    Bench::Judge("BuildFilters' speed-up on the threads (the time of one thread against many)",
                                 turns[1], turns[0], 1.0 / wanted)
                        .text.c_str());
    std::printf("  BuildFilters on %d threads: %s (bound %.0f ms)\n", threads,
                Bench::Judge("BuildFilters on the threads", turns[1], kBuildBoundMs).text.c_str(), kBuildBoundMs);
    if (threads >= 8)
        std::printf("  on eight threads: %s (bound %.0f ms)\n",
                    Bench::Judge("BuildFilters on eight threads", turns[1], kEightThreadBoundMs).text.c_str(),
                    kEightThreadBoundMs);
    std::printf("GetDefaultTargetDecay, 7 main channels: one thread %.1f / %.1f ms, %d threads %.1f / %.1f ms "
                "(speed-up %.2f), %.3f s against the target 0.400 s\n",
                decayOne.fastest, decayOne.median, threads, decayMany.fastest, decayMany.median,
                decayOne.fastest / decayMany.fastest, target);
    std::printf("(fastest / median of %d, one thread and %d threads in turns; speed-ups of the fastest)\n",
                repetitions, threads);
    Bench::PrintMachine();
    Tulme::ResetRoomCorrection();
    return 0;
}

}  // namespace RoomCorrectionBenchmark
