#pragma once

// A small definition file with the items the fetch and store rules name, laid
// out inside the smallest image of the memory-area models (1024 bytes):
//   Setup 0-15: "Volume", "Orvane DVD present", "Tuner region", "DAB band",
//               "Power-up input"
//   System 16-31: "Controller", "Comms address", "Comms type", "Serial" (read-only)
//   Sources 64-159: twelve optional key folders of 8 bytes ("Enabled",
//               "Input", "Audio input", "Comms type"), the first two present,
//               then "Source Checksum" at byte 160
//   Audio 200-215: "Application", "Level"; "Audio Checksum" at byte 216
//   Tuner 300-: "DAB Tuner", then three preset folders of 8 bytes ("Used",
//               "Waveband" raw 3 bits, "Frequency" raw 32 bits)

#include "ProductTestSupport.h"
#include "model/ModelTest.h"

#include <optional>
#include <string>

std::string FetchDefinition(const std::string& model);

// The definition folder with the fixture under each of the names.
class FetchDefinitions : public DefinitionFolder {
public:
    FetchDefinitions();
};

// The model fixture with those definitions in place.
class FetchModelTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        definitions.emplace();
    }
    void TearDown() override
    {
        definitions.reset();
        ModelTest::TearDown();
    }

    std::optional<FetchDefinitions> definitions;
};
