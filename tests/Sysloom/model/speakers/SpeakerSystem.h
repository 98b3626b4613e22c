#pragma once

// Small systems of loudspeakers for the tests: controllers whose definition
// files have "Outputs" folders (one per output channel, or the Falvo's named
// ones), the "Setup" Tessaro items and the master loudspeaker selection.

#include "ProductTestSupport.h"
#include "model/ModelTest.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"

#include <memory>
#include <numbers>
#include <string>

using SP = CSpeakerType::SpeakerPosition;
inline constexpr double kPi = std::numbers::pi;

// The definition file of a controller model folder with ten output folders
// (distance, delay, size, level, sensitivity, output type, sub, the three
// layout outputs, filter and treatment), the bass configuration items, the
// aspect, and in "Setup" the Tessaro items and the master selection.
std::string SpeakerControllerDefinition(const std::string& model);
// The same for a Falvo: named output folders, the group choices and the
// "Audio" folder's application and analogue output.
std::string FalvoControllerDefinition();

// The loudspeaker's first connector of the kind and direction.
inline CConnection* Find(CSpeaker* speaker, std::uint32_t kind, std::uint64_t direction)
{
    return speaker->GetConnections().Find(kind, static_cast<std::uint32_t>(direction));
}

class SpeakerSystemTest : public ModelTest {
protected:
    void TearDown() override;
    // Makes the controller of the row from the fixture definition file.
    CProduct* MakeController(const CProductType* row);
    // A loudspeaker of the type at the position, inserted without questions.
    static CSpeaker* Put(const CSpeakerType* type, int position);
    static CItem* SetupItem(const char* name);
    static CItem* OutputsItem(const char* path);

    std::unique_ptr<DefinitionFolder> folder;
};
