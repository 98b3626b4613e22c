/*
 * Sets up loudspeaker systems for wiring tests and prints the resulting links as text. SetUp gives
 * each test a data folder of its own and points DefinitionFiles at it, so it must run before a
 * controller is made from a catalogue row. The tests then build controllers, place loudspeakers,
 * run the wiring and compare WhoFeedsWhom with an expected table. TearDown deletes the folder.
 */
#include "SpeakerWiringFixture.h"

#include "model/items/DefinitionFiles.h"
#include "model/system/SpeakerPositions.h"

#include <unistd.h>

namespace {

// The definition file names of the catalogue's controller rows.
const char* const kControllerFiles[] = {"Hovan.ovl",  "Tavin.ovl",  "Falvo.ovl",  "FalvoV2.ovl", "Falvo2.ovl",
                                        "Istrel.ovl", "Grelt.ovl",  "Mirta.ovl",  "Sorvek.ovl",  "Vexa.ovl",
                                        "Kalvo3.ovl", "Kalvo4.ovl"};

}  // namespace

void LoudspeakerSystemTest::SetUp()
{
    ConnectionTest::SetUp();
    static int serial = 0;
    // The process id keeps parallel test processes apart, the serial the tests within one process.
    // copy_file fails on an existing target, so the folder must start empty.
    dataFolder = std::filesystem::path(::testing::TempDir()) /
                 ("speakers-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(dataFolder);
    std::filesystem::create_directories(dataFolder);
    for (const char* shared : {"Common.ovl", "SoftKeys.ovl", "HovanTuner.ovl"})
        std::filesystem::copy_file(std::filesystem::path(ORVANE_OVL_FOLDER) / shared, dataFolder / shared);
    for (const char* name : kControllerFiles)
        std::filesystem::copy_file(std::filesystem::path(SPEAKER_FIXTURES) / "SpeakerController.ovl", dataFolder / name);
    DefinitionFiles::SetDataFolder(dataFolder);
}

void LoudspeakerSystemTest::TearDown()
{
    ConnectionTest::TearDown();
    // Given an error code, remove_all reports a failure there instead of throwing, so a failed
    // clean-up does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dataFolder, ignored);
}

CProduct* LoudspeakerSystemTest::MakeCatalogueController(const CProductType* row)
{
    CProduct* controller = Make(row);
    EXPECT_NE(controller, nullptr);
    // EXPECT lets the test run on after a failure, so a null controller must not be dereferenced
    // here.
    EXPECT_NE(controller ? controller->GetRootItem() : nullptr, nullptr) << "the fixture file loads";
    return controller;
}

CProduct* LoudspeakerSystemTest::MakeController(const std::vector<CConnectionType>& connectors, std::uint32_t flags,
                                            const char* code)
{
    return MakeProduct(flags, connectors, code);
}

CSpeaker* LoudspeakerSystemTest::Place(const CSpeakerType* type, SP position, bool mirror)
{
    CSpeaker* speaker = CSpeaker::CreateAt(type, position);
    const SP other = GetMirrorPosition(position);
    CSpeaker* partner = mirror && other != SP::NoPosition ? CSpeaker::CreateAt(type, other) : nullptr;
    // Names are assigned only once both loudspeakers stand; the partner is null without a mirror
    // position.
    for (CSpeaker* placed : {speaker, partner})
        if (placed)
            placed->GetConnections().AssignAutoNames();
    return speaker;
}

std::string LoudspeakerSystemTest::WhoFeedsWhom()
{
    std::string table;
    // Column 0 takes the main loudspeakers, column 1 the subwoofers, each in position order; the
    // expected tables rely on this.
    for (int column = 0; column < 2; ++column)
        for (int position = 0; position < kSpeakerPositionCount; ++position) {
            const CSpeaker* speaker = column ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
            if (!speaker)
                continue;
            for (const CConnection* input : speaker->GetConnections()) {
                if (!input->IsInput() || !input->IsConnected())
                    continue;
                // front() needs the IsConnected check above. Only the first link is printed, so
                // further links of an input do not show.
                const CConnection* peer = input->GetConnections().front();
                const CProduct* owner = peer->GetProduct();
                const bool fromSpeaker = owner && owner->IsSpeaker();
                table += std::string(SpeakerPositionCodes[position]) + (column ? "sub " : " ") + input->GetName() +
                         " <- " +
                         (fromSpeaker ? std::string(SpeakerPositionCodes[static_cast<const CSpeaker*>(owner)->GetPosition()]) +
                                            (static_cast<const CSpeaker*>(owner)->IsSubwoofer() ? "sub" : "")
                                      : std::string(owner ? owner->GetProductType()->GetCode() : "?")) +
                         " " + peer->GetName() + "\n";
            }
        }
    return table;
}
