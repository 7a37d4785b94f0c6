/*
 * Sends requests through a transport and hands the replies back on the thread that calls pump.
 * send gives each request an id and keeps it in pending_; the transport, or send itself on an
 * early failure, puts the result for that id in the shared ready queue. pump takes one result,
 * finds its request and runs the callback. Only the shared block is touched from transport
 * threads, and its mutex is never held during a callback.
 */
#include "platform/net/HttpClient.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/core/Settings.h"
#include "platform/net/HttpTransport.h"

namespace engine {

// ---- request and response ----

HttpRequest::~HttpRequest() {
    if (target_) target_->release();
}

HttpRequest* HttpRequest::create() {
    return autoreleased(new HttpRequest());
}

void HttpRequest::setRequestData(const char* data, std::size_t length) {
    // Null data gives an empty body whatever the length.
    data_.assign(data, data + (data ? length : 0));
}

void HttpRequest::setResponseCallback(RefObject* target, Callback cb) {
    // Retaining first keeps the object alive when the same target is set again.
    if (target) target->retain();
    if (target_) target_->release();
    target_ = target;
    callback_ = std::move(cb);
}

HttpResponse::HttpResponse(HttpRequest* request, bool succeed, long code, std::vector<char> data,
                           std::string error)
    : request_(request), succeed_(succeed), code_(code), data_(std::move(data)), error_(std::move(error)) {
    if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
    if (request_) request_->release();
}

// ---- settings ----

namespace NetSettings {
namespace {
double ReadSeconds(const char* key, double fallback) {
    std::string text = SettingsStore::instance().getStringForKey(key, "");
    if (text.empty()) return fallback;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Accepts values above 0 and up to 3600; the negated test also rejects NaN. "abc" gives the
    // fallback, while "10s" gives 10 because trailing text is ignored.
    if (end == text.c_str() || !(v > 0) || v > 3600) return fallback;
    return v;
}
}  // namespace

double ConnectTimeoutSeconds() {
    return ReadSeconds(kConnectTimeoutKey, 5);
}
double TotalTimeoutSeconds() {
    return ReadSeconds(kTotalTimeoutKey, 15);
}
std::string ServerRoot() {
    std::string root = SettingsStore::instance().getStringForKey(kServerRootKey, "");
    // A root given without its trailing slash still names the folder.
    if (!root.empty() && root.back() != '/') root += '/';
    return root;
}
void SetServerRoot(const std::string& root) {
    SettingsStore::instance().setStringForKey(kServerRootKey, root);
}
}  // namespace NetSettings

// ---- client ----

struct HttpClient::Shared {
    // Guards ready and inFlight. pending_ is outside it, so send and pump belong on one thread.
    mutable std::mutex mutex;
    mutable std::condition_variable ready_cv;
    std::deque<std::pair<std::uint64_t, HttpResult>> ready;
    std::size_t inFlight = 0;  // transfers the transport has not finished

    // A transfer the transport finished.
    void finish(std::uint64_t id, HttpResult r) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The count is unsigned, so going below zero would wrap to a huge value and block
            // every later send.
            if (inFlight > 0) --inFlight;
        }
        // push takes the mutex itself, so it is called after the lock above is gone. By the time a
        // reply can be seen, its slot is free.
        push(id, std::move(r));
    }
    void push(std::uint64_t id, HttpResult r) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ready.emplace_back(id, std::move(r));
        }
        ready_cv.notify_all();
    }
};

namespace {
HttpClient* g_instance = nullptr;

bool IsAbsoluteHttpUrl(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0 && url.size() > std::string(p).size(); };
    return starts("http://") || starts("https://");
}

long ToMs(double seconds) {
    // Rounds to the nearest millisecond: 1.2346 gives 1234.6 + 0.5 = 1235.1, cut to 1235.
    return static_cast<long>(seconds * 1000.0 + 0.5);
}
}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!g_instance) g_instance = new HttpClient();
    return g_instance;
}

bool HttpClient::hasInstance() {
    return g_instance != nullptr;
}

void HttpClient::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

HttpClient::HttpClient() : shared_(std::make_shared<Shared>()) {}

HttpClient::~HttpClient() {
    // The transport goes first, so it is gone before the queue and the pending requests are
    // cleared.
    transport_.reset();
    dropAll();
}

// Dropped requests get no callback.
void HttpClient::dropAll() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->ready.clear();
    }
    pending_.clear();
}

void HttpClient::setTransport(std::unique_ptr<HttpTransport> transport) {
    transport_.reset();  // stops and joins the old one first
    dropAll();
    // A fresh queue, so nothing a stopped transport still reports can land here.
    shared_ = std::make_shared<Shared>();
    transport_ = std::move(transport);
}

HttpTransport* HttpClient::transport() {
    // Created on first need, so a client that only sees offline URLs does not load libcurl through
    // send.
    if (!transport_) transport_ = MakeCurlTransport();
    return transport_.get();
}

// Zero or a negative value hands the choice back to the stored settings, which send reads anew for
// each request.
void HttpClient::setTimeouts(double connectSeconds, double totalSeconds) {
    connectOverride_ = connectSeconds;
    totalOverride_ = totalSeconds;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    std::uint64_t id = nextId_++;
    pending_[id] = request;

    // The failure takes the same queue as real replies, so the callback does not run inside send.
    if (!IsAbsoluteHttpUrl(request->getUrl())) {
        HttpResult r;
        r.error = "offline: no server for \"" + request->getUrl() + "\"";
        shared_->push(id, std::move(r));
        return;
    }
    {
        // A slow server must not pile up open connections.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // Test and increment share one lock, so the limit holds while transports finish transfers.
        // The refusal is queued directly, because push would lock the mutex again and finish would
        // give back a slot that was never taken.
        if (shared_->inFlight >= kMaxInFlight) {
            HttpResult r;
            r.error = "too many requests in flight";
            shared_->ready.emplace_back(id, std::move(r));
            shared_->ready_cv.notify_all();
            return;
        }
        ++shared_->inFlight;
    }

    HttpTransfer t;
    t.id = id;
    t.post = request->getRequestType() == HttpRequest::Type::POST;
    t.url = request->getUrl();
    t.body = request->getRequestData();
    t.headers = request->getHeaders();
    t.tag = request->getTag();
    t.connectTimeoutMs = ToMs(connectOverride_ > 0 ? connectOverride_ : NetSettings::ConnectTimeoutSeconds());
    t.totalTimeoutMs = ToMs(totalOverride_ > 0 ? totalOverride_ : NetSettings::TotalTimeoutSeconds());
    // A weak pointer lets a late reply find its queue gone after setTransport or destroyInstance,
    // and be discarded.
    std::weak_ptr<Shared> weak = shared_;
    // The mutex is already released here, which matters because a transport may call back before
    // start returns.
    transport()->start(t, [weak](std::uint64_t doneId, HttpResult result) {
        if (auto s = weak.lock()) s->finish(doneId, std::move(result));
    });
}

// Delivers at most one reply per call. True means one was handled and more may wait; false means
// the queue is empty.
bool HttpClient::pump() {
    for (;;) {
        std::pair<std::uint64_t, HttpResult> item;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            if (shared_->ready.empty()) return false;
            item = std::move(shared_->ready.front());
            shared_->ready.pop_front();
        }
        auto it = pending_.find(item.first);
        if (it == pending_.end()) continue;  // dropped request
        RefPtr<HttpRequest> request = it->second;
        // Erased before the callback, so a callback that sends again works on a consistent map.
        pending_.erase(it);

        HttpResult& r = item.second;
        // Only 200 is a success; a completed 204 is reported with the error "HTTP status 204".
        bool ok = r.completed && r.status == 200;
        std::string error = r.error;
        if (error.empty() && !ok) error = "HTTP status " + std::to_string(r.status);
        if (ok) error.clear();
        RefPtr<HttpResponse> response;
        {
            auto* raw = new HttpResponse(request.get(), ok, r.completed ? r.status : 0, std::move(r.body),
                                         std::move(error));
            // response takes its own reference before the one from new is released, so the object
            // survives until the callback has returned.
            response = raw;
            raw->release();
        }
        if (request->getCallback()) request->getCallback()(this, response.get());
        return true;
    }
}

std::size_t HttpClient::readyCount() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->ready.size();
}

std::size_t HttpClient::inFlightCount() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->inFlight;
}

std::size_t HttpClient::pendingCount() const {
    return pending_.size();
}

bool HttpClient::waitForReady(std::size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // Waits for n queued replies without delivering them; pump is still needed. False means the
    // time ran out, and n = 0 returns true at once.
    return shared_->ready_cv.wait_for(lock, limit, [&] { return shared_->ready.size() >= n; });
}

}  // namespace engine
