#pragma once

// The seams through which the install engine reaches the network and starts
// other programs. The HTTPS client and the real program start implement them;
// tests hand in fakes.

#include "foundation/FileName.h"
#include "foundation/String.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

namespace Setup {

// What a download may bring: at most maxBytes, and when sha256 is set (64 hex
// digits) exactly the file with that digest.
struct DownloadLimits {
    std::uint64_t maxBytes = std::uint64_t(4) << 30;
    std::optional<Util::String> sha256;
};

class IDownloadClient {
public:
    virtual ~IDownloadClient() = default;
    // The size the server reports for path on host; -1 when it reports none.
    // A cancel of the calling thread's token ends it, as it ends a download,
    // with Util::CancelException.
    virtual std::int64_t GetFileSize(const Util::String& host, const Util::String& path) = 0;
    // The Last-Modified time of path on host; 0 when unknown.
    virtual std::time_t GetLastModified(const Util::String& host, const Util::String& path) = 0;
    // Fetches path on host into file, reporting progress over `span` percent of
    // the whole operation. False (nothing thrown) when the download failed.
    virtual bool Download(const Util::String& host, const Util::String& path, const Util::FileName& file, int span,
                          const DownloadLimits& limits) = 0;
    // Why the last download on this thread failed, when it failed on the
    // secure connection (the server's certificate, the TLS handshake): no
    // advice to check the Internet connection mends that. Empty otherwise.
    virtual Util::String GetSecurityFailure() const { return {}; }
    // Why the last download on this thread failed, when the server's file
    // itself was refused (damaged, too large, an error status): fetching it
    // again brings the same. Empty otherwise.
    virtual Util::String GetRefusedFile() const { return {}; }
};

// The advice of a failed download: the secure connection's failure, or the
// reason the file was refused, when it was that; else to check the Internet
// connection.
Util::String DownloadFailureAdvice(const IDownloadClient* client);
// Whether retrying the failed download cannot mend it (the file was refused),
// so that the box does not offer Retry first.
bool RetryCannotMendDownload(const IDownloadClient* client);

class IProgramStarter {
public:
    virtual ~IProgramStarter() = default;
    // Starts arguments[0] with the argument vector in the working folder and
    // does not wait for it. False when it could not be started.
    virtual bool Start(const std::vector<std::string>& arguments, const std::string& workingFolder) = 0;
};

// The real start: Platform::StartDetachedProcess.
IProgramStarter& GetProcessStarter();

}  // namespace Setup
