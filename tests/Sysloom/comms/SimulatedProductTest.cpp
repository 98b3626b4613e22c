#include "comms/OrletFile.h"
#include "FailureText.h"
#include "foundation/Exception.h"
#include "platform/Folders.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using TestSupport::FailureOf;

using MFCUtil::COrletFile;

std::vector<unsigned char> FileBytes(const std::filesystem::path& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder of the simulated product's memory: "KLV-30" answers as a 9KL30.
std::filesystem::path MemoryFolder(const char* model = "9KL30")
{
    return Platform::UserDataFolder() / "simulation" / model;
}

// A simulated product for one test; the setting is process-wide, so it is
// switched off again on every way out.
struct Simulated {
    Simulated(std::uint32_t flashBase, int layout, std::filesystem::path image = {}, const char* identity = "KLV-30")
    {
        COrletFile::SetSimulation(identity, flashBase, layout);
        COrletFile::SetFirmwareImage(image);
    }
    ~Simulated()
    {
        link.Close(true);
        COrletFile::SetSimulation("", 0, 0);
        COrletFile::SetFirmwareImage({});
    }
    COrletFile link;
};

TEST(SimulatedProduct, OpensAreaFilesWithTheFlashHeaderAndFillsUnwrittenBytes)
{
    Simulated simulated(0x10000, 2);
    simulated.link.Open("COM1", false, false);
    ASSERT_TRUE(simulated.link.IsOpen());
    EXPECT_TRUE(simulated.link.IsSimulating());
    EXPECT_EQ(simulated.link.GetProductID().GetModelName(), Util::ProductID("KLV-30").GetModelName());

    std::filesystem::path flash = MemoryFolder() / "Flash.ovf";
    std::vector<unsigned char> header = FileBytes(flash);
    ASSERT_EQ(header.size(), 32u);
    EXPECT_EQ(header[0], 2);
    EXPECT_EQ(header[1], 1);
    EXPECT_EQ(header[2], 0);
    EXPECT_EQ(header[3], 0xDE);
    EXPECT_EQ(std::vector<unsigned char>(header.begin() + 12, header.begin() + 16), std::vector<unsigned char>(4, 0));

    unsigned char bytes[16];
    EXPECT_EQ(simulated.link.Read(0, 0x10100, bytes, 16, nullptr), 16);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 16), std::vector<unsigned char>(16, 0xFF));
    EXPECT_EQ(FileBytes(flash).size(), 0x120u + 16);
    EXPECT_EQ(simulated.link.Read(2, 40, bytes, 16, nullptr), 16);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 16), std::vector<unsigned char>(16, 0));
    EXPECT_EQ(FileBytes(MemoryFolder() / "EEPROM.bin").size(), 56u);
}

TEST(SimulatedProduct, WritesReadBackCountWholeBlocksAndEraseChangesNothing)
{
    Simulated simulated(0, 0);
    simulated.link.Open("COM1", false, false);
    std::vector<unsigned char> data(300);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 3);
    TransferProgress progress{1000, 0};
    simulated.link.Write(3, 10, data.data(), 300, &progress);
    EXPECT_EQ(progress.done, 256);
    std::vector<unsigned char> back(300);
    EXPECT_EQ(simulated.link.Read(3, 10, back.data(), 300, &progress), 300);
    EXPECT_EQ(back, data);
    EXPECT_EQ(progress.done, 512);

    std::filesystem::path area = MemoryFolder() / "TavinDspC.bin";
    std::vector<unsigned char> before = FileBytes(area);
    simulated.link.EraseSegments(3, Util::Vector<int>{0, 1});
    EXPECT_EQ(FileBytes(area), before);

    // Data outlives the link: the next operation reads what this one wrote.
    simulated.link.Close(true);
    EXPECT_FALSE(simulated.link.IsOpen());
    simulated.link.Open("COM1", true, false);
    EXPECT_EQ(simulated.link.Read(3, 10, back.data(), 300, nullptr), 300);
    EXPECT_EQ(back, data);
}

// A Tavin's fetch of its current settings reads their first 32 bytes from its
// card area: what a store writes there must come back.
TEST(SimulatedProduct, TheFirstSettingsBytesReachTheCardAreaAsOnATavin)
{
    Simulated simulated(0, 0);
    simulated.link.Open("COM1", false, false);
    std::vector<unsigned char> settings(64);
    for (std::size_t i = 0; i < settings.size(); ++i)
        settings[i] = static_cast<unsigned char>(i + 1);
    simulated.link.Write(2, 0, settings.data(), 64, nullptr);
    std::vector<unsigned char> card(32);
    ASSERT_EQ(simulated.link.Read(12, 0, card.data(), 32, nullptr), 32);
    EXPECT_EQ(card, std::vector<unsigned char>(settings.begin(), settings.begin() + 32));

    const unsigned char across[8] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    simulated.link.Write(2, 28, across, 8, nullptr);   // half inside the first 32 bytes
    const unsigned char beyond[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    simulated.link.Write(2, 40, beyond, 4, nullptr);  // not in the card area
    ASSERT_EQ(simulated.link.Read(12, 0, card.data(), 32, nullptr), 32);
    EXPECT_EQ(std::vector<unsigned char>(card.begin() + 24, card.end()),
              (std::vector<unsigned char>{25, 26, 27, 28, 0xA0, 0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(FileBytes(MemoryFolder() / "TavinCardArea.bin").size(), 32u);
}

TEST(SimulatedProduct, AreaFileNames)
{
    Simulation::Settings settings;
    settings.identity = "KLV-30";
    std::filesystem::path folder = MemoryFolder();
    EXPECT_EQ(Simulation::Areas::FileName(settings, 0), folder / "Flash.bin");
    settings.flashLayout = 1;
    EXPECT_EQ(Simulation::Areas::FileName(settings, 0), folder / "Flash.ovf");
    EXPECT_EQ(Simulation::Areas::FileName(settings, 12), folder / "TavinCardArea.bin");
    settings.firmwareImage = "/x/image.ovf";
    EXPECT_EQ(Simulation::Areas::FileName(settings, 0), "/x/image.ovf");
    for (const std::filesystem::path& each : {folder, folder.parent_path()})
        EXPECT_EQ(std::filesystem::status(each).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << each;
    // One folder per model, whatever name the model is given; a name that is
    // no model stays inside the simulation folder.
    settings.identity = "TAV40";
    EXPECT_EQ(Simulation::Areas::FileName(settings, 2), MemoryFolder("9TV40") / "EEPROM.bin");
    settings.identity = "../x/y";
    EXPECT_EQ(Simulation::Areas::FileName(settings, 2).parent_path().parent_path(), folder.parent_path());
}

// Each simulated product keeps its own memory: what one was given is not what
// the next one starts with, and it is still there when the first comes back.
TEST(SimulatedProduct, EachProductKeepsItsOwnMemory)
{
    const unsigned char written[4] = {1, 2, 3, 4};
    unsigned char back[4] = {};
    {
        Simulated first(0, 0);
        first.link.Open("COM1", false, false);
        first.link.Write(2, 8, written, 4, nullptr);
    }
    {
        Simulated second(0, 0, {}, "9TV40");
        second.link.Open("COM1", false, false);
        ASSERT_EQ(second.link.Read(2, 8, back, 4, nullptr), 4);
        EXPECT_EQ(std::vector<unsigned char>(back, back + 4), std::vector<unsigned char>(4, 0));
        const unsigned char other[4] = {9, 9, 9, 9};
        second.link.Write(2, 8, other, 4, nullptr);
    }
    Simulated first(0, 0);
    first.link.Open("COM1", false, false);
    ASSERT_EQ(first.link.Read(2, 8, back, 4, nullptr), 4);
    EXPECT_EQ(std::vector<unsigned char>(back, back + 4), std::vector<unsigned char>(written, written + 4));
}

TEST(SimulatedProduct, AForeignFirmwareImageKeepsItsBytes)
{
    std::filesystem::path image = TestSupport::MakeScratchFolder("image") / "user.ovf";
    std::vector<unsigned char> foreign(64, 0x42);
    TestSupport::WriteFile(image, std::string_view(reinterpret_cast<const char*>(foreign.data()), 64));
    {
        Simulated simulated(0, 1, image);
        std::string failure = FailureOf([&] { simulated.link.Open("COM1", false, false); });
        EXPECT_NE(failure.find(image.string()), std::string::npos) << failure;
        EXPECT_FALSE(simulated.link.IsOpen());
    }
    EXPECT_EQ(FileBytes(image), foreign);

    foreign[3] = 0xDE;  // one of ours: its header is rewritten, the image kept
    TestSupport::WriteFile(image, std::string_view(reinterpret_cast<const char*>(foreign.data()), 64));
    Simulated simulated(0, 1, image);
    simulated.link.Open("COM1", false, false);
    std::vector<unsigned char> now = FileBytes(image);
    EXPECT_EQ(now[0], 1);
    EXPECT_EQ(std::vector<unsigned char>(now.begin() + 32, now.end()), std::vector<unsigned char>(32, 0x42));
}

TEST(SimulatedProduct, AddressesOutsideTheSimulationFailClearly)
{
    Simulated simulated(0x8000, 0);
    simulated.link.Open("COM1", false, false);
    unsigned char byte[4];
    EXPECT_EQ(FailureOf([&] { simulated.link.Read(0, 0x7FFF, byte, 1, nullptr); }),
              "Simulated Flash has no byte at 0x7fff: flash begins at 0x8000.");
    EXPECT_EQ(FailureOf([&] { simulated.link.Write(2, 16 * 1024 * 1024 - 2, byte, 4, nullptr); }),
              "Simulated EEPROM ends at 16 MiB: offset 0xfffffe and 4 bytes lie beyond it.");
}

}  // namespace
