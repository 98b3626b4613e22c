#pragma once

// The downloads setup installs from lie in the temporary folder until the
// component is installed. Each is held (a lock on the file) for as long as its
// setup uses it, so that what a setup killed meanwhile left is told from what
// a setup at work holds, and cleared.

#include "foundation/FileName.h"

namespace Setup {

// The extension of setup's downloads in the temporary folder.
inline constexpr const char* downloadExtension = "zip";

class DownloadHold {
public:
    DownloadHold() = default;
    ~DownloadHold();
    DownloadHold(const DownloadHold&) = delete;
    DownloadHold& operator=(const DownloadHold&) = delete;

    // Holds the file that stands at file now (again once it was replaced).
    void Take(const Util::FileName& file);

private:
    int fd = -1;
};

// Removes the downloads that setups killed while installing left in the
// temporary folder: "Orvane<n>.zip" files of this user that no setup holds.
void RemoveStaleDownloads();

}  // namespace Setup
