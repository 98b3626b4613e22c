/*
 * Asks for a remote file's size or date with a HEAD request, and downloads files with a size limit
 * and an optional digest check. During a download libcurl hands each piece to WriteBody, which
 * writes, hashes and counts it in a shared Transfer; afterwards Download weighs the outcome and
 * either commits the temporary file or discards it and removes the destination. The reason for a
 * failure is kept per thread, so it has to be read on the thread that made the request and before
 * its next one. A cancel leaves as an exception, not as a failure.
 */
#include "setup/net/InetUtils.h"

#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "platform/AtomicFile.h"
#include "setup/net/HttpsRequest.h"
#include "setup/net/UpdateServer.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace MFCUtil {

namespace {

// AskHead and Download both clear this at their start; the two flags below are reset only by
// Download and say how its text is to be understood.
thread_local Util::String lastError;
// Set when the calling thread's last download failed on the secure connection.
thread_local bool lastSecurityFailed = false;
thread_local bool lastFileRefused = false;

// The largest download whatever the caller allows.
constexpr std::uint64_t downloadCeiling = std::uint64_t(2) << 30;
// Seconds since 1970 of 1 January 1900, 00:00 UTC.
constexpr std::time_t year1900 = -2208988800;

// What the two libcurl callbacks share with Download. The pointers are borrowed from Download's
// locals, which have to live until Perform returns; failure stays empty unless WriteBody itself
// stopped the transfer.
struct Transfer {
    Setup::HttpsRequest* request = nullptr;
    Platform::AtomicFile* file = nullptr;
    EVP_MD_CTX* digest = nullptr;
    std::uint64_t cap = 0;
    std::uint64_t received = 0;
    int span = 0;
    unsigned base = 0;
    Util::String failure;
    bool fileRefused = false;  // the failure is the server's file, not the line or the disk
};

// The status is checked before anything is written, so an error page does not end up in the file.
// Counting the bytes received enforces the cap even when the server announces no length. A disk
// error is caught and kept as text, since an exception must not pass through libcurl's C code, and
// it leaves fileRefused false.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    if (const long status = transfer.request->Status(); status != 200) {
        transfer.failure = Util::String::Format("The server answered with status %ld.", status);
        transfer.fileRefused = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (transfer.received + length > transfer.cap) {
        transfer.failure = Util::String::Format("The file is larger than the %llu bytes allowed.",
                                                static_cast<unsigned long long>(transfer.cap));
        transfer.fileRefused = true;
        return CURL_WRITEFUNC_ERROR;
    }
    try {
        transfer.file->Write(std::string_view(data, length));
    } catch (const std::system_error& error) {
        transfer.failure = error.what();
        return CURL_WRITEFUNC_ERROR;
    }
    EVP_DigestUpdate(transfer.digest, data, length);
    transfer.received += length;
    return length;
}

// Multiplies before dividing, so the integer arithmetic keeps its precision: with base 20, span 60
// and 50 of 200 bytes, 60 * 50 / 200 is 15 and 35 is reported. libcurl gives a total of 0 while
// the size is unknown, which the test keeps out of the division. Any result but 0 could abort the
// transfer.
int ReportTransfer(void* context, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(context);
    if (transfer.span != 0 && total > 0 && now <= total) {
        const auto position = transfer.base + static_cast<std::uint64_t>(transfer.span) *
                                                  static_cast<std::uint64_t>(now) / static_cast<std::uint64_t>(total);
        Util::ReportProgress(position, 100);
    }
    return 0;
}

// Finalizes the context, so it can be called only once per digest; a SHA-256 gives 64 lowercase
// digits.
Util::String HexDigest(EVP_MD_CTX* digest)
{
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest, bytes, &length);
    Util::String text;
    for (unsigned i = 0; i < length; ++i)
        text += Util::String::Format("%02x", bytes[i]);
    return text;
}

// Returns false in every case, so that Download can record, log and return a failure in one
// statement.
bool Fail(const Util::String& path, const Util::String& reason)
{
    lastError = reason;
    Util::GetCurrentStream().PrintLine(
        Util::String::Format("Download of %s failed: %s", path.c_str(), reason.c_str()).c_str());
    return false;
}

// One header value of a HEAD request (a length or a date); -1 on any failure.
// A cancel of the thread's token ends it with Util::CancelException.
curl_off_t AskHead(const Util::String& host, const Util::String& path, CURLINFO info)
{
    lastError.clear();
    try {
        Setup::HttpsRequest request(Setup::BuildHttpsUrl(host, path), true);
        if (!request.Perform()) {
            if (request.Cancelled())
                Util::ThrowCancel();
            lastError = request.Error();
            return -1;
        }
        curl_off_t value = -1;
        curl_easy_getinfo(request.Handle(), info, &value);
        return value;
    } catch (const Util::CancelException&) {
        // Passed on ahead of the handler below, so that a cancel is not turned into an ordinary
        // -1.
        throw;
    } catch (const Util::Exception& error) {
        lastError = error.GetMessage();
        return -1;
    }
}

}  // namespace

CInetUtils::CInetUtils() = default;
CInetUtils::~CInetUtils() = default;

Util::String CInetUtils::GetLastError() { return lastError; }

Util::String CInetUtils::GetLastRefusedFile() { return lastFileRefused ? lastError : Util::String(); }

Util::String CInetUtils::GetLastSecurityFailure() { return lastSecurityFailed ? lastError : Util::String(); }

std::int64_t CInetUtils::GetFileSize(const Util::String& host, const Util::String& path)
{
    const curl_off_t length = AskHead(host, path, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
    return length < 0 ? -1 : static_cast<std::int64_t>(length);
}

std::time_t CInetUtils::GetLastModified(const Util::String& host, const Util::String& path)
{
    // Negative values are real dates before 1970, so a plain test for less than zero would lose
    // them: 1 January 1960 is -315619200 and is returned as it is.
    const curl_off_t modified = AskHead(host, path, CURLINFO_FILETIME_T);
    // -1 is libcurl's "no date"; a true 31 Dec 1969 23:59:59 is lost with it.
    if (modified == -1 || modified < year1900)
        return 0;
    return static_cast<std::time_t>(modified);
}

bool CInetUtils::Download(const Util::String& host, const Util::String& path, const Util::FileName& file, int span,
                          const Setup::DownloadLimits& limits)
{
    lastError.clear();
    lastSecurityFailed = false;
    lastFileRefused = false;
    const std::filesystem::path target(file.c_str());
    // Run on each failure path, so that an older file at the destination is not taken for the new
    // one. The error code overload keeps a failed removal from throwing over the real reason.
    auto removeTarget = [&target] {
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
    };
    Util::String url;
    try {
        url = Setup::BuildHttpsUrl(host, path);
    } catch (const Util::Exception& error) {
        removeTarget();
        return Fail(path, error.GetMessage());
    }

    std::unique_ptr<Platform::AtomicFile> body;
    try {
        body = std::make_unique<Platform::AtomicFile>(target);
    } catch (const std::system_error& error) {
        removeTarget();
        return Fail(path, error.what());
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);

    Setup::HttpsRequest request(url);
    Transfer transfer;
    transfer.request = &request;
    transfer.file = body.get();
    transfer.digest = digest.get();
    // The lower limit wins: a caller that allows 3 GiB still gets at most 2 GiB.
    transfer.cap = std::min(limits.maxBytes, downloadCeiling);
    transfer.span = span;
    // Read once, before the transfer: the position is worked out from this fixed start, so the
    // reports do not add up on one another.
    transfer.base = Util::GetProgressReporter().GetLastPercent();
    ::CURL* easy = request.Handle();
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.cap));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, ReportTransfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    // libcurl calls the progress function only when this is switched off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    const bool answered = request.Perform();
    Util::String failure;
    if (request.Cancelled()) {
        body->Discard();
        removeTarget();
        Util::ThrowCancel();
    }
    // WriteBody's reason goes first: when it stops a transfer, libcurl knows only that writing
    // failed.
    if (!transfer.failure.empty()) {
        failure = transfer.failure;
        lastFileRefused = transfer.fileRefused;
    } else if (!answered) {
        failure = request.Error();
        lastSecurityFailed = request.SecurityFailed();
    } else {
        // Even a transfer that ended normally has to pass two checks. With 1,000 bytes announced
        // and 600 received it fails; with no announced length (-1) the count is not compared. The
        // digest is looked at only when the caller gave one, in either letter case.
        curl_off_t expected = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        if (expected >= 0 && transfer.received != static_cast<std::uint64_t>(expected))
            failure = Util::String::Format("The transfer ended after %llu of %lld bytes.",
                                           static_cast<unsigned long long>(transfer.received),
                                           static_cast<long long>(expected));
        else if (limits.sha256 && HexDigest(digest.get()).CompareNoCase(limits.sha256->c_str()) != 0)
            failure = "The downloaded file is damaged: its SHA-256 digest does not match.";
        lastFileRefused = !failure.empty();
    }
    if (failure.empty()) {
        try {
            // A failure here is a local one, so lastFileRefused stays false and the code goes on
            // to the common cleanup.
            body->Commit();
            return true;
        } catch (const std::system_error& error) {
            failure = error.what();
        }
    }
    body->Discard();
    removeTarget();
    return Fail(path, failure);
}

bool CInetUtils::UsesProxy() const
{
    // A variable that is set but empty does not count.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        if (const char* value = std::getenv(name); value && *value)
            return true;
    }
    return false;
}

// Only stores the values; Post reads them on each call, and an empty user name means no
// authentication.
bool CInetUtils::SetCredentials(const Util::String& userName, const Util::String& userPassword)
{
    user = userName;
    password = userPassword;
    return true;
}

}  // namespace MFCUtil

namespace Setup {

// The client is created on the first call and lives until the program ends, so the reference can
// be kept. It holds no data of its own: its failure texts are those of the calling thread.
IDownloadClient& GetInetDownloadClient()
{
    // An empty host stands for the configured update server.
    class InetDownloadClient : public IDownloadClient {
    public:
        std::int64_t GetFileSize(const Util::String& host, const Util::String& path) override
        {
            return MFCUtil::CInetUtils::GetFileSize(Server(host), path);
        }
        std::time_t GetLastModified(const Util::String& host, const Util::String& path) override
        {
            return MFCUtil::CInetUtils::GetLastModified(Server(host), path);
        }
        bool Download(const Util::String& host, const Util::String& path, const Util::FileName& file, int span,
                      const DownloadLimits& limits) override
        {
            return MFCUtil::CInetUtils::Download(Server(host), path, file, span, limits);
        }
        Util::String GetSecurityFailure() const override { return MFCUtil::CInetUtils::GetLastSecurityFailure(); }
        Util::String GetRefusedFile() const override { return MFCUtil::CInetUtils::GetLastRefusedFile(); }

    private:
        // The setting is read anew for each request with an empty host, so a change takes effect
        // from the next one.
        static Util::String Server(const Util::String& host) { return host.empty() ? GetUpdateServer() : host; }
    };
    static InetDownloadClient client;
    return client;
}

}  // namespace Setup
