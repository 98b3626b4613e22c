// Designing a profile's cuts from a measurement: per channel of the layout, the
// modes that ring longer than the target decay curve, slowest first.

#include "roomcorrection/Measurement.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/ModeIdentification.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/Windows.h"

#include "model/system/Speaker.h"

#include "foundation/CancelToken.h"
#include "foundation/Stream.h"
#include "foundation/OrderedWork.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Tulme {

namespace {

constexpr double defaultTargetDecay = 0.4;
// Seconds. Both limits apply to a target given by the caller as well as to the measured mean.
constexpr double shortestTarget = 0.1;
constexpr double longestTarget = 1.0;
constexpr int lowestUpperLimit = 20;
constexpr int highestUpperLimit = hertzCount - 1;

void Status(const Util::String& text)
{
    Util::Stream& stream = Util::GetCurrentStream();
    stream.Print(text.c_str());
    stream.Report(text.c_str(), Util::Stream::LEVEL_PLAIN);
}

// The pause that lets the user read the status line, ended early by a cancel.
void Pause(const Util::CancelToken& running)
{
    // Microseconds: one second, slept in slices of 50 ms so that a cancel is noticed within about
    // one slice.
    constexpr std::int64_t pause = 1000000;
    constexpr std::int64_t step = 50000;
    Platform::Clock& clock = Platform::CurrentClock();
    const std::int64_t end = clock.NowMicroseconds() + pause;
    // The last slice is cut to the time left, so the pause does not overrun its end.
    for (std::int64_t now = clock.NowMicroseconds(); now < end && !running.IsCancelled();
         now = clock.NowMicroseconds())
        clock.Sleep(std::min(step, end - now));
}

// The highest frequency, in hertz, at which cuts are sought. A subwoofer stops 20 Hz above its
// crossover, so 80 gives 100, or at 140 for an LFE variant; an unknown crossover of 0 gives 20,
// the lowest limit. Other channels go up to hertzCount - 1, the last index of the decay curve.
int UpperLimit(const CLayout& layout, int channel)
{
    const CSpeaker* speaker = FindSpeakerForOutputChannel(channel);
    int limit = highestUpperLimit;
    if (speaker && speaker->IsSubwoofer())
        limit = layout.IsLfeVariant() ? 140 : layout.GetCrossover() + 20;
    return std::clamp(limit, lowestUpperLimit, highestUpperLimit);
}

// The cuts found for one channel: the modes' decay times and frequencies.
struct ChannelCuts {
    // Both vectors are allocated to the full limit; only the first `found` entries are results,
    // and entry j of one belongs to entry j of the other.
    std::vector<double> decays;
    std::vector<int> frequencies;
    int found = 0;
};

// Runs on a worker thread. The results and scratch variables are local to the call, so channels
// worked on at the same time share only what they read: the samples, the curve and the cancel
// token.
ChannelCuts FindChannelCuts(const CChannelRecord& channel, int limit, const double* curve, int window, int upperLimit,
                            const Util::CancelToken& running)
{
    ChannelCuts cuts{std::vector<double>(limit), std::vector<int>(limit)};
    int taken[hertzCount] = {};
    double threshold = -160.0;
    bool thresholdSet = true;
    RoomCorrection(nullptr, cuts.decays.data(), cuts.frequencies.data(), cuts.found, threshold, thresholdSet,
                   channel.samples.data(), int(channel.samples.size()), channel.Fs, 2 * limit, limit, curve, window,
                   taken, upperLimit, running);
    return cuts;
}

// The channels are independent and worked on side by side; their results are
// taken in channel order, so they are those of a run on one thread.
template <class Result>
class ChannelWork {
public:
    explicit ChannelWork(int threads) : work(threads) {}

    // Keeps the number the work queue gave the piece, so that results can be asked for by channel.
    // A channel that was not added still holds 0, which is not its own number, so callers must
    // repeat at Take the test they made at Add.
    void Add(int channel, std::function<Result()> piece) { indices[channel] = work.Add(std::move(piece)); }
    void Start() { work.Start(); }
    // The channel's result; its work must have been added.
    Result Take(int channel) { return work.Take(indices[channel]); }

private:
    Util::OrderedWork<Result> work;
    int indices[CLayout::channelCount] = {};
};

}  // namespace

// Averages the mean decay times of the valid channels, leaving out subwoofers, and clamps the
// result. Means of 0.3 and 0.5 s give 0.4 s, while an average of 1.4 s becomes 1.0 s.
double CMeasurement::GetDefaultTargetDecay(int layout, int threads) const
{
    const CLayout& record = CLayout::At(layout);
    // Declared before the work, so it outlives the pieces that refer to it. Nothing cancels it, so
    // the average is not taken over decay times that were cut short.
    const Util::CancelToken alwaysRunning;
    ChannelWork<double> work(threads);
    for (int k = 0; k < CLayout::channelCount; ++k) {
        const CSpeaker* speaker = record.GetSpeaker(k);
        const CChannelRecord& channel = GetChannelRecord(layout, k);
        if (!speaker || speaker->IsSubwoofer() || !channel.IsValid())
            continue;
        // The piece refers to the channel record instead of copying the samples, so the
        // measurement must not change until the results are taken.
        work.Add(k, [&channel, &alwaysRunning] {
            return CAnalysis::MeanDecayTime(channel.samples.data(), int(channel.samples.size()), channel.Fs,
                                            alwaysRunning);
        });
    }
    work.Start();
    double sum = 0.0;
    int count = 0;
    // The same test as in the loop above, so that a result is taken only for channels that were
    // added. Summing in channel order keeps the rounding of the sum independent of the number of
    // threads.
    for (int k = 0; k < CLayout::channelCount; ++k) {
        const CSpeaker* speaker = record.GetSpeaker(k);
        if (!speaker || speaker->IsSubwoofer() || !GetChannelRecord(layout, k).IsValid())
            continue;
        sum += work.Take(k);
        ++count;
    }
    // Without a usable channel there is no mean, and the division below would be by zero.
    if (count == 0)
        return defaultTargetDecay;
    return std::clamp(sum / count, shortestTarget, longestTarget);
}

// Replaces the profile's filters with newly designed cuts. A target of -1.0 asks for the measured
// default; other values are clamped. The old filters go first, so a cancelled run returns false
// and leaves the profile with none or only those of the channels finished before the cancel.
bool CMeasurement::BuildFilters(CProfile& profile, int layout, int window, const Util::CancelToken& running,
                                double target, int threads) const
{
    profile.ClearBiquads();
    if (target == -1.0) {
        const char* calculating = "Calculating default target decay time...";
        Util::GetCurrentStream().PrintLine(calculating);
        Util::GetCurrentStream().Report(calculating, Util::Stream::LEVEL_PLAIN);
        target = GetDefaultTargetDecay(layout, threads);
        // Adding 0.5 before the cast rounds to the nearest millisecond.
        Status(Util::String::Format("Target decay time=%d msec\n", int(target * 1000.0 + 0.5)));
    } else if (!(target >= shortestTarget)) {
        // The negated comparison also sends a NaN target here, which a plain less-than test would
        // let through.
        target = shortestTarget;
    } else if (target > longestTarget) {
        target = longestTarget;
    }
    if (!running.IsCancelled())
        profile.SetTargetDecay(target);
    // Indexed by frequency in hertz. The workers read it through a reference, so it has to be
    // filled before they start and stay unchanged until they finish.
    double curve[hertzCount];
    CAnalysis::TargetDecayCurve(curve, hertzCount, target, 15, 100);

    const CLayout& record = CLayout::At(layout);
    const int channels = record.GetChannelCount();
    // The budget is split evenly and the remainder is unused: 50 filters over 7 channels allow 7
    // each, if the per-channel maximum permits. Channels without a measurement count too, so their
    // share is not passed on to others. A limit of 0 skips both loops below.
    const int limit = channels > 0 ? std::min(record.GetMaxFilters() / channels, CLayout::maxFiltersPerChannel) : 0;
    ChannelWork<ChannelCuts> work(threads);
    for (int i = 0; i < CLayout::channelCount && limit > 0; ++i) {
        const CChannelRecord& channel = GetChannelRecord(layout, i);
        // The upper limit is worked out here, as the capture is made, so the speaker and crossover
        // lookups stay on the calling thread.
        if (record.HasChannel(i) && channel.IsValid())
            work.Add(i, [&channel, limit, &curve, window, upper = UpperLimit(record, i), &running] {
                return FindChannelCuts(channel, limit, curve, window, upper, running);
            });
    }
    work.Start();
    // Filters are added and messages printed on this thread in channel order, whichever worker
    // finishes first.
    for (int i = 0; i < CLayout::channelCount && limit > 0; ++i) {
        if (!record.HasChannel(i))
            continue;
        const Util::String name = record.GetChannelName(i);
        if (running.IsCancelled())
            break;
        const CChannelRecord& channel = GetChannelRecord(layout, i);
        // An unmeasured channel is passed over silently; one that was measured but is unusable
        // gets a warning below. What remains has passed the conditions of the Add loop, so Take
        // has a piece to wait for.
        if (!channel.IsMeasured())
            continue;
        if (!channel.IsValid()) {
            Util::Warning("%s %s: No filters were generated due to poor measurement data.", record.GetName().c_str(),
                          name.c_str());
            continue;
        }
        Status(Util::String::Format("%s: calculating...\n", name.c_str()));
        const auto [decays, frequencies, found] = work.Take(i);
        // Results that arrive after a cancel are dropped before they become filters. The continue
        // leads to the check at the top of the loop or to its end.
        if (running.IsCancelled())
            continue;
        Status(Util::String::Format("%s: verifying...\n", name.c_str()));
        Pause(running);
        if (running.IsCancelled())
            continue;
        // New filters should get consecutive indices from here on; a mismatch is only traced,
        // since the code below uses the index AddBiquad returned.
        int expected = profile.GetTotalFilterCount();
        int made = 0;
        for (int j = 0; j < found; ++j) {
            ModeFilter values;
            // A mode for which no filter can be designed is skipped, so `made` may be smaller than
            // `found`.
            if (!DesignModeFilter(decays[j], curve[frequencies[j]], values))
                continue;
            const int k = profile.AddBiquad();
            if (k != expected && CAnalysis::TraceDiagnostics())
                Util::GetTraceStream().Print("Biquad indices do not match in DialogBuildFilters->OnButtonBuildFilters()!!!!!\n");
            ++expected;
            ++made;
            CBiquad& filter = *profile.GetBiquad(k);
            filter.Fc = frequencies[j];
            filter.RT60 = values.rt60;
            filter.TRT60 = values.trt60;
            filter.Fr = values.Fr;
            filter.Fe = values.Fe;
            filter.G = values.G;
            filter.Fp = values.Fp;
            // Each cut acts on the one channel it was designed for: channel 3 gives mask 8.
            filter.channels = 1u << i;
        }
        Status(Util::String::Format("%s calculation complete: %d filter%s\n", name.c_str(), made, made == 1 ? "" : "s"));
    }
    // Sent after a cancel too, since the profile has been cleared and may already hold new
    // filters.
    CPlotMeasurementForm::NotifyProfileChange(FiltersBuilt);
    return !running.IsCancelled();
}

}  // namespace Tulme
