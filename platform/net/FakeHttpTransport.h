#pragma once
// A scriptable transport for tests: answers by URL fragment, records every
// transfer, and can hold transfers until the test completes them in any
// order. Everything happens on the caller's thread.
//
//   auto fake = std::make_unique<FakeHttpTransport>();
//   FakeHttpTransport* f = fake.get();
//   HttpClient::getInstance()->setTransport(std::move(fake));
//   f->script("GetServerTime.php", {200, R"({"currentTime":1000,"gift":"NO"})"});

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"

namespace engine {

class FakeHttpTransport : public HttpTransport {
  public:
    struct Reply {
        long status = 200;
        std::string body;
        // Non-empty: the transfer did not complete (refused, time-out ...).
        std::string error;
    };

    // Replies for URLs containing the fragment, used in order; the last one
    // keeps answering. Fragments are tried in the order they were first given.
    void script(const std::string& urlFragment, const Reply& reply);
    void clearScript();
    // Answer for URLs no fragment matches (default: error "no route to host").
    void setFallback(const Reply& reply) { fallback_ = reply; }

    // Held: transfers wait until completeNext()/completeWhere(); otherwise
    // each is answered inside start().
    void setHeld(bool held) { held_ = held; }
    std::size_t heldCount() const;
    bool completeNext();
    // Completes the oldest held transfer whose URL contains the fragment.
    bool completeWhere(const std::string& urlFragment);

    // Every transfer started, in order.
    std::vector<HttpTransfer> transfers() const;
    void clearTransfers();

    void start(const HttpTransfer& transfer, Done done) override;

  private:
    struct Held {
        HttpTransfer transfer;
        Done done;
    };
    HttpResult answer(const HttpTransfer& t);

    mutable std::mutex mutex_;
    std::vector<std::string> order_;
    std::map<std::string, std::deque<Reply>> replies_;
    Reply fallback_{0, "", "no route to host"};
    bool held_ = false;
    std::deque<Held> held_queue_;
    std::vector<HttpTransfer> transfers_;
};

}  // namespace engine
