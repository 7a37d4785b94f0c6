// libcurl transport: one worker thread drives a multi handle, so several
// transfers run at once and each finishes on its own time. libcurl (and all
// it needs) is loaded when the first transport is made, not at launch; where
// it cannot be loaded every transfer fails with an error reply.

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/net/HttpTransport.h"

namespace engine {
namespace {

// Replies larger than this are cut off with an error.
constexpr std::size_t kMaxReplyBytes = 16u << 20;

// The libcurl calls in use, from the library loaded on first use.
struct CurlApi {
    // The pointers may be used only when ok is true; after a failed load some or all of them are
    // null.
    CURLcode (*global_init)(long) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned int, int, int*) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    // Variadic arguments are not converted to what the option expects, so callers must pass the
    // exact type: 1L rather than 1, and curl_off_t for the large sizes.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    bool ok = false;
};

// F is deduced from the field, so the symbol is cast to that field's own signature.
template <class F>
bool Bind(void* lib, const char* name, F*& fn) {
    fn = reinterpret_cast<F*>(dlsym(lib, name));
    return fn != nullptr;
}

// Loaded (and initialised) once, kept for the process.
const CurlApi& Curl() {
    // Initialisation of a local static runs once even if several threads arrive together, which
    // also keeps curl_global_init to a single call.
    static const CurlApi api = [] {
        CurlApi a;
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return a;
        // The chain stops at the first missing symbol, leaving ok false and the later pointers
        // null.
        a.ok = Bind(lib, "curl_global_init", a.global_init) && Bind(lib, "curl_multi_init", a.multi_init) &&
               Bind(lib, "curl_multi_wakeup", a.multi_wakeup) &&
               Bind(lib, "curl_multi_cleanup", a.multi_cleanup) &&
               Bind(lib, "curl_multi_add_handle", a.multi_add_handle) &&
               Bind(lib, "curl_multi_remove_handle", a.multi_remove_handle) &&
               Bind(lib, "curl_multi_perform", a.multi_perform) &&
               Bind(lib, "curl_multi_info_read", a.multi_info_read) &&
               Bind(lib, "curl_multi_poll", a.multi_poll) && Bind(lib, "curl_easy_init", a.easy_init) &&
               Bind(lib, "curl_easy_cleanup", a.easy_cleanup) &&
               Bind(lib, "curl_easy_setopt", a.easy_setopt) &&
               Bind(lib, "curl_easy_getinfo", a.easy_getinfo) &&
               Bind(lib, "curl_easy_strerror", a.easy_strerror) &&
               Bind(lib, "curl_slist_append", a.slist_append) &&
               Bind(lib, "curl_slist_free_all", a.slist_free_all);
        if (a.ok) a.ok = a.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return a;
    }();
    return api;
}

// libcurl holds raw pointers to the job, its errbuf and its header list. The job therefore stays
// at one heap address, and only the unique_ptr moves between queue, map and finish.
struct Job {
    HttpTransfer transfer;
    HttpTransport::Done done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> body;
    char errbuf[CURL_ERROR_SIZE] = {0};
    bool tooLarge = false;
};

// Called by libcurl during multi_perform, possibly many times for one reply. Returning fewer bytes
// than offered makes libcurl abort the transfer, and tooLarge lets finish tell this case from
// other write errors. A body of exactly 16777216 bytes still passes; one more byte fails.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * count;
    if (job->body.size() + n > kMaxReplyBytes) {
        job->tooLarge = true;
        return 0;
    }
    job->body.insert(job->body.end(), data, data + n);
    return n;
}

class CurlTransport : public HttpTransport {
  public:
    CurlTransport() : api_(Curl()) {
        if (!api_.ok) return;
        multi_ = api_.multi_init();
        // Started in the constructor body, when all the members the worker uses, even those
        // declared after it, are already constructed.
        if (multi_) worker_ = std::thread([this] { run(); });
    }

    // The worker is joined before anything is freed, so the maps need no lock here. Unfinished
    // jobs are dropped without calling done. It must not run from inside a done callback of the
    // worker, which would then join itself.
    ~CurlTransport() override {
        if (!multi_) return;
        stop_ = true;
        api_.multi_wakeup(multi_);
        worker_.join();
        for (auto& kv : active_) cleanup(kv.second.get());
        active_.clear();
        incoming_.clear();
        api_.multi_cleanup(multi_);
    }

    // With no multi handle, done runs inside this call on the caller's thread; otherwise it runs
    // later on the worker. Callers must not hold a lock that done needs.
    void start(const HttpTransfer& transfer, Done done) override {
        if (!multi_) {
            HttpResult r;
            r.error = "the network library (libcurl) cannot be loaded";
            done(transfer.id, std::move(r));
            return;
        }
        auto job = std::make_unique<Job>();
        job->transfer = transfer;
        job->done = std::move(done);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            incoming_.push_back(std::move(job));
        }
        // Ends the worker's poll at once, so a new job does not wait out the one second limit.
        api_.multi_wakeup(multi_);
    }

  private:
    void cleanup(Job* job) {
        if (job->easy) {
            // The easy handle must leave the multi handle before it is freed, and the header list
            // goes last because the handle refers to it.
            api_.multi_remove_handle(multi_, job->easy);
            api_.easy_cleanup(job->easy);
            job->easy = nullptr;
        }
        if (job->headers) api_.slist_free_all(job->headers);
        job->headers = nullptr;
    }

    // Runs on the worker thread, as the multi handle is not to be used by two threads at once.
    void begin(std::unique_ptr<Job> job) {
        const HttpTransfer& t = job->transfer;
        CURL* e = api_.easy_init();
        if (!e) {
            HttpResult r;
            r.error = "cannot create a transfer";
            job->done(t.id, std::move(r));
            return;
        }
        job->easy = e;
        api_.easy_setopt(e, CURLOPT_URL, t.url.c_str());
        // Other schemes are refused. Redirects are not followed, because libcurl leaves that off
        // by default, so a 302 comes back as a completed reply.
        api_.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for time-outs, which does not suit a process with
        // several threads.
        api_.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        api_.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.connectTimeoutMs);
        api_.easy_setopt(e, CURLOPT_TIMEOUT_MS, t.totalTimeoutMs);
        api_.easy_setopt(e, CURLOPT_ERRORBUFFER, job->errbuf);
        api_.easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
        api_.easy_setopt(e, CURLOPT_WRITEDATA, job.get());
        if (t.post) {
            api_.easy_setopt(e, CURLOPT_POST, 1L);
            api_.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
            // The size must be set before this option, which copies that many bytes; otherwise the
            // body would be measured up to its first zero byte. An empty vector may return a null
            // data pointer, hence the empty string.
            api_.easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.body.empty() ? "" : t.body.data());
        } else {
            api_.easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        for (const auto& h : t.headers) job->headers = api_.slist_append(job->headers, h.c_str());
        if (job->headers) api_.easy_setopt(e, CURLOPT_HTTPHEADER, job->headers);
        api_.easy_setopt(e, CURLOPT_PRIVATE, job.get());
        api_.multi_add_handle(multi_, e);
        active_[e] = std::move(job);
    }

    // Status and error text are read before cleanup frees the handle. A 404 still counts as
    // completed, since libcurl reports CURLE_OK for it, and a failed transfer keeps whatever body
    // had arrived.
    void finish(CURL* e, CURLcode code) {
        auto it = active_.find(e);
        if (it == active_.end()) return;
        std::unique_ptr<Job> job = std::move(it->second);
        active_.erase(it);
        HttpResult r;
        long status = 0;
        api_.easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK) {
            r.completed = true;
            r.status = status;
        } else if (job->tooLarge) {
            r.error = "reply too large";
        } else {
            r.error = job->errbuf[0] ? job->errbuf : api_.easy_strerror(code);
        }
        r.body = std::move(job->body);
        cleanup(job.get());
        job->done(job->transfer.id, std::move(r));
    }

    void run() {
        while (!stop_) {
            std::deque<std::unique_ptr<Job>> fresh;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Swapping takes the whole queue in one short lock, so start never waits while
                // transfers are being set up.
                fresh.swap(incoming_);
            }
            for (auto& j : fresh) begin(std::move(j));
            int running = 0;
            api_.multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = api_.multi_info_read(multi_, &left)) {
                // Handle and result are passed by value, because finish removes the handle and the
                // message is not valid after that.
                if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
            }
            if (stop_) break;
            // Sleeps until there is network activity, a wakeup or one second has passed. A wakeup
            // sent just before the call is remembered and makes it return immediately.
            api_.multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    const CurlApi& api_;
    CURLM* multi_ = nullptr;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::deque<std::unique_ptr<Job>> incoming_;
    std::map<CURL*, std::unique_ptr<Job>> active_;  // worker thread only
};

}  // namespace

std::unique_ptr<HttpTransport> MakeCurlTransport() {
    return std::make_unique<CurlTransport>();
}

}  // namespace engine
