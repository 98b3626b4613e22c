#include "DocumentFixture.h"
#include "GoldenSystem.h"

#include "document/ReportCollector.h"

#include "catalogues/Roles.h"
#include "comms/OrletFile.h"
#include "model/CardProducts.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "foundation/Settings.h"
#include "platform/Clock.h"
#include "support/serial/SimulatedProduct.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

CConnections CommsOf(CProduct* product)
{
    CConnections comms;
    for (CConnection* connector : product->GetConnections())
        if (connector->IsComms())
            comms.push_back(connector);
    return comms;
}

}  // namespace

TEST_F(DocumentTest, CommsBusIsChainedFromTheController)
{
    CProduct* controller = MakeOfCode("JLT11");
    CProduct* first = MakeOfCode("LR15");
    CProduct* second = MakeOfCode("GRL3");
    ASSERT_TRUE(controller && first && second);
    const CConnections controllerComms = CommsOf(controller), firstComms = CommsOf(first),
                      secondComms = CommsOf(second);
    ASSERT_GE(firstComms.size(), 3u);
    ASSERT_GE(secondComms.size(), 3u);
    firstComms[2]->Connect(secondComms[2], false);
    ASSERT_TRUE(firstComms[2]->IsConnectedTo(secondComms[2]));

    ReportCollector reports;
    {
        Util::PushCurrentStream collect(reports);
        doc->ConnectCommsBus();
    }
    EXPECT_TRUE(firstComms[0]->IsConnectedTo(controllerComms[0])) << "the first product joins the controller";
    EXPECT_TRUE(secondComms[0]->IsConnectedTo(firstComms[1])) << "the next joins its second port";
    EXPECT_FALSE(firstComms[2]->IsConnected()) << "links the bus does not make are taken away";
    EXPECT_FALSE(secondComms[1]->IsConnected()) << "the chain ends there";
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text,
              "The comms link between the LR15 and the GRL3 was taken away.\n");
}

TEST_F(DocumentTest, NewProductsTakeFreeCommsConnectorsAndTheUserHearsOfAnyLinkMoved)
{
    // The controller with a tuner preamplifier, whose third comms connector
    // stays off the chain: room for two single-port sources, not three.
    CProduct* controller = MakeOfCode("9TV40");
    CProduct* tuner = MakeOfCode("LR15");
    ASSERT_TRUE(controller && tuner);
    const CConnections tunerComms = CommsOf(tuner);
    ASSERT_GE(tunerComms.size(), 3u);
    const auto rewire = [&] {
        ReportCollector reports;
        Util::PushCurrentStream collect(reports);
        doc->OnSystemChanged();
        doc->AutoWire();
        std::string text;
        for (const ReportCollector::Entry& entry : reports.entries)
            text += entry.text;
        return text;
    };
    const auto linkOf = [](CProduct* source) {
        const CConnections comms = CommsOf(source);
        return comms.empty() || !comms.front()->IsConnected() ? nullptr : comms.front()->GetConnections().front();
    };
    EXPECT_EQ(rewire(), "");
    ASSERT_TRUE(CommsOf(controller).front()->IsConnectedTo(tunerComms[0]));

    CProduct* cd = MakeOfCode("CDP10");
    EXPECT_EQ(rewire(), "");
    EXPECT_EQ(linkOf(cd), tunerComms[1]) << "the end of the chain";

    CProduct* radio = MakeOfCode("FMT1");
    EXPECT_EQ(rewire(), "") << "no link moves while a connector is free";
    EXPECT_EQ(linkOf(cd), tunerComms[1]);
    EXPECT_EQ(linkOf(radio), tunerComms[2]);

    CProduct* secondCd = MakeOfCode("CDP20");
    EXPECT_EQ(rewire(), "The comms link between the LR15 and the CDP10 was taken away; "
                        "the LR15 is now linked to the CDP20.\n");
    EXPECT_EQ(linkOf(secondCd), tunerComms[1]) << "the newest source reaches the bus";
    EXPECT_EQ(linkOf(cd), nullptr);
    EXPECT_EQ(linkOf(radio), tunerComms[2]);
    EXPECT_EQ(rewire(), "") << "wiring again moves nothing";
}

TEST_F(DocumentTest, AutomaticWiringRunsOncePerChangeAndKeepsTheModifiedState)
{
    CProduct* controller = MakeOfCode("JLT11");
    MakeOfCode("LR15");
    ASSERT_TRUE(doc->AutoWire());
    for (const bool modified : {false, true}) {
        doc->OnSystemChanged();
        doc->SetModifiedFlag(false);
        if (modified)
            controller->SetName("Den");
        EXPECT_TRUE(doc->AutoWire());
        EXPECT_EQ(doc->IsModified(), modified);
        EXPECT_TRUE(doc->IsAutoWiringDone());
        EXPECT_FALSE(doc->AutoWire()) << "done until the system changes";
    }
    doc->OnSystemChanged();
    EXPECT_FALSE(doc->IsAutoWiringDone());
}

// The settling walks the system once per change: a settling with nothing
// changed since takes no page's data, nor does one after a window moved (the
// diagram resized), which the title's mark compares all the same.
TEST_F(DocumentTest, ASettlingFollowsEachChangeOnceAndAPlaceMovedOnlyTheMark)
{
    const GoldenSystem golden = BuildGoldenSystem(docShell);
    const fs::path path = Save("settled.ovl");
    const auto pagesTaken = [&] { return docShell.CountCalls("SavePages"); };
    doc->SetModifiedFlag();
    doc->SettleProductValues();
    const int settled = pagesTaken();
    ASSERT_GT(settled, 0) << "a settling takes the pages' data";
    doc->IsModified();

    doc->SettleProductValues();
    EXPECT_EQ(pagesTaken(), settled) << "nothing changed since";
    EXPECT_FALSE(doc->PendingMarkComparison());

    double left = 0, top = 0;
    ASSERT_TRUE(docShell.GetProductWindowPlace(*golden.player, left, top));
    docShell.MoveProductWindow(*golden.player, left + 0.25, top);
    doc->NotePlacesChanged();
    EXPECT_TRUE(doc->PendingMarkComparison()) << "the mark compares the place";
    doc->SettleProductValues();
    EXPECT_EQ(pagesTaken(), settled) << "a place moved settles nothing";
    EXPECT_TRUE(doc->IsModified());
    docShell.MoveProductWindow(*golden.player, left, top);
    doc->NotePlacesChanged();
    EXPECT_FALSE(doc->IsModified()) << "back where it was saved";

    golden.player->SetName("Deck");
    doc->SettleProductValues();
    EXPECT_GT(pagesTaken(), settled) << "a change settles";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadBytes(path).find("Deck"), std::string::npos);
}

TEST_F(DocumentTest, IdentifyPortNamesTheConnectedProductsType)
{
    TestSupport::SimulatedProduct product("KLV-30\rS/N 12345");
    Platform::ScopedClock clock(product.Clock());
    const CProductType* found = doc->IdentifyPort(product.SlavePath());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, ProductRoles::KalvoV3());

    EXPECT_EQ(doc->IdentifyPort((Scratch() / "no-port").string()), nullptr) << "a failure is no product";

    MFCUtil::COrletFile::SetSimulation("KLV-30", 0, 0);
    EXPECT_EQ(doc->IdentifyPort(product.SlavePath()), nullptr) << "nothing is identified while simulating";
    MFCUtil::COrletFile::SetSimulation("", 0, 0);
}

TEST_F(DocumentTest, RoomCorrectionCardsAreCheckedOnATavin)
{
    MakeOfCode("JLT11");
    EXPECT_TRUE(doc->CheckRoomCorrectionCards(true)) << "other controllers are never asked";
    EXPECT_EQ(doc->GetMeasurementCard(), MeasurementCardRows().back().cardType);
    doc->DeleteContents();
    ASSERT_TRUE(doc->OnNewDocument());

    CardMakers makers({ProductClass::Tavin}, true);
    CProduct* tavin = CProduct::Create(ProductRoles::TavinV4(), false, true);
    ASSERT_NE(tavin, nullptr);
    docPrompt.Expect("No Input Cards", WinUtil::IDCANCEL);
    EXPECT_FALSE(doc->CheckRoomCorrectionCards(true));
    docPrompt.Expect("No Input Cards", WinUtil::IDOK);
    EXPECT_TRUE(doc->CheckRoomCorrectionCards(true));
    EXPECT_EQ(doc->GetMeasurementCard(), nullptr);
    EXPECT_FALSE(doc->CanUseRoomCorrection());

    ASSERT_TRUE(tavin->GetCardContainer()->AddCard(CardRoles::Analogue96Tavin(), 0));
    docPrompt.Expect("No Marnel Card", WinUtil::IDOK);
    EXPECT_TRUE(doc->CheckRoomCorrectionCards(true));
    EXPECT_EQ(doc->GetMeasurementCard(), CardRoles::Analogue96Tavin());
    EXPECT_FALSE(doc->CanUseRoomCorrection());

    ASSERT_TRUE(tavin->GetCardContainer()->AddCard(CardRoles::Dsp52(), 0));
    EXPECT_TRUE(doc->CheckRoomCorrectionCards(true));
    EXPECT_TRUE(doc->CanUseRoomCorrection());
    EXPECT_EQ(docPrompt.asked.back().caption, "No Marnel Card") << "nothing more was asked";
    EXPECT_EQ(doc->GetMicrophoneSensitivity(), 1);
}

TEST_F(DocumentTest, TheMicrophoneInputIsOneOfTheMeasurementCardsOwn)
{
    CardMakers makers({ProductClass::Tavin}, true);
    CProduct* tavin = CProduct::Create(ProductRoles::TavinV4(), false, true);
    ASSERT_NE(tavin, nullptr);
    ASSERT_TRUE(tavin->GetCardContainer()->AddCard(CardRoles::Analogue96Tavin(), 0));
    ASSERT_TRUE(tavin->GetCardContainer()->AddCard(CardRoles::Dsp52(), 0));
    ASSERT_TRUE(doc->CheckRoomCorrectionCards(false));
    const CConnections& inputs = CardRoles::Analogue96Tavin()->GetConnectors();
    ASSERT_GE(inputs.GetCount(), 2);
    int& micConnection = WinUtil::_CStatic<int>::Get("Room Correction", "Mic Connection", 0);
    for (const auto& [stored, used] : {std::pair{1, 1}, std::pair{inputs.GetCount(), 0}, std::pair{-3, 0}}) {
        micConnection = stored;
        EXPECT_EQ(doc->GetMeasurementInputNumber(), inputs[static_cast<std::size_t>(used)]->GetConnectorNumber())
            << stored;
    }
    micConnection = 0;
}

TEST_F(DocumentTest, TheAutoActionSavesTheOpenedDocumentAndEnds)
{
    MakeOfCode("JLT11");
    const auto path = Save("auto.ovl");
    docShell.action = DocumentAction::SaveAndExit;
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    EXPECT_EQ(docShell.exits, 1);
    EXPECT_EQ(doc->GetPathName(), path.string());
    EXPECT_EQ(docShell.recentDocuments.back(), path.string());
}

TEST_F(DocumentTest, CommsLinksAreNotStored)
{
    CProduct* controller = MakeOfCode("JLT11");
    const std::string before = ReadBytes(Save("plain.ovl"));
    MakeOfCode("LR15");
    doc->ConnectCommsBus();
    ASSERT_TRUE(CommsOf(controller).front()->IsConnected());
    const std::string wired = ReadBytes(Save("wired.ovl"));
    EXPECT_EQ(wired.find("<connection "), std::string::npos) << wired.substr(0, 800);
    EXPECT_NE(before, wired);
}

TEST_F(DocumentTest, TheConvertActionWritesTheOutputParametersBesideTheDocument)
{
    CProduct::Create(ProductRoles::TavinV4(), false, true);
    const auto path = Save("convert.ovl");
    docShell.action = DocumentAction::WriteParameters;
    ASSERT_TRUE(doc->OnOpenDocument(path.string()));
    EXPECT_EQ(docShell.exits, 1);
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Scratch()))
        written += entry.path().filename().string().rfind("convert.ovl", 0) == 0 && entry.path() != path;
    EXPECT_EQ(written, 3) << "one file per speaker layout";
}

TEST_F(DocumentTest, UpdatingTheProductsRefreshesTheSetupMenusOfTheTessaroModels)
{
    // Mirta products whose "Setup" holds the analogue output and the menus it governs.
    const std::filesystem::path data = Scratch() / "ovl-menus";
    std::filesystem::copy(ORVANE_OVL_FOLDER, data);
    std::string setup;
    int bit = 0;
    for (const char* name : {"Analogue output", "Start volume", "Relay mute", "Input gain menu"}) {
        setup += std::string("<item name=\"") + name + "\" type=\"Yes/No\"><address byte=\"2\" bit=\"" +
                 std::to_string(bit++) + "\" length=\"1\"/>No</item>";
    }
    WriteBytes(data / "Mirta.ovl", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><product><xinclude "
                                   "href=\"Common.ovl\" once=\"true\"/><node name=\"Mirta\"><node name=\"Setup\">" +
                                       setup + "</node></node></product>");
    DefinitionFiles::SetDataFolder(data);
    ASSERT_TRUE(MakeOfCode(ProductRoles::Jultz()->GetCode())->IsController());
    CProduct* tessaroModel = MakeOfCode(ProductRoles::MirtaV3()->GetCode());
    CProduct* otherModel = MakeOfCode(ProductRoles::Mirta()->GetCode());
    ASSERT_FALSE(tessaroModel->IsController());
    const auto shown = [](CProduct* product) {
        CItem* item = product->GetRootItem()->Find("Setup\\Start volume");
        EXPECT_NE(item, nullptr);
        return item && item->IsVisible();
    };
    ASSERT_TRUE(shown(tessaroModel));
    for (bool fromLoudspeakers : {true, false}) {
        SCOPED_TRACE(fromLoudspeakers);
        doc->UpdateProducts(fromLoudspeakers, true);
        // A product that is not the controller offers no start volume.
        EXPECT_FALSE(shown(tessaroModel));
        EXPECT_TRUE(shown(otherModel)) << "a model without the flag keeps its menus as they are";
        tessaroModel->GetRootItem()->Find("Setup\\Start volume")->SetVisible(true);
    }
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
}
