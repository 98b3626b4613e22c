/*
 * Runs real downloads, size queries and date queries against HTTPS servers on the loopback address
 * and checks what is left on disk, in the error texts and in the servers' request lists. The
 * fixture supplies the scratch folder, a good certificate and the authority behind it; a test adds
 * routes, calls the static CInetUtils functions and reads the outcome. A refused or broken
 * download answers false with its words in GetLastError, while a cancelled one throws. Successive
 * calls share that error text, so a check has to read it before the next call.
 */
#include "setup/net/InetUtils.h"
#include "setup/net/HttpsRequest.h"
#include "setup/net/UpdateServer.h"

#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/RegistryKey.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"
#include "setup/engine/Files.h"
#include "Sha256.h"
#include "TrustedLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using MFCUtil::CInetUtils;
using Response = HttpsTestServer::Response;

namespace {

// The pattern is fixed, so a body can be rebuilt or compared exactly: byte 0 is 0, and byte 1 is
// 7919 >> 3 = 989, whose low eight bits are 0xDD. The zero at the start also shows up code that
// treats a body as a C string.
std::string Bytes(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    return bytes;
}

class RecordingReporter : public Util::ProgressReporter {
public:
    void Report(std::uint64_t done, std::uint64_t total, const char*) override
    {
        lastPercent = GetPercent(done, total);
        percents.push_back(lastPercent);
    }
    std::vector<unsigned> percents;
};

class DownloadTest : public TrustedLoopback {
protected:
    // A folder of its own keeps the certificate files written to the fixture's folder out of the
    // directory counts. A test has to create it before it downloads.
    fs::path Target() const { return folder / "target" / "file.bin"; }
};

TEST_F(DownloadTest, RoutesEndInTheFileOrInNothing)
{
    HttpsTestServer server(good.certificate, good.key);
    const std::string body = Bytes(300000);
    const std::string tooLarge = Bytes(5000);
    server.Route("/download/whole.zip", {.body = body});
    server.Route("/download/chunked.zip", {.body = body, .chunked = true});
    // Promises 10000 bytes, sends 4000 and closes, as a connection lost on the way would.
    server.Route("/download/short.zip", {.body = body.substr(0, 4000), .declaredLength = 10000});
    server.Route("/download/large.zip", {.body = tooLarge});
    server.Route("/download/large-chunked.zip", {.body = tooLarge, .chunked = true});
    server.Route("/download/accepted.zip", {.status = 202, .body = body});
    server.Route("/download/moved.zip",
                 {.status = 302, .body = "moved", .headers = {"Location: " + server.Url("/download/whole.zip")}});
    server.Route("/download/plain.zip",
                 {.status = 302, .headers = {"Location: http://" + server.Host() + "/download/whole.zip"}});
    // A chain of n redirects ends in /r0, which is the file.
    server.Route("/r0", {.body = body});
    // Route /rN points to /rN-1 with a relative Location, so /r5 takes five redirects and /r6 six;
    // the table below expects five to pass and six to fail.
    for (int n = 1; n <= 6; ++n)
        server.Route("/r" + std::to_string(n), {.status = 302, .headers = {"Location: /r" + std::to_string(n - 1)}});

    struct Case {
        const char* path;
        std::uint64_t maxBytes;
        std::optional<std::string> sha256;
        bool complete;
        const char* reason;  // a part of the failure's words
    };
    // The limit of 1 << 20 is 1048576 bytes, well above the 300000 of body. The two large routes
    // send 5000 bytes against a limit of 1000: one declares its length, the other is chunked, so
    // its excess shows up as the bytes arrive, hence the different words.
    const Case cases[] = {
        {"download/whole.zip", 1 << 20, std::nullopt, true, ""},
        {"download/chunked.zip", 1 << 20, std::nullopt, true, ""},
        {"download/moved.zip", 1 << 20, std::nullopt, true, ""},
        {"r5", 1 << 20, std::nullopt, true, ""},
        {"r6", 1 << 20, std::nullopt, false, "redirect"},
        {"download/plain.zip", 1 << 20, std::nullopt, false, "http"},
        {"download/missing.zip", 1 << 20, std::nullopt, false, "404"},
        {"download/accepted.zip", 1 << 20, std::nullopt, false, "202"},
        {"download/short.zip", 1 << 20, std::nullopt, false, ""},
        {"download/large.zip", 1000, std::nullopt, false, "ize"},
        {"download/large-chunked.zip", 1000, std::nullopt, false, "larger than"},
        {"download/whole.zip", 1 << 20, Sha256(body), true, ""},
        {"download/whole.zip", 1 << 20, Sha256(tooLarge), false, "damaged"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path + std::string(test.sha256 ? " with a digest" : ""));
        // Without a fresh folder the file of an earlier case would count as a result of this one.
        fs::remove_all(Target().parent_path());
        fs::create_directories(Target().parent_path());
        Setup::DownloadLimits limits;
        limits.maxBytes = test.maxBytes;
        if (test.sha256)
            limits.sha256 = Util::String(*test.sha256);
        const bool complete = CInetUtils::Download(server.Host(), test.path, Target().string(), 0, limits);
        EXPECT_EQ(complete, test.complete) << CInetUtils::GetLastError();
        if (test.complete) {
            EXPECT_EQ(TestFiles::ReadText(Target()), body);
            // A success follows failures in the table, so this also shows that it clears the
            // earlier message.
            EXPECT_EQ(CInetUtils::GetLastError(), "");
        } else {
            EXPECT_NE(CInetUtils::GetLastError().find(test.reason), std::string::npos) << CInetUtils::GetLastError();
        }
        // Only the result itself is left: no partial file beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(Target().parent_path()), fs::directory_iterator()),
                  test.complete ? 1 : 0);
    }
}

// A stale file left in place could be taken for the new download, so after a failure the target
// must not exist.
TEST_F(DownloadTest, FailureRemovesAFileThatWasThereBefore)
{
    HttpsTestServer server(good.certificate, good.key);
    fs::create_directories(Target().parent_path());
    TestSupport::WriteFile(Target(), "old");
    EXPECT_FALSE(CInetUtils::Download(server.Host(), "download/missing.zip", Target().string(), 0));
    EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(DownloadTest, ProgressRunsFromTheBaseOverTheSpan)
{
    HttpsTestServer server(good.certificate, good.key);
    server.Route("/download/whole.zip", {.body = Bytes(2000000)});
    server.Route("/download/chunked.zip", {.body = Bytes(2000000), .chunked = true});
    fs::create_directories(Target().parent_path());
    RecordingReporter reporter;
    Util::PushProgressReporter current(reporter);
    // Sets the base the download starts from: with a span of 30 its percentages run from 10 to 10
    // + 30 = 40.
    Util::ReportProgress(10, 100);

    ASSERT_TRUE(CInetUtils::Download(server.Host(), "download/whole.zip", Target().string(), 30));
    ASSERT_GE(reporter.percents.size(), 2u);
    EXPECT_EQ(reporter.percents.front(), 10u);
    EXPECT_EQ(reporter.percents.back(), 40u);
    EXPECT_TRUE(std::is_sorted(reporter.percents.begin(), reporter.percents.end()));

    // Without a known size, and with no span, nothing is reported.
    reporter.percents.clear();
    ASSERT_TRUE(CInetUtils::Download(server.Host(), "download/chunked.zip", Target().string(), 30));
    ASSERT_TRUE(CInetUtils::Download(server.Host(), "download/whole.zip", Target().string(), 0));
    EXPECT_TRUE(reporter.percents.empty());
}

// In the table one property at a time is wrong: the signer, the name or the period of validity.
// The client must give up during the handshake, before it sends a request.
TEST_F(DownloadTest, CertificatesThatDoNotProveTheServerAreRefused)
{
    const TestPki::Authority stranger = TestPki::MakeAuthority(folder, "Unknown CA");
    struct Case {
        const char* what;
        TestPki::ServerFiles files;
    };
    // The last two numbers are days from now: -30 to -1 ended yesterday, 2 to 30 begins the day
    // after tomorrow.
    const Case cases[] = {
        {"an unknown authority", TestPki::Issue(stranger, folder, "stranger", "IP:127.0.0.1")},
        {"another name", TestPki::Issue(authority, folder, "other", "DNS:updates.orvane.example")},
        {"an expired certificate", TestPki::Issue(authority, folder, "expired", "IP:127.0.0.1", -30, -1)},
        {"a certificate not valid yet", TestPki::Issue(authority, folder, "future", "IP:127.0.0.1", 2, 30)},
    };
    fs::create_directories(Target().parent_path());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        HttpsTestServer server(test.files.certificate, test.files.key);
        server.Route("/download/whole.zip",
                     {.body = "payload", .headers = {"Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT"}});
        EXPECT_FALSE(CInetUtils::Download(server.Host(), "download/whole.zip", Target().string(), 0));
        EXPECT_FALSE(fs::exists(Target()));
        EXPECT_FALSE(CInetUtils::GetLastSecurityFailure().empty()) << "the secure connection's failure is told";
        EXPECT_EQ(CInetUtils::GetLastSecurityFailure(), CInetUtils::GetLastError());
        EXPECT_EQ(CInetUtils::GetFileSize(server.Host(), "download/whole.zip"), -1);
        EXPECT_EQ(CInetUtils::GetLastModified(server.Host(), "download/whole.zip"), 0);
        // The server records a request line once the handshake is done, so an empty list proves
        // that none got through.
        EXPECT_TRUE(server.Requests().empty());
    }

    // The test authority is trusted only through the setting.
    TrustTestAuthority(false);
    HttpsTestServer server(good.certificate, good.key);
    server.Route("/download/whole.zip", {.body = "payload"});
    EXPECT_FALSE(CInetUtils::Download(server.Host(), "download/whole.zip", Target().string(), 0));
    TrustTestAuthority(true);
    EXPECT_TRUE(CInetUtils::Download(server.Host(), "download/whole.zip", Target().string(), 0));
    EXPECT_FALSE(CInetUtils::Download(server.Host(), "download/missing.zip", Target().string(), 0));
    EXPECT_FALSE(CInetUtils::GetLastError().empty());
    EXPECT_EQ(CInetUtils::GetLastSecurityFailure(), "") << "a missing file is no failure of the secure connection";
}

TEST_F(DownloadTest, SizeAndDateComeFromTheHeaders)
{
    HttpsTestServer server(good.certificate, good.key);
    server.Route("/download/components.xml",
                 {.body = Bytes(1234), .headers = {"Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT"}});
    // Before 1970 the Unix time is negative; such a date is answered with 0, like a missing one.
    server.Route("/download/old.xml", {.body = "x", .headers = {"Last-Modified: Sat, 01 Jan 1898 00:00:00 GMT"}});
    server.Route("/download/undated.xml", {.body = "x"});

    EXPECT_EQ(CInetUtils::GetFileSize(server.Host(), "download/components.xml"), 1234);
    EXPECT_EQ(CInetUtils::GetFileSize(server.Host(), "download/missing.xml"), -1);
    EXPECT_EQ(CInetUtils::GetLastModified(server.Host(), "download/components.xml"), 784111777);
    EXPECT_EQ(CInetUtils::GetLastModified(server.Host(), "download/old.xml"), 0);
    EXPECT_EQ(CInetUtils::GetLastModified(server.Host(), "download/undated.xml"), 0);
    EXPECT_EQ(CInetUtils::GetLastModified(server.Host(), "download/missing.xml"), 0);

    // The date is GMT whatever the local zone is.
    const char* previous = std::getenv("TZ");
    // Copied at once, because setenv may invalidate the pointer that getenv returned; below,
    // previous is tested for null but no longer read through.
    const std::string saved = previous ? previous : "";
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    const std::time_t farAway = CInetUtils::GetLastModified(server.Host(), "download/components.xml");
    previous ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();
    EXPECT_EQ(farAway, 784111777);
}

// Runs a download that a second thread cancels after 300 ms; answers how long
// it took. A transfer that missed the cancel would end only by the shortest of
// its own time-outs, and then without a CancelException.
constexpr std::chrono::seconds kShortestTimeOut(std::min(Setup::connectTimeoutSeconds, Setup::stallTimeoutSeconds));

std::chrono::steady_clock::duration DownloadCancelledAfterAWhile(const std::string& host, const fs::path& target)
{
    auto token = std::make_shared<Util::CancelToken>();
    // Download takes no token argument and works with the current one, so the token has to be set
    // before the call and the previous one put back after it.
    const auto previous = Util::SetCurrentCancelToken(token);
    std::thread canceller([token] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        token->Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    // A failed expectation carries on, so the thread is still joined; destroying a joinable
    // std::thread would end the program.
    EXPECT_THROW(CInetUtils::Download(host, "download/stalled.zip", target.string(), 10), Util::CancelException);
    // Taken before the join, which may wait out the rest of the 300 ms if the download ends early.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    canceller.join();
    Util::SetCurrentCancelToken(previous);
    return elapsed;
}

TEST_F(DownloadTest, CancelEndsAStalledTransfer)
{
    fs::create_directories(Target().parent_path());
    {
        SCOPED_TRACE("silent in the middle of the body");
        HttpsTestServer server(good.certificate, good.key);
        // The head promises 100000 bytes, then the route stalls, so the client sits waiting for
        // the body.
        server.Route("/download/stalled.zip", {.declaredLength = 100000, .stall = true});
        EXPECT_LT(DownloadCancelledAfterAWhile(server.Host(), Target()), kShortestTimeOut);
        EXPECT_TRUE(fs::is_empty(Target().parent_path()));
    }
    {
        // A port that takes the connection but never answers the handshake.
        SCOPED_TRACE("silent before the handshake");
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port asks the system for a free one, which getsockname reads back below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        // Nothing calls accept: the system completes the TCP connection from the backlog, and the
        // client's TLS greeting stays unanswered.
        ASSERT_EQ(listen(listener, 1), 0);
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        const std::string host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        EXPECT_LT(DownloadCancelledAfterAWhile(host, Target()), kShortestTimeOut);
        close(listener);
        EXPECT_TRUE(fs::is_empty(Target().parent_path()));
    }
}

// A path is refused for a ".." segment, with either kind of slash, and for control characters; a
// line break could otherwise add lines to the request. A server must be a plain host with an
// optional valid port.
TEST_F(DownloadTest, IllegalPathsAndServersMakeNoRequest)
{
    HttpsTestServer server(good.certificate, good.key);
    fs::create_directories(Target().parent_path());
    for (const char* path : {"download/../etc/passwd", "..", "download/a/..", "download\\..\\x.zip",
                             "download/a\nb.zip", "download/a\rb", "download/\x7f"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(CInetUtils::Download(server.Host(), path, Target().string(), 0));
        EXPECT_NE(CInetUtils::GetLastError().find("Illegal download path"), std::string::npos);
        EXPECT_EQ(CInetUtils::GetFileSize(server.Host(), path), -1);
    }
    for (const char* host : {"", "user@127.0.0.1", "127.0.0.1:99999", "127.0.0.1:x", "127.0.0.1/x", "a b"}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(CInetUtils::Download(host, "download/x.zip", Target().string(), 0));
        EXPECT_NE(CInetUtils::GetLastError().find("Illegal update server"), std::string::npos);
    }
    // The path loop used a server that was ready to answer, so an empty list shows that the
    // refusal comes before a request is sent.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DownloadTest, PathsAreEncodedAndCannotLeaveTheServer)
{
    HttpsTestServer server(good.certificate, good.key);
    fs::create_directories(Target().parent_path());
    // These paths have no route and get 404, but the server records the request line before it
    // looks up the route, and that line is what is compared.
    for (const char* path : {"download/a b.zip", "download/x?y=1#z", "download/sub\\file.zip", "//evil.example/x",
                             "download/@evil.example"})
        CInetUtils::Download(server.Host(), path, Target().string(), 0);
    // An encoded ? or # stays part of the path instead of starting a query or fragment. A leading
    // slash is added where the path has none, so "//evil.example/x" keeps its two and still goes
    // to the same server.
    const std::vector<std::string> expected = {
        "GET /download/a%20b.zip HTTP/1.1",        "GET /download/x%3fy%3d1%23z HTTP/1.1",
        "GET /download/sub/file.zip HTTP/1.1",     "GET //evil.example/x HTTP/1.1",
        "GET /download/%40evil.example HTTP/1.1",
    };
    EXPECT_EQ(server.Requests(), expected);
}

TEST_F(DownloadTest, UpdateServerComesFromTheMachineSettings)
{
    // Must come before the value is written, since it checks the default for a machine without the
    // setting.
    EXPECT_EQ(Setup::GetUpdateServer(), Setup::defaultUpdateServer);
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Setup::updateSettingsKey)
        .WriteString(Setup::updateServerValue, " mirror.example:8443 ");
    EXPECT_EQ(Setup::GetUpdateServer(), "mirror.example:8443");
    EXPECT_EQ(Setup::GetUpdateCaFile(), authority.file.string());
}

}  // namespace
