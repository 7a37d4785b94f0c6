/*
 * Answers transfers from scripted replies without touching a network. start records the transfer,
 * then either answers it at once or, while held, queues it with its callback for completeWhere.
 * The reply is chosen when the transfer is answered, so script changes made while it is held still
 * count. Callbacks run after the mutex is released, so they may start further transfers.
 */
#include "platform/net/FakeHttpTransport.h"

#include <algorithm>

namespace engine {

void FakeHttpTransport::script(const std::string& urlFragment, const Reply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a fragment's first reply sets its place in the matching order.
    if (!replies_.count(urlFragment)) order_.push_back(urlFragment);
    replies_[urlFragment].push_back(reply);
}

void FakeHttpTransport::clearScript() {
    std::lock_guard<std::mutex> lock(mutex_);
    order_.clear();
    replies_.clear();
}

// The caller must hold mutex_, which is not recursive.
HttpResult FakeHttpTransport::answer(const HttpTransfer& t) {
    Reply reply = fallback_;
    for (const auto& fragment : order_) {
        auto& queue = replies_[fragment];
        if (t.url.find(fragment) == std::string::npos || queue.empty()) continue;
        reply = queue.front();
        // The last reply stays: with A and B scripted, four requests get A, B, B, B.
        if (queue.size() > 1) queue.pop_front();
        break;
    }
    HttpResult r;
    r.completed = reply.error.empty();
    // A reply with an error text reports status 0, whatever status was scripted.
    r.status = r.completed ? reply.status : 0;
    r.body.assign(reply.body.begin(), reply.body.end());
    r.error = reply.error;
    return r;
}

void FakeHttpTransport::start(const HttpTransfer& transfer, Done done) {
    HttpResult result;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        transfers_.push_back(transfer);
        if (held_) {
            held_queue_.push_back({transfer, std::move(done)});
            return;
        }
        result = answer(transfer);
    }
    done(transfer.id, std::move(result));
}

std::size_t FakeHttpTransport::heldCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_queue_.size();
}

bool FakeHttpTransport::completeNext() {
    // An empty fragment is found in every URL, so this picks the oldest held transfer.
    return completeWhere("");
}

bool FakeHttpTransport::completeWhere(const std::string& urlFragment) {
    Held h;
    HttpResult result;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(held_queue_.begin(), held_queue_.end(), [&](const Held& x) {
            return x.transfer.url.find(urlFragment) != std::string::npos;
        });
        if (it == held_queue_.end()) return false;
        h = std::move(*it);
        held_queue_.erase(it);
        result = answer(h.transfer);
    }
    h.done(h.transfer.id, std::move(result));
    return true;
}

std::vector<HttpTransfer> FakeHttpTransport::transfers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return transfers_;
}

void FakeHttpTransport::clearTransfers() {
    std::lock_guard<std::mutex> lock(mutex_);
    transfers_.clear();
}

}  // namespace engine
