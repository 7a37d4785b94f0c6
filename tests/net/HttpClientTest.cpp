// The HTTP client against a real server on the loopback interface and
// against the scriptable fake transport.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/core/Settings.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// A gate the server's handlers wait on until the test opens it.
struct Gate {
    // The mutex guards open. Both wait and release take it, so a release can't slip in between a
    // waiter's check of the flag and its going to sleep.
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void wait() {
        std::unique_lock<std::mutex> lock(m);
        // The predicate turns away spurious wake-ups, and it lets a handler straight through if
        // the gate was opened before it arrived.
        cv.wait(lock, [&] { return open; });
    }
    // Nothing sets open back to false, so a gate stays open once released and a second release
    // does no harm. The server's destructor relies on this after a test has called releaseSlow.
    void release() {
        {
            // The inner scope drops the lock before notify_all, so woken handlers don't run
            // straight into a held mutex.
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

// A real HTTP server on its own thread, with one POST route for each kind of outcome the client
// must report. Two handlers capture this, so the object has to stay in place while the thread
// runs.
class LoopbackServer {
  public:
    LoopbackServer() {
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Body and header both come back in the reply, so one string proves both were sent:
            // body a=1&b=2 with X-Probe: yes gives "got:a=1&b=2 hdr:yes".
            res.set_content("got:" + req.body + " hdr:" + req.get_header_value("X-Probe"), "text/plain");
        });
        server_.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        // Blocks a server worker until the test calls releaseSlow or the server is destroyed,
        // which keeps the transfer in flight for as long as the test needs.
        server_.Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
            slow_.wait();
            res.set_content("slow", "text/plain");
        });
        // This gate opens in the destructor alone, so during a test the client has to give up by
        // its own timeout.
        server_.Post("/silent", [this](const httplib::Request&, httplib::Response& res) {
            silent_.wait();
            res.set_content("late", "text/plain");
        });
        // Binding comes before the thread starts, so the port number is settled before url() can
        // be called. The system picks a free port, which keeps parallel runs from colliding.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The constructor then spins until the server reports that it is running, so no test sends
        // to it, or stops it, too early.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    // The gates open first because a handler still blocked in one would keep the server from
    // winding down, and join would hang. Joining here, before the members are destroyed, also
    // means no handler can touch a dead gate.
    ~LoopbackServer() {
        slow_.release();
        silent_.release();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void releaseSlow() { slow_.release(); }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    Gate slow_, silent_;
};

// A port on which nothing listens.
int ClosedPort() {
    // The socket is bound to learn a free port but never listens, and it is closed before
    // returning, so a connection to that port is refused rather than left waiting.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose; getsockname below writes the choice back into addr.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Holds what the callback saw, copied out so the test can examine it after pump returns.
struct Reply {
    bool called = false;
    std::string tag;
    bool ok = false;
    // Failed transfers report 0, so -1 marks a reply that was never filled in.
    long code = -1;
    std::string body;
    std::string error;
    std::thread::id thread;
};

// The callback keeps the bare pointer out, so the Reply must stay at the same address until the
// reply has been delivered or the client is gone.
HttpRequest* MakeRequest(const std::string& url, const std::string& tag, Reply* out,
                         const std::string& body = "a=1&b=2") {
    auto* req = HttpRequest::create();
    req->setRequestType(HttpRequest::Type::POST);
    req->setUrl(url);
    req->setRequestData(body.data(), body.size());
    req->setTag(tag);
    req->setHeaders({"X-Probe: yes"});
    req->setResponseCallback([out](HttpClient*, HttpResponse* r) {
        out->called = true;
        out->tag = r->getHttpRequest()->getTag();
        out->ok = r->isSucceed();
        out->code = r->getResponseCode();
        out->body = r->getResponseDataString();
        out->error = r->getErrorBuffer();
        // Recorded so a test can prove the callback ran on the thread that called pump and not on
        // a transfer thread.
        out->thread = std::this_thread::get_id();
    });
    return req;
}

class HttpClientTest : public ::testing::Test {
  protected:
    // Tests run on a fresh in-memory store, and TearDown opens another, so timeout keys written by
    // one test can't change the limits in the next.
    void SetUp() override { SettingsStore::instance().openInMemory(); }
    void TearDown() override {
        // Lets go of requests still held by the pool, so they don't live on into the next test.
        AutoreleasePool::instance().drain();
        SettingsStore::instance().openInMemory();
    }
};

TEST_F(HttpClientTest, LoopbackOutcomesArriveOnlyThroughPumpOnTheCallingThread) {
    LoopbackServer server;
    std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    struct Case {
        const char* name;
        std::string url;
        bool ok;
        long code;
        std::string body;
        bool hasError;
    };
    // A 500 keeps its code and body but still counts as failed and carries an error text. With no
    // HTTP answer at all, the code is 0 and the body is empty.
    const Case cases[] = {
        {"good reply", server.url("/echo"), true, 200, "got:a=1&b=2 hdr:yes", false},
        {"server error", server.url("/fail"), false, 500, "boom", true},
        {"refused connection", refused, false, 0, "", true},
        {"silent server times out", server.url("/silent"), false, 0, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client;
        // Short limits let the silent case end by itself, well inside the 20 s that waitForReady
        // is given as an upper bound.
        client.setTimeouts(1, 0.4);
        Reply reply;
        client.send(MakeRequest(c.url, "TAG_1", &reply));
        AutoreleasePool::instance().drain();  // the client keeps the request alive
        // Waits for a finished reply without delivering it. The next two checks pin that down: no
        // callback yet, and the request still counts as pending.
        ASSERT_TRUE(client.waitForReady(1, 20s));
        EXPECT_FALSE(reply.called) << "delivered before pump";
        EXPECT_EQ(client.pendingCount(), 1u);
        ASSERT_TRUE(client.pump());
        ASSERT_TRUE(reply.called);
        EXPECT_EQ(reply.thread, std::this_thread::get_id());
        EXPECT_EQ(reply.tag, "TAG_1");
        EXPECT_EQ(reply.ok, c.ok);
        EXPECT_EQ(reply.code, c.code);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(!reply.error.empty(), c.hasError) << reply.error;
        EXPECT_EQ(client.pendingCount(), 0u);
        // The queue is empty after the single delivery, so a further pump reports that it had
        // nothing to do.
        EXPECT_FALSE(client.pump());
    }
}

TEST_F(HttpClientTest, ReplyArrivesWhileAnotherRequestIsInFlight) {
    LoopbackServer server;
    HttpClient client;
    Reply slow, fast;
    // The slow request goes first on purpose: a client that ran its transfers one after another
    // would leave FAST stuck behind it.
    client.send(MakeRequest(server.url("/slow"), "SLOW", &slow));
    client.send(MakeRequest(server.url("/echo"), "FAST", &fast));
    // With the slow gate shut, only FAST can become ready, so a single pump has to deliver that
    // one and leave SLOW pending.
    ASSERT_TRUE(client.waitForReady(1, 20s));
    ASSERT_TRUE(client.pump());
    EXPECT_TRUE(fast.called);
    EXPECT_FALSE(slow.called);
    EXPECT_EQ(client.pendingCount(), 1u);

    server.releaseSlow();
    ASSERT_TRUE(client.waitForReady(1, 20s));
    ASSERT_TRUE(client.pump());
    EXPECT_TRUE(slow.called);
    EXPECT_TRUE(slow.ok);
    EXPECT_EQ(slow.body, "slow");
    EXPECT_EQ(slow.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, OfflineUrlFailsAtOnceWithoutTransfer) {
    HttpClient client;
    auto fake = std::make_unique<FakeHttpTransport>();
    // The client takes ownership in setTransport; this plain pointer lets the test go on scripting
    // and inspecting the fake while the client holds it.
    FakeHttpTransport* f = fake.get();
    client.setTransport(std::move(fake));
    // A bare file name, a scheme other than http and an http prefix with no host are all turned
    // down before any transfer.
    for (const char* url : {"GetServerTime.php", "", "ftp://host/x", "http://"}) {
        SCOPED_TRACE(url);
        Reply reply;
        client.send(MakeRequest(url, "CHK_TIME", &reply));
        EXPECT_FALSE(reply.called);
        // The failure is queued inside send, so no wait is needed, yet the callback still runs
        // only from pump, just as for a real reply.
        EXPECT_EQ(client.readyCount(), 1u);
        ASSERT_TRUE(client.pump());
        EXPECT_TRUE(reply.called);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.tag, "CHK_TIME");
        EXPECT_NE(reply.error.find("offline"), std::string::npos);
    }
    EXPECT_TRUE(f->transfers().empty());
}

TEST_F(HttpClientTest, RepliesAreDeliveredOnePerPumpInArrivalOrder) {
    HttpClient client;
    auto fake = std::make_unique<FakeHttpTransport>();
    FakeHttpTransport* f = fake.get();
    client.setTransport(std::move(fake));
    // Held transfers finish when the test calls completeWhere or completeNext, which puts the
    // order of arrival in its hands.
    f->setHeld(true);
    // Each script gives status, body and error text; the status 0 with "timed out" for /c stands
    // for a transfer that got no answer.
    f->script("/a", {200, "A", ""});
    f->script("/b", {404, "B", ""});
    f->script("/c", {0, "", "timed out"});

    std::vector<std::string> order;
    // A bare counted object, used to see through its reference count who still holds the
    // callback's target.
    struct Target : RefObject {};
    auto* target = new Target();
    auto send = [&](const std::string& path) {
        auto* req = HttpRequest::create();
        req->setUrl("http://server" + path);
        req->setTag(path);
        req->setResponseCallback(target, [&order](HttpClient*, HttpResponse* r) {
            // One string captures the whole reply as tag=body/code/outcome, for example
            // "/a=A/200/ok".
            order.push_back(r->getHttpRequest()->getTag() + "=" + r->getResponseDataString() + "/" +
                            std::to_string(r->getResponseCode()) + (r->isSucceed() ? "/ok" : "/fail"));
        });
        client.send(req);
    };
    send("/a");
    send("/b");
    send("/c");
    AutoreleasePool::instance().drain();
    EXPECT_EQ(target->getReferenceCount(), 4);  // ours and three requests

    // /c was sent last but finishes first, and /b stays held, so the deliveries below can follow
    // arrival order but not sending order.
    ASSERT_TRUE(f->completeWhere("/c"));
    ASSERT_TRUE(f->completeWhere("/a"));
    ASSERT_TRUE(client.pump());
    EXPECT_EQ(client.readyCount(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"/c=/0/fail"}));
    ASSERT_TRUE(client.pump());
    EXPECT_EQ(order.back(), "/a=A/200/ok");
    // /b is pending but not ready, which pump must treat as nothing to deliver.
    EXPECT_FALSE(client.pump());
    EXPECT_EQ(client.pendingCount(), 1u);
    ASSERT_TRUE(f->completeNext());
    ASSERT_TRUE(client.pump());
    EXPECT_EQ(order.back(), "/b=B/404/fail");
    EXPECT_EQ(target->getReferenceCount(), 1);  // requests and their hold are gone
    target->release();

    // The transport saw body, headers and tag as sent.
    auto transfers = f->transfers();
    ASSERT_EQ(transfers.size(), 3u);
    // Transfers are recorded in sending order, so /a comes first although /c finished before it.
    // The send lambda sets no request type, so the next check also pins POST as the default.
    EXPECT_EQ(transfers[0].tag, "/a");
    EXPECT_TRUE(transfers[0].post);
}

// A slow server: requests beyond the cap of transfers in flight fail at once
// with the error reply and start no transfer; one finishing makes room.
TEST_F(HttpClientTest, RequestsBeyondTheInFlightCapFailAtOnce) {
    HttpClient client;
    auto fake = std::make_unique<FakeHttpTransport>();
    FakeHttpTransport* f = fake.get();
    client.setTransport(std::move(fake));
    f->setHeld(true);
    f->script("/slow", {200, "late", ""});
    // Sized once and never grown, because the callbacks hold pointers to the elements. The last
    // three requests are the ones over the cap.
    std::vector<Reply> replies(HttpClient::kMaxInFlight + 3);
    for (Reply& r : replies) client.send(MakeRequest("http://server/slow", "SLOW", &r));
    EXPECT_EQ(f->heldCount(), HttpClient::kMaxInFlight);
    EXPECT_EQ(client.inFlightCount(), HttpClient::kMaxInFlight);
    EXPECT_EQ(client.readyCount(), 3u);
    // The accepted transfers are all held, so the three refusals are the only ready replies and
    // three pumps deliver exactly those.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.pump());
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const bool refused = i >= HttpClient::kMaxInFlight;
        EXPECT_EQ(replies[i].called, refused) << i;
        if (refused) {
            EXPECT_NE(replies[i].error.find("too many requests"), std::string::npos);
        }
    }
    ASSERT_TRUE(f->completeNext());
    // The slot is free as soon as the transfer finishes, even though its reply hasn't been pumped
    // yet.
    EXPECT_EQ(client.inFlightCount(), HttpClient::kMaxInFlight - 1);
    Reply next;
    client.send(MakeRequest("http://server/slow", "SLOW", &next));
    EXPECT_EQ(f->heldCount(), HttpClient::kMaxInFlight);
    // Finishes everything still held before pumping; each loop stops when its call returns false.
    while (f->completeNext()) {
    }
    while (client.pump()) {
    }
    EXPECT_TRUE(replies[0].ok);
    EXPECT_TRUE(next.ok);
    EXPECT_EQ(client.inFlightCount(), 0u);
}

TEST_F(HttpClientTest, TimeoutsComeFromSettingsWithDefaults) {
    struct Case {
        const char* connect;
        const char* total;
        long connectMs;
        long totalMs;
    };
    // Settings are text in seconds and reach the transport in milliseconds: "0.25" becomes 250.
    // Text that isn't a number, a negative, a zero and the oversized 99999 all fall back to 5000
    // and 15000. A null means the key is left unset.
    const Case cases[] = {
        {nullptr, nullptr, 5000, 15000},
        {"2", "0.25", 2000, 250},
        {"abc", "-3", 5000, 15000},
        {"0", "99999", 5000, 15000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.connect ? c.connect : "unset") + "/" + (c.total ? c.total : "unset"));
        // A new store for each row keeps the previous row's keys from standing in for unset ones.
        SettingsStore::instance().openInMemory();
        if (c.connect) SettingsStore::instance().setStringForKey(NetSettings::kConnectTimeoutKey, c.connect);
        if (c.total) SettingsStore::instance().setStringForKey(NetSettings::kTotalTimeoutKey, c.total);
        HttpClient client;
        auto fake = std::make_unique<FakeHttpTransport>();
        FakeHttpTransport* f = fake.get();
        client.setTransport(std::move(fake));
        Reply reply;
        client.send(MakeRequest("http://server/x", "T", &reply));
        // The fake isn't held, so the transfer is recorded and finished within send, and pump can
        // follow without a wait.
        ASSERT_EQ(f->transfers().size(), 1u);
        EXPECT_EQ(f->transfers()[0].connectTimeoutMs, c.connectMs);
        EXPECT_EQ(f->transfers()[0].totalTimeoutMs, c.totalMs);
        EXPECT_EQ(f->transfers()[0].body, std::vector<char>({'a', '=', '1', '&', 'b', '=', '2'}));
        EXPECT_EQ(f->transfers()[0].headers, std::vector<std::string>{"X-Probe: yes"});
        ASSERT_TRUE(client.pump());
        EXPECT_FALSE(reply.ok);  // the fake's fallback: no route
        EXPECT_EQ(reply.error, "no route to host");
    }
}

TEST_F(HttpClientTest, DestroyingTheClientDropsRepliesWithoutCallingBack) {
    LoopbackServer server;
    // Declared outside the block because both callbacks hold its address and the client must go
    // first.
    Reply reply;
    {
        HttpClient client;
        client.send(MakeRequest(server.url("/slow"), "SLOW", &reply));
        client.send(MakeRequest(server.url("/echo"), "FAST", &reply));
        // When the client is destroyed, FAST is finished but not delivered and SLOW is still in
        // flight, since its gate opens only with the server. Both kinds must be dropped in
        // silence.
        ASSERT_TRUE(client.waitForReady(1, 20s));
    }
    EXPECT_FALSE(reply.called);
}

}  // namespace
