#pragma once

// The program image that opens a room-correction block, as the tests install
// it: 834 bytes invented for this program (a marker line, then a fixed
// pattern) that the store takes as it takes the maker's own, unlike the
// placeholder the program ships. A data folder can hold it beside the
// shipped definition files.

#include <filesystem>
#include <string>

namespace TestSupport {

// The image's bytes, the same on every call.
std::string RoomCorrectionImage();

// Makes `folder` a data folder: every shipped definition file linked in, and
// the test image in place of the shipped one.
void MakeDataFolderWithRoomCorrectionImage(const std::filesystem::path& folder);

}  // namespace TestSupport
