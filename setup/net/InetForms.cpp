/*
 * Runs two exchanges with the outside: a local program started for its first line of output, and a
 * form posted over HTTPS. Post joins the fields into one body, turns it into bytes, sends them
 * through an HttpsRequest and lets CollectAnswer gather the reply in a local Answer, which is
 * decoded to text at the end. Credentials stored earlier with SetCredentials are added to the
 * request when there is a user name.
 */
#include "setup/net/InetUtils.h"

#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "setup/net/HttpsRequest.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace MFCUtil {

namespace {

// The most of a form's answer that is kept.
constexpr std::size_t answerLimit = 10240;

struct Answer {
    std::string bytes;
};

// Called by libcurl for each piece of the reply. With 10,000 bytes held, a piece of 1,000 adds
// only 240 but still returns 1,000, because a smaller count would abort the transfer; it is the
// next piece that ends it.
std::size_t CollectAnswer(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& answer = *static_cast<Answer*>(context);
    const std::size_t length = size * count;
    if (answer.bytes.size() >= answerLimit)
        return CURL_WRITEFUNC_ERROR;  // enough: the rest is not wanted
    answer.bytes.append(data, std::min(length, answerLimit - answer.bytes.size()));
    return length;
}

// The first line a program writes, run from an argument vector; empty when it
// cannot be run.
std::string FirstLineOf(const std::vector<std::string>& arguments)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before reading: while it stays open, the loop
    // below never sees the end of the output.
    close(channel[1]);
    std::string output;
    if (started == 0) {
        char block[256];
        // Reads to the end rather than to the first newline, so the program can finish writing
        // before it is waited for.
        for (ssize_t got; (got = read(channel[0], block, sizeof block)) > 0;)
            output.append(block, static_cast<std::size_t>(got));
        int status = 0;
        waitpid(child, &status, 0);
    }
    close(channel[0]);
    output = output.substr(0, output.find('\n'));
    return output;
}

}  // namespace

bool CInetUtils::HasBrowser()
{
    return !FirstLineOf({"xdg-mime", "query", "default", "text/html"}).empty();
}

bool CInetUtils::Post(const Util::String& url, const std::vector<Field>& fields, Util::String& answer)
{
    Util::ReportProgress(20, 100);
    const CURL parts(url);
    Util::String body;
    for (const Field& field : fields) {
        // Fields after the first unnamed one are not sent.
        if (field.first.empty())
            break;
        if (!body.empty())
            body += '&';
        body += field.first + "=" + UrlEncode(field.second);
    }
    // libcurl does not copy the data given as CURLOPT_POSTFIELDS, so this buffer has to outlive
    // Perform.
    const Util::Buffer bytes = TextToBuffer(body);
    Util::ReportProgress(40, 100);
    try {
        Setup::HttpsRequest request(url);
        ::CURL* easy = request.Handle();
        Answer collected;
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(bytes.data()));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectAnswer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &collected);
        if (!user.empty()) {
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
        }
        const bool answered = request.Perform();
        // When CollectAnswer cuts a long reply short, Perform does not count as answered; a full
        // buffer with status 200 is a success all the same.
        const bool enough = collected.bytes.size() >= answerLimit && request.Status() == 200;
        if (answered || enough) {
            const auto* begin = reinterpret_cast<const unsigned char*>(collected.bytes.data());
            answer = Utf8ToText(begin, begin + collected.bytes.size());
        } else {
            Util::Error("Cannot access %s: %s", parts.host.c_str(), request.Error().c_str());
        }
    } catch (const Util::Exception& error) {
        Util::Error("Cannot access %s: %s", parts.host.c_str(), error.GetMessage());
    }
    Util::ReportProgress(60, 100);
    Util::ReportProgress(80, 100);
    return true;
}

}  // namespace MFCUtil
