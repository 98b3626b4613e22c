/*
 * Builds https addresses from a host and a path, and runs single requests on them with libcurl.
 * BuildHttpsUrl checks both parts before libcurl assembles them. The HttpsRequest constructor puts
 * all shared settings on an easy handle, and Perform drives that handle until it finishes, fails
 * or is cancelled. The outcome stays in the object, so the error text and flags are to be read
 * after Perform. The handle keeps pointers to members of the object, which therefore has to
 * outlive it.
 */
#include "setup/net/HttpsRequest.h"

#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "setup/net/UpdateServer.h"

#include <openssl/ssl.h>

#include <cctype>
#include <memory>
#include <mutex>

namespace Setup {

namespace {

void InitialiseOnce()
{
    // libcurl's global setup must come before its other calls. The once_flag makes concurrent
    // first callers wait until it has run.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsPlainHostName(const Util::String& name)
{
    if (name.empty())
        return false;
    for (char ch : name) {
        // Letting through only letters, digits, dots and hyphens keeps out "@", "/" and a second
        // colon, which could change the meaning of the address. The cast matters because isalnum
        // is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-')
            return false;
    }
    return true;
}

// The longest a transfer's wait lasts before libcurl looks at its timers again.
constexpr int pollMilliseconds = 1000;

// Expects "/" as the separator. Only a whole segment equal to ".." is refused: "a/../b" yields
// "a", then ".." and fails, while "a..b" passes.
bool HasIllegalSegment(const Util::String& path)
{
    for (unsigned char ch : path) {
        if (ch < 0x20 || ch == 0x7F)
            return true;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        if (path.substr(start, end == Util::String::npos ? Util::String::npos : end - start) == "..")
            return true;
        if (end == Util::String::npos)
            return false;
        start = end + 1;
    }
}

// Adds the configured anchors to the store libcurl has filled from the system's.
// An unreadable file fails the request rather than quietly trusting less.
CURLcode AddConfiguredAnchors(CURL*, void* sslContext, void* caFile)
{
    auto* context = static_cast<SSL_CTX*>(sslContext);
    const auto* file = static_cast<const Util::String*>(caFile);
    // The load adds to the store already in the context. The error returned on failure ends the
    // handshake and comes back as the transfer's result, which Perform counts as a security
    // failure.
    if (SSL_CTX_load_verify_locations(context, file->c_str(), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

}  // namespace

Util::String BuildHttpsUrl(const Util::String& host, const Util::String& path)
{
    Util::String name = host;
    Util::String port;
    // Splits at the last colon: "host:8443" gives "host" and "8443". With an IPv6 literal, colons
    // or brackets are left over and one of the two checks refuses it.
    if (const std::size_t colon = host.rfind(':'); colon != Util::String::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
        // The length and digit tests run before stoul, so it can neither throw nor overflow.
        // "host:" fails as empty, "host:70000" as above 65535.
        const bool digits = !port.empty() && port.size() <= 5 &&
                            port.find_first_not_of("0123456789") == Util::String::npos && std::stoul(port) <= 65535;
        if (!digits)
            throw Util::Exception(Util::String::Format("Illegal update server \"%s\".", host.c_str()).c_str());
    }
    if (!IsPlainHostName(name))
        throw Util::Exception(Util::String::Format("Illegal update server \"%s\".", host.c_str()).c_str());

    // The server's paths are kept in Windows form in the manifests.
    Util::String serverPath = path;
    for (char& ch : serverPath) {
        if (ch == '\\')
            ch = '/';
    }
    // Must follow the change of separators: "a\..\b" would otherwise be one harmless-looking
    // segment and turn into a climbing path afterwards.
    if (HasIllegalSegment(serverPath))
        throw Util::Exception(Util::String::Format("Illegal download path \"%s\".", path.c_str()).c_str());
    if (serverPath.empty() || serverPath[0] != '/')
        serverPath.insert(0, "/");

    InitialiseOnce();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_SCHEME, "https", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, name.c_str(), 0) != CURLUE_OK ||
        (!port.empty() && curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK))
        throw Util::Exception(Util::String::Format("Illegal update server \"%s\".", host.c_str()).c_str());
    // Encoding turns "?" and "#" into percent sequences, so they stay part of the path instead of
    // starting a query or fragment.
    if (curl_url_set(url.get(), CURLUPART_PATH, serverPath.c_str(), CURLU_URLENCODE) != CURLUE_OK)
        throw Util::Exception(Util::String::Format("Illegal download path \"%s\".", path.c_str()).c_str());
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        throw Util::Exception(Util::String::Format("Illegal download path \"%s\".", path.c_str()).c_str());
    // Copied first, since the text belongs to libcurl and is freed on the next line.
    Util::String result(text);
    curl_free(text);
    return result;
}

HttpsRequest::HttpsRequest(const Util::String& url, bool head)
{
    InitialiseOnce();
    easy = curl_easy_init();
    if (!easy)
        throw Util::Exception("Cannot start an internet request.");
    caFile = GetUpdateCaFile();

    // libcurl writes into this member during the transfer. Perform prefers its text to the generic
    // one for the error code.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    // Without this a redirect could lead from https to plain http, which libcurl follows by
    // default.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maximumRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    // Together with the next option: a transfer averaging under one byte per second for the whole
    // stall time is aborted.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallTimeoutSeconds);
    // Keeps libcurl from using signals for timeouts, which is unsafe in a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent);
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Accept: */*");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (head) {
        // Makes the request a HEAD. The file time option has libcurl keep the server's
        // modification date for a later query.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_FILETIME, 1L);
    }
    if (!caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, AddConfiguredAnchors);
        // Passes the member's address, not a copy. It stays valid because the object can be
        // neither copied nor assigned.
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &caFile);
    }
}

HttpsRequest::~HttpsRequest()
{
    curl_easy_cleanup(easy);
    // libcurl does not copy the header list, so it is freed only after the handle that uses it.
    curl_slist_free_all(headers);
}

bool HttpsRequest::Perform()
{
    // The transfer runs under a multi handle, so that a cancel can wake its
    // wait at once rather than at libcurl's next progress call.
    const std::shared_ptr<Util::CancelToken> token = Util::GetCurrentCancelToken();
    const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
        error = "Cannot start an internet request.";
        return false;
    }
    CURLcode result = CURLE_OK;
    bool done = false;
    {
        // Released before the handles go: the wake may come from any thread.
        const Util::CancelToken::Subscription wake =
            token->OnCancel([handle = multi.get()] { curl_multi_wakeup(handle); });
        // A finished transfer ends the loop before the token is looked at, so a cancel that comes
        // after completion does not turn a result into a cancellation.
        while (!done && !token->IsCancelled()) {
            int running = 0;
            CURLMcode state = curl_multi_perform(multi.get(), &running);
            int left = 0;
            // The queue is drained before state is judged, so a transfer reported as finished
            // keeps its own result even if the multi call failed.
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
                if (message->msg == CURLMSG_DONE) {
                    result = message->data.result;
                    done = true;
                }
            }
            // Sleeps until there is socket activity, a wake-up or the time limit. A wake-up sent
            // just before the call is not lost: it makes the next poll return at once.
            if (!done && state == CURLM_OK)
                state = curl_multi_poll(multi.get(), nullptr, 0, pollMilliseconds, nullptr);
            if (!done && state != CURLM_OK) {
                error = curl_multi_strerror(state);
                curl_multi_remove_handle(multi.get(), easy);
                return false;
            }
        }
    }
    // The easy handle outlives the multi handle, so it is detached first. It can still be asked
    // for its status afterwards.
    curl_multi_remove_handle(multi.get(), easy);
    if (!done) {
        cancelled = true;
        error = "Cancelled";
        return false;
    }
    if (result != CURLE_OK) {
        // Separates failures of trust or TLS from ordinary network errors, so a caller can tell
        // them apart through SecurityFailed.
        securityFailed = result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CONNECT_ERROR ||
                         result == CURLE_SSL_CERTPROBLEM || result == CURLE_SSL_CACERT_BADFILE ||
                         result == CURLE_SSL_ISSUER_ERROR || result == CURLE_SSL_PINNEDPUBKEYNOTMATCH ||
                         result == CURLE_SSL_INVALIDCERTSTATUS || result == CURLE_SSL_CRL_BADFILE;
        if (error.empty())
            error = errorBuffer[0] ? Util::String(errorBuffer) : Util::String(curl_easy_strerror(result));
        return false;
    }
    // Redirects are followed, so this is the final answer's status. Other success codes, such as
    // 204 or 206, count as failures too.
    if (const long status = Status(); status != 200) {
        error = Util::String::Format("The server answered with status %ld.", status);
        return false;
    }
    return true;
}

long HttpsRequest::Status() const
{
    // Stays 0 when no answer was received.
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

}  // namespace Setup
