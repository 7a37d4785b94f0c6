// libcurl transport: one worker thread drives a multi handle, so several
// transfers run at once and each finishes on its own time.

#include <curl/curl.h>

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

void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Job {
    HttpTransfer transfer;
    HttpTransport::Done done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> body;
    char errbuf[CURL_ERROR_SIZE] = {0};
    bool tooLarge = false;
};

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
    CurlTransport() {
        GlobalInitOnce();
        multi_ = curl_multi_init();
        worker_ = std::thread([this] { run(); });
    }

    ~CurlTransport() override {
        stop_ = true;
        curl_multi_wakeup(multi_);
        worker_.join();
        for (auto& kv : active_) cleanup(kv.second.get());
        active_.clear();
        incoming_.clear();
        curl_multi_cleanup(multi_);
    }

    void start(const HttpTransfer& transfer, Done done) override {
        auto job = std::make_unique<Job>();
        job->transfer = transfer;
        job->done = std::move(done);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            incoming_.push_back(std::move(job));
        }
        curl_multi_wakeup(multi_);
    }

  private:
    void cleanup(Job* job) {
        if (job->easy) {
            curl_multi_remove_handle(multi_, job->easy);
            curl_easy_cleanup(job->easy);
            job->easy = nullptr;
        }
        if (job->headers) curl_slist_free_all(job->headers);
        job->headers = nullptr;
    }

    void begin(std::unique_ptr<Job> job) {
        const HttpTransfer& t = job->transfer;
        CURL* e = curl_easy_init();
        if (!e) {
            HttpResult r;
            r.error = "cannot create a transfer";
            job->done(t.id, std::move(r));
            return;
        }
        job->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.connectTimeoutMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.totalTimeoutMs);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->errbuf);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
        if (t.post) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.body.empty() ? "" : t.body.data());
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        for (const auto& h : t.headers) job->headers = curl_slist_append(job->headers, h.c_str());
        if (job->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headers);
        curl_easy_setopt(e, CURLOPT_PRIVATE, job.get());
        curl_multi_add_handle(multi_, e);
        active_[e] = std::move(job);
    }

    void finish(CURL* e, CURLcode code) {
        auto it = active_.find(e);
        if (it == active_.end()) return;
        std::unique_ptr<Job> job = std::move(it->second);
        active_.erase(it);
        HttpResult r;
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK) {
            r.completed = true;
            r.status = status;
        } else if (job->tooLarge) {
            r.error = "reply too large";
        } else {
            r.error = job->errbuf[0] ? job->errbuf : curl_easy_strerror(code);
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
                fresh.swap(incoming_);
            }
            for (auto& j : fresh) begin(std::move(j));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
            }
            if (stop_) break;
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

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
