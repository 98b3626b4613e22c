#include "setup/net/InetUtils.h"
#include "setup/net/UpdateServer.h"

#include "foundation/Exception.h"
#include "setup/engine/EngineFixture.h"
#include "HttpsTestServer.h"
#include "TestPki.h"

#include <cstdlib>

namespace fs = std::filesystem;
using Response = HttpsTestServer::Response;

namespace {

// The update check through the real client against a loopback server.
class UpdateCheckOverHttpsTest : public EngineFixture {
protected:
    UpdateCheckOverHttpsTest()
        : pki(TestSupport::MakeScratchFolder("pki")),
          authority(TestPki::MakeAuthority(pki, "Test Update CA")),
          files(TestPki::Issue(authority, pki, "server", "IP:127.0.0.1")),
          server(files.certificate, files.key)
    {
        setenv("NO_PROXY", "127.0.0.1", 1);
        WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Setup::updateSettingsKey)
            .WriteString(Setup::updateCaFileValue, authority.file.string());
        engine.downloadClient = &Setup::GetInetDownloadClient();
        engine.updateHost = server.Host();
        server.Route("/download/components.xml",
                     {.body = R"(<components><component id="a" name="A" href="a.zip"/></components>)"});
        server.Route("/download/a.zip", {.body = std::string(777, 'z')});
    }

    CInstallInfo* OnlyComponent() const
    {
        CInstallInfo* first = Setup::GetDownloadableRoot().GetFirstChild();
        return first && first->isComponent ? first : nullptr;
    }

    fs::path pki;
    TestPki::Authority authority;
    TestPki::ServerFiles files;
    HttpsTestServer server;
};

TEST_F(UpdateCheckOverHttpsTest, ManifestAndArchiveSizesComeFromTheServer)
{
    engine.CheckForUpdates();
    ASSERT_NE(OnlyComponent(), nullptr);
    EXPECT_EQ(OnlyComponent()->downloadSize, 777);
    const std::vector<std::string> expected = {"GET /download/components.xml HTTP/1.1",
                                               "HEAD /download/a.zip HTTP/1.1"};
    EXPECT_EQ(server.Requests(), expected);

    // An empty host is the configured update server.
    Setup::ResetComponentTrees();
    engine.updateHost.clear();
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Setup::updateSettingsKey)
        .WriteString(Setup::updateServerValue, server.Host());
    engine.CheckForUpdates();
    EXPECT_NE(OnlyComponent(), nullptr);
}

TEST_F(UpdateCheckOverHttpsTest, LocalFolderMakesNoRequest)
{
    TestFiles::WriteText(web / "components.xml", R"(<components><component id="b" name="B" href="b.zip"/></components>)");
    TestFiles::WriteText(web / "b.zip", "zip");
    engine.localFolder = web.c_str();
    engine.CheckForUpdates();
    ASSERT_NE(OnlyComponent(), nullptr);
    EXPECT_EQ(OnlyComponent()->name, "B");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(UpdateCheckOverHttpsTest, AnUntrustedServerEndsInTheDownloadQuestion)
{
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Setup::updateSettingsKey).DeleteValue(Setup::updateCaFileValue);
    stream.answers = {2};
    EXPECT_THROW(engine.CheckForUpdates(), Util::Exception);
    EXPECT_EQ(stream.questions.size(), 1u);
    EXPECT_EQ(OnlyComponent(), nullptr);
    EXPECT_NE(stream.printed.find("certificate"), std::string::npos) << stream.printed;
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
