#include "DocumentFixture.h"
#include "GoldenSystem.h"

#include "model/CardProducts.h"
#include "model/items/DefinitionFiles.h"
#include "model/system/BassConfig.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"

TEST_F(DocumentTest, SystemIsWrittenAsTheGoldenFileTwiceAlike)
{
    BuildGoldenSystem(docShell);
    docShell.lastDonePage = 3;
    const std::string first = ReadBytes(Save("first.ovl"));
    EXPECT_EQ(first, ExpectedGolden("system.ovl", first));
    EXPECT_EQ(ReadBytes(Save("second.ovl")), first);
}

TEST_F(DocumentTest, WrittenSystemReadsBackToTheSameFile)
{
    BuildGoldenSystem(docShell);
    docShell.lastDonePage = 3;
    const auto path = Save("first.ovl");
    const std::string first = ReadBytes(path);

    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    EXPECT_EQ(docShell.pagesDone, 3);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ReadBytes(Save("again.ovl")), first);
}

TEST_F(DocumentTest, CardsAndLoudspeakersAreWrittenAsTheGoldenFileAndReadBack)
{
    // A Tavin of few settings: the shipped one's derived loudspeaker settings
    // follow the order in which an open reads the loudspeakers and their links.
    const std::filesystem::path data = Scratch() / "ovl";
    std::filesystem::copy(ORVANE_OVL_FOLDER, data);
    WriteBytes(data / "Tavin.ovl", ReadBytes(std::filesystem::path(DOCUMENT_FIXTURE_FOLDER) / "SmallTavin.ovl"));
    DefinitionFiles::SetDataFolder(data);
    CBassConfig::ResetAll();  // the layouts earlier tests chose are no part of this system
    CardMakers makers({ProductClass::Tavin}, true);
    BuildCardAndSpeakerSystem(docShell);
    const auto path = Save("first.ovl");
    const std::string first = ReadBytes(path);
    EXPECT_EQ(first, ExpectedGolden("cards-and-speakers.ovl", first));
    EXPECT_EQ(ReadBytes(Save("second.ovl")), first);

    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    EXPECT_EQ(ReadBytes(Save("again.ovl")), first);
}
