#pragma once

// One HTTPS request to the update server over a libcurl easy handle, with the
// settings every request of setup shares: https only (redirects too, at most
// five), peer and host name verified against the system's trust store plus the
// configured extra anchors, TLS 1.2 at least, 30 s to connect, a transfer that
// moves nothing for 60 s fails, no caching, setup's user agent. A cancel of the
// calling thread's current token ends the request at once, wherever it stands
// (resolving, connecting, waiting for the answer, reading it).

#include "foundation/String.h"

#include <curl/curl.h>

#include <cstdint>

namespace Setup {

inline constexpr long maximumRedirects = 5;
inline constexpr long connectTimeoutSeconds = 30;
inline constexpr long stallTimeoutSeconds = 60;
inline constexpr const char* userAgent = "Installation Program";

// "https://host[:port]/path" built part by part, so that path cannot change the
// scheme, host or port; path is percent-encoded. host is "name" or "name:port".
// Throws Util::Exception "Illegal download path \"%s\"." for a path with a ".."
// segment or a control character, and "Illegal update server \"%s\"." for a
// host that is not a plain name with an optional port.
Util::String BuildHttpsUrl(const Util::String& host, const Util::String& path);

class HttpsRequest {
public:
    // A GET (or a HEAD when head is set) of url.
    explicit HttpsRequest(const Util::String& url, bool head = false);
    ~HttpsRequest();
    HttpsRequest(const HttpsRequest&) = delete;
    HttpsRequest& operator=(const HttpsRequest&) = delete;

    CURL* Handle() const { return easy; }
    // Runs the transfer. True when it ended without error and the last answer's
    // status is 200; otherwise Error() says why, or Cancelled() tells that the
    // thread's token ended it.
    bool Perform();
    bool Cancelled() const { return cancelled; }
    long Status() const;
    const Util::String& Error() const { return error; }
    // Whether the transfer failed on the secure connection itself: the
    // server's certificate could not be trusted or no TLS session was agreed.
    bool SecurityFailed() const { return securityFailed; }

private:
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    Util::String caFile;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Util::String error;
    bool securityFailed = false;
    bool cancelled = false;
};

}  // namespace Setup
