/*
 * Loads the room correction image whole, accepts it only at its exact size and can tell whether it
 * begins with the marker. Refused reads and wrong sizes both leave as Util::Exception, so callers
 * handle one type.
 */
#include "roomcorrection/FixedImage.h"

#include "model/items/DefinitionFiles.h"

#include "foundation/Exception.h"
#include "foundation/String.h"

#include "platform/BoundedFile.h"

#include <cstring>
#include <string>

namespace Tulme {

Util::Buffer ReadFixedImage()
{
    const std::filesystem::path file = DefinitionFiles::Locate(fixedImageName);
    // Far more than the image: a somewhat longer file is told by its length.
    static constexpr Platform::FileKind kImageFile{"room correction image", 1 << 20};
    std::string bytes;
    try {
        bytes = Platform::ReadBoundedFile(file.string(), kImageFile);
    } catch (const Platform::FileRefused& refused) {
        throw Util::Exception(Util::String::Format("The room correction image \"%s\" could not be read.\n%s",
                                                   file.string().c_str(), refused.what())
                                  .c_str());
    }
    // Checked after the read because the read limit is far above the image size: a file of 835
    // bytes is read and then rejected here.
    if (bytes.size() != std::size_t{fixedImageSize})
        throw Util::Exception(Util::String::Format("The room correction image \"%s\" is not %d bytes long.",
                                                   file.string().c_str(), fixedImageSize)
                                  .c_str());
    return Util::Buffer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool IsPlaceholderImage(const Util::Buffer& image)
{
    const std::size_t length = std::strlen(placeholderMarker);
    // The length test comes first so that memcmp does not read past a short image. The marker's
    // terminating zero is not compared.
    return image.size() >= length && std::memcmp(image.data(), placeholderMarker, length) == 0;
}

}  // namespace Tulme
