#pragma once

// The downloads setup installs from, and the component list the update check
// reads, lie in the temporary folder until they are used. Each is held (a lock
// on the file) for as long as its setup uses it, so that what a setup killed
// meanwhile left is told from what a setup at work holds, and cleared. Setup's
// own new program, staged beside the running one until setup's end puts it in
// place, is held the same way.

#include "foundation/FileName.h"

namespace Setup {

// The extensions of setup's downloads in the temporary folder: the
// components' archives and the update area's component list.
inline constexpr const char* downloadExtension = "zip";
inline constexpr const char* listDownloadExtension = "xml";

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

// Removes the downloads that setups killed while checking or installing left
// in the temporary folder: "Orvane<n>.zip" and "Orvane<n>.xml" files of this
// user that no setup holds, and the partial files of their downloads.
void RemoveStaleDownloads();

}  // namespace Setup
