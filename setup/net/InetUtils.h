#pragma once

// MFCUtil::CInetUtils: setup's HTTPS client over libcurl. Every request goes to
// https://<host>[:port]/<path> with the peer's certificate and host name
// verified against the system's trust store plus the update server's optional
// extra anchor (UpdateServer.h), TLS 1.2 at least, https-only redirects (at most
// five), limits on connect time, stalls and size. A download is written to an
// exclusive temporary file beside its destination and renamed into place only
// when it is complete (and matches its sha256 when one is given).

#include "foundation/Vector.h"
#include "foundation/FileName.h"
#include "foundation/String.h"
#include "setup/engine/DownloadClient.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace MFCUtil {

class CInetUtils {
public:
    // A URL's parts; the extra information is the query from "?" on.
    struct CURL {
        CURL() = default;
        // Parses an absolute URL; an unparsable one leaves every part empty.
        explicit CURL(const Util::String& url);
        virtual ~CURL() = default;

        Util::String GetObjectName() const { return path + extra; }
        bool operator==(const CURL& other) const { return host == other.host && port == other.port; }

        Util::String host;
        Util::String path;
        Util::String extra;
        std::uint16_t port = 0;
    };

    // A form field of Post; a field with an empty name ends the list.
    using Field = std::pair<Util::String, Util::String>;

    CInetUtils();
    virtual ~CInetUtils();
    CInetUtils(const CInetUtils&) = delete;
    CInetUtils& operator=(const CInetUtils&) = delete;

    // Content-Length of path on host ("name" or "name:port"); -1 when unknown or
    // on any failure. The thread's cancel token ends the request at once with
    // Util::CancelException.
    static std::int64_t GetFileSize(const Util::String& host, const Util::String& path);
    static std::int64_t GetRemoteSize(const Util::String& host, const Util::String& path)
    {
        return GetFileSize(host, path);
    }
    // Last-Modified of path on host as seconds since 1970 (UTC); 0 when unknown
    // or before 1900. Cancelled as GetFileSize.
    static std::time_t GetLastModified(const Util::String& host, const Util::String& path);
    // Fetches path on host into file, reporting progress base + span x received
    // / size to the thread's progress reporter (nothing when span is 0 or the
    // size is unknown). True when the whole object is in file; false otherwise,
    // and then file does not exist. The thread's cancel token ends the transfer
    // with Util::CancelException.
    static bool Download(const Util::String& host, const Util::String& path, const Util::FileName& file, int span,
                         const Setup::DownloadLimits& limits = {});
    // Why the calling thread's last request failed, in words; empty after success.
    static Util::String GetLastError();
    // GetLastError when the last download failed on the secure connection
    // (the server's certificate, the TLS handshake); empty otherwise.
    static Util::String GetLastSecurityFailure();
    // GetLastError when the server's file itself was refused (damaged, larger
    // than allowed, or answered with an error status): fetching it again
    // brings the same. Empty otherwise.
    static Util::String GetLastRefusedFile();
    // Whether the desktop has a program for HTML files.
    static bool HasBrowser();

    // There is nothing to dial: a transfer fails on its own when offline.
    bool Connect(const Util::String&) { return true; }
    bool IsConnected() const { return true; }
    // Basic authentication for Post; never logged.
    bool SetCredentials(const Util::String& user, const Util::String& password);
    // Whether an https proxy is configured in the environment.
    bool UsesProxy() const;
    // Sends the fields as an https form to url; answer gets at most 10,240 bytes
    // of the reply decoded from UTF-8. Always true; failures are reported as errors.
    bool Post(const Util::String& url, const std::vector<Field>& fields, Util::String& answer);

    // Form encoding: letters, digits and "*-._" kept, a blank as "+", any other
    // byte as "%" and two lowercase hex digits.
    static Util::String UrlEncode(const Util::String& text);
    // UTF-8 to 8-bit text: code points above 0xFF become "?"; decoding stops at
    // a byte that starts or continues no sequence.
    static Util::String Utf8ToText(const unsigned char* begin, const unsigned char* end);
    static Util::String ToText(int number) { return Util::String::Format("%d", number); }
    // Each character's low 7 bits.
    static Util::Buffer TextToBuffer(const Util::String& text);

private:
    Util::String user;
    Util::String password;
};

}  // namespace MFCUtil

namespace Setup {

// The download client that setup uses: CInetUtils' static operations.
IDownloadClient& GetInetDownloadClient();

}  // namespace Setup
