#pragma once
// The engine's HTTP client.
//
// A request (POST or GET, URL, body bytes, header lines, a tag and one
// completion callback) is handed to send(); the transfer runs off the main
// thread in the installed transport (libcurl by default). Finished replies
// wait in a queue, in the order they finished, and pump() hands the oldest
// one to its callback on the calling thread: the runner calls it once per
// frame step, so replies arrive on the main thread one per step.
//
// - A reply succeeds only when the transfer completed and the status is 200;
//   everything else arrives as not succeeded with an error text.
// - A URL that is not absolute http(s) (an empty server root) fails at once:
//   the error reply is queued by send() and delivered by the next pump().
// - Connect and total time-outs come from the settings store
//   ("net.connect_timeout", "net.total_timeout", seconds; defaults 5 and 15)
//   unless setTimeouts() overrides them.
// - At most kMaxInFlight transfers run at once: a request sent beyond that
//   fails at once with the error reply, as an offline one does.
// - A request and its callback target are kept alive until the reply has
//   been delivered. Replies still queued when the client or its transport
//   goes away are dropped without calling back.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;
class HttpTransport;

class HttpRequest : public RefObject {
  public:
    enum class Type { GET, POST };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;
    ~HttpRequest() override;
    static HttpRequest* create();  // autoreleased

    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestData(const char* data, std::size_t length);
    const std::vector<char>& getRequestData() const { return data_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    // Whole header lines ("Name: value").
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // The one completion callback. A target, when given, is retained until
    // the reply has been delivered.
    void setResponseCallback(Callback cb) { setResponseCallback(nullptr, std::move(cb)); }
    void setResponseCallback(RefObject* target, Callback cb);
    // Member form: request->setResponseCallback(target, &ServerControl::onHttpRequestCompleted).
    // Targets that are reference-counted are retained.
    template <class T>
    void setResponseCallback(T* target, void (T::*fn)(HttpClient*, HttpResponse*)) {
        RefObject* keep = nullptr;
        if constexpr (std::is_base_of_v<RefObject, T>) keep = target;
        setResponseCallback(keep, [target, fn](HttpClient* c, HttpResponse* r) { (target->*fn)(c, r); });
    }
    RefObject* getTarget() const { return target_; }
    const Callback& getCallback() const { return callback_; }

  private:
    Type type_ = Type::POST;
    std::string url_;
    std::vector<char> data_;
    std::string tag_;
    std::vector<std::string> headers_;
    RefObject* target_ = nullptr;
    Callback callback_;
};

class HttpResponse : public RefObject {
  public:
    HttpResponse(HttpRequest* request, bool succeed, long code, std::vector<char> data, std::string error);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return code_; }
    const std::vector<char>& getResponseData() const { return data_; }
    std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }
    // Empty when the reply succeeded.
    const std::string& getErrorBuffer() const { return error_; }

  private:
    HttpRequest* request_;
    bool succeed_;
    long code_;
    std::vector<char> data_;
    std::string error_;
};

class HttpClient {
  public:
    static HttpClient* getInstance();
    // Drops the shared client (its transport stops; queued replies are lost).
    static void destroyInstance();
    static bool hasInstance();

    static constexpr std::size_t kMaxInFlight = 8;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the transfer; never calls back from inside send().
    void send(HttpRequest* request);
    // Delivers the oldest finished reply, if any, to its callback. Main thread.
    bool pump();
    // Replies finished and waiting for pump().
    std::size_t readyCount() const;
    // Requests sent whose reply has not been delivered yet.
    std::size_t pendingCount() const;
    // Transfers started and not finished yet.
    std::size_t inFlightCount() const;
    // Blocks until at least n replies wait for pump() or the limit passes.
    bool waitForReady(std::size_t n, std::chrono::milliseconds limit) const;

    // Replaces the transport (the old one stops; its transfers are dropped).
    void setTransport(std::unique_ptr<HttpTransport> transport);
    HttpTransport* transport();
    // Time-outs in seconds; 0 or less: the settings store's values.
    void setTimeouts(double connectSeconds, double totalSeconds);

  private:
    struct Shared;
    void dropAll();
    std::shared_ptr<Shared> shared_;
    // Requests waiting for their reply, by id (main thread only).
    std::map<std::uint64_t, RefPtr<HttpRequest>> pending_;
    std::unique_ptr<HttpTransport> transport_;
    double connectOverride_ = 0, totalOverride_ = 0;
    std::uint64_t nextId_ = 1;
};

// Settings of the network layer, read from the settings store.
namespace NetSettings {
constexpr const char* kConnectTimeoutKey = "net.connect_timeout";
constexpr const char* kTotalTimeoutKey = "net.total_timeout";
constexpr const char* kServerRootKey = "net.server_root";
double ConnectTimeoutSeconds();  // default 5
double TotalTimeoutSeconds();    // default 15
// Root of the game server ("" = offline), always ending in "/" (added when
// the setting lacks it).
std::string ServerRoot();
void SetServerRoot(const std::string& root);
}  // namespace NetSettings

}  // namespace engine
