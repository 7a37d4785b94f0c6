#pragma once
// The persistent key-value settings store, backed by SQLite.
//
// Writes never touch the file on the caller's thread. Each set or removal
// outside a Batch, and each outermost Batch as a whole, is handed to the
// store's own thread, which makes everything handed so far in one
// transaction (one sync of the write-ahead log), in the order handed: a
// process killed at any point leaves the file as it was after some whole
// prefix of the handed writes, never part of a Batch. Until a write is in
// the file the getters answer it from memory, so a read always sees the
// writes made before it.
//
// settle() is the durability barrier: it returns once the store's thread has
// tried everything handed so far (each write is then in the file, or kept
// pending after a failure). Callers settle before the app goes to the
// background, before a cloud restore and at exit; close() and pendingCount()
// settle first. A Batch scope gathers every write made while it lives;
// scopes nest, an inner one joins the outer.
//
// Opening checks the whole file (integrity check: pages, records and that
// the key index matches them). A file that SQLite reports as damaged (not a
// database, corrupt, failing the check), or one that holds no store at all
// when the caller says one was made before (an emptied file), is renamed
// aside (<file>.corrupt-<epoch>) with a log line and a fresh store is
// started; nothing is deleted. Any other failure to open (in use by another
// process, a full disk, no permission, an I/O error, a read-only file, a
// symbolic link in the file's place) leaves every file as it is: open()
// fails with openError() set and the store runs in memory (where writes are
// made at once on the caller's thread, Batch scopes in one transaction).
//
// A write that cannot be made (the store busy with another process, disk
// full, I/O error) stays pending in memory and is retried by the store's
// thread, backing off, together with everything handed after it. After
// kFailuresBeforeNotice failed attempts in a row the player is told once (a
// message box, shown on the caller's thread with its next write or flush).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
  public:
    // The store the game uses. Until open()/openInMemory() is called it is an
    // in-memory store.
    static SettingsStore& instance();
    // Whether instance() was ever called: until then the store holds nothing
    // (each getter would answer its default), and asking does not make it.
    static bool made();

    // How long the store's thread waits for another process's lock per
    // attempt; after a failed attempt it waits from kRetryPauseMs, doubling,
    // up to kRetryPauseMaxMs before the next.
    static constexpr int kRetryWaitMs = 100;
    static constexpr int kRetryPauseMs = 50;
    static constexpr int kRetryPauseMaxMs = 1000;
    static constexpr int kFailuresBeforeNotice = 3;

    // Opens (or creates) the store file. Returns false when it could not be
    // opened for use (openError() says why; no file is touched) or even a
    // fresh store could not be created; the store then stays in memory.
    // existingStore: a store was made in this file before, so a file that
    // holds none (emptied) is damage, not a new store.
    bool open(const std::string& path, bool existingStore = false);
    // Why the last open() failed; "" when it opened (also after moving a
    // damaged file aside).
    const std::string& openError() const { return openError_; }
    // Where the last open() moved a damaged store; "" when it did not.
    const std::string& movedAsidePath() const { return movedAside_; }
    void clearMovedAside() { movedAside_.clear(); }
    // Writes (and removals) not in the file once everything handed so far
    // was tried (it settles first).
    std::size_t pendingCount() const;
    // Failed attempts to write in a row (0 once a write was made).
    int failedAttempts() const { return failures_.load(); }
    // Waits until everything handed so far was tried once: made, or kept
    // pending after a failure (a store that keeps failing is not waited
    // for beyond that attempt). Returns at once when nothing is in flight.
    void settle() const;
    // Waits until nothing is pending (the store's thread tries at once), at
    // most the given time; true when nothing is.
    bool waitForWrites(std::chrono::milliseconds timeout);
    void openInMemory();
    // Settles, then closes; what is still pending after a failure is dropped.
    void close();
    const std::string& path() const { return path_; }

    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    void setStringForKey(const std::string& key, const std::string& value);
    void setStringForKey(const std::string& key, std::string&& value);
    bool hasKey(const std::string& key) const;
    void removeKey(const std::string& key);
    std::vector<std::string> allKeys() const;
    // Retries the writes kept pending after a failure at once (they are
    // otherwise retried after a pause); tells the player when writes keep
    // failing. Inside a Batch it waits for the scope's end.
    void flush();

    class Batch {
      public:
        explicit Batch(SettingsStore& store = SettingsStore::instance()) : store_(store) {
            store_.beginBatch();
        }
        ~Batch() { store_.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        SettingsStore& store_;
    };
    // Open Batch scopes (0 outside any).
    int batchDepth() const { return batchDepth_; }

    SettingsStore() = default;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

  private:
    enum class OpenFailure { None, Busy, Damaged, Other };
    using Write = std::optional<std::string>;  // nullopt: a removal
    using Writes = std::map<std::string, Write>;

    bool openDb(const std::string& path, bool existingStore = false, OpenFailure* failure = nullptr,
                std::string* why = nullptr);
    // The statements of the caller's connection, prepared once per open file.
    enum Statement { kGet, kSet, kHas, kRemove, kStatementCount };
    sqlite3_stmt* statement(Statement which) const;
    mutable sqlite3_stmt* statements_[kStatementCount] = {};
    void beginBatch();
    void endBatch();
    // The store has a file (writes go to the store's thread).
    bool filed() const { return !path_.empty(); }
    // One write or removal through the caller's connection (in memory);
    // false when it failed.
    bool apply(const std::string& key, const Write& value);
    // A write outside a Batch; the Batch's writes at its end.
    void put(const std::string& key, Write&& value);
    void hand(Writes&& writes);
    // The write made in this run that the file does not hold yet, if any.
    // The caller holds mutex_.
    const Write* unwritten(const std::string& key) const;
    // Counts a failed attempt and logs it (any thread).
    void noteFailure(const char* what, const char* error, std::size_t pending);
    // On the caller's thread: the notice once writes keep failing.
    void tellIfFailing();
    void writeLoop();
    void stopWriter();

    sqlite3* db_ = nullptr;
    int batchDepth_ = 0;
    Writes batch_;       // the open Batch's writes, not handed yet
    bool told_ = false;  // the player was told saves fail
    std::string path_;
    std::string openError_;
    std::string movedAside_;

    // Shared with the store's thread, under mutex_. Only that thread writes
    // to the file.
    mutable std::mutex mutex_;
    mutable std::condition_variable wake_, idle_;
    Writes pending_;                 // handed, not taken by the store's thread yet (or failed)
    Writes inflight_;                // being made by the store's thread
    std::uint64_t handed_ = 0;       // raised by every hand-over
    std::uint64_t tried_ = 0;        // the hand-overs the last attempt covered
    std::atomic<int> failures_{0};   // failed attempts in a row
    mutable bool retryNow_ = false;  // try without the pause
    bool stopWriter_ = false;
    std::thread writer_;
};

}  // namespace engine
