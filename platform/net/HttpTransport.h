#pragma once
// What moves the bytes of an HTTP request. The client owns one transport;
// the default is libcurl on a worker thread, tests install the fake.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpTransfer {
    std::uint64_t id = 0;
    bool post = true;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    std::string tag;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
};

struct HttpResult {
    bool completed = false;  // the exchange ran to its end (any status)
    long status = 0;
    std::vector<char> body;
    std::string error;  // why it did not complete
};

class HttpTransport {
  public:
    // May be called on any thread, once per started transfer.
    using Done = std::function<void(std::uint64_t id, HttpResult result)>;
    virtual ~HttpTransport() = default;
    // Begins the transfer and returns at once. A transport being destroyed
    // stops its transfers; their done is then not called.
    virtual void start(const HttpTransfer& transfer, Done done) = 0;
};

// libcurl multi interface on one worker thread; transfers run in parallel.
std::unique_ptr<HttpTransport> MakeCurlTransport();

}  // namespace engine
