/*
 * Runs an HTTP server on a loopback port that the host picks, with one thread of its own. The
 * constructor binds the listener and starts serve(), which accepts one connection at a time. For
 * each connection it reads the request head, records it under the mutex, then plays back the
 * ScriptedReply that the test's script returns. stop_ is the only signal from the test thread to
 * the server thread. Every wait polls in 20 ms steps, so the destructor's join ends soon after
 * stop_ is set.
 */
#include "tests/file/ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// Waits up to `ms` for `fd` to become readable; false on time-out or while stopping.
bool readable(int fd, int ms) {
    pollfd entry{fd, POLLIN, 0};
    // poll gives 0 on time-out and -1 on error, and both count as not readable.
    return ::poll(&entry, 1, ms) > 0;
}

/// False once the client has gone.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE,
        // which would end the whole test process.
        ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

std::string httpReply(std::string_view status, std::string_view fields, std::string_view body) {
    std::string reply = "HTTP/1.0 ";
    reply.append(status).append("\r\n").append(fields).append("\r\n").append(body);
    return reply;
}

ScriptedHttpServer::ScriptedHttpServer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the host choose a free port, and getsockname reads back which one.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("scripted server cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // The thread starts only after listener_ and port_ are set, because serve() uses listener_ at
    // once.
    thread_ = std::thread([this] { serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    // stop_ must be set before the join, or serve() would never leave its loop.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::vector<std::string> ScriptedHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int ScriptedHttpServer::count(std::string_view method) const {
    int found = 0;
    // The method is compared together with a trailing space, so "GET" does not count a request
    // that starts with "GETX".
    for (const std::string& request : requests()) found += request.starts_with(std::string(method) + " ") ? 1 : 0;
    return found;
}

void ScriptedHttpServer::serve() {
    while (!stopping()) {
        if (!readable(listener_, 20)) continue;
        int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        answer(connection);
        ::close(connection);
    }
}

void ScriptedHttpServer::answer(int connection) {
    std::string request;
    char buffer[1024];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reads only until the blank line that ends the head, so a body sent with the request is not
    // waited for. Five seconds bounds a client that stops partway through the head.
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline && !stopping()) {
        if (!readable(connection, 20)) continue;
        ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0) break;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    // A connection that sends nothing is a client proving that it can connect.
    if (request.empty()) return;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    // The script runs outside the lock, so requests() from the test thread is not held up while a
    // reply is built.
    ScriptedReply reply = script_(request);
    for (const std::string& part : reply.parts) {
        if (stopping() || !sendAll(connection, part)) return;
        std::this_thread::sleep_for(reply.pause);
    }
    // Holds the connection until the client gives up (its read sees the close).
    while (reply.silent && !stopping()) {
        if (readable(connection, 20) && ::recv(connection, buffer, sizeof buffer, 0) <= 0) break;
    }
    if (reply.reset) {
        // Turning linger on with a zero time makes the close after answer() returns send a reset
        // instead of an orderly end.
        linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
}
