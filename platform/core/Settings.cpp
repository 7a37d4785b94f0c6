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

namespace {
std::atomic<bool> g_made{false};
}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    if (!store.db_) store.openInMemory();
    g_made.store(true, std::memory_order_relaxed);
    return store;
}

bool SettingsStore::made() {
    return g_made.load(std::memory_order_relaxed);
}

SettingsStore::~SettingsStore() {
    close();
}

void SettingsStore::stopWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopWriter_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    stopWriter_ = false;
}

void SettingsStore::close() {
    // What was handed is tried first; what failed is dropped, as a killed
    // process would leave it.
    settle();
    stopWriter();
    for (sqlite3_stmt*& st : statements_) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    // An open Batch ends here unwritten.
    if (db_) sqlite3_close(db_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.clear();
        inflight_.clear();
        tried_ = handed_;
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
    if (batchDepth_ > 0) {
        auto b = batch_.find(key);
        if (b != batch_.end()) return &b->second;
    }
    auto p = pending_.find(key);
    if (p != pending_.end()) return &p->second;
    auto f = inflight_.find(key);
    return f != inflight_.end() ? &f->second : nullptr;
}

void SettingsStore::settle() const {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t want = handed_;
    if (tried_ >= want) return;
    retryNow_ = true;
    wake_.notify_one();
    idle_.wait(lock, [&] { return tried_ >= want; });
}

std::size_t SettingsStore::pendingCount() const {
    settle();
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = pending_.size();
    for (const auto& entry : inflight_) n += pending_.count(entry.first) ? 0 : 1;
    return n;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    {
        // A write not in the file yet answers; one that left these maps is
        // in the file already (it is committed before it leaves).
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

void SettingsStore::noteFailure(const char* what, const char* error, std::size_t pending) {
    ++failures_;
    Log("settings store: %s failed (%s); %zu writes kept pending", what, error, pending);
}

void SettingsStore::tellIfFailing() {
    if (failures_ >= kFailuresBeforeNotice && !told_) {
        told_ = true;
        MessageBox("The game cannot be saved right now. It keeps your progress and tries again.", "Error");
    }
}

void SettingsStore::hand(Writes&& writes) {
    if (writes.empty()) return;
    if (!filed()) {
        // In memory: made at once, a Batch's writes in one transaction.
        const bool several = writes.size() > 1;
        bool ok = !several || Exec(db_, "BEGIN;");
        for (auto it = writes.begin(); ok && it != writes.end(); ++it) ok = apply(it->first, it->second);
        ok = ok && (!several || Exec(db_, "COMMIT;"));
        if (!ok) {
            const std::string error = sqlite3_errmsg(db_);
            if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK;");
            noteFailure("write in memory", error.c_str(), 0);
        }
        writes.clear();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.empty()) {
            pending_.swap(writes);
        } else {
            // Later values replace earlier ones; all of them go in one transaction.
            for (auto& [key, value] : writes) pending_[key] = std::move(value);
        }
        ++handed_;
        if (!writer_.joinable()) writer_ = std::thread([this] { writeLoop(); });
    }
    wake_.notify_one();
    writes.clear();
}

namespace {

// The store thread's connection and its two statements.
struct WriterDb {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::string error;

    ~WriterDb() { close(); }
    void close() {
        sqlite3_finalize(set);
        sqlite3_finalize(remove);
        if (db) sqlite3_close(db);
        db = nullptr;
        set = remove = nullptr;
    }
    bool open() {
        if (db) return true;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, SettingsStore::kRetryWaitMs);
            rc = Exec(db, "PRAGMA synchronous=FULL;") ? SQLITE_OK : SQLITE_ERROR;
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db,
                                    "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO "
                                    "UPDATE SET value=excluded.value;",
                                    -1, SQLITE_PREPARE_PERSISTENT, &set, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db, "DELETE FROM settings WHERE key=?1;", -1, SQLITE_PREPARE_PERSISTENT,
                                    &remove, nullptr);
        if (rc == SQLITE_OK) return true;
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        close();
        return false;
    }
    bool step(sqlite3_stmt* st) {
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return done;
    }
    // Every write in one transaction; false (nothing made) when it failed.
    bool make(const std::map<std::string, std::optional<std::string>>& writes) {
        if (!open()) return false;
        if (!Exec(db, "BEGIN IMMEDIATE;")) {
            error = sqlite3_errmsg(db);
            return false;
        }
        bool ok = true;
        for (const auto& [key, value] : writes) {
            sqlite3_stmt* st = value ? set : remove;
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (value)
                sqlite3_bind_text(st, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
            if (!step(st)) {
                ok = false;
                break;
            }
        }
        ok = ok && Exec(db, "COMMIT;");
        if (!ok) {
            error = sqlite3_errmsg(db);
            if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK;");
        }
        return ok;
    }
};

}  // namespace

void SettingsStore::writeLoop() {
    // A connection of this thread's own; SQLite keeps each to one thread here.
    WriterDb writer;
    int pauseMs = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    writer.path = path_;
    for (;;) {
        auto ready = [&] { return stopWriter_ || (!pending_.empty() && (pauseMs == 0 || retryNow_)); };
        if (pauseMs > 0)
            wake_.wait_for(lock, std::chrono::milliseconds(pauseMs), ready);
        else
            wake_.wait(lock, ready);
        if (stopWriter_) break;
        if (pending_.empty()) continue;
        retryNow_ = false;
        inflight_.swap(pending_);
        const std::uint64_t covered = handed_;
        lock.unlock();

        writer.error.clear();
        const bool ok = writer.make(inflight_);
        Writes done;

        lock.lock();
        if (ok) {
            pauseMs = 0;
            failures_ = 0;
            done.swap(inflight_);
        } else {
            // Nothing of it is in the file: it waits with what was handed
            // meanwhile (newer values kept), to go in one transaction.
            pending_.merge(inflight_);
            done.swap(inflight_);
            pauseMs = pauseMs == 0 ? kRetryPauseMs : std::min(pauseMs * 2, kRetryPauseMaxMs);
        }
        tried_ = covered;
        const std::size_t left = pending_.size();
        lock.unlock();
        idle_.notify_all();
        done.clear();  // freed off the lock, on this thread (not the caller's)
        if (!ok) noteFailure("write of pending entries", writer.error.c_str(), left);
        lock.lock();
    }
}

bool SettingsStore::waitForWrites(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto none = [this] { return pending_.empty() && inflight_.empty(); };
    if (none()) return true;
    retryNow_ = true;
    wake_.notify_one();
    return idle_.wait_for(lock, timeout, none);
}

void SettingsStore::put(const std::string& key, Write&& value) {
    if (batchDepth_ > 0) {
        batch_[key] = std::move(value);
        return;
    }
    Writes one;
    one.emplace(key, std::move(value));
    hand(std::move(one));
    tellIfFailing();
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    if (db_) put(key, Write(value));
}

void SettingsStore::setStringForKey(const std::string& key, std::string&& value) {
    if (db_) put(key, Write(std::move(value)));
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
    // The file is read under the lock, so no write leaves the maps between
    // the read and the merge below.
    std::lock_guard<std::mutex> lock(mutex_);
    {
        Stmt st(db_, "SELECT key FROM settings ORDER BY key;");
        while (st.s && sqlite3_step(st.s) == SQLITE_ROW)
            if (const unsigned char* k = sqlite3_column_text(st.s, 0))
                keys.emplace_back(reinterpret_cast<const char*>(k));
    }
    const bool inBatch = batchDepth_ > 0 && !batch_.empty();
    if (pending_.empty() && inflight_.empty() && !inBatch) return keys;
    // With the writes the file does not hold yet, oldest first.
    std::map<std::string, bool> present;
    for (const std::string& k : keys) present[k] = true;
    for (const auto& [k, v] : inflight_) present[k] = v.has_value();
    for (const auto& [k, v] : pending_) present[k] = v.has_value();
    if (inBatch)
        for (const auto& [k, v] : batch_) present[k] = v.has_value();
    keys.clear();
    for (const auto& [k, here] : present)
        if (here) keys.push_back(k);
    return keys;
}

void SettingsStore::flush() {
    if (batchDepth_ > 0) return;  // the scope's end hands its writes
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
    if (batchDepth_++ > 0) return;
    batch_.clear();
}

void SettingsStore::endBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    if (db_) hand(std::move(batch_));
    batch_.clear();
    tellIfFailing();
}

}  // namespace engine
