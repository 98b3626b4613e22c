/*
 * Checks the text helpers, the desktop and proxy lookups and the form posts of CInetUtils. The
 * text tests compare byte strings in tables, the desktop test swaps environment variables and a
 * fake program, and the form tests post to an HTTPS server on the loopback address and look at
 * both sides of the exchange. Text is Latin-1 here, one byte per character, so a posted e acute
 * leaves as %e9, while answers arrive as UTF-8 and are converted.
 */
#include "setup/net/InetUtils.h"

#include "setup/engine/ScriptedStream.h"
#include "setup/engine/Files.h"
#include "TrustedLoopback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using MFCUtil::CInetUtils;
using Response = HttpsTestServer::Response;

namespace {

// In this form encoding a blank becomes + and other reserved bytes become % with two lowercase hex
// digits, so 0x01 needs its leading zero. Bytes above 0x7F must count as unsigned, or 0xE9 would
// be extended to a negative number.
TEST(InetTextTest, UrlEncodeKeepsOnlyTheUnreservedCharacters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"AZaz09*-._", "AZaz09*-._"},
        {"a b", "a+b"},
        {"&=+%?/#~", "%26%3d%2b%25%3f%2f%23%7e"},
        {"\xE9\xFF\x01", "%e9%ff%01"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(CInetUtils::UrlEncode(text), encoded) << text;
}

TEST(InetTextTest, Utf8ToTextDecodesLatin1AndMarksTheRest)
{
    // The first literal is split before B because \xA9B would be read as one hex escape. C3 A9
    // decodes as (3 << 6) | 0x29 = 0xE9; C4 80 is 0x100, which does not fit one byte and so
    // becomes a question mark.
    const std::pair<std::string, std::string> cases[] = {
        {"A\xC3\xA9" "B", "A\xE9" "B"},           // e acute
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},         // the top of Latin-1
        {"x\xE2\x82\xACy", "x?y"},                // the euro sign is not Latin-1
        {"\xF0\x9F\x98\x80!", "?!"},              // four bytes
        {"\xC4\x80", "?"},                        // U+0100, whose low byte is 0
        {"ok\x80rest", "ok"},                     // a stray continuation byte ends the text
        {"ok\xC3(rest", "ok"},                    // so does a broken sequence
        {"ok\xC3", "ok"},                         // and one cut off by the end
        {"ok\xFFrest", "ok"},                     // and a byte that starts nothing
    };
    for (const auto& [bytes, text] : cases) {
        const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
        EXPECT_EQ(CInetUtils::Utf8ToText(begin, begin + bytes.size()), text) << bytes;
    }
}

TEST(InetTextTest, UrlPartsAndBytes)
{
    const CInetUtils::CURL url("https://Host.example:8443/a%20b/c?x=1&y=2");
    EXPECT_EQ(url.host, "Host.example");
    EXPECT_EQ(url.port, 8443);
    EXPECT_EQ(url.GetObjectName(), "/a b/c?x=1&y=2");
    EXPECT_EQ(CInetUtils::CURL("https://host.example/").port, 443);
    // Two addresses are equal when they name the same server: the path may differ, the port (8443
    // against the default 443) may not.
    EXPECT_TRUE(url == CInetUtils::CURL("https://Host.example:8443/other"));
    EXPECT_FALSE(url == CInetUtils::CURL("https://Host.example/a%20b/c"));

    // Bytes are cut to seven bits: 0xE9 & 0x7F = 0x69.
    const Util::Buffer bytes = CInetUtils::TextToBuffer("a\xE9z");
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()),
              (std::vector<unsigned char>{'a', 0x69, 'z'}));
}

// Sets an environment variable for the scope; restores it afterwards.
class ScopedEnvironment {
public:
    // The old value is copied before setenv, which may invalidate the pointer. An empty optional
    // means the variable was not set, so the destructor removes it instead of leaving an empty
    // one.
    ScopedEnvironment(const char* name, const std::string& value) : name(name)
    {
        if (const char* old = std::getenv(name))
            previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() { previous ? setenv(name, previous->c_str(), 1) : unsetenv(name); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Not a copy: the string has to outlive the object, as a literal does.
    const char* name;
    std::optional<std::string> previous;
};

TEST(InetDesktopTest, BrowserAndProxyComeFromTheDesktopAndEnvironment)
{
    namespace fs = std::filesystem;
    const fs::path bin = TestSupport::MakeScratchFolder("bin");
    // The scratch folder is the whole PATH, so a real xdg-mime on the machine cannot be found.
    ScopedEnvironment path("PATH", bin.string());
    EXPECT_FALSE(CInetUtils::HasBrowser());  // no xdg-mime at all
    // Answers only the exact question, given as separate arguments.
    TestFiles::WriteText(bin / "xdg-mime",
                         "#!/bin/sh\n[ $# -eq 3 ] && [ \"$1|$2|$3\" = \"query|default|text/html\" ] && "
                         "echo browser.desktop\nexit 0\n");
    fs::permissions(bin / "xdg-mime", fs::perms::owner_all);
    EXPECT_TRUE(CInetUtils::HasBrowser());
    // Success without output must not count as a browser.
    TestFiles::WriteText(bin / "xdg-mime", "#!/bin/sh\nexit 0\n");
    EXPECT_FALSE(CInetUtils::HasBrowser());

    CInetUtils inet;
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    EXPECT_FALSE(inet.UsesProxy());
    ScopedEnvironment proxy("https_proxy", "http://proxy.example:3128");
    EXPECT_TRUE(inet.UsesProxy());
}

class FormTest : public TrustedLoopback {};

TEST_F(FormTest, PostSendsTheFieldsAndDecodesTheAnswer)
{
    HttpsTestServer server(good.certificate, good.key);
    server.Route("/register", {.body = "caf\xC3\xA9 \xE2\x82\xAC"});
    ScriptedStream stream;
    CInetUtils inet;
    Util::String answer;
    // A field with an empty name ends the list: neither it nor "after" appears in the body
    // expected below.
    const std::vector<CInetUtils::Field> fields = {
        {"name", "J\xE9r\xF4me"}, {"q", "a b&c"}, {"", "ignored"}, {"after", "x"}};

    EXPECT_TRUE(inet.Post(server.Url("/register"), fields, answer));
    EXPECT_EQ(answer, "caf\xE9 ?");
    EXPECT_EQ(server.LastBody(), "name=J%e9r%f4me&q=a+b%26c");
    EXPECT_NE(server.LastHead().find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_EQ(server.LastHead().find("Authorization"), std::string::npos);

    // Basic authentication once credentials are set: "user:secret".
    EXPECT_TRUE(inet.SetCredentials("user", "secret"));
    EXPECT_TRUE(inet.Post(server.Url("/register"), {{"", ""}}, answer));
    EXPECT_EQ(server.LastBody(), "");
    EXPECT_NE(server.LastHead().find("Authorization: Basic dXNlcjpzZWNyZXQ="), std::string::npos);
    EXPECT_TRUE(stream.reports.empty());
}

TEST_F(FormTest, PostReportsFailuresAndKeepsAtMost10240Bytes)
{
    HttpsTestServer server(good.certificate, good.key);
    server.Route("/big", {.body = std::string(50000, 'z')});
    ScriptedStream stream;
    CInetUtils inet;
    Util::String answer;
    EXPECT_TRUE(inet.Post(server.Url("/big"), {{"a", "1"}}, answer));
    EXPECT_EQ(answer, std::string(10240, 'z'));
    EXPECT_TRUE(stream.reports.empty());

    // A failed Post still returns true; the failure shows in the one report and in answer keeping
    // its old text.
    answer = "before";
    for (const std::string& url : {server.Url("/missing"), "http://" + server.Host() + "/big"}) {
        SCOPED_TRACE(url);
        stream.reports.clear();
        const std::size_t requests = server.Requests().size();
        EXPECT_TRUE(inet.Post(url, {{"a", "1"}}, answer));
        EXPECT_EQ(answer, "before");
        ASSERT_EQ(stream.reports.size(), 1u);
        // rfind with position 0 tests the start of the text and leaves the words after the host
        // open.
        EXPECT_EQ(stream.reports[0].rfind("2 Cannot access 127.0.0.1: ", 0), 0u) << stream.reports[0];
        // Plain http is never spoken.
        EXPECT_EQ(server.Requests().size(), requests + (url.rfind("https", 0) == 0 ? 1 : 0));
    }
}

}  // namespace
