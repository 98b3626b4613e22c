#pragma once

// Definition files with a "Sources" folder of twelve optional key folders,
// each holding "Legend", "Comms type", "Comms address", "Enabled" and "input",
// and the products the source and address tests make from them.

#include "ProductTestSupport.h"

#include "model/ModelTest.h"

#include <memory>
#include <set>
#include <string>

// A definition file of the model with twelve key folders; the keys in
// presentKeys start present. setupItems go under "Setup".
std::string SourcesDefinition(const std::string& model, const std::string& setupItems,
                              const std::set<int>& presentKeys = {}, const std::string& inputType = "Byte");

class SourcesTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The item of the key folder of a product; the test fails without one.
    static CItem* KeyItem(CProduct* product, int key, const char* name);
    // A product of the row with the code; the test fails without one.
    CProduct* MakeOfCode(const char* code);
    // A CD player on the bus that has no definition file.
    CProduct* MakeDiscPlayer() { return MakeOfCode("CDP10"); }
    // A new system whose controller is a Jultz with the key folders present.
    void StartWithJultzController(const std::set<int>& presentKeys = {});
    // Writes the key folder's address items as a switching product would.
    static void SetKeyAddress(CProduct* product, int key, int commsType, int address);

    std::unique_ptr<DefinitionFolder> folder;
    // The controller, made first: a Mirta with "System address" 4,
    // "Controller" 1 and "Product address" 5.
    CProduct* controller = nullptr;
};
