/*
 * Answers real TLS requests from a table of prepared responses and records what clients sent. The
 * constructor binds the socket before it starts the thread, so the port is known as soon as the
 * object exists. Serve takes connections in turn and hands them to Answer, which reads a request,
 * records it and copies its response under the mutex, then sends without the lock. The stopping
 * flag ends the loops in Serve, Hold and a stalled answer, which lets the destructor join the
 * thread.
 */
#include "HttpsTestServer.h"

#include "setup/net/HttpsRequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace {

bool WriteAll(SSL* ssl, const std::string& bytes)
{
    // SSL_write must not be given zero bytes. On this blocking socket a positive result means that
    // everything was written.
    return bytes.empty() || SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0;
}

}  // namespace

HttpsTestServer::HttpsTestServer(const std::filesystem::path& certificate, const std::filesystem::path& key)
{
    // Without this, writing to a client that has gone could raise SIGPIPE and end the whole test
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    context = SSL_CTX_new(TLS_server_method());
    if (!context || SSL_CTX_use_certificate_file(context, certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("test server: cannot load its certificate");
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Serve(); });
}

HttpsTestServer::~HttpsTestServer()
{
    // Order matters: the flag ends the waiting loops, shutdown wakes a blocked accept, and the
    // socket and context are released after the join because the thread uses them.
    stopping = true;
    shutdown(listener, SHUT_RDWR);
    thread.join();
    close(listener);
    SSL_CTX_free(context);
}

void HttpsTestServer::Route(const std::string& path, Response response)
{
    std::lock_guard lock(mutex);
    routes[path] = std::move(response);
}

std::string HttpsTestServer::Host() const { return "127.0.0.1:" + std::to_string(port); }

std::vector<std::string> HttpsTestServer::Requests() const
{
    std::lock_guard lock(mutex);
    return requests;
}

std::string HttpsTestServer::LastHead() const
{
    std::lock_guard lock(mutex);
    return lastHead;
}

std::string HttpsTestServer::LastBody() const
{
    std::lock_guard lock(mutex);
    return lastBody;
}

void HttpsTestServer::Serve()
{
    while (!stopping) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            break;
        // As patient as the client under test, which a loaded machine may keep
        // from sending its first bytes for a long while.
        timeval timeout{Setup::stallTimeoutSeconds, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, connection);
        // A client that refuses the certificate fails here, so its connection leaves no entry in
        // requests.
        if (SSL_accept(ssl) == 1) {
            Answer(ssl);
            SSL_shutdown(ssl);
        }
        // SSL_free does not close a socket that was set with SSL_set_fd, so close has to follow.
        SSL_free(ssl);
        close(connection);
    }
}

void HttpsTestServer::Answer(SSL* ssl)
{
    std::string head;
    char block[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        const int got = SSL_read(ssl, block, sizeof block);
        if (got <= 0)
            return;
        head.append(block, static_cast<std::size_t>(got));
    }
    // One read can take in the start of the body; what follows the blank line is moved there.
    const std::size_t headEnd = head.find("\r\n\r\n") + 4;
    std::string body = head.substr(headEnd);
    head.resize(headEnd);
    if (const std::size_t at = head.find("\r\nContent-Length: "); at != std::string::npos) {
        // 18 is the length of the searched text; stoul stops at the CR that ends the line.
        const std::size_t length = std::stoul(head.substr(at + 18));
        while (body.size() < length) {
            const int got = SSL_read(ssl, block, sizeof block);
            if (got <= 0)
                return;
            body.append(block, static_cast<std::size_t>(got));
        }
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::size_t firstBlank = line.find(' ');
    const std::string method = line.substr(0, firstBlank);
    // For "GET /r5 HTTP/1.1" the blanks are at 3 and 7, so this takes 7 - 3 - 1 = 3 characters
    // from position 4: "/r5".
    const std::string path = line.substr(firstBlank + 1, line.rfind(' ') - firstBlank - 1);
    Response response;
    {
        std::lock_guard lock(mutex);
        requests.push_back(line);
        lastHead = head;
        lastBody = body;
        if (const auto found = routes.find(path); found != routes.end())
            response = found->second;
        else
            response = Response{.status = 404, .body = "not here"};
    }

    Hold(ssl, response.holdMilliseconds);
    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " Test\r\nConnection: close\r\n";
    for (const std::string& header : response.headers)
        reply += header + "\r\n";
    if (response.chunked)
        reply += "Transfer-Encoding: chunked\r\n";
    else
        reply += "Content-Length: " +
                 std::to_string(response.declaredLength >= 0 ? response.declaredLength
                                                             : static_cast<long long>(response.body.size())) +
                 "\r\n";
    reply += "\r\n";
    // HEAD gets the same headers, length included, but no body.
    if (!WriteAll(ssl, reply) || method == "HEAD")
        return;
    // The thread stays here until the destructor runs, so no further connection is served.
    if (response.stall) {
        while (!stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    if (!response.chunked) {
        WriteAll(ssl, response.body);
        return;
    }
    // A body of 5000 bytes goes out as chunks of 4000 (fa0) and 1000 (3e8); the zero-length chunk
    // after the loop marks the end.
    for (std::size_t at = 0; at < response.body.size(); at += 4000) {
        const std::string piece = response.body.substr(at, 4000);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        if (!WriteAll(ssl, size + piece + "\r\n"))
            return;
    }
    WriteAll(ssl, "0\r\n\r\n");
}

void HttpsTestServer::Hold(SSL* ssl, int milliseconds) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The request is in: anything more on the line (a close, a TLS alert) is
    // the client going away.
    pollfd line{SSL_get_fd(ssl), POLLIN | POLLRDHUP, 0};
    // Polling in steps of 10 ms lets the flag be seen soon; with a hold of 0 the loop is not
    // entered.
    while (!stopping && std::chrono::steady_clock::now() < end)
        if (poll(&line, 1, 10) != 0)
            return;
}
