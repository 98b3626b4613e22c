#pragma once

// The fixture of the product-model tests: the catalogues built, the fakes of
// every seam registered, the shipped definition files, an empty system and an
// empty item root. Whatever a test leaves in the system is destroyed after it.

#include "model/FakeDocument.h"
#include "model/FakeLink.h"
#include "model/FakeShell.h"
#include "model/ScriptedPrompt.h"
#include "model/ScriptedSerial.h"
#include "model/products/Product.h"

#include <gtest/gtest.h>

#include <vector>

class ModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The factory, not interactive and without tasks unless asked.
    static CProduct* Make(const CProductType* type, bool interactive = false, bool addTasks = false);
    // Marks a source key used by a product with a legend.
    static void UseKey(int key, const char* legend, CProduct* product = nullptr);
    // The factory for a row of the test's own that may be a loudspeaker: such
    // a product is no placed loudspeaker, so neither the system nor a place
    // holds it; the test destroys it as it ends.
    CProduct* MakeHeld(const CProductType* type);

    FakeShell shell;
    FakeDocument document;
    ScriptedPrompt prompt;
    FakeLink link;
    ScriptedSerial serial;

private:
    std::vector<CProduct*> held;
};

// Destroys every product of the system and every placed loudspeaker.
void DestroySystem();
