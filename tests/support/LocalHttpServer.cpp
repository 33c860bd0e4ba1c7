/*
 * Serves HTTP over a loopback socket from a single thread that the constructor starts and the
 * destructor joins. For each connection that thread reads the request head, records it, asks the
 * handler for a reply and sends it whole, in pieces or not at all. The test's thread sees the
 * recorded requests through a mutex and a condition variable, while the stop flag and the count of
 * abandoned answers are atomics. Waits for incoming data are cut into short polls, so that a stop
 * request is noticed soon.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace testing_support
{
namespace
{
    constexpr int pollStepMs = 20;
    // Checked before each receive, so a head can pass this by up to one buffer before reading
    // stops.
    constexpr size_t maximumRequestBytes = 64 * 1024;

    bool sendAll (int descriptor, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // connection closed by the client into an error return, where SIGPIPE would by default
            // end the test process.
            const auto n = ::send (descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += (size_t)n;
        }
        return true;
    }

    std::string lowerCase (std::string text)
    {
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold.
        std::transform (text.begin(), text.end(), text.begin(),
                        [] (unsigned char c) { return (char)std::tolower (c); });
        return text;
    }

    std::string trimmed (const std::string& text)
    {
        const auto first = text.find_first_not_of (" \t");
        const auto last = text.find_last_not_of (" \t\r");
        return first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
    }

    // Expects the head without its closing blank line. "GET /api/updates HTTP/1.1" has spaces at 3
    // and 16, so the target is the 12 characters from 4. Later lines without a colon are skipped,
    // and a repeated header keeps its last value.
    LocalHttpServer::Request parseRequest (const std::string& head)
    {
        LocalHttpServer::Request request;
        size_t lineStart = 0;
        bool first = true;
        while (lineStart < head.size())
        {
            auto lineEnd = head.find ("\r\n", lineStart);
            // The last line has no line end of its own, since the caller cuts the head there;
            // lineStart then passes the end and the loop stops.
            if (lineEnd == std::string::npos)
                lineEnd = head.size();
            const auto line = head.substr (lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            if (first)
            {
                first = false;
                const auto space = line.find (' ');
                const auto secondSpace = line.find (' ', space + 1);
                request.method = line.substr (0, space);
                request.target = line.substr (space + 1, secondSpace - space - 1);
            }
            else if (const auto colon = line.find (':'); colon != std::string::npos)
            {
                request.headers[lowerCase (line.substr (0, colon))] = trimmed (line.substr (colon + 1));
            }
        }
        return request;
    }
} // namespace

LocalHttpServer::LocalHttpServer (Handler h) : handler (std::move (h))
{
    // The port stays zero, so bind picks a free one and getsockname reads it back. The thread
    // starts last because it uses the listener, and clients that connect earlier wait in the
    // listen queue.
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t size = sizeof (local);
    if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&local), sizeof (local)) != 0 ||
        ::listen (listener, 8) != 0 || ::getsockname (listener, reinterpret_cast<sockaddr*> (&local), &size) != 0)
        throw std::runtime_error ("no socket on 127.0.0.1");
    port = ntohs (local.sin_port);
    thread = std::thread ([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The thread must be joined before the listener is closed, because serve polls that descriptor
    // until it sees the flag.
    stopping.store (true);
    thread.join();
    ::close (listener);
}

juce::String LocalHttpServer::address (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

bool LocalHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    // The predicate is checked before the first wait, so requests that came earlier count too. The
    // mutex is released while waiting, which lets answer add to the list.
    return arrived.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return received.size() >= count; });
}

bool LocalHttpServer::waitUntilReadable (int descriptor, int timeoutMs) const
{
    // Time is counted in poll steps, so 5000 ms is 250 polls. False means either a timeout or a
    // stopping server. A connection closed by the client counts as readable, and the recv that
    // follows reports its end.
    for (int waited = 0; !stopping.load() && waited < timeoutMs; waited += pollStepMs)
    {
        pollfd entry{descriptor, POLLIN, 0};
        if (::poll (&entry, 1, pollStepMs) > 0)
            return true;
    }
    return false;
}

void LocalHttpServer::serve()
{
    while (!stopping.load())
    {
        if (!waitUntilReadable (listener, pollStepMs))
            continue;
        const auto connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // answer leaves the connection open on each of its return paths; it is closed here, once.
        answer (connection);
        ::close (connection);
    }
}

void LocalHttpServer::answer (int connection)
{
    std::string head;
    char buffer[4096];
    // Searches the whole head each time because the blank line may be split between two receives.
    while (head.find ("\r\n\r\n") == std::string::npos && head.size() < maximumRequestBytes)
    {
        // The limit applies to each piece, not to the whole head. A client that sends no complete
        // head is dropped without being recorded.
        if (!waitUntilReadable (connection, 5000))
            return;
        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);
        if (n <= 0)
            return;
        head.append (buffer, (size_t)n);
    }

    const auto request = parseRequest (head.substr (0, head.find ("\r\n\r\n")));
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Recorded before the handler is asked, so waitForRequests can return while the answer is
        // still held back. The lock ends with this block, so a handler may call requests() without
        // a deadlock.
        received.push_back (request);
    }
    arrived.notify_all();

    const auto reply = handler (request);
    if (reply.hang)
    {
        // Until the client closes the connection (recv then reports its end) or the server stops.
        while (!stopping.load())
            if (waitUntilReadable (connection, pollStepMs) && ::recv (connection, buffer, sizeof (buffer), 0) <= 0)
            {
                // Only a client that leaves is counted; a stopping server ends the loop without
                // adding to the count.
                abandoned.fetch_add (1);
                return;
            }
        return;
    }

    // Content-Length covers the whole body even when it trickles, so a client can tell that more
    // is to come. The blank line follows extraHeaders directly, which is why those lines must
    // bring their own line ends.
    std::string headers = "HTTP/1.1 " + std::to_string (reply.status) + " Answer\r\n" +
                          "Content-Type: application/json\r\nConnection: close\r\n" +
                          "Content-Length: " + std::to_string (reply.body.size()) + "\r\n" + reply.extraHeaders +
                          "\r\n";
    if (reply.trickleBytes <= 0)
    {
        sendAll (connection, headers + reply.body);
        return;
    }

    if (!sendAll (connection, headers))
        return;
    // A 10-byte body at 4 bytes a time goes out as 4, 4 and 2, as substr shortens the last piece.
    for (size_t sent = 0; sent < reply.body.size() && !stopping.load(); sent += (size_t)reply.trickleBytes)
    {
        if (!sendAll (connection, reply.body.substr (sent, (size_t)reply.trickleBytes)))
        {
            // A closed connection may show only at a later piece, since the first send after the
            // client closes can still succeed.
            abandoned.fetch_add (1);
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (reply.trickleDelayMs));
    }
}
} // namespace testing_support
