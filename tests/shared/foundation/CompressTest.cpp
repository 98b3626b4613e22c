#include "foundation/Compress.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

Util::Buffer Bytes(const std::string& text)
{
    return Util::Buffer(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

Util::Buffer Noise(size_t size)
{
    std::mt19937 random(42);
    Util::Buffer bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(random());
    return bytes;
}

std::string FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Util::Exception& error) {
        return error.GetMessage();
    }
    return "no failure";
}

TEST(Compress, RoundTripsAnyNonEmptyBufferThroughAZlibStream)
{
    const Util::Buffer cases[] = {
        Bytes("x"),
        Bytes("<document configversion=\"5.2.0.0\" schema=\"5\"><State/></document>"),
        Noise(100'000),
        Util::Buffer(1'000'000),  // inflates to far more than five times its size
    };
    for (const Util::Buffer& original : cases) {
        Util::Buffer compressed, restored;
        Util::CompressBuffer(original, compressed, true);
        ASSERT_GE(compressed.size(), 6u);
        EXPECT_EQ(compressed[0], 0x78) << "a zlib header at the default level";
        Util::DecompressBuffer(compressed, restored);
        EXPECT_EQ(restored, original) << original.size();
    }
}

TEST(Compress, RefusesDataThatIsNotACompleteStream)
{
    Util::Buffer compressed, output;
    Util::CompressBuffer(Noise(5000), compressed, true);
    Util::Buffer truncated(compressed.data(), compressed.size() / 2);

    const struct {
        Util::Buffer input;
        bool compress;
        const char* message;
    } cases[] = {
        {Bytes("this is not a zlib stream"), false, "Failed to decompress data: incorrect header check"},
        {truncated, false, "Failed to decompress data: the data ends before the end of the compressed stream"},
        {Util::Buffer(), false, "Failed to decompress data: there is no data"},
        {Util::Buffer(), true, "Failed to compress data: there is no data"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(FailureOf([&] { Util::CompressBuffer(entry.input, output, entry.compress); }), entry.message);
}

TEST(Compress, InflatingStopsAtTheLargestOutputSize)
{
    Util::Buffer bomb, output;
    Util::CompressBuffer(Util::Buffer(200'000), bomb, true);
    EXPECT_EQ(FailureOf([&] { Util::CompressBuffer(bomb, output, false, 150'000); }),
              "Failed to decompress data: the data inflates to more than 150000 bytes");
    Util::CompressBuffer(bomb, output, false, 200'000);
    EXPECT_EQ(output.size(), 200'000u) << "exactly the largest size is still accepted";
}

TEST(Compress, FilesAreReadWholeOrNamedInTheFailure)
{
    auto folder = TestSupport::MakeScratchFolder("compress");
    auto document = folder / "system.ovl";
    TestSupport::WriteFile(document, std::string(30'000, 'a') + "end");
    Util::Buffer compressed, restored;
    Util::CompressFile(document.c_str(), compressed);
    Util::DecompressBuffer(compressed, restored);
    EXPECT_EQ(restored, Bytes(std::string(30'000, 'a') + "end"));

    std::string missing = (folder / "missing.ovl").string();
    EXPECT_EQ(FailureOf([&] { Util::CompressFile(missing.c_str(), compressed); }), "Failed to open " + missing);
    auto empty = folder / "empty.ovl";
    std::ofstream{empty};
    EXPECT_EQ(FailureOf([&] { Util::CompressFile(empty.c_str(), compressed); }),
              "Failed to compress data: there is no data");
    EXPECT_EQ(FailureOf([&] { Util::CompressFileData(folder.c_str(), compressed, true); }).rfind("Failed to", 0), 0u)
        << "a folder cannot be read as a file";
}

TEST(Compress, EveryFailureClosesTheFile)
{
    auto folder = TestSupport::MakeScratchFolder("compress-descriptors");
    auto empty = folder / "empty.ovl";
    std::ofstream{empty};
    auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    const auto before = openFiles();
    Util::Buffer compressed;
    for (const auto& name : {folder, empty}) {
        for (int call = 0; call < 20; ++call)
            EXPECT_NE(FailureOf([&] { Util::CompressFile(name.c_str(), compressed); }), "") << name;
    }
    EXPECT_EQ(openFiles(), before);
}

}  // namespace
