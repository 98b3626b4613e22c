#include "roomcorrection/FixedImage.h"

#include "model/items/DefinitionFiles.h"

#include "foundation/Exception.h"
#include "foundation/String.h"

#include <cstring>
#include <fstream>

namespace Tulme {

Util::Buffer ReadFixedImage()
{
    const std::filesystem::path file = DefinitionFiles::Locate(fixedImageName);
    std::ifstream in(file, std::ios::binary);
    Util::Buffer image(fixedImageSize + 1);
    if (in)
        in.read(reinterpret_cast<char*>(image.data()), std::streamsize(image.size()));
    if (!in.eof() && !in.good())
        throw Util::Exception(Util::String::Format("The room correction image \"%s\" could not be read.",
                                                   file.string().c_str())
                                  .c_str());
    if (in.gcount() != fixedImageSize)
        throw Util::Exception(Util::String::Format("The room correction image \"%s\" is not %d bytes long.",
                                                   file.string().c_str(), fixedImageSize)
                                  .c_str());
    image.resize(fixedImageSize);
    return image;
}

bool IsPlaceholderImage(const Util::Buffer& image)
{
    const std::size_t length = std::strlen(placeholderMarker);
    return image.size() >= length && std::memcmp(image.data(), placeholderMarker, length) == 0;
}

}  // namespace Tulme
