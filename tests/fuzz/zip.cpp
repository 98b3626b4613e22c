// Zip archives: any bytes open as an archive or not; every entry's name that
// passes as safe is relative and never climbs; extracting everything writes
// only inside the output folder, no link, within the total limit, and every
// entry that is not extracted says why.

#include "FuzzInput.h"
#include "setup/engine/Unzipper.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ZipFuzz {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t totalLimit = 4 << 20;

fs::path folder;

void CheckSafeName(const Util::String& name)
{
    const Util::String safe = CUnzipper::SafeEntryName(name);
    if (safe.empty())
        return;
    if (safe.front() == '/' || safe == ".." || safe.rfind("../", 0) == 0 || safe.find("/../") != Util::String::npos ||
        (safe.size() >= 3 && safe.compare(safe.size() - 3, 3, "/..") == 0))
        std::abort();
}

// Everything below the sandbox folder but the archive lies in the output
// folder; nothing there is a link, and its files add up to the limit at most.
void CheckOutput(const fs::path& archive, const fs::path& output)
{
    std::error_code error;
    std::uintmax_t total = 0;
    for (auto entry = fs::recursive_directory_iterator(folder, error); !error && entry != fs::end(entry);
         entry.increment(error)) {
        const fs::path path = entry->path();
        if (path == archive || path == output)
            continue;
        const std::string text = path.string();
        if (text.rfind(output.string() + "/", 0) != 0 || entry->is_symlink())
            std::abort();
        if (entry->is_regular_file())
            total += entry->file_size();
    }
    if (total > totalLimit)
        std::abort();
}

}  // namespace

int Initialize(int*, char***)
{
    const char* sandbox = std::getenv("ORVANE_SANDBOX");
    folder = fs::path(sandbox ? sandbox : fs::temp_directory_path().c_str()) / "fuzz-zip";
    fs::create_directories(folder);
    return 0;
}

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckSafeName(FuzzInput::Text(data, std::min<std::size_t>(size, 300)));

    const fs::path archive = folder / "input.zip";
    const fs::path output = folder / "out";
    fs::remove_all(output);
    if (std::FILE* file = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    CUnzipper unzipper(archive.c_str());
    if (!unzipper.IsOpen())
        return 0;
    unzipper.SetTotalLimit(totalLimit);
    (void)unzipper.GetTotalSize();
    CUnzipper::FileInfo info;
    int entries = 0;
    for (bool more = unzipper.GotoFirstFile(); more && entries < 64; more = unzipper.GotoNextFile(), ++entries) {
        if (!unzipper.GetFileInfo(info))
            continue;
        CheckSafeName(info.name);
        if (!unzipper.UnzipTo(output.c_str(), (entries & 1) != 0) && unzipper.GetFailureReason().empty())
            std::abort();  // a failure always says why
    }
    CheckOutput(archive, output);
    return 0;
}

}  // namespace ZipFuzz
