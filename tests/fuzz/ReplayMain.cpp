// Runs a fuzz target's input function over files of inputs, without libFuzzer:
// the seeds and the crash inputs that the tests replay. Arguments are files or
// folders (every file in them, in name order); a path that does not exist is
// passed over. The inputs run in a sandbox folder of their own.
// Exit 0 when every input returned; an input that crashes ends the program.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Inputs(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (fs::is_directory(argv[i], error)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(argv[i], error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(argv[i], error)) {
            inputs.emplace_back(argv[i]);
        }
    }
    return inputs;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string sandbox = (fs::temp_directory_path() / "orvane-replay-XXXXXX").string();
    if (!mkdtemp(sandbox.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("ORVANE_SANDBOX", sandbox.c_str(), 1);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    const std::vector<fs::path> inputs = Inputs(argc, argv);
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s\n", input.c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
    return inputs.empty() ? 1 : 0;
}
