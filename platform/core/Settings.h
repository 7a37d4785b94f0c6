#pragma once
// The persistent key-value settings store, backed by SQLite.
//
// Every set is written in its own transaction, so a process killed at any
// point leaves each entry either as before or as after; a commit is durable
// when it returns (one sync of the write-ahead log). flush() is kept as the
// durability barrier callers name: it makes the writes kept pending (below);
// the log is checkpointed by SQLite itself as it grows, not at every save.
// A Batch scope gathers every write made while it lives into one transaction
// committed (one sync) when the outermost scope ends: a kill leaves all of
// them as before or all as after. Scopes nest; an inner one joins the outer.
// A file that SQLite reports as damaged (not a database, corrupt, failing its
// quick check) is renamed aside (<file>.corrupt-<epoch>) with a log line and
// a fresh store is started; nothing is deleted. Any other failure to open (a
// full disk, no permission, an I/O error, a read-only file) leaves every file
// as it is: open() fails with openError() set and the store runs in memory.
// A file locked by another process is left alone and the store runs in
// memory too.
//
// A locked store never stalls the caller for long: a write waits at most
// kWriteWaitMs for the lock. A write that cannot be made (locked, disk full,
// I/O error) stays pending in memory, is read back by the getters, and is
// written with the next write or flush, all pending ones in one transaction;
// after kFailuresBeforeNotice failed attempts in a row the player is told
// once (a message box).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
  public:
    // The store the game uses. Until open()/openInMemory() is called it is an
    // in-memory store.
    static SettingsStore& instance();

    static constexpr int kWriteWaitMs = 5;
    static constexpr int kFailuresBeforeNotice = 3;

    // Opens (or creates) the store file. Returns false when it is in use by
    // another process, could not be opened (openError() says why; no file is
    // touched) or even a fresh store could not be created; the store then
    // stays in memory.
    bool open(const std::string& path);
    // Why the last open() failed without the file being damaged; "" when it
    // opened, was busy or was moved aside.
    const std::string& openError() const { return openError_; }
    // Where the last open() moved a damaged store; "" when it did not.
    const std::string& movedAsidePath() const { return movedAside_; }
    void clearMovedAside() { movedAside_.clear(); }
    // Writes (and removals) not yet in the file.
    std::size_t pendingCount() const { return pending_.size(); }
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

    bool openDb(const std::string& path, OpenFailure* failure = nullptr, std::string* why = nullptr);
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
    // Writes every pending entry in one transaction; false when they stay.
    bool writePending();
    // The write made in this run that the file does not hold yet, if any.
    const Write* unwritten(const std::string& key) const;
    void noteFailure(const char* what);
    sqlite3* db_ = nullptr;
    int batchDepth_ = 0;
    bool inTransaction_ = false;            // the outermost Batch's BEGIN succeeded
    bool batchFailed_ = false;              // a write of the open Batch failed (or it did not begin)
    bool flushPending_ = false;             // a flush asked for inside a Batch
    std::map<std::string, Write> pending_;  // not in the file
    std::map<std::string, Write> batch_;    // the open Batch's writes, not committed
    int failures_ = 0;                      // failed attempts in a row
    bool told_ = false;                     // the player was told saves fail
    std::string path_;
    std::string openError_;
    std::string movedAside_;
};

}  // namespace engine
