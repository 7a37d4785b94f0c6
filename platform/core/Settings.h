#pragma once
// The persistent key-value settings store, backed by SQLite.
//
// Every set is written in its own transaction, so a process killed at any
// point leaves each entry either as before or as after; a commit is durable
// when it returns (one sync of the write-ahead log). flush() is kept as the
// durability barrier callers name: nothing is pending after a set, and the
// log is checkpointed by SQLite itself as it grows, not at every save.
// A Batch scope gathers every write made while it lives into one transaction
// committed (one sync) when the outermost scope ends: a kill leaves all of
// them as before or all as after. Scopes nest; an inner one joins the outer.
// A file that cannot be opened or is corrupt is renamed aside
// (<file>.corrupt-<epoch>) with a log line and a fresh store is started;
// nothing is deleted. A file locked by another process is left alone and the
// store runs in memory.

#include <memory>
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

    // Opens (or creates) the store file. Returns false only when even a fresh
    // store could not be created (then the store stays in memory).
    bool open(const std::string& path);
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
        explicit Batch(SettingsStore& store = SettingsStore::instance()) : store_(store) { store_.beginBatch(); }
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
    bool openDb(const std::string& path, bool* busy = nullptr);
    // The store's statements, prepared once per open file.
    enum Statement { kGet, kSet, kHas, kRemove, kStatementCount };
    sqlite3_stmt* statement(Statement which) const;
    mutable sqlite3_stmt* statements_[kStatementCount] = {};
    void beginBatch();
    void endBatch();
    sqlite3* db_ = nullptr;
    int batchDepth_ = 0;
    bool inTransaction_ = false;  // the outermost Batch's BEGIN succeeded
    bool flushPending_ = false;   // a flush asked for inside a Batch
    std::string path_;
};

}  // namespace engine
