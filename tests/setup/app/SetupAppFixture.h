#pragma once

// The one setup application object the suite runs under, reset to a fresh
// start before each test: default settings, empty component trees, a clean
// responder, and an argument list the test chooses.

#include "setup/app/SetupApp.h"
#include "platform/AdministrativeRights.h"
#include "uiframework/core/Responder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace SetupTest {

CSetupApp& App();

// An argument list for FindSwitch, with storage that outlives the lookups.
class Arguments {
public:
    explicit Arguments(std::vector<std::string> list = {});
    ~Arguments();
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    std::vector<std::string> Remaining() const { return {pointers.begin() + 1, pointers.begin() + count}; }

private:
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    int count = 0;
};

class SetupAppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The questions asked so far, as "caption|text".
    static std::vector<std::string> Asked();

    CSetupApp& app = App();
    // Tests act with administrative rights whoever runs them; a test takes
    // them away for its scope. Elevated commands are recorded, never run, and
    // answer elevatedExitCode.
    std::optional<Platform::ScopedAdministrativeRights> rights;
    std::vector<std::vector<std::string>> elevated;
    int elevatedExitCode = 0;
    Setup::SudoUse sudoUse = Setup::SudoUse::allowed;
};

}  // namespace SetupTest
