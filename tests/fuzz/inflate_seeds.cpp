// Makes the inflate target's seeds: each file given, deflated as the program
// deflates, written into the output folder.
//   fuzz_inflate_seeds OUTPUT-FOLDER FILE...

#include "foundation/Compress.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace InflateSeeds {

int Main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::filesystem::path output = argv[1];
    std::filesystem::create_directories(output);
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.empty())
            continue;
        Util::Buffer deflated;
        Util::CompressBuffer(Util::Buffer(reinterpret_cast<const unsigned char*>(content.data()), content.size()),
                             deflated, true);
        std::ofstream(output / (std::filesystem::path(argv[i]).filename().string() + ".z"), std::ios::binary)
            .write(reinterpret_cast<const char*>(deflated.data()), static_cast<std::streamsize>(deflated.size()));
    }
    return 0;
}

}  // namespace InflateSeeds
