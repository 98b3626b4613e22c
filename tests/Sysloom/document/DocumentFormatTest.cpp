#include "DocumentFixture.h"
#include "GoldenSystem.h"

#include "model/CardProducts.h"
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
    CardMakers makers({ProductClass::Tavin}, true);
    BuildCardAndSpeakerSystem(docShell);
    const auto path = Save("first.ovl");
    const std::string first = ReadBytes(path);
    EXPECT_EQ(first, ExpectedGolden("cards-and-speakers.ovl", first));
    EXPECT_EQ(ReadBytes(Save("second.ovl")), first);

    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    EXPECT_EQ(ReadBytes(Save("again.ovl")), first);
}
