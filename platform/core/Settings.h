#pragma once
// The persistent key-value settings store, backed by SQLite.
//
// Every set is written in its own transaction, so a process killed at any
// point leaves each entry either as before or as after; a commit is durable
// when it returns (one sync of the write-ahead log). flush() is kept as the
// durability barrier callers name: it hands the writes kept pending (below)
// to the retry thread; the log is checkpointed by SQLite itself as it grows.
// A Batch scope gathers every write made while it lives into one transaction
// committed (one sync) when the outermost scope ends: a kill leaves all of
// them as before or all as after. Scopes nest; an inner one joins the outer.
//
// Opening checks the whole file (integrity check: pages, records and that
// the key index matches them). A file that SQLite reports as damaged (not a
// database, corrupt, failing the check), or one that holds no store at all
// when the caller says one was made before (an emptied file), is renamed
// aside (<file>.corrupt-<epoch>) with a log line and a fresh store is
// started; nothing is deleted. Any other failure to open (in use by another
// process, a full disk, no permission, an I/O error, a read-only file, a
// symbolic link in the file's place) leaves every file as it is: open()
// fails with openError() set and the store runs in memory.
//
// A write never waits on the caller's thread: one that cannot be made (the
// store busy with another process, disk full, I/O error) stays pending in
// memory at once, is read back by the getters, and is retried on a thread of
// the store's own, all pending ones in one transaction; while any is pending
// later writes and Batch scopes join them there. After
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

    // How long the retry thread waits for another process's lock per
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
    // Writes (and removals) not yet in the file.
    std::size_t pendingCount() const;
    // Failed attempts to write in a row (0 once a write was made).
    int failedAttempts() const { return failures_.load(); }
    // Waits until nothing is pending (the retry thread tries at once), at
    // most the given time; true when nothing is.
    bool waitForWrites(std::chrono::milliseconds timeout);
    void openInMemory();
    void close();
    const std::string& path() const { return path_; }

    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;
    void removeKey(const std::string& key);
    std::vector<std::string> allKeys() const;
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

    bool openDb(const std::string& path, bool existingStore = false, OpenFailure* failure = nullptr,
                std::string* why = nullptr);
    // The store's statements, prepared once per open file.
    enum Statement { kGet, kSet, kHas, kRemove, kStatementCount };
    sqlite3_stmt* statement(Statement which) const;
    mutable sqlite3_stmt* statements_[kStatementCount] = {};
    void beginBatch();
    void endBatch();
    // One write or removal in the file; false when it failed.
    bool apply(const std::string& key, const Write& value);
    // A write outside a Batch: made at once, or kept pending.
    void put(const std::string& key, const Write& value);
    // The write made in this run that the file does not hold yet, if any.
    // The caller holds mutex_.
    const Write* unwritten(const std::string& key) const;
    // Counts a failed attempt and logs it (any thread).
    void noteFailure(const char* what, const char* error);
    // On the caller's thread: the notice once writes keep failing.
    void tellIfFailing();
    // Hands the pending writes to the retry thread (mutex_ held).
    void wakeRetry();
    void retryLoop();
    void stopRetry();

    sqlite3* db_ = nullptr;
    int batchDepth_ = 0;
    bool inTransaction_ = false;          // the outermost Batch's BEGIN succeeded
    bool batchFailed_ = false;            // a write of the open Batch failed (or it did not begin)
    bool batchDeferred_ = false;          // the open Batch joins the pending writes
    bool flushPending_ = false;           // a flush asked for inside a Batch
    std::map<std::string, Write> batch_;  // the open Batch's writes, not committed
    bool told_ = false;                   // the player was told saves fail
    std::string path_;
    std::string openError_;
    std::string movedAside_;

    // Shared with the retry thread, under mutex_. While pending_ holds
    // anything only the retry thread writes to the file.
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<std::string, Write> pending_;  // not in the file
    std::uint64_t pendingVersion_ = 0;      // raised by every change of pending_
    std::atomic<int> failures_{0};          // failed attempts in a row
    bool retryNow_ = false;                 // try without the pause
    bool stopRetry_ = false;
    std::thread retry_;
};

}  // namespace engine
