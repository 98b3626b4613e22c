#include "setup/net/InetUtils.h"
#include "setup/net/UpdateServer.h"

#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "setup/engine/DownloadSizeAsker.h"
#include "setup/engine/EngineFixture.h"
#include "setup/engine/ZipWriter.h"
#include "HttpsTestServer.h"
#include "Sha256.h"
#include "TestPki.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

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

// A list of many newer components, each ticked by the list: the check
// fetches the list and asks the server nothing else.
TEST_F(UpdateCheckOverHttpsTest, TheCheckAsksNoSizeOfTheComponentsItFinds)
{
    constexpr int count = 60;
    std::string list = "<components>";
    for (int i = 0; i < count; ++i) {
        const std::string name = "c" + std::to_string(i);
        list += "<component id=\"" + name + "\" href=\"" + name + ".zip\" selectifnewer=\"true\"/>";
        server.Route("/download/" + name + ".zip", {.body = "zip"});
    }
    server.Route("/download/components.xml", {.body = list + "</components>"});
    engine.CheckForUpdates();
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /download/components.xml HTTP/1.1"});
    EXPECT_EQ(engine.CountDownloadableComponents(), count);
    const Setup::DownloadSize total = Setup::GetDownloadableRoot().GetDownloadSize();
    EXPECT_EQ(total.toAsk, count) << "every component ticked, none asked";
}

// A Stop (the cancel of the asking thread's token) ends a request to a server
// that holds its answer at once, wherever it is made: the sizes a page asks
// from its worker, the size the installation asks before its download, the
// download, and the check's list. What was not answered stays unasked.
TEST_F(UpdateCheckOverHttpsTest, AStopEndsEveryRequestAtOnce)
{
    // The server would answer each request only after this; the bound the
    // test gives a Stop is well under it, with room for a busy machine.
    constexpr int hold = 60000;
    constexpr auto bound = std::chrono::seconds(15);
    using Clock = std::chrono::steady_clock;
    server.Route("/download/components.xml",
                 {.body = R"(<components><component id="a" name="A" href="a.zip" selectifnewer="true"/>)"
                          R"(<component id="b" name="B" href="b.zip" selectifnewer="true"/></components>)"});
    engine.CheckForUpdates();
    CInstallInfo* a = OnlyComponent();
    ASSERT_NE(a, nullptr);
    for (const char* path : {"/download/a.zip", "/download/b.zip", "/download/components.xml"})
        server.Route(path, {.body = "zip", .holdMilliseconds = hold});
    const auto arrived = [this](std::size_t count) {
        for (int wait = 0; wait < 600 && server.Requests().size() < count; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return server.Requests().size() >= count;
    };

    // The sizes a page wants: asked on the asker's thread, one at a time.
    {
        const std::size_t before = server.Requests().size();
        std::mutex mutex;
        std::vector<Util::String> answered;
        Setup::DownloadSizeAsker asker(*engine.downloadClient, engine.updateHost,
                                       [&](const Util::String& path, std::int64_t) {
                                           const std::lock_guard lock(mutex);
                                           answered.push_back(path);
                                       });
        asker.Ask("download/a.zip");
        asker.Ask("download/b.zip");
        ASSERT_TRUE(arrived(before + 1));
        const Clock::time_point stop = Clock::now();
        asker.Stop();
        EXPECT_LT(Clock::now() - stop, bound) << "the asker's Stop";
        EXPECT_TRUE(answered.empty());
        EXPECT_EQ(server.Requests().size(), before + 1) << "what waited behind it is not asked";
    }

    // The installation's and the check's requests, on a worker as they run:
    // whether the Stop ended the work with the cancel, in time.
    const auto stoppedAtOnce = [&](const std::function<void()>& work) {
        const std::size_t before = server.Requests().size();
        const auto token = std::make_shared<Util::CancelToken>();
        bool cancelled = false;
        std::thread worker([&] {
            const Util::CurrentTokenScope scope(token);
            try {
                work();
            } catch (const Util::CancelException&) {
                cancelled = true;
            } catch (const Util::Exception&) {
            }
        });
        const bool asked = arrived(before + 1);
        const Clock::time_point stop = Clock::now();
        token->Cancel();
        worker.join();
        const bool inTime = Clock::now() - stop < bound;
        EXPECT_TRUE(asked);
        return asked && cancelled && inTime;
    };
    EXPECT_TRUE(stoppedAtOnce([this] { engine.InstallAll(); })) << "the installation's size and download";
    EXPECT_FALSE(a->downloadSizeAsked) << "a size not answered is asked again when shown";
    EXPECT_TRUE(stoppedAtOnce([this] { engine.CheckForUpdates(); })) << "the check's list";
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
    // Asked as the wizard shows it; the download is limited to it.
    engine.AskDownloadSize(*OnlyComponent());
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
