// The component manifest: any "components.xml" loads into the component trees
// or fails with a Util::Exception, and no component read from a manifest on
// this machine (local, or a "-w" folder's) names a file outside its folder.
// An odd first byte reads the rest as a "-w" folder's downloadable manifest.

#include "FuzzInput.h"
#include "foundation/Exception.h"
#include "setup/engine/InstallInfo.h"
#include "setup/engine/SetupEngine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace ManifestFuzz {

namespace fs = std::filesystem;

namespace {

fs::path folder;

// Below the folder once links are followed ("file:///" is "/", never inside).
bool Inside(const Util::String& file)
{
    std::error_code error;
    const std::string path = fs::weakly_canonical(file.c_str(), error).string();
    return !error && path.rfind(fs::canonical(folder).string() + "/", 0) == 0;
}

void CheckFilesInside(const CInstallInfo& root)
{
    for (const CInstallInfo* node = root.GetFirstChild(); node; node = node->Next())
        if (!node->file.empty() && !Inside(node->file.GetFullPath()))
            std::abort();
}

}  // namespace

int Initialize(int*, char***)
{
    const char* sandbox = std::getenv("ORVANE_SANDBOX");
    folder = fs::path(sandbox ? sandbox : fs::temp_directory_path().c_str()) / "fuzz-manifest";
    fs::create_directories(folder / "tree" / "sub");
    std::ofstream(folder / "tool.bin") << "12345";
    std::ofstream(folder / "tree" / "a") << "abc";
    std::ofstream(folder / "tree" / "sub" / "b") << "de";
    std::error_code ignored;
    fs::create_symlink("/", folder / "top", ignored);
    return 0;
}

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool local = (data[0] & 1) == 0;
    const fs::path manifest = folder / "components.xml";
    if (std::FILE* file = std::fopen(manifest.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    }
    const FuzzInput::QuietReports quiet;
    {
        CSetupEngine engine;
        if (!local)
            engine.localFolder = folder.c_str();
        try {
            engine.LoadManifest(manifest.c_str(), local);
        } catch (const Util::Exception&) {
        }
        CheckFilesInside(Setup::GetLocalRoot());
        if (!local)
            CheckFilesInside(Setup::GetDownloadableRoot());
    }
    Setup::ResetComponentTrees();
    return 0;
}

}  // namespace ManifestFuzz
