#include "platform/core/Settings.h"

#include <sqlite3.h>
#include <sys/stat.h>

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

void SettingsStore::close() {
    for (sqlite3_stmt*& st : statements_) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    // An open Batch ends here uncommitted and pending writes are dropped, as a
    // killed process would leave them.
    if (db_) sqlite3_close(db_);
    inTransaction_ = false;
    batchFailed_ = false;
    pending_.clear();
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

}  // namespace

bool SettingsStore::openDb(const std::string& path, OpenFailure* failure, std::string* why) {
    auto failed = [&](sqlite3* db, OpenFailure f, const std::string& reason) {
        if (failure) *failure = f;
        if (why) *why = reason;
        if (db) sqlite3_close_v2(db);  // closes once a statement still open is finalized
        return false;
    };
    if (failure) *failure = OpenFailure::None;
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return failed(db, IsDamage(rc & 0xff) ? OpenFailure::Damaged : OpenFailure::Other, reason);
    }
    // Opening waits for another process's lock a little; writes later do not.
    sqlite3_busy_timeout(db, 2000);
    bool ok = Exec(db, "PRAGMA journal_mode=WAL;") && Exec(db, "PRAGMA synchronous=FULL;") &&
              Exec(db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);");
    if (!ok) {
        int code = sqlite3_errcode(db) & 0xff;
        OpenFailure f = code == SQLITE_BUSY || code == SQLITE_LOCKED ? OpenFailure::Busy
                        : IsDamage(code)                             ? OpenFailure::Damaged
                                                                     : OpenFailure::Other;
        return failed(db, f, sqlite3_errmsg(db));
    }
    if (path != ":memory:") {
        Stmt check(db, "PRAGMA quick_check;");
        const unsigned char* answer = nullptr;
        int step = check.s ? sqlite3_step(check.s) : SQLITE_ERROR;
        if (step == SQLITE_ROW) answer = sqlite3_column_text(check.s, 0);
        if (!answer || std::string(reinterpret_cast<const char*>(answer)) != "ok") {
            int code = sqlite3_errcode(db) & 0xff;
            // A check that answered (not "ok") found damage; one that could not run says why.
            OpenFailure f = answer || IsDamage(code)                       ? OpenFailure::Damaged
                            : code == SQLITE_BUSY || code == SQLITE_LOCKED ? OpenFailure::Busy
                                                                           : OpenFailure::Other;
            return failed(db, f, answer ? reinterpret_cast<const char*>(answer) : sqlite3_errmsg(db));
        }
        if (sqlite3_db_readonly(db, "main") == 1)
            return failed(db, OpenFailure::Other, "the file is read-only");
    }
    sqlite3_busy_timeout(db, kWriteWaitMs);
    close();
    db_ = db;
    path_ = path;
    return true;
}

bool SettingsStore::open(const std::string& path) {
    openError_.clear();
    movedAside_.clear();
    OpenFailure failure = OpenFailure::None;
    std::string why;
    if (openDb(path, &failure, &why)) return true;
    if (failure == OpenFailure::Busy) {
        // In use by another process: not corrupt, so leave it where it is.
        Log("settings store %s is busy; using memory", path.c_str());
        openInMemory();
        return false;
    }
    if (failure != OpenFailure::Damaged) {
        // A full disk, a permission, an I/O error: the file may be sound.
        openError_ = why.empty() ? std::string("unknown error") : why;
        Log("settings store %s cannot be opened (%s); left as it is, using memory", path.c_str(),
            why.c_str());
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
    if (openDb(path)) return true;
    Log("settings store %s cannot be created; using memory", path.c_str());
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
    if (b != batch_.end() && batchFailed_) return &b->second;
    auto p = pending_.find(key);
    return p != pending_.end() ? &p->second : nullptr;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    if (const Write* w = unwritten(key)) return *w ? **w : defaultValue;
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

void SettingsStore::noteFailure(const char* what) {
    ++failures_;
    Log("settings store: %s failed (%s); %zu writes kept pending", what, db_ ? sqlite3_errmsg(db_) : "closed",
        pending_.size());
    if (failures_ >= kFailuresBeforeNotice && !told_) {
        told_ = true;
        MessageBox("The game cannot be saved right now. It keeps your progress and tries again.", "Error");
    }
}

bool SettingsStore::writePending() {
    if (pending_.empty()) return true;
    if (!Exec(db_, "BEGIN IMMEDIATE;")) {
        noteFailure("write of pending entries");
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : pending_) ok = ok && apply(key, value);
    if (ok && Exec(db_, "COMMIT;")) {
        pending_.clear();
        failures_ = 0;
        return true;
    }
    if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK;");
    noteFailure("write of pending entries");
    return false;
}

void SettingsStore::put(const std::string& key, const Write& value) {
    if (inTransaction_ || batchDepth_ > 0) {
        batch_[key] = value;
        if (inTransaction_ && !batchFailed_ && !apply(key, value)) batchFailed_ = true;
        return;
    }
    if (pending_.empty()) {
        if (apply(key, value)) {
            failures_ = 0;
            return;
        }
        pending_[key] = value;
        noteFailure(("write of " + key).c_str());
        return;
    }
    pending_[key] = value;
    writePending();
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    if (db_) put(key, value);
}

bool SettingsStore::hasKey(const std::string& key) const {
    if (const Write* w = unwritten(key)) return w->has_value();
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
    if (pending_.empty() && !batchFailed_) return keys;
    // With the writes the file does not hold yet.
    std::map<std::string, bool> present;
    for (const std::string& k : keys) present[k] = true;
    for (const auto& [k, v] : pending_) present[k] = v.has_value();
    if (batchFailed_)
        for (const auto& [k, v] : batch_) present[k] = v.has_value();
    keys.clear();
    for (const auto& [k, here] : present)
        if (here) keys.push_back(k);
    return keys;
}

void SettingsStore::flush() {
    // Every commit is already on disk (synchronous=FULL): a checkpoint here
    // would cost two more syncs a save and one more for the log's restart.
    // What flush still does is make the writes kept pending.
    if (inTransaction_ || batchDepth_ > 0) {
        flushPending_ = true;  // after the commit
        return;
    }
    if (db_) writePending();
}

void SettingsStore::beginBatch() {
    if (batchDepth_++ > 0 || !db_) return;
    batch_.clear();
    inTransaction_ = Exec(db_, "BEGIN IMMEDIATE;");
    batchFailed_ = !inTransaction_;
    // Without the transaction the scope's writes stay pending until it ends.
    if (!inTransaction_) {
        Log("settings store: batch not started (%s)", sqlite3_errmsg(db_));
        return;
    }
    // Earlier writes that could not be made commit with this scope.
    for (const auto& [key, value] : pending_)
        if (!apply(key, value)) batchFailed_ = true;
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
        pending_.clear();
        failures_ = 0;
    } else {
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK;");
        // Nothing of the scope is in the file: all of it waits, together with
        // what was pending before, and is retried in one transaction.
        for (auto& [key, value] : batch_) pending_[key] = value;
        batch_.clear();
        batchFailed_ = false;
        noteFailure("batch commit");
    }
    batch_.clear();
    batchFailed_ = false;
    flushPending_ = false;
}

}  // namespace engine
