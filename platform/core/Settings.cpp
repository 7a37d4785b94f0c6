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

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    if (!store.db_) store.openInMemory();
    return store;
}

SettingsStore::~SettingsStore() { close(); }

void SettingsStore::close() {
    for (sqlite3_stmt*& st : statements_) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    // An open Batch ends here uncommitted, as a killed process would leave it.
    if (db_) sqlite3_close(db_);
    inTransaction_ = false;
    db_ = nullptr;
    path_.clear();
}

bool SettingsStore::openDb(const std::string& path, bool* busy) {
    if (busy) *busy = false;
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        if (db) sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    bool ok = Exec(db, "PRAGMA journal_mode=WAL;") && Exec(db, "PRAGMA synchronous=FULL;") &&
              Exec(db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);");
    if (ok && path != ":memory:") {
        Stmt check(db, "PRAGMA quick_check;");
        const unsigned char* answer = nullptr;
        ok = check.s && sqlite3_step(check.s) == SQLITE_ROW && (answer = sqlite3_column_text(check.s, 0)) &&
             std::string(reinterpret_cast<const char*>(answer)) == "ok";
    }
    if (!ok) {
        int code = sqlite3_errcode(db) & 0xff;
        if (busy) *busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        sqlite3_close(db);
        return false;
    }
    close();
    db_ = db;
    path_ = path;
    return true;
}

bool SettingsStore::open(const std::string& path) {
    bool busy = false;
    if (openDb(path, &busy)) return true;
    if (busy) {
        // In use by another process: not corrupt, so leave it where it is.
        Log("settings store %s is busy; using memory", path.c_str());
        openInMemory();
        return false;
    }
    // A name not in use, so an earlier copy set aside is never replaced.
    std::string aside = path + ".corrupt-" + std::to_string(WallClock::now());
    for (int n = 1; FileExists(aside) || FileExists(aside + "-wal"); ++n)
        aside = path + ".corrupt-" + std::to_string(WallClock::now()) + "-" + std::to_string(n);
    Log("settings store %s cannot be opened; moved aside to %s", path.c_str(), aside.c_str());
    if (std::rename(path.c_str(), aside.c_str()) != 0) Log("settings store: could not move %s aside", path.c_str());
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
        "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value;",
        "SELECT 1 FROM settings WHERE key=?1;",
        "DELETE FROM settings WHERE key=?1;",
    };
    if (!db_) return nullptr;
    sqlite3_stmt*& st = statements_[which];
    if (!st && sqlite3_prepare_v3(db_, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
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

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    sqlite3_stmt* st = statement(kGet);
    if (!st) return defaultValue;
    Reset done{st};
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_ROW) return defaultValue;
    const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    int n = sqlite3_column_bytes(st, 0);
    return v ? std::string(v, static_cast<size_t>(n)) : std::string();
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    sqlite3_stmt* st = statement(kSet);
    if (!st) return;
    Reset done{st};
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) Log("settings store: write of %s failed", key.c_str());
}

bool SettingsStore::hasKey(const std::string& key) const {
    sqlite3_stmt* st = statement(kHas);
    if (!st) return false;
    Reset done{st};
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return sqlite3_step(st) == SQLITE_ROW;
}

void SettingsStore::removeKey(const std::string& key) {
    sqlite3_stmt* st = statement(kRemove);
    if (!st) return;
    Reset done{st};
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_step(st);
}

std::vector<std::string> SettingsStore::allKeys() const {
    std::vector<std::string> keys;
    if (!db_) return keys;
    Stmt st(db_, "SELECT key FROM settings ORDER BY key;");
    while (st.s && sqlite3_step(st.s) == SQLITE_ROW)
        if (const unsigned char* k = sqlite3_column_text(st.s, 0)) keys.emplace_back(reinterpret_cast<const char*>(k));
    return keys;
}

void SettingsStore::flush() {
    // Every commit is already on disk (synchronous=FULL): a checkpoint here
    // would cost two more syncs a save and one more for the log's restart.
    if (inTransaction_) flushPending_ = true;  // after the commit
}

void SettingsStore::beginBatch() {
    if (batchDepth_++ > 0 || !db_) return;
    inTransaction_ = Exec(db_, "BEGIN IMMEDIATE;");
    // Without the transaction every set still commits on its own.
    if (!inTransaction_) Log("settings store: batch not started (%s)", sqlite3_errmsg(db_));
}

void SettingsStore::endBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    if (!inTransaction_ || !db_) {
        inTransaction_ = false;
        return;
    }
    inTransaction_ = false;
    if (!Exec(db_, "COMMIT;")) {
        Log("settings store: batch commit failed (%s); its writes are lost", sqlite3_errmsg(db_));
        Exec(db_, "ROLLBACK;");
    }
    flushPending_ = false;
}

}  // namespace engine
