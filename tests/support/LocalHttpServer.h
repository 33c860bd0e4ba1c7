#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support
{
// A small HTTP/1.1 server on 127.0.0.1 and a free port, one connection at a time on its own thread,
// for tests of code that asks a web service. Every request is recorded; the handler chooses the
// answer, which may also trickle out slowly or never come.
class LocalHttpServer
{
public:
    struct Request
    {
        std::string method, target;                 // "GET", "/api/updates?product=..."
        std::map<std::string, std::string> headers; // names in lower case
    };

    struct Answer
    {
        Answer (int statusCode, std::string bodyText, std::string headerLines = {})
            : status (statusCode), body (std::move (bodyText)), extraHeaders (std::move (headerLines))
        {
        }

        // The body goes out `bytes` at a time, `delayMs` apart.
        static Answer trickling (std::string body, int bytes, int delayMs)
        {
            Answer answer (200, std::move (body));
            answer.trickleBytes = bytes;
            answer.trickleDelayMs = delayMs;
            return answer;
        }

        // No answer at all: the connection is held until the client or the server gives up.
        static Answer hanging()
        {
            Answer answer (200, {});
            answer.hang = true;
            return answer;
        }

        int status;
        std::string body;
        std::string extraHeaders; // whole lines, each ending in "\r\n"
        int trickleBytes = 0;
        int trickleDelayMs = 0;
        bool hang = false;
    };

    using Handler = std::function<Answer (const Request&)>;

    explicit LocalHttpServer (Handler handler);
    ~LocalHttpServer();

    // "http://127.0.0.1:<port>" + path.
    juce::String address (const juce::String& path = "/api/updates") const;

    std::vector<Request> requests() const;
    // Waits until `count` requests have arrived; false after `timeoutMs`.
    bool waitForRequests (size_t count, int timeoutMs) const;
    // A connection ended by the client while it waited for the answer.
    int abandonedAnswers() const noexcept { return abandoned.load(); }

private:
    void serve();
    void answer (int connection);
    bool waitUntilReadable (int descriptor, int timeoutMs) const;

    Handler handler;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> abandoned{0};
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::vector<Request> received; // under mutex
    std::thread thread;
};
} // namespace testing_support
