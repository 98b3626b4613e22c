/*
 * Runs the setup tests against one application object that lives for the whole process, so state
 * would otherwise carry over from test to test. SetUp puts that object's settings and hooks, the
 * component trees and the responder back to a known start, and TearDown clears the shared parts
 * again. Arguments installs a command line for as long as it is in scope.
 */
#include "SetupAppFixture.h"

#include "setup/engine/InstallInfo.h"
#include "uiframework/core/Text.h"

namespace SetupTest {

CSetupApp& App()
{
    // Static storage keeps the count, name and pointer array valid for as long as the application
    // that received them.
    static int argc = 1;
    static char name[] = "setup";
    static char* argv[] = {name, nullptr};
    static CSetupApp* app = [] {
        auto* created = new CSetupApp(argc, argv);
        created->InitResources();
        return created;
    }();
    return *app;
}

Arguments::Arguments(std::vector<std::string> list) : texts(std::move(list))
{
    // The program name goes in before any pointer is taken, because inserting moves the strings.
    // {"-l", "x"} ends as three texts and four pointers, the last null and not counted.
    texts.insert(texts.begin(), "setup");
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    count = static_cast<int>(texts.size());
    // Passes the address of count, so Remaining() reflects switches consumed during lookups.
    MFCUtil::SetProgramArguments(&count, pointers.data());
}

Arguments::~Arguments()
{
    MFCUtil::SetProgramArguments(nullptr, nullptr);
}

void SetupAppTest::SetUp()
{
    CSetupApp& fresh = App();
    fresh.allUsers = 0;
    fresh.startMenuName = "Orvane";
    fresh.createStartMenuEntries = fresh.registerPrograms = fresh.writeUninstallEntry = fresh.writeRegistryBlocks =
        true;
    fresh.mode = CSetupEngine::MODE_INSTALL;
    fresh.user.clear();
    fresh.company.clear();
    fresh.startAtOnce = false;
    fresh.installFolder.clear();
    fresh.ownProgram.clear();
    fresh.restartNeeded = false;
    fresh.localFolder.clear();
    fresh.manifest.clear();
    fresh.checkWeb = true;
    fresh.licenceText.clear();
    fresh.basePath = "download/";
    fresh.updateHost.clear();
    fresh.worstRunLevel = 0;
    fresh.runErrors.clear();
    fresh.runStopped = false;
    fresh.leftBehind.clear();
    fresh.keptForOthers.clear();
    fresh.setupNoteKept.clear();
    fresh.handedOver = false;
    fresh.softwareRemoved = false;
    fresh.recordMissing = false;
    fresh.installationChanged = false;
    fresh.saveSettingsOnExit = true;
    fresh.startArguments.clear();
    fresh.carriedSelection.clear();
    fresh.selectionCarried = false;
    rights.emplace(true);
    elevated.clear();
    // Reads elevatedExitCode at call time, so a test may change it after SetUp.
    fresh.runElevated = [this](const std::vector<std::string>& command) {
        elevated.push_back(command);
        return elevatedExitCode;
    };
    fresh.findSudoUse = [this] { return sudoUse; };
    fresh.exitStatus = 0;
    Setup::ResetComponentTrees();
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
}

void SetupAppTest::TearDown()
{
    rights.reset();
    MFCUtil::CResponder::Instance().Reset();
    Setup::ResetComponentTrees();
}

std::vector<std::string> SetupAppTest::Asked()
{
    std::vector<std::string> asked;
    // An empty caption leaves a text starting with "|".
    for (const MFCUtil::Question& question : MFCUtil::CResponder::Instance().Asked())
        asked.push_back(MFCUtil::ToLatin1(question.caption) + "|" + MFCUtil::ToLatin1(question.text));
    return asked;
}

}  // namespace SetupTest
