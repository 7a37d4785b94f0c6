#include "platform/core/Settings.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
};

bool FileExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    if (!store.db_) store.openInMemory();
    return store;
}

SettingsStore::~SettingsStore() {
    close();
}

void SettingsStore::stopRetry() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRetry_ = true;
    }
    wake_.notify_all();
    if (retry_.joinable()) retry_.join();
    stopRetry_ = false;
}

void SettingsStore::close() {
    // Pending writes are dropped, as a killed process would leave them.
    stopRetry();
    for (sqlite3_stmt*& st : statements_) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    // An open Batch ends here uncommitted.
    if (db_) sqlite3_close(db_);
    inTransaction_ = false;
    batchFailed_ = false;
    batchDeferred_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.clear();
        ++pendingVersion_;
        retryNow_ = false;
    }
    idle_.notify_all();
    batch_.clear();
    failures_ = 0;
    db_ = nullptr;
    path_.clear();
}

namespace {

// A failure that means the file itself is damaged (as opposed to a disk, a
// permission or a lock that stops us from using a sound file).
bool IsDamage(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

bool IsSymlink(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// One text answer of a statement; nullopt when it gives none.
std::optional<std::string> Answer(sqlite3* db, const char* sql) {
    Stmt st(db, sql);
    if (!st.s || sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(st.s, 0);
    return text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt;
}

}  // namespace

bool SettingsStore::openDb(const std::string& path, bool existingStore, OpenFailure* failure,
                           std::string* why) {
    auto failed = [&](sqlite3* db, OpenFailure f, const std::string& reason) {
        if (failure) *failure = f;
        if (why) *why = reason;
        if (db) sqlite3_close_v2(db);  // closes once a statement still open is finalized
        return false;
    };
    if (failure) *failure = OpenFailure::None;
    const bool file = path != ":memory:";
    // Never through a link planted in the file's place.
    if (file && IsSymlink(path)) return failed(nullptr, OpenFailure::Other, "the file is a symbolic link");
    for (const char* side : {"-wal", "-shm", "-journal"})
        if (file && IsSymlink(path + side))
            return failed(nullptr, OpenFailure::Other, "its " + (path + side) + " is a symbolic link");
    const bool existed = file && FileExists(path);
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return failed(db, IsDamage(rc & 0xff) ? OpenFailure::Damaged : OpenFailure::Other, reason);
    }
    auto codeFailure = [&](int code) {
        code &= 0xff;
        return code == SQLITE_BUSY || code == SQLITE_LOCKED ? OpenFailure::Busy
               : IsDamage(code)                             ? OpenFailure::Damaged
                                                            : OpenFailure::Other;
    };
    auto reasonOf = [&](OpenFailure f) {
        return f == OpenFailure::Busy ? std::string("it is in use by another process")
                                      : std::string(sqlite3_errmsg(db));
    };
    // Opening waits for another process's lock a little; writes later do not.
    sqlite3_busy_timeout(db, 2000);
    if (existed && existingStore) {
        // A store was made here before: a file without its table was emptied.
        std::optional<std::string> tables = Answer(db, "SELECT count(*) FROM sqlite_master;");
        if (!tables) {
            OpenFailure f = codeFailure(sqlite3_errcode(db));
            return failed(db, f, reasonOf(f));
        }
        if (*tables == "0") return failed(db, OpenFailure::Damaged, "the file holds no store");
    }
    // A new file is made without a sync at each step, then made durable at
    // once: the table is checkpointed into the file, which is synced.
    const bool fresh = file && !existed;
    bool ok = (!fresh || Exec(db, "PRAGMA synchronous=OFF;")) && Exec(db, "PRAGMA journal_mode=WAL;") &&
              Exec(db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);") &&
              Exec(db, "PRAGMA synchronous=FULL;") && (!fresh || Exec(db, "PRAGMA wal_checkpoint(FULL);"));
    if (!ok) {
        OpenFailure f = codeFailure(sqlite3_errcode(db));
        return failed(db, f, reasonOf(f));
    }
    if (file) {
        // The whole check, not the quick one: it also finds a key index that
        // no longer matches the records (a flipped bit in a key).
        std::optional<std::string> answer = Answer(db, "PRAGMA integrity_check(1);");
        if (!answer || *answer != "ok") {
            // A check that answered (not "ok") found damage; one that could not run says why.
            OpenFailure f = answer ? OpenFailure::Damaged : codeFailure(sqlite3_errcode(db));
            return failed(db, f, answer ? *answer : reasonOf(f));
        }
        if (sqlite3_db_readonly(db, "main") == 1)
            return failed(db, OpenFailure::Other, "the file is read-only");
    }
    // The caller's thread never waits for another process's lock.
    sqlite3_busy_timeout(db, 0);
    close();
    db_ = db;
    path_ = path;
    return true;
}

bool SettingsStore::open(const std::string& path, bool existingStore) {
    openError_.clear();
    movedAside_.clear();
    OpenFailure failure = OpenFailure::None;
    std::string why;
    if (openDb(path, existingStore, &failure, &why)) return true;
    if (failure != OpenFailure::Damaged) {
        // In use, a full disk, a permission, an I/O error: the file may be sound.
        openError_ = why.empty() ? std::string("unknown error") : why;
        Log("settings store %s cannot be opened (%s); left as it is, using memory", path.c_str(),
            openError_.c_str());
        openInMemory();
        return false;
    }
    // A name not in use, so an earlier copy set aside is never replaced.
    std::string aside = path + ".corrupt-" + std::to_string(WallClock::now());
    for (int n = 1; FileExists(aside) || FileExists(aside + "-wal"); ++n)
        aside = path + ".corrupt-" + std::to_string(WallClock::now()) + "-" + std::to_string(n);
    Log("settings store %s is damaged (%s); moved aside to %s", path.c_str(), why.c_str(), aside.c_str());
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        Log("settings store: could not move %s aside", path.c_str());
    } else {
        movedAside_ = aside;
    }
    std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    std::rename((path + "-shm").c_str(), (aside + "-shm").c_str());
    if (openDb(path, false, nullptr, &why)) return true;
    openError_ = "a fresh store cannot be made: " + why;
    Log("settings store %s cannot be created (%s); using memory", path.c_str(), why.c_str());
    openInMemory();
    return false;
}

void SettingsStore::openInMemory() {
    close();
    openDb(":memory:");
    path_.clear();
}

sqlite3_stmt* SettingsStore::statement(Statement which) const {
    static const char* const kSql[kStatementCount] = {
        "SELECT value FROM settings WHERE key=?1;",
        "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET "
        "value=excluded.value;",
        "SELECT 1 FROM settings WHERE key=?1;",
        "DELETE FROM settings WHERE key=?1;",
    };
    if (!db_) return nullptr;
    sqlite3_stmt*& st = statements_[which];
    if (!st &&
        sqlite3_prepare_v3(db_, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    return st;
}

namespace {
// Resets a reused statement when the call is done with it.
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
};
}  // namespace

const SettingsStore::Write* SettingsStore::unwritten(const std::string& key) const {
    auto b = batch_.find(key);
    if (b != batch_.end() && (batchFailed_ || batchDeferred_)) return &b->second;
    auto p = pending_.find(key);
    return p != pending_.end() ? &p->second : nullptr;
}

std::size_t SettingsStore::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const Write* w = unwritten(key)) return *w ? **w : defaultValue;
    }
    sqlite3_stmt* st = statement(kGet);
    if (!st) return defaultValue;
    Reset done{st};
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_ROW) return defaultValue;
    const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    int n = sqlite3_column_bytes(st, 0);
    return v ? std::string(v, static_cast<size_t>(n)) : std::string();
}

bool SettingsStore::apply(const std::string& key, const Write& value) {
    sqlite3_stmt* st = statement(value ? kSet : kRemove);
    if (!st) return false;
    Reset done{st};
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) sqlite3_bind_text(st, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
    return sqlite3_step(st) == SQLITE_DONE;
}

void SettingsStore::noteFailure(const char* what, const char* error) {
    ++failures_;
    Log("settings store: %s failed (%s); %zu writes kept pending", what, error, pendingCount());
}

void SettingsStore::tellIfFailing() {
    if (failures_ >= kFailuresBeforeNotice && !told_) {
        told_ = true;
        MessageBox("The game cannot be saved right now. It keeps your progress and tries again.", "Error");
    }
}

void SettingsStore::wakeRetry() {
    ++pendingVersion_;
    if (!retry_.joinable()) retry_ = std::thread([this] { retryLoop(); });
    wake_.notify_one();
}

void SettingsStore::retryLoop() {
    // A connection of this thread's own; SQLite keeps each to one thread here.
    sqlite3* db = nullptr;
    int pauseMs = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    const std::string path = path_;
    for (;;) {
        auto ready = [&] { return stopRetry_ || (!pending_.empty() && (pauseMs == 0 || retryNow_)); };
        if (pauseMs > 0)
            wake_.wait_for(lock, std::chrono::milliseconds(pauseMs), ready);
        else
            wake_.wait(lock, ready);
        if (stopRetry_) break;
        if (pending_.empty()) continue;
        retryNow_ = false;
        const std::map<std::string, Write> writes = pending_;
        const std::uint64_t version = pendingVersion_;
        lock.unlock();

        std::string error;
        bool ok = false;
        if (!db) {
            int rc =
                sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_busy_timeout(db, kRetryWaitMs);
                Exec(db, "PRAGMA synchronous=FULL;");
            } else {
                error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
                sqlite3_close(db);
                db = nullptr;
            }
        }
        if (db && Exec(db, "BEGIN IMMEDIATE;")) {
            ok = true;
            for (const auto& [key, value] : writes) {
                Stmt st(db, value ? "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO "
                                    "UPDATE SET value=excluded.value;"
                                  : "DELETE FROM settings WHERE key=?1;");
                if (!st.s) {
                    ok = false;
                    break;
                }
                sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                if (value)
                    sqlite3_bind_text(st.s, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
                if (sqlite3_step(st.s) != SQLITE_DONE) {
                    ok = false;
                    break;
                }
            }
            ok = ok && Exec(db, "COMMIT;");
            if (!ok) error = sqlite3_errmsg(db);
            if (!ok && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK;");
        } else if (db) {
            error = sqlite3_errmsg(db);
        }

        lock.lock();
        if (ok) {
            pauseMs = 0;
            failures_ = 0;
            if (pendingVersion_ == version) {
                pending_.clear();
            } else {
                // Changed meanwhile: what was written goes, newer values stay.
                for (const auto& [key, value] : writes) {
                    auto it = pending_.find(key);
                    if (it != pending_.end() && it->second == value) pending_.erase(it);
                }
            }
            if (pending_.empty()) idle_.notify_all();
        } else {
            pauseMs = pauseMs == 0 ? kRetryPauseMs : std::min(pauseMs * 2, kRetryPauseMaxMs);
            lock.unlock();
            noteFailure("write of pending entries", error.c_str());
            lock.lock();
        }
    }
    lock.unlock();
    if (db) sqlite3_close(db);
}

bool SettingsStore::waitForWrites(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pending_.empty()) return true;
    retryNow_ = true;
    wake_.notify_one();
    return idle_.wait_for(lock, timeout, [this] { return pending_.empty(); });
}

void SettingsStore::put(const std::string& key, const Write& value) {
    if (inTransaction_ || batchDepth_ > 0) {
        batch_[key] = value;
        if (inTransaction_ && !batchFailed_ && !apply(key, value)) batchFailed_ = true;
        return;
    }
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pending_.empty()) {
            // The retry thread owns the file until the pending writes are made.
            pending_[key] = value;
            wakeRetry();
            queued = true;
        }
    }
    if (!queued) {
        if (apply(key, value)) {
            failures_ = 0;
            return;
        }
        const std::string error = sqlite3_errmsg(db_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_[key] = value;
            wakeRetry();
        }
        noteFailure(("write of " + key).c_str(), error.c_str());
    }
    tellIfFailing();
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    if (db_) put(key, value);
}

bool SettingsStore::hasKey(const std::string& key) const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const Write* w = unwritten(key)) return w->has_value();
    }
    sqlite3_stmt* st = statement(kHas);
    if (!st) return false;
    Reset done{st};
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return sqlite3_step(st) == SQLITE_ROW;
}

void SettingsStore::removeKey(const std::string& key) {
    if (db_) put(key, std::nullopt);
}

std::vector<std::string> SettingsStore::allKeys() const {
    std::vector<std::string> keys;
    if (!db_) return keys;
    Stmt st(db_, "SELECT key FROM settings ORDER BY key;");
    while (st.s && sqlite3_step(st.s) == SQLITE_ROW)
        if (const unsigned char* k = sqlite3_column_text(st.s, 0))
            keys.emplace_back(reinterpret_cast<const char*>(k));
    std::lock_guard<std::mutex> lock(mutex_);
    const bool batchUnwritten = batchFailed_ || batchDeferred_;
    if (pending_.empty() && !batchUnwritten) return keys;
    // With the writes the file does not hold yet.
    std::map<std::string, bool> present;
    for (const std::string& k : keys) present[k] = true;
    for (const auto& [k, v] : pending_) present[k] = v.has_value();
    if (batchUnwritten)
        for (const auto& [k, v] : batch_) present[k] = v.has_value();
    keys.clear();
    for (const auto& [k, here] : present)
        if (here) keys.push_back(k);
    return keys;
}

void SettingsStore::flush() {
    // Every commit is already on disk (synchronous=FULL): a checkpoint here
    // would cost two more syncs a save and one more for the log's restart.
    // What flush still does is hand the writes kept pending to the retry
    // thread, at once.
    if (inTransaction_ || batchDepth_ > 0) {
        flushPending_ = true;  // after the commit
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pending_.empty()) {
            retryNow_ = true;
            wake_.notify_one();
        }
    }
    tellIfFailing();
}

void SettingsStore::beginBatch() {
    if (batchDepth_++ > 0 || !db_) return;
    batch_.clear();
    // While writes are pending the scope's writes join them (one transaction
    // on the retry thread), so nothing overtakes them.
    batchDeferred_ = pendingCount() > 0;
    if (batchDeferred_) {
        inTransaction_ = false;
        batchFailed_ = false;
        return;
    }
    inTransaction_ = Exec(db_, "BEGIN IMMEDIATE;");
    batchFailed_ = !inTransaction_;
    // Without the transaction the scope's writes stay pending until it ends.
    if (!inTransaction_) Log("settings store: batch not started (%s)", sqlite3_errmsg(db_));
}

void SettingsStore::endBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    if (!db_) {
        inTransaction_ = false;
        return;
    }
    const bool began = inTransaction_;
    inTransaction_ = false;
    bool committed = began && !batchFailed_ && Exec(db_, "COMMIT;");
    if (committed) {
        failures_ = 0;
    } else {
        std::string error = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK;");
        // Nothing of the scope is in the file: all of it waits, together with
        // what was pending before, and is retried in one transaction.
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& [key, value] : batch_) pending_[key] = value;
            if (!pending_.empty()) wakeRetry();
        }
        if (!batchDeferred_) noteFailure("batch commit", error.c_str());
    }
    batch_.clear();
    batchFailed_ = false;
    batchDeferred_ = false;
    flushPending_ = false;
    tellIfFailing();
}

}  // namespace engine
