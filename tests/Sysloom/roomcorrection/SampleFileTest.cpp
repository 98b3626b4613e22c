/*
 * Checks which sample files a document may pull into a measurement and what happens when one is
 * refused. Read writes a document into a scratch folder, loads it and returns the samples of
 * layout 0, channel 1. A refused file brings a warning and then a prompt for another file, whose
 * answer the test sets beforehand. A picked file may lie outside the document's folder, but it
 * must still be a regular file.
 */
#include "RoomCorrectionFixture.h"

#include "roomcorrection/Measurement.h"

#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace Tulme;

namespace {

// Writes the values as 32-bit floats with the lowest byte first, whatever the byte order of the
// machine.
void WriteFloats(const std::filesystem::path& file, const std::vector<float>& values)
{
    std::string out;
    for (float value : values) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
        out.append(reinterpret_cast<const char*>(bytes), 4);
    }
    TestSupport::WriteFile(file, out);
}

// The warnings about the sample files: the channels, read with no
// loudspeakers placed, are told besides.
std::vector<std::string> FileWarnings(const ReportLog& log)
{
    std::vector<std::string> found;
    for (const std::string& warning : log.At(1))
        if (warning.starts_with("Could not read measurement data file\n"))
            found.push_back(warning);
    return found;
}

class SampleFileTest : public RoomCorrectionTest {
protected:
    void SetUp() override
    {
        RoomCorrectionTest::SetUp();
        const auto root = TestSupport::MakeScratchFolder("samples");
        // The two folders are siblings, so a path from the documents to the private one has to
        // climb out with "..".
        folder = root / "documents";
        outside = root / "private";
        std::filesystem::create_directories(folder / "sub");
        std::filesystem::create_directories(outside);
        // Samples are scaled by 32768 on reading: 16384 gives 0.5, -32768 gives -1 and 8192 gives
        // 0.25.
        WriteFloats(folder / "good.raw", {16384.0f, -32768.0f, 8192.0f});
        WriteFloats(folder / "sub" / "deep.raw", {3276.8f});
        WriteFloats(outside / "secret.raw", {1.0f, 2.0f});
        // This link lies in the documents folder but leads out of it, while the next one stays
        // inside. Together they show that the target decides, not the place of the link.
        std::filesystem::create_symlink(outside / "secret.raw", folder / "link.raw");
        std::filesystem::create_symlink(folder / "good.raw", folder / "inner.raw");
        // Opening a pipe that has no writer normally blocks, so a reader that did not refuse it
        // would hang the test.
        ASSERT_EQ(::mkfifo((folder / "pipe.raw").c_str(), 0600), 0);
        std::filesystem::create_directories(folder / "folder.raw");
        // 65537 floats are 262148 bytes, four more than the 256 KB allowed.
        WriteFloats(folder / "big.raw", std::vector<float>(65537, 1.0f));
        std::ofstream(folder / "seven.raw", std::ios::binary) << "1234567";
        WriteFloats(folder / "nan.raw", {1.0f, std::nanf(""), 2.0f});
    }

    // Reads a document whose measurement names the file; the samples read.
    std::vector<double> Read(const std::string& name)
    {
        // The document is saved in the folder itself, which makes that the folder the name is
        // resolved in and confined to.
        ReadTulmeText(R"(<measurement name="m"><layout index="0"><output Fs="3000" channel="1" path=")" + name +
                          R"("/></layout></measurement>)",
                      (folder / "doc.ovl").string());
        return CMeasurement::GetAt(0)->GetChannelRecord(0, 1).samples;
    }

    std::filesystem::path folder;
    std::filesystem::path outside;
};

TEST_F(SampleFileTest, OnlyRegularFilesInsideTheDocumentsFolderAreRead)
{
    EXPECT_EQ(Read("good.raw"), (std::vector<double>{0.5, -1.0, 0.25}));
    // A backslash separates folders too, whatever the platform's own separator.
    EXPECT_EQ(Read("sub\\deep.raw"), std::vector<double>{3276.8f / 32768.0});
    EXPECT_EQ(Read("inner.raw").size(), 3u);  // a link that stays inside

    struct Refused {
        std::string name;
        const char* reason;
    } refused[] = {
        {(outside / "secret.raw").string(), "inside the document's folder"},
        {"../private/secret.raw", "inside the document's folder"},
        {"sub/../../private/secret.raw", "inside the document's folder"},
        {"link.raw", "inside the document's folder"},
        {"pipe.raw", "is a pipe, not a file"},
        {"folder.raw", "is a folder, not a file"},
        {"big.raw", "larger than 256 KB"},
        {"seven.raw", "not a multiple of 4"},
        {"nan.raw", "not a finite number"},
        {"missing.raw", "No such file"},
    };
    // With the prompt cancelled the channel stays empty, and no second file can add a warning to
    // the one expected below.
    prompt.measurementFile = "";  // Cancel
    for (const Refused& r : refused) {
        ReportLog log;
        EXPECT_TRUE(Read(r.name).empty()) << r.name;
        ASSERT_EQ(FileWarnings(log).size(), 1u) << r.name;
        const std::string warning = FileWarnings(log)[0];
        EXPECT_TRUE(warning.starts_with("Could not read measurement data file\n")) << warning;
        EXPECT_NE(warning.find(r.reason), std::string::npos) << r.name << ": " << warning;
    }
    // Each refusal asked the user once. Entry 4 belongs to the pipe and shows that the prompt is
    // offered the resolved path, not the bare name.
    EXPECT_EQ(prompt.measurementFileChoices.size(), std::size(refused));
    EXPECT_EQ(prompt.measurementFileChoices[4], (folder / "pipe.raw").string());
}

TEST_F(SampleFileTest, AFileTheUserPicksMayLieAnywhere)
{
    prompt.measurementFile = (outside / "secret.raw").string();
    ReportLog log;
    // The one warning is for the missing file. The picked file is read without any, although the
    // same file is refused when a document names it.
    EXPECT_EQ(Read("missing.raw"), (std::vector<double>{1.0 / 32768, 2.0 / 32768}));
    EXPECT_EQ(FileWarnings(log).size(), 1u);

    prompt.measurementFile = (folder / "pipe.raw").string();  // still only regular files
    // Takes over as the current stream while the first log still lives, so its count starts at
    // nothing.
    ReportLog again;
    EXPECT_TRUE(Read("missing.raw").empty());
    // One for the missing file and one for the pipe picked in its place.
    EXPECT_EQ(FileWarnings(again).size(), 2u);
}

}  // namespace
