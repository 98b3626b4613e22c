// What reading the registry costs: 10,000 value reads spread over a hive of 500
// values in 50 keys, and a walk of all its keys by index, as the programs walk
// them. A read of a hive whose file has not changed must not parse it again, so
// a read costs far less than one parse of the file (in processor time). The first read of a large
// hive (50,000 values in one key, 50,000 keys) is linear in the file: it must
// take at most 2 times reading the file and splitting its lines into their
// names, in place (the same file, timed in turns with the first read; the
// fastest of each, in processor time).
//
//   bench_registry [repetitions]

#include "Timing.h"

#include "platform/Folders.h"
#include "platform/Registry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

namespace RegistryBenchmark {

namespace {

using Platform::RegistryHive;
using Platform::RegistryKey;
using Platform::RegistryValue;

constexpr int kKeys = 50;
constexpr int kValuesPerKey = 10;
constexpr int kReads = 10'000;
// A parse of this hive takes far longer; a read that stays below this did not parse.
constexpr double kMaxMicrosecondsPerRead = 20.0;
constexpr int kLarge = 50'000;
constexpr double kMaxLargeReadToLines = 2.0;

std::string KeyPath(int key)
{
    return "Software\\Orvane\\Benchmark\\Key " + std::to_string(key);
}

bool Fill()
{
    auto root = RegistryKey::Root(RegistryHive::CurrentUser);
    for (int key = 0; key < kKeys; ++key) {
        auto created = root.Create(KeyPath(key));
        if (!created)
            return false;
        for (int value = 0; value < kValuesPerKey; ++value) {
            if (!created->SetValue("Value " + std::to_string(value),
                                   RegistryValue::String("text of value " + std::to_string(value))))
                return false;
        }
    }
    return true;
}

// The least a reader of the file does: the whole file read, its lines, each
// split into the names between its separators ("[", "\\", "]", "="), seen
// where they stand in the text (no copies).
std::size_t ReadLinesAndSplit(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    std::size_t names = 0;
    std::vector<std::string_view> parts;
    for (std::size_t lineStart = 0; lineStart < text.size();) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        parts.clear();
        std::size_t start = 0;
        for (std::size_t end; (end = line.find_first_of("[\\]=", start)) != std::string_view::npos; start = end + 1)
            if (end > start)
                parts.push_back(line.substr(start, end - start));
        if (start < line.size())
            parts.push_back(line.substr(start));
        names += parts.size();
        lineStart = lineEnd + 1;
    }
    return names;
}

// The first read of a hive written by another program parses it whole: a hive
// file written a moment ago (as a program started after the change reads it)
// and one written long before, each against reading its lines.
template <class Line>
void LargeHive(const char* what, Line line, std::string text, int repetitions)
{
    for (int i = 0; i < kLarge; ++i)
        text += line(i);
    const std::filesystem::path file = Platform::RegistryHiveFile(RegistryHive::CurrentUser);
    bool found = true;
    std::size_t names = 0;
    const auto firstRead = [&found] {
        auto large = RegistryKey::Root(RegistryHive::CurrentUser).Open("Large");
        found = large && (large->GetValue("v1") || large->Open("k1")) && found;
    };
    // Each text a new one (its first line counts the writes), so that no read
    // finds it parsed already.
    int writes = 0;
    const auto write = [&] { std::ofstream(file, std::ios::trunc) << "; " << ++writes << "\n" << text; };
    std::vector<double> fresh;
    std::vector<double> settled;
    std::vector<double> lines;
    for (int i = 0; i < repetitions; ++i) {
        write();
        fresh.push_back(Bench::CpuMilliseconds(firstRead));
        write();
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::seconds(10));
        settled.push_back(Bench::CpuMilliseconds(firstRead));
        lines.push_back(Bench::CpuMilliseconds([&] { names = ReadLinesAndSplit(file); }));
    }
    const Bench::Spread justWritten = Bench::Summarise(fresh);
    const Bench::Spread old = Bench::Summarise(settled);
    const Bench::Spread baseline = Bench::Summarise(lines);
    const Bench::Judgement freshRatio =
        Bench::Judge(std::string(what) + ", first read just written against its lines", fresh, lines,
                     kMaxLargeReadToLines);
    const Bench::Judgement oldRatio = Bench::Judge(std::string(what) + ", first read written before against its lines",
                                                   settled, lines, kMaxLargeReadToLines);
    std::printf("%s (%zu bytes), processor time: first read %.1f / %.1f ms just written, %.1f / %.1f ms written before; "
                "reading it and splitting its lines in place (%zu names) %.1f / %.1f ms; against it %s and %s (bound "
                "%.1f)\n",
                what, text.size(), justWritten.fastest, justWritten.median, old.fastest, old.median, names,
                baseline.fastest, baseline.median, freshRatio.text.c_str(), oldRatio.text.c_str(),
                kMaxLargeReadToLines);
    Bench::Require(std::string(what) + ", read whole", found);
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 7);
    char folder[] = "/tmp/orvane-registry-benchmark-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("ORVANE_SANDBOX", folder, 1);
    if (!Fill()) {
        std::perror("filling the hive");
        return 2;
    }
    std::printf("hive of %d values in %d keys, %ju bytes\n", kKeys * kValuesPerKey, kKeys,
                static_cast<std::uintmax_t>(std::filesystem::file_size(Platform::RegistryHiveFile(RegistryHive::CurrentUser))));

    std::vector<RegistryKey> keys;
    for (int key = 0; key < kKeys; ++key)
        keys.push_back(*RegistryKey::Root(RegistryHive::CurrentUser).Open(KeyPath(key)));

    // A hive changed within the last moment is read again, since a further change
    // in the same time stamp step would go unseen; programs read long after.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // The reads and the walk, each once a round, in processor time.
    long found = 0;
    long walked = 0;
    const auto cpu = [](const std::function<void()>& work) { return [work] { return Bench::CpuMilliseconds(work); }; };
    const std::vector<std::vector<double>> rounds = Bench::RunsInTurns(
        repetitions, {cpu([&] {
                          found = 0;
                          for (int i = 0; i < kReads; ++i) {
                              int key = (i * 7) % kKeys;
                              found += keys[key].GetValue("Value " + std::to_string(i % kValuesPerKey)).has_value();
                          }
                      }),
                      cpu([&] {
                          walked = 0;
                          std::vector<RegistryKey> pending{RegistryKey::Root(RegistryHive::CurrentUser)};
                          while (!pending.empty()) {
                              RegistryKey key = pending.back();
                              pending.pop_back();
                              ++walked;
                              for (std::size_t index = 0; auto name = key.SubKeyName(index); ++index)
                                  pending.push_back(*key.Open(*name));
                          }
                      })});
    std::vector<double> perRead;
    for (const double ms : rounds[0])
        perRead.push_back(ms * 1000.0 / kReads);
    const Bench::Spread reads = Bench::Summarise(rounds[0]);
    std::printf("%d reads: %.1f / %.1f ms processor time, %s us per read (%ld found); a read that parses the unchanged hive takes "
                "far more than %.0f us\n",
                kReads, reads.fastest, reads.median,
                Bench::Judge("a read of an unchanged hive", perRead, kMaxMicrosecondsPerRead).text.c_str(), found,
                kMaxMicrosecondsPerRead);
    std::printf("walk of all %ld keys: %.2f ms processor time\n", walked, Bench::Summarise(rounds[1]).fastest);
    Bench::Require("every value read and every key walked", found == kReads && walked == kKeys + 4);
    LargeHive("50,000 values in one key", [](int i) { return "\"v" + std::to_string(i) + "\"=dword:1\n"; },
              "[HKEY_CURRENT_USER\\Large]\n", repetitions);
    LargeHive("50,000 keys, written in descending order",
              [](int i) { return "[HKEY_CURRENT_USER\\Large\\k" + std::to_string(kLarge - i) + "]\n"; }, "",
              repetitions);
    std::printf("(fastest / median of %d)\n", repetitions);
    Bench::PrintMachine();
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace RegistryBenchmark
