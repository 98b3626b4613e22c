// What the automatic loudspeaker wiring costs in a full system: a Tavin
// controller with digital and jumpered analogue output cards and a slave
// patch card, two amplifiers, 27 sources (30 products) and all 20 loudspeaker
// places taken. Measured: a rewiring after a change (bound 5 ms), a second
// rewiring without a change (free: bound 1 us), and a rebuild of the
// insertable loudspeaker lists, which runs a trial wiring and a rewiring for
// every placement question that reaches the trial (bound 100 ms), on the full
// system and on one with only the front pair and the centre placed; each
// bound on the fastest run, in processor time.
// Usage: bench_speakers [repetitions]

#include "support/FullSystem.h"
#include "Timing.h"
#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/system/CardInsertable.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerWiring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <vector>

namespace SpeakerWiringBenchmark {

namespace {

constexpr double kMaxRewireMs = 5.0;
constexpr double kMaxUnchangedRewireMs = 0.001;
constexpr double kMaxInsertableListsMs = 100.0;

void PlaceFront()
{
    using namespace SpeakerRoles;
    CSpeaker::CreateAt(DefaultDigitalLoudspeaker(), CSpeakerType::FrontLeft);
    CSpeaker::CreateAt(DefaultDigitalLoudspeaker(), CSpeakerType::FrontRight);
    CSpeaker::CreateAt(DefaultDigitalCentre(), CSpeakerType::FrontCentre);
    CSpeaker::CreateAt(GenericSubwoofer(), CSpeakerType::FrontCentre);
}

void RemoveSpeakers()
{
    for (auto& place : SpeakerTable())
        for (CProduct*& speaker : place) {
            CProduct* doomed = speaker;
            speaker = nullptr;
            CProduct::Destroy(doomed);
        }
    GetSystemState().autoWiringDone = false;
}

// Each run's processor time of the work, prepared (untimed) before each.
std::vector<double> Measure(int repetitions, const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < repetitions; ++i) {
        prepare();
        ms.push_back(Bench::CpuMilliseconds(work));
    }
    return ms;
}

// Work too short to time once: each run's processor time of a batch of it,
// divided by the batch (reading the thread's processor time costs more than
// the work itself).
std::vector<double> MeasureBatched(int repetitions, int batch, const std::function<void()>& work)
{
    std::vector<double> ms = Measure(repetitions, [] {}, [&] {
        for (int i = 0; i < batch; ++i)
            work();
    });
    for (double& each : ms)
        each /= batch;
    return ms;
}

void Report(const char* what, const std::vector<double>& ms, double bound)
{
    const Bench::Spread t = Bench::Summarise(ms);
    std::printf("%-52s fastest %9.4f ms  median %9.4f ms  slowest %9.4f ms  (bound %g ms) %s\n", what, t.fastest,
                t.median, t.slowest, bound, Bench::Judge(what, ms, bound).text.c_str());
}

int CountLinks()
{
    int links = 0;
    for (const auto& place : SpeakerTable())
        for (const CProduct* speaker : place)
            if (speaker)
                for (const CConnection* connector : speaker->GetConnections())
                    links += connector->GetConnections().GetCount();
    return links;
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 20);
    BuildCatalogues();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItemType::RegisterBuiltInTypes();
    CItem::CreateRoot("Products");
    BuildFullSystemProducts("bench_speakers");

    PlaceAllSpeakers();
    RewireAllSpeakers();
    std::printf("system: %zu products, %d loudspeakers, %d loudspeaker link ends\n", SystemProducts().size(),
                CountSpeakers(), CountLinks());
    Report("RewireAllSpeakers after a change", Measure(repetitions, [] { GetSystemState().autoWiringDone = false; },
                                                             [] { RewireAllSpeakers(); }),
                 kMaxRewireMs);
    Report("RewireAllSpeakers without a change", MeasureBatched(repetitions, 1000, [] { RewireAllSpeakers(); }),
                 kMaxUnchangedRewireMs);
    Report("UpdateInsertableSpeakerTypes, 20 places taken",
                 Measure(repetitions, [] {}, [] { UpdateInsertableSpeakerTypes(); }), kMaxInsertableListsMs);

    RemoveSpeakers();
    PlaceFront();
    RewireAllSpeakers();
    Report("UpdateInsertableSpeakerTypes, front pair and centre",
                 Measure(repetitions, [] {}, [] { UpdateInsertableSpeakerTypes(); }), kMaxInsertableListsMs);
    std::size_t offered = 0;
    for (int position = 0; position < kSpeakerPositionCount; ++position)
        offered += InsertableSpeakerTypesAt(position).size();
    std::printf("insertable: %zu types, %zu type-position pairs\n", InsertableSpeakerTypes().size(), offered);

    RemoveSpeakers();
    while (!SystemProducts().empty())
        CProduct::Destroy(SystemProducts().back());
    SetProductMaker(ProductClass::Tavin, {});
    return 0;
}

}  // namespace SpeakerWiringBenchmark
