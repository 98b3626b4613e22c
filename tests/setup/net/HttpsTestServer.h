#pragma once

// An HTTPS server on 127.0.0.1 (a free port) for the download tests. It serves
// a table of routes, one connection at a time on its own thread, and closes
// each connection after one answer. Unknown paths get 404.

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

class HttpsTestServer {
public:
    struct Response {
        int status = 200;
        std::string body{};
        std::vector<std::string> headers{};  // further header lines, without CR LF
        bool chunked = false;               // Transfer-Encoding: chunked instead of a length
        long long declaredLength = -1;      // a Content-Length other than the body's
        bool stall = false;                 // send the head, then nothing until stopped
        // Wait this long before answering, as a slow server does; the wait
        // ends early once the client has gone (or the server stops).
        int holdMilliseconds = 0;
    };

    HttpsTestServer(const std::filesystem::path& certificate, const std::filesystem::path& key);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    void Route(const std::string& path, Response response);
    // "127.0.0.1:<port>"
    std::string Host() const;
    std::string Url(const std::string& path) const { return "https://" + Host() + path; }
    // The request lines ("GET /path HTTP/1.1") received, in order.
    std::vector<std::string> Requests() const;
    // The last request's head (request line and headers) and body.
    std::string LastHead() const;
    std::string LastBody() const;

private:
    void Serve();
    void Answer(SSL* ssl);
    void Hold(SSL* ssl, int milliseconds) const;

    SSL_CTX* context = nullptr;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::map<std::string, Response> routes;
    std::vector<std::string> requests;
    std::string lastHead;
    std::string lastBody;
    std::thread thread;
};
