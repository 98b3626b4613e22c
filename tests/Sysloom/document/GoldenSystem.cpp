#include "GoldenSystem.h"

#include "DocumentFixture.h"

#include "catalogues/Roles.h"
#include "document/WriterVersion.h"
#include "model/products/ModelDocument.h"
#include "model/system/CardContainer.h"
#include "model/system/Speaker.h"
#include "model/system/Connection.h"

#include <cstdlib>

namespace {

// The golden files name the version that wrote them, as every document
// does, and open as any document does; compared, the running program's
// version stands in its place.
std::string WithRunningVersion(std::string text)
{
    const std::string attribute = "configversion=\"";
    const std::size_t at = text.find(attribute);
    if (at == std::string::npos)
        return text;
    const std::size_t start = at + attribute.size();
    return text.replace(start, text.find('"', start) - start, WriterVersionText());
}

CConnection* AddConnector(CProduct* product, std::uint32_t kind, std::uint64_t flags, const char* name)
{
    auto* connector = new CConnection(CConnectionType(kind, flags, ""));
    connector->SetProduct(product);
    connector->SetName(name);
    product->GetConnections().push_back(connector);
    return connector;
}

CConnection* Named(CProduct* product, const char* name)
{
    for (CConnection* connector : product->GetConnections())
        if (connector->GetName() == name)
            return connector;
    ADD_FAILURE() << "no connector " << name;
    return nullptr;
}

CProduct* Make(const char* code)
{
    CProduct* product = CProduct::Create(CProductType::Find(code), false, true);
    EXPECT_NE(product, nullptr) << code;
    return product;
}

}  // namespace

GoldenSystem BuildGoldenSystem(DocumentShell& shell)
{
    GoldenSystem system;
    system.controller = Make("JLT11");
    system.player = Make("CDP10");
    system.player->AssignKeyLegend(0);
    system.other = Make("Other...");
    system.other->SetName("Turntable");
    system.receiver = Make("Other...");
    system.receiver->SetName("Recorder");
    system.amplifier = Make("DRV2");
    shell.places[system.controller] = {0.1, 0.29};
    shell.places[system.player] = {0.0, 0.0};
    shell.places[system.other] = {0.555, 0.999};

    CConnection* analogue = AddConnector(system.other, ConnectionKind::Analogue, ConnectorFlag::Output, "A");
    CConnection* groupOut = nullptr;
    for (const char* name : {"ML", "MC", "MR"}) {
        CConnection* member = AddConnector(system.other, ConnectionKind::Analogue,
                                           ConnectorFlag::Output | ConnectorFlag::MultichannelGroup, name);
        groupOut = groupOut ? groupOut : member;
    }
    CConnection* group = nullptr;
    for (const char* name : {"L", "C", "R"}) {
        CConnection* member = AddConnector(system.receiver, ConnectionKind::Analogue,
                                           ConnectorFlag::Input | ConnectorFlag::MultichannelGroup, name);
        group = group ? group : member;
    }
    AddConnector(system.receiver, ConnectionKind::Analogue, ConnectorFlag::Input | 0x3, "A");

    Named(system.player, "A")->Connect(Named(system.controller, "A1"), false);
    Named(system.player, "D")->Connect(Named(system.amplifier, "DI"), false);
    analogue->Connect(Named(system.controller, "A2"), false);
    groupOut->Connect(group, true);
    EXPECT_TRUE(group->IsActive());
    // What the system tells its products, as after any change of it, so that
    // an open of the written file finds the same.
    GetModelDocument().UpdateSystemFlags();
    return system;
}

GoldenSystem BuildCardAndSpeakerSystem(DocumentShell& shell)
{
    GoldenSystem system;
    system.controller = CProduct::Create(ProductRoles::TavinV4(), false, true);
    CCardContainer* cards = system.controller->GetCardContainer();
    EXPECT_NE(cards, nullptr);
    for (const CCardType* card :
         {CardRoles::Analogue96Tavin(), CardRoles::Dsp52(), CardRoles::SixDigitalOut()})
        EXPECT_TRUE(cards->AddCard(card, 0)) << card;
    system.player = Make("CDP10");
    system.player->AssignKeyLegend(0);
    shell.places[system.controller] = {0.25, 0.0};

    CConnection* playerOut = Named(system.player, "D");
    for (CConnection* input : system.controller->GetConnections())
        if (input->IsInput() && playerOut->IsCompatibleWith(input)) {
            playerOut->Connect(input, false);
            break;
        }
    EXPECT_TRUE(playerOut->IsConnected());

    CSpeaker* centre = InsertSpeaker(SpeakerRoles::DefaultDigitalLoudspeaker(), CSpeakerType::FrontCentre, false, false);
    EXPECT_NE(InsertSpeaker(SpeakerRoles::DefaultDigitalLoudspeaker(), CSpeakerType::FrontLeft, true, false), nullptr);
    EXPECT_NE(InsertSpeaker(CSpeakerType::Find("Brenna", true), CSpeakerType::SideLeft, true, false), nullptr);
    EXPECT_NE(InsertSpeaker(SpeakerRoles::DefaultDigitalSubwoofer(), CSpeakerType::FrontCentre, false, false), nullptr);
    centre->SetHighResCapable(true);
    centre->SetAngle(-1.5);

    system.amplifier = Make("DRV2");
    // The loudspeaker wiring may have used the centre's output: the Dravik takes it.
    Named(centre, "DO")->Disconnect();
    Named(system.amplifier, "DI")->Connect(Named(centre, "DO"), false);
    EXPECT_TRUE(Named(system.amplifier, "DI")->IsConnected());
    return system;
}

std::string ExpectedGolden(const char* name, const std::string& actual)
{
    const std::filesystem::path path = std::filesystem::path(DOCUMENT_GOLDEN_FOLDER) / name;
    if (std::getenv("ORVANE_UPDATE_GOLDEN"))
        WriteBytes(path, actual);
    return WithRunningVersion(ReadBytes(path));
}
