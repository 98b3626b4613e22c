#pragma once

#include "setup/net/UpdateServer.h"

#include "foundation/RegistryKey.h"
#include "support/Sandbox.h"
#include "HttpsTestServer.h"
#include "TestPki.h"

#include <gtest/gtest.h>

#include <cstdlib>

// A test authority trusted through the update CA setting, and a server
// certificate it signed for 127.0.0.1.
class TrustedLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loopback server is reached directly even where a proxy is configured.
        setenv("NO_PROXY", "127.0.0.1", 1);
        folder = TestSupport::MakeScratchFolder("download");
        authority = TestPki::MakeAuthority(folder, "Test Update CA");
        good = TestPki::Issue(authority, folder, "good", "IP:127.0.0.1");
        TrustTestAuthority(true);
    }

    void TrustTestAuthority(bool trust)
    {
        WinUtil::CRegistryKey key(HKEY_LOCAL_MACHINE, Setup::updateSettingsKey);
        if (trust)
            key.WriteString(Setup::updateCaFileValue, authority.file.string());
        else
            key.DeleteValue(Setup::updateCaFileValue);
    }

    std::filesystem::path folder;
    TestPki::Authority authority;
    TestPki::ServerFiles good;
};
