#pragma once
// The desktop host application: every host method the game calls, registered
// by name and signature on the host class, answering as a desktop user would
// expect. State that must last lives in the profile folder:
//   host.json      languages, ids, consent, sign-in, notifications, scores,
//                  achievements, events, ranks (written atomically; only
//                  after a change, at most once every few seconds of game
//                  time, on a writer thread: save() writes it at once)
//   analytics.log  one "epoch<TAB>name<TAB>value" line per LogEvent, renamed
//                  to analytics.log.1 at 1 MiB; never written through a link
//   cloud.json     the cloud-save blob (written atomically)
//
// Install: DesktopHost host(options); host.loadTextTable(path);
// HostBridge::setBackend(&host); then call update(dt) once per frame step
// (sign-in and rewarded videos take game time) and watch quitRequested().
//
// Every answer can be scripted (scriptAnswer): a fixed answer replaces the
// method (a void method then does nothing), "default" restores it, "missing"
// makes the lookup fail. A few methods take script words of their own:
//   GetQuestResult N               the offer wall pays N gems, once
//   ShowVideoReward earn|fail|skip the outcome of the next rewarded video
// Calls are logged (name, arguments, answer) for dumps and tests; an argument
// or answer longer than the engine log's line is kept cut there, and the
// oldest calls are dropped past a count or a total of bytes. The save
// encoding ("Encode_data", unless scripted) is only counted: its texts are
// whole records, thirteen a save-all.
//
// Loading and saving use the engine's autoreleased values: drain the pool
// after constructing or destroying a host outside the frame loop.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/HostBridge.h"

namespace engine {

constexpr const char* kDesktopHostClassPath = "com/meru/emberfall1/Emberfall";
constexpr const char* kDesktopHostGetterName = "Get_Emberfall";

struct DesktopHostOptions {
    std::string profileDir;    // created when missing
    double videoSeconds = 3;   // length of a rewarded video, game time
    double signInSeconds = 1;  // game-service sign-in delay, game time
    // The account id the saved game holds, asked for only when host.json
    // has none (lost, unreadable, or an id that is not a text); used when it
    // is a plain id (IsPlainAccountId).
    std::function<std::string()> storedAccountId;
    std::string classPath = kDesktopHostClassPath;
    std::string getterName = kDesktopHostGetterName;
};

struct DesktopHostCall {
    HostCall call;
    std::optional<std::string> answer;  // nullopt: void or null
    bool scripted = false;
};

class DesktopHost : public RegistryHost {
  public:
    explicit DesktopHost(DesktopHostOptions options);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    const DesktopHostOptions& options() const { return options_; }

    // Text table: one JSON object of key -> text. False when unreadable.
    bool loadTextTable(const std::string& path);
    // The same in two steps: the file read and parsed (on any thread), then
    // its texts added.
    struct TextTable {
        bool read = false;  // the file could be read
        std::string error;  // why it does not parse ("" when it does)
        std::map<std::string, std::string> texts;
    };
    static TextTable ReadTextTable(const std::string& path);
    bool addTextTable(const std::string& path, TextTable table);
    void setText(const std::string& key, const std::string& text) { texts_[key] = text; }
    std::size_t textCount() const { return texts_.size(); }

    // Game time passes.
    void update(double dt);

    // Script a host answer (see above). False with *error for an unknown
    // method or a word a special method does not take.
    bool scriptAnswer(const std::string& method, const std::string& answer, std::string* error = nullptr);
    void clearScript();

    // "GoFinishClose" was called: the app wants to close.
    bool quitRequested() const { return quit_; }
    void clearQuitRequest() { quit_ = false; }

    // Writes host.json now, on the calling thread, after any write in
    // flight (call it when the app goes to the background and at quit).
    // Changes are also written by update() on the writer thread, coalesced.
    bool save();
    // Blocks until the writer thread has nothing left to write.
    void waitForWrites();
    // A change not yet handed to a writer.
    bool statePending() const { return dirty_; }
    // host.json writes made so far (either thread).
    std::size_t stateWrites() const { return writes_.load(); }

    // The call log, oldest first (the oldest are dropped past a limit).
    const std::deque<DesktopHostCall>& callLog() const { return log_; }
    std::vector<DesktopHostCall> callsTo(const std::string& name) const;
    void clearCallLog();
    // Calls answered without a log entry (the save encoding) since the log
    // was cleared.
    std::size_t unloggedCalls() const { return unlogged_; }
    // State lines then call lines, for `dump host`.
    std::string describe() const;

    // State, for tests and dumps.
    // The pending local notifications: scheduling one drops an older one of
    // the same text and those already due.
    struct Notification {
        std::int64_t due = 0;
        std::string seconds;
        std::string text;
    };
    const std::vector<Notification>& notifications() const { return notifications_; }
    bool signedIn() const { return signedIn_; }
    const std::string& googleId() const { return googleId_; }
    // An account id as the host keeps one: letters, digits, ".", "_", "-";
    // 1 to 64 of them.
    static bool IsPlainAccountId(const std::string& id);
    bool loadingShown() const { return loading_; }
    const std::vector<std::string>& openedUrls() const { return urls_; }
    std::string cloudPath() const;
    std::string analyticsPath() const;
    std::string statePath() const;

    bool hasMethod(const std::string& classPath, const std::string& name,
                   const std::string& signature) override;
    std::optional<std::string> callMethod(HostHandle self, const HostMethodInfo& m,
                                          const std::vector<std::string>& args) override;
    // The text is logged cut, as any argument, without a copy on the way.
    std::optional<std::string> callMethodWithText(HostHandle self, const HostMethodInfo& m,
                                                  const std::string& text) override;

  private:
    enum class VideoOutcome { Earn, Fail, Skip };
    // Every host method, by theme.
    void registerAll();
    void registerTextsAndDates();    // texts and locale, dates, the save encoding
    void registerLinksAndNotices();  // links, loading indicator, notifications, analytics, shares, close
    void registerIdsAndOfferWall();  // ids, consent and the offer wall
    void registerGameService();      // the game service: sign-in, scores, ranks, achievements, events
    void registerCloudSave();        // the cloud save
    void registerAdsAndVideo();      // ads and the rewarded video
    void load();
    // A host.json that cannot be read: moved to host.json.bad (.bad2, ...
    // when taken), its account id kept when readable, the player told.
    void keepDamagedState(const std::string& text);
    // host.json copied aside (host.json.bad, .bad2, ...) before its account
    // id is replaced; the path, or "" when it could not be.
    std::string copyStateAside();
    void changed() { dirty_ = true; }
    std::string stateText() const;
    // Writes text as host.json unless a newer version is already written.
    bool writeState(const std::string& text, std::uint64_t version);
    void writerLoop();
    // Hands the state to the writer thread now.
    void writeLater();
    void appendAnalytics(const std::string& name, const std::string& value) const;
    std::string makeId() const;

    DesktopHostOptions options_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, std::optional<std::string>> answers_;
    std::set<std::string> missing_;
    // Answers a call (scripted or by the method) and logs it.
    template <class Call>
    std::optional<std::string> answerAndLog(const HostMethodInfo& m, const Call& call,
                                            std::vector<std::string> loggedArgs);
    std::deque<DesktopHostCall> log_;
    std::size_t logBytes_ = 0;  // the texts kept in log_
    std::size_t dropped_ = 0;
    std::size_t unlogged_ = 0;
    // The method is the save encoding and no script answers it.
    bool answersUnlogged(const HostMethodInfo& m) const;
    bool quit_ = false;
    mutable bool analyticsRefused_ = false;

    // persisted
    std::string language_ = "en", languageDetail_ = "en", country_ = "US";
    std::string googleId_, userId_, dataOk_;
    bool signedIn_ = false;
    std::vector<Notification> notifications_;
    std::map<std::string, std::string> scores_;
    std::map<std::string, std::string> bestScores_;
    std::set<std::string> achievements_;
    std::map<std::string, int> events_;
    std::map<std::string, std::string> ranks_;

    // host.json writes: the newest text waits in pendingText_ for the writer
    // thread; writeMutex_ orders the file writes by version.
    bool dirty_ = false;
    double sinceWrite_ = 0;
    std::uint64_t version_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<std::pair<std::uint64_t, std::string>> pendingText_;
    bool writerBusy_ = false, stopWriter_ = false;
    std::thread writer_;
    std::mutex writeMutex_;
    std::uint64_t writtenVersion_ = 0;
    std::atomic<std::size_t> writes_{0};

    // this run only
    bool loading_ = false;
    bool loginDone_ = false;
    double signInLeft_ = -1;
    std::vector<std::string> urls_;
    std::vector<std::pair<std::string, std::string>> shares_;
    std::optional<std::string> questPayout_;
    bool cloudLoadStarted_ = false;
    VideoOutcome nextVideo_ = VideoOutcome::Earn;
    bool videoPlaying_ = false, videoFinished_ = false, videoEarned_ = false;
    VideoOutcome videoOutcome_ = VideoOutcome::Earn;
    double videoLeft_ = 0;
};

}  // namespace engine
