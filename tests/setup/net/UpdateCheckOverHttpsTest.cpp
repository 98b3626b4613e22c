#include "setup/net/InetUtils.h"
#include "setup/net/UpdateServer.h"

#include "foundation/Exception.h"
#include "setup/engine/EngineFixture.h"
#include "setup/engine/ZipWriter.h"
#include "HttpsTestServer.h"
#include "Sha256.h"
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
    // A component the check does not select is asked its size once it is needed.
    engine.CheckForUpdates();
    ASSERT_NE(OnlyComponent(), nullptr);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /download/components.xml HTTP/1.1"});
    engine.AskDownloadSize(*OnlyComponent());
    engine.AskDownloadSize(*OnlyComponent());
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
    TestFiles::WriteText(web / "components.xml",
                         R"(<components><component id="b" name="B" href="b.zip"/></components>)");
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

TEST_F(UpdateCheckOverHttpsTest, ArchivesInstallOnlyAsTheManifestDescribesThem)
{
    TestZip::Write(pki / "pack.zip", {TestZip::File("pack/file", "packed")});
    const std::string zip = TestFiles::ReadText(pki / "pack.zip");
    server.Route("/download/components.xml",
                 {.body = "<components><component name=\"Pack\" id=\"pack\" href=\"pack.zip\" version=\"2.0\""
                          " selectifnewer=\"true\" sha256=\"" + Sha256(zip) + "\"/></components>"});
    server.Route("/download/pack.zip", {.body = zip});
    engine.CheckForUpdates();
    ASSERT_NE(OnlyComponent(), nullptr);
    ASSERT_EQ(OnlyComponent()->downloadSize, static_cast<std::int64_t>(zip.size()));

    // Larger than the size the server gave, or other bytes than the digest: refused.
    std::string altered = zip;
    altered[altered.size() / 2] ^= 0x01;
    const std::pair<Response, const char*> refused[] = {
        {{.body = zip + "more", .chunked = true}, "larger than"},
        {{.body = altered}, "damaged"},
    };
    for (const auto& [response, reason] : refused) {
        SCOPED_TRACE(reason);
        server.Route("/download/pack.zip", response);
        stream.answers = {2};
        stream.printed.clear();
        EXPECT_THROW(engine.InstallAll(), Util::Exception);
        EXPECT_FALSE(fs::exists(Installed("pack/file")));
        EXPECT_NE(stream.printed.find(reason), std::string::npos) << stream.printed;
    }

    server.Route("/download/pack.zip", {.body = zip});
    engine.InstallAll();
    EXPECT_EQ(TestFiles::ReadText(Installed("pack/file")), "packed");
}

}  // namespace
