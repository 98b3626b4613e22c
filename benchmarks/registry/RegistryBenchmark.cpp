// What reading the registry costs: 10,000 value reads spread over a hive of 500
// values in 50 keys, and a walk of all its keys by index, as the programs walk
// them. A read of a hive whose file has not changed must not parse it again, so
// a read costs far less than one parse of the file.

#include "platform/Folders.h"
#include "platform/Registry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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
constexpr double kMaxMicrosecondsLargeRead = 250'000.0;

std::string KeyPath(int key)
{
    return "Software\\Orvane\\Benchmark\\Key " + std::to_string(key);
}

double MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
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

// The first read of a hive written by another program parses it whole; a large
// hive must still read in well under a second.
template <class Line>
bool LargeHive(const char* what, Line line, std::string text)
{
    for (int i = 0; i < kLarge; ++i)
        text += line(i);
    std::ofstream(Platform::RegistryHiveFile(RegistryHive::CurrentUser), std::ios::trunc) << text;
    auto start = std::chrono::steady_clock::now();
    auto large = RegistryKey::Root(RegistryHive::CurrentUser).Open("Large");
    bool ok = large && (large->GetValue("v1") || large->Open("k1"));
    double readTime = MicrosecondsSince(start);
    std::printf("%s (%zu bytes): first read %.1f ms\n", what, text.size(), readTime / 1000);
    if (!ok || readTime > kMaxMicrosecondsLargeRead) {
        std::printf("  not read whole within %.0f ms\n", kMaxMicrosecondsLargeRead / 1000);
        return false;
    }
    return true;
}

}  // namespace

int main()
{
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

    auto start = std::chrono::steady_clock::now();
    long found = 0;
    for (int i = 0; i < kReads; ++i) {
        int key = (i * 7) % kKeys;
        found += keys[key].GetValue("Value " + std::to_string(i % kValuesPerKey)).has_value();
    }
    double readTime = MicrosecondsSince(start);

    start = std::chrono::steady_clock::now();
    long walked = 0;
    std::vector<RegistryKey> pending{RegistryKey::Root(RegistryHive::CurrentUser)};
    while (!pending.empty()) {
        RegistryKey key = pending.back();
        pending.pop_back();
        ++walked;
        for (std::size_t index = 0; auto name = key.SubKeyName(index); ++index)
            pending.push_back(*key.Open(*name));
    }
    double walkTime = MicrosecondsSince(start);

    std::printf("%d reads: %.1f ms, %.2f us per read (%ld found)\n", kReads, readTime / 1000, readTime / kReads, found);
    std::printf("walk of all %ld keys: %.2f ms\n", walked, walkTime / 1000);
    bool ok = found == kReads && walked == kKeys + 4;
    ok = LargeHive("50,000 values in one key", [](int i) { return "\"v" + std::to_string(i) + "\"=dword:1\n"; },
                   "[HKEY_CURRENT_USER\\Large]\n") && ok;
    ok = LargeHive("50,000 keys, written in descending order",
                   [](int i) { return "[HKEY_CURRENT_USER\\Large\\k" + std::to_string(kLarge - i) + "]\n"; }, "") && ok;
    std::filesystem::remove_all(folder);

    if (readTime / kReads > kMaxMicrosecondsPerRead) {
        std::printf("  a read takes more than the %.0f us allowed: it parses the unchanged hive\n", kMaxMicrosecondsPerRead);
        ok = false;
    }
    return ok ? 0 : 1;
}
