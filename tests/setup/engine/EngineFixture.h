/*
 * Gives a test a ready-to-run CSetupEngine with its surroundings. The constructor empties the
 * component trees, makes the source and web folders and points the engine at them. A test then
 * writes its files, calls LoadLocal or LoadWeb, runs the engine, and inspects the result through
 * Installed, Value and KeyExists.
 */
#pragma once

// An engine that installs into the sandbox's program folder, from a local
// manifest and a served downloadable one, with the clock and the report stream
// under the test's control. Setup runs only with administrative rights; in the
// sandbox an ordinary user stands in for root, so the folders are the same.

#include "setup/engine/InstallInfo.h"
#include "setup/engine/SetupEngine.h"

#include "foundation/RegistryKey.h"
#include "platform/AdministrativeRights.h"
#include "platform/Clock.h"
#include "platform/InstallFolders.h"
#include "support/Sandbox.h"
#include "FakeDownloadClient.h"
#include "Files.h"
#include "ScriptedStream.h"
#include "ZipWriter.h"

#include <gtest/gtest.h>

// Members are built in declaration order, whatever the initializer list says: clock must precede
// clockScope, and web must precede client. The engine comes last, so it is destroyed first, while
// the client it points to still exists.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : clockScope(clock), web(TestSupport::MakeScratchFolder("web")), client(web)
    {
        // The trees are reached through free functions, not through the engine, so components of
        // an earlier test would otherwise still be listed here.
        Setup::ResetComponentTrees();
        source = TestSupport::MakeScratchFolder("source");
        folders = Platform::InstallFolders::ForThisProcess();
        engine.installFolder = (folders.programFiles / "Orvane").c_str();
        ownProgram = source / "setup";
        TestFiles::WriteText(ownProgram, "setup program");
        engine.ownProgram = ownProgram.c_str();
        engine.ownVersion = Util::Version(9, 1, 2, 3);
        engine.allUsers = 1;
        engine.downloadClient = &client;
        engine.updateHost = "updates.example";
    }
    ~EngineFixture() override { Setup::ResetComponentTrees(); }

    Platform::ScopedAdministrativeRights administrator {true};

    void LoadLocal(const std::string& body)
    {
        TestFiles::WriteText(source / "components.xml", "<components>" + body + "</components>");
        engine.LoadManifest((source / "components.xml").c_str(), true);
    }
    // The manifest is read straight from the web folder, without a request. Only component files
    // go through the client, which maps download/pack.zip to pack.zip in that folder.
    void LoadWeb(const std::string& body)
    {
        TestFiles::WriteText(web / "components.xml", "<components>" + body + "</components>");
        engine.LoadManifest((web / "components.xml").c_str(), false);
    }
    // Reads the engine's folder at the time of the call, so it follows a test that changes
    // installFolder.
    std::filesystem::path Installed(const std::string& relative) const
    {
        return std::filesystem::path(engine.installFolder.c_str()) / relative;
    }
    static Util::String Value(HKEY root, const std::string& key, const char* name)
    {
        return WinUtil::CRegistryKey::OpenExisting(root, key.c_str()).ReadString(name);
    }
    static bool KeyExists(HKEY root, const std::string& key)
    {
        return WinUtil::CRegistryKey::OpenExisting(root, key.c_str()).IsOpen();
    }
    static std::string UninstallEntry() { return Util::String::Format("%s\\%s", Setup::uninstallKey, Setup::uninstallEntryName); }

    Platform::ManualClock clock;
    Platform::ScopedClock clockScope;
    std::filesystem::path source;
    std::filesystem::path web;
    std::filesystem::path ownProgram;
    Platform::InstallFolders folders;
    FakeDownloadClient client;
    ScriptedStream stream;
    CSetupEngine engine;
};
