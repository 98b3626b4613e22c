#include "DocumentFixture.h"
#include "GoldenSystem.h"

#include "model/CardProducts.h"
#include "model/items/DefinitionFiles.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"
#include "model/products/SystemState.h"
#include "catalogues/Roles.h"
#include "model/products/ProductType.h"

#include <tuple>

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
    GetSystemState().bass = {};  // the layouts earlier tests chose are no part of this system
    CardMakers makers({ProductClass::Tavin}, true);
    BuildCardAndSpeakerSystem(docShell);
    const auto path = Save("first.ovl");
    const std::string first = ReadBytes(path);
    EXPECT_EQ(first, ExpectedGolden("cards-and-speakers.ovl", first));
    EXPECT_EQ(ReadBytes(Save("second.ovl")), first);

    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    EXPECT_EQ(ReadBytes(Save("again.ovl")), first);
}

// A 9KL40's digital chain with a slave patch box, laid from the front pair
// the user placed first, comes back linked as it was saved and not from the
// centre.
TEST_F(DocumentTest, ADigitalLoudspeakerChainComesBackInItsOrder)
{
    CProduct::Create(CProductType::Find("9KL40"), false, true);
    for (const auto& [type, position, mirror] : {std::tuple{"Brenna", int(CSpeakerType::FrontLeft), true},
                                                 std::tuple{"Brenna C", int(CSpeakerType::FrontCentre), false}}) {
        const CSpeakerType* row = CSpeakerType::Find(type);
        ASSERT_NE(row, nullptr) << type;
        ASSERT_NE(InsertSpeaker(row, position, mirror, false), nullptr) << type;
    }
    CProduct::Create(ProductRoles::SlavePatchBox(), false, true);
    // The front pair went in first: its insertion made it the master.
    GetSystemState().masterSpeaker = CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft);
    GetSystemState().masterSpeakerKnown = true;
    GetSystemState().autoWiringDone = false;
    RewireAllSpeakers();
    const auto links = [] {
        std::string all;
        std::vector<const CProduct*> products(SystemProducts().begin(), SystemProducts().end());
        for (const auto& place : SpeakerTable())
            for (const CProduct* speaker : place)
                if (speaker)
                    products.push_back(speaker);
        for (const CProduct* product : products)
            for (const CConnection* connector : product->GetConnections())
                for (const CConnection* peer : connector->GetConnections())
                    if (connector->IsOutput())
                        all += std::string(connector->GetFullName(true).c_str()) + " -> " +
                               peer->GetFullName(true).c_str() + "\n";
        return all;
    };
    const std::string before = links();
    const auto path = Save("chain.ovl");
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    doc->AutoWire();
    EXPECT_EQ(links(), before);
    EXPECT_TRUE(docPrompt.asked.empty()) << "the file this version wrote reads back silently: "
                                         << docPrompt.asked.front().text;
}

// A window's place reads back silently wherever the user left it: on the
// whole percentages, between them, and dragged past the area's edges (where
// the file keeps the nearest whole percent).
TEST_F(DocumentTest, EveryWindowPlaceThisVersionWritesReadsBackSilently)
{
    struct Case {
        double left, top;
        double readLeft, readTop;
    };
    for (const Case& place : {Case{0.25, 0.5, 0.25, 0.5}, Case{0.555, 0.999, 0.555, 0.999},
                              Case{-0.0004, -0.0123, 0.0, 0.0}, Case{1.0004, 1.0005, 1.0, 1.0},
                              Case{0.0, 0.9999, 0.0, 0.9999}}) {
        SCOPED_TRACE(testing::Message() << place.left << ", " << place.top);
        CProduct* controller = CProduct::Create(ProductRoles::TavinV4(), false, true);
        ASSERT_NE(controller, nullptr);
        docShell.places[controller] = {place.left, place.top};
        const auto path = Save("place.ovl");
        docPrompt.asked.clear();
        ASSERT_TRUE(doc->OnOpenDocument(path.string()));
        EXPECT_TRUE(docPrompt.asked.empty()) << docPrompt.asked.front().text;
        ASSERT_EQ(SystemProducts().size(), 1u);
        double left = -1, top = -1;
        ASSERT_TRUE(docShell.GetProductWindowPlace(*SystemProducts().front(), left, top));
        EXPECT_NEAR(left, place.readLeft, 1e-6);
        EXPECT_NEAR(top, place.readTop, 1e-6);
        doc->OnNewDocument();
    }
}
