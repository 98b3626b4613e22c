/*
 * Builds the test image from a formula and lays out a data folder that holds it among links to the
 * shipped files.
 */
#include "products/RoomCorrectionImage.h"

#include "roomcorrection/FixedImage.h"
#include "support/TestFiles.h"

namespace TestSupport {

std::string RoomCorrectionImage()
{
    std::string image = "SYSLOOM TEST ROOM CORRECTION IMAGE\r\n";
    // The marker takes 36 bytes, so the pattern starts at 36: 36 * 37 + 11 = 1343, whose low byte
    // is 63.
    for (std::size_t at = image.size(); at < std::size_t(Tulme::fixedImageSize); ++at)
        image += static_cast<char>((at * 37 + 11) & 0xFF);
    return image;
}

void MakeDataFolderWithRoomCorrectionImage(const std::filesystem::path& folder)
{
    const std::filesystem::path shipped = ORVANE_OVL_FOLDER;
    // The program names its data files with a backslash ("ovl\RoomCorrection.img").
    const std::string_view named = Tulme::fixedImageName;
    // Without a backslash rfind gives npos, and npos + 1 is 0, so the whole name is taken.
    const std::filesystem::path image = named.substr(named.rfind('\\') + 1);
    std::filesystem::create_directories(folder);
    // The shipped image must not be linked, or the write below would go through the link into the
    // shipped file.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(shipped))
        if (entry.path().filename() != image && !std::filesystem::exists(folder / entry.path().filename()))
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    WriteFile(folder / image, RoomCorrectionImage());
}

}  // namespace TestSupport
