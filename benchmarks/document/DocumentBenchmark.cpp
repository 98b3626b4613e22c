// What opening and saving the document of a large system cost: a controller,
// amplifiers and sources, 45 products, the sources on the controller's
// inputs. Opening it is set against a bare parse of its file (one read, the
// XML parser itself, without the project's XML wrapper), both
// opening it again and opening it first in a process; the first open parses
// its products' definition files too, and is also set against a bare parse of
// them with the document, which is its bound's measure; saving it against a
// plain write of the same bytes to a temporary file beside it, synced and
// renamed over the document (no markup writer, no stream), the system once, 4
// and 16 times over (its sources repeated), and so too the question whether
// the document changed since its save. Each pair is timed in turns, with the
// allocator keeping the memory freed for the process (no trimming, no
// separate mappings below 32 MB), so that neither side pays page faults for
// memory the other's last run handed back; the bounds are 2 times, 1.5 for
// the save, on the fastest turn of each against the fastest of the other (the
// opens and their parses in processor time, the saves and the plain writes,
// which wait for the disk, on the clock). A document saved after an open must
// save to the same bytes once opened again.
//
//   bench_document [repetitions]
//   PROFILE_OPENS=n bench_document   opens the document again n times and
//                                    nothing else, for a profiler
//   PROFILE_PARSES=n bench_document  parses the document barely n times and
//                                    nothing else, for a profiler
//   PROFILE_FIRST=n bench_document   opens the document n times, each as the
//                                    first open in the process, for a profiler
//   PROFILE_GOLDEN=n bench_document  opens the golden document once re-saved
//                                    n times and nothing else, for a profiler
//   PROFILE_SAVES=n [PROFILE_SCALE=s] bench_document
//                                    saves the system (s times over) n times
//                                    and nothing else, for a profiler

#include "RawParse.h"
#include "Timing.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "document/ConfigDoc.h"
#include "foundation/Stream.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/DefinitionRecording.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/items/ParsedDefinitions.h"
#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "platform/Folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DocumentBenchmark {

namespace {

constexpr double kOpenToParseBound = 2.0;
constexpr double kSaveToWriteBound = 1.5;

// Links every free audio or video output to the first free input of its kind on
// another product, the controller's first.
void LinkOutputs(CProduct& controller)
{
    std::vector<CProduct*> products{&controller};
    for (CProduct* product : SystemProducts())
        if (product != &controller)
            products.push_back(product);
    for (CProduct* source : products)
        for (CConnection* output : source->GetConnections()) {
            if (!output->IsOutput() || output->IsComms() || output->GetConnections().GetCount() > 0)
                continue;
            [&] {
                for (CProduct* sink : products)
                    if (sink != source)
                        for (CConnection* input : sink->GetConnections())
                            if (input->IsInput() && input->GetKind() == output->GetKind() &&
                                input->GetConnections().GetCount() == 0) {
                                output->Connect(input, false);
                                return;
                            }
            }();
        }
}

// A controller with fixed inputs, sources on them, every generic amplifier and
// more sources, as many as the catalogue offers up to 45 products, linked.
// Scaled n times, the sources repeat until the system holds 45 n products.
void BuildSystem(int scale = 1)
{
    CProduct* controller = CProduct::Create(CProductType::Find("JLT11"), false, false);
    if (!controller) {
        std::fprintf(stderr, "bench_document: the controller could not be made\n");
        std::exit(2);
    }
    for (const CProductType* amplifier : GenericAmplifierTypes())
        if (SystemProducts().size() < 10)
            CProduct::Create(amplifier, false, false);
    const std::size_t products = 45 * static_cast<std::size_t>(scale);
    for (std::size_t made = 0; SystemProducts().size() < products; made = SystemProducts().size()) {
        for (const CProductType* source : SourceTypes())
            if (SystemProducts().size() < products)
                CProduct::Create(source, false, false);
        if (SystemProducts().size() == made) {
            std::fprintf(stderr, "bench_document: no source could be made\n");
            std::exit(2);
        }
    }
    LinkOutputs(*controller);
}

int CountLinks()
{
    int ends = 0;
    for (const CProduct* product : SystemProducts())
        for (const CConnection* connector : product->GetConnections())
            ends += connector->GetConnections().GetCount();
    return ends / 2;
}

int CountProducts()
{
    return int(SystemProducts().size());
}

// Tells what the document would have asked, and answers with the default.
class TellingPrompt : public CHeadlessPrompt {
public:
    int Ask(const Util::String& text, const Util::String& caption, unsigned style) override
    {
        std::fprintf(stderr, "bench_document: %s\n", text.c_str());
        return CHeadlessPrompt::Ask(text, caption, style);
    }
};

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The bytes written to a new file beside the target, synced and renamed over
// it: what any save of them has to do.
bool PlainWrite(const std::string& bytes, const std::filesystem::path& target)
{
    const std::filesystem::path temporary = target.string() + ".plain";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok && std::rename(temporary.c_str(), target.c_str()) == 0;
}

// The system n times over made, saved and opened, as a user has it before a
// save; then its save in turns with a plain write of the same bytes and with
// the question whether it changed (what a save would write compared with
// what the last one wrote), which the program asks before the document goes
// and the title asks now and then.
struct SaveFigures {
    std::vector<std::vector<double>> times;  // the saves', the plain writes', the questions'
    std::size_t bytes = 0;
    int products = 0;
    bool answeredUnchanged = true;
};

bool MakeSavedSystem(CConfigDoc& doc, const std::filesystem::path& document, int scale)
{
    doc.DeleteContents();
    doc.OnNewDocument();
    BuildSystem(scale);
    return doc.OnSaveDocument(document.string()) && doc.OnOpenDocument(document.string()) &&
           doc.OnSaveDocument(document.string());
}

bool TimeSave(CConfigDoc& doc, const std::filesystem::path& folder, int scale, int repetitions, SaveFigures& figures)
{
    const std::filesystem::path document = folder / "Saved.ovl";
    const std::filesystem::path plain = folder / "Plain.ovl";
    if (!MakeSavedSystem(doc, document, scale))
        return false;
    figures.products = CountProducts();
    const std::string saved = ReadBytes(document);
    figures.bytes = saved.size();
    if (!PlainWrite(saved, plain))
        return false;
    figures.times = Bench::RunsInTurns(
        repetitions, {[&] { return Bench::Milliseconds([&] { doc.OnSaveDocument(document.string()); }); },
                      [&] { return Bench::Milliseconds([&] { PlainWrite(saved, plain); }); },
                      [&] {
                          return Bench::Milliseconds([&] {
                              figures.answeredUnchanged = !doc.IsModified() && figures.answeredUnchanged;
                          });
                      }});
    return true;
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 15);
    Bench::KeepFreedMemory();
    const std::filesystem::path folder = Platform::TempFolder() / "document-benchmark";
    std::filesystem::create_directories(folder);
    const std::filesystem::path document = folder / "Large.ovl";
    const std::filesystem::path copy = folder / "Copy.ovl";
    BuildCatalogues();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItemType::RegisterBuiltInTypes();
    CItem::CreateRoot("Products");
    Util::PushCurrentStream quiet(Util::GetNullStream());
    Bench::PrintLoadBefore();
    TellingPrompt prompt;
    SetModelPrompt(&prompt);

    {
        CConfigDoc doc;
        doc.OnNewDocument();
        BuildSystem();
        if (!doc.OnSaveDocument(document.string())) {
            std::fprintf(stderr, "bench_document: the document could not be saved\n");
            return 2;
        }
        const int products = CountProducts();
        const int links = CountLinks();
        if (!doc.OnOpenDocument(document.string()) || CountProducts() != products || CountLinks() != links) {
            std::fprintf(stderr, "bench_document: the document did not open whole (%d products, %d links of %d, %d)\n",
                         CountProducts(), CountLinks(), products, links);
            return 2;
        }
        // What an open builds must be what was saved: a document saved after
        // an open (which derives the system's flags) saves to the same bytes
        // once opened again.
        const std::filesystem::path reopened = folder / "Reopened.ovl";
        if (!doc.OnSaveDocument(copy.string()) || !doc.OnOpenDocument(copy.string()) ||
            !doc.OnSaveDocument(reopened.string()) || ReadBytes(reopened) != ReadBytes(copy)) {
            std::fprintf(stderr, "bench_document: a saved document does not save to the same bytes once opened\n");
            return 2;
        }
        std::printf("document: %d products, %d links, %ju bytes; %d repetitions\n", products, links,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(document)), repetitions);

        // The opens and their parses are the program's own work: timed in
        // processor time. The saves wait for the disk: on the clock.
        const auto bareParse = [&] { return Bench::RawParseTimes({document}).cpu; };
        const auto timed = [](const std::function<void()>& work) {
            return [work] { return Bench::CpuMilliseconds(work); };
        };
        // "fastest / median / slowest ms" of a piece of work, and of the ratios
        // of its turns with another, with the verdict on the ratios.
        const auto spread = [](const std::vector<double>& runs) { return Bench::MinMedianMax(Bench::Summarise(runs), 2); };
        // The ratios of the turns printed, and the goal judged on the fastest of each.
        const auto ratios = [](const std::string& goal, const std::vector<double>& a, const std::vector<double>& b,
                               double bound) {
            return Bench::MinMedianMax(Bench::Summarise(Bench::Ratios(a, b)), 2) + ", " +
                   Bench::Judge(goal, a, b, bound).text;
        };
        bareParse();
        if (const char* opens = std::getenv("PROFILE_OPENS")) {
            for (int i = std::atoi(opens); i > 0; --i)
                doc.OnOpenDocument(document.string());
            doc.DeleteContents();
            return 0;
        }
        if (const char* opens = std::getenv("PROFILE_FIRST")) {
            for (int i = std::atoi(opens); i > 0; --i) {
                ParsedDefinitions::Forget();
                DefinitionRecordings::Forget();
                doc.OnOpenDocument(document.string());
            }
            doc.DeleteContents();
            return 0;
        }
        if (const char* saves = std::getenv("PROFILE_SAVES")) {
            const char* scale = std::getenv("PROFILE_SCALE");
            if (!MakeSavedSystem(doc, copy, scale ? std::max(1, std::atoi(scale)) : 1))
                return 2;
            for (int i = std::atoi(saves); i > 0; --i)
                doc.OnSaveDocument(copy.string());
            doc.DeleteContents();
            return 0;
        }
        if (const char* parses = std::getenv("PROFILE_PARSES")) {
            for (int i = std::atoi(parses); i > 0; --i)
                bareParse();
            doc.DeleteContents();
            return 0;
        }
        // Opening again, as a user opens one document after another: the
        // products' definition files were parsed by the first.
        const std::vector<std::vector<double>> open =
            Bench::RunsInTurns(repetitions, {timed([&] { doc.OnOpenDocument(document.string()); }), bareParse});
        // The first open in a process: every definition file is read and parsed
        // too, so it is also set against a bare parse of those files with the
        // document's.
        ParsedDefinitions::Forget();
        doc.OnOpenDocument(document.string());
        const std::vector<std::filesystem::path> definitions = ParsedDefinitions::KeptFiles();
        std::uintmax_t definitionBytes = 0;
        for (const std::filesystem::path& file : definitions)
            definitionBytes += std::filesystem::file_size(file);
        std::vector<std::filesystem::path> everyFile{document};
        everyFile.insert(everyFile.end(), definitions.begin(), definitions.end());
        const auto bareParseAll = [&] { return Bench::RawParseTimes(everyFile).cpu; };
        const std::vector<std::vector<double>> first = Bench::RunsInTurns(repetitions, {timed([&] {
                                                                              ParsedDefinitions::Forget();
                                                                              doc.OnOpenDocument(document.string());
                                                                          }),
                                                                          bareParse, bareParseAll});
        std::printf("open again %s ms processor time, bare parse %s ms: %s (bound %.1f)\n", spread(open[0]).c_str(),
                    spread(open[1]).c_str(),
                    ratios("the open again against the bare parse", open[0], open[1], kOpenToParseBound).c_str(),
                    kOpenToParseBound);
        std::printf("first open %s ms processor time, bare parse %s ms: %s; with the %zu definition files it reads "
                    "(%ju bytes) %s ms: "
                    "%s (bound %.1f)\n",
                    spread(first[0]).c_str(), spread(first[1]).c_str(),
                    Bench::MinMedianMax(Bench::Summarise(Bench::Ratios(first[0], first[1])), 2).c_str(),
                    definitions.size(), definitionBytes, spread(first[2]).c_str(),
                    ratios("the first open against the bare parse with its definition files", first[0], first[2],
                           kOpenToParseBound)
                        .c_str(),
                    kOpenToParseBound);
        // The golden document, a realistic system of cards and loudspeakers,
        // opened again as it is stored and once saved by this build, each
        // against a bare parse of its own file.
        const std::filesystem::path goldenCopy = folder / "Golden.ovl";
        const std::filesystem::path goldenSaved = folder / "GoldenSaved.ovl";
        std::filesystem::copy_file(ORVANE_GOLDEN_DOCUMENT, goldenCopy,
                                   std::filesystem::copy_options::overwrite_existing);
        const bool goldenOpened = doc.OnOpenDocument(goldenCopy.string()) && doc.OnSaveDocument(goldenSaved.string());
        Bench::Require("the golden document opened and saved", goldenOpened);
        if (const char* opens = std::getenv("PROFILE_GOLDEN")) {
            for (int i = std::atoi(opens); goldenOpened && i > 0; --i)
                doc.OnOpenDocument(goldenSaved.string());
            doc.DeleteContents();
            return goldenOpened ? 0 : 2;
        }
        if (goldenOpened) {
            for (const auto& [what, file] : {std::pair<const char*, std::filesystem::path>{"as stored", goldenCopy},
                                             {"once re-saved", goldenSaved}}) {
                const std::vector<std::vector<double>> golden = Bench::RunsInTurns(
                    repetitions, {timed([&, &file = file] { doc.OnOpenDocument(file.string()); }),
                                  [&file = file] { return Bench::RawParseTimes({file}).cpu; }});
                const bool goal = std::string_view(what) == "once re-saved";
                std::printf("golden cards-and-speakers.ovl %s (%ju bytes): open again %s ms processor time, bare parse "
                            "%s ms: %s%s\n",
                            what, static_cast<std::uintmax_t>(std::filesystem::file_size(file)),
                            spread(golden[0]).c_str(), spread(golden[1]).c_str(),
                            goal ? ratios("the golden document once re-saved, opened again against its bare "
                                          "parse",
                                          golden[0], golden[1], kOpenToParseBound)
                                       .c_str()
                                 : spread(Bench::Ratios(golden[0], golden[1])).c_str(),
                            goal ? " (goal 2.0)" : " (no goal)");
            }
        } else {
            std::printf("golden cards-and-speakers.ovl: could not be opened and saved\n");
        }
        // Saving the system once, 4 and 16 times over.
        for (const int scale : {1, 4, 16}) {
            SaveFigures save;
            if (!TimeSave(doc, folder, scale, repetitions, save)) {
                std::fprintf(stderr, "bench_document: the %dx system could not be saved\n", scale);
                return 2;
            }
            std::printf("save %dx (%d products) %s ms, plain write of its %zu bytes with sync and rename %s ms: %s "
                        "(bound %.1f)\n",
                        scale, save.products, spread(save.times[0]).c_str(), save.bytes, spread(save.times[1]).c_str(),
                        ratios("the save " + std::to_string(scale) + "x against a plain write", save.times[0],
                               save.times[1], kSaveToWriteBound)
                            .c_str(),
                        kSaveToWriteBound);
            std::printf("whether the %dx system changed since its save %s ms: %s (bound %.1f)%s\n", scale,
                        spread(save.times[2]).c_str(),
                        ratios("whether the " + std::to_string(scale) + "x system changed, against a plain write",
                               save.times[2], save.times[1], kSaveToWriteBound)
                            .c_str(),
                        kSaveToWriteBound, save.answeredUnchanged ? "" : ", answered wrongly: changed");
            Bench::Require("the " + std::to_string(scale) + "x system unchanged since its save", save.answeredUnchanged);
        }
        std::printf("(fastest / median / slowest of %d in turns; ratios of each turn; goals on the fastest of each)\n",
                    repetitions);
        Bench::PrintMachine();
        doc.DeleteContents();
    }
    SetModelPrompt(nullptr);
    std::error_code ignored;
    if (!std::getenv("KEEP"))
        std::filesystem::remove_all(folder, ignored);
    return 0;
}

}  // namespace DocumentBenchmark
