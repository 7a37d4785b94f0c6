#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "support/FileHook.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LogCapture::instance().setEcho(false);
        LogCapture::instance().clear();
        std::string tmpl = (fs::temp_directory_path() / "ef-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        WallClock::useSystemClock();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) const { return (fs::path(dir) / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void Write(const std::string& path, const std::string& data) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    }
    std::string dir;
};

TEST_F(SettingsTest, ValuesPersistAcrossReopen) {
    const std::string path = file("store.db");
    {
        SettingsStore s;
        ASSERT_TRUE(s.open(path));
        EXPECT_EQ(s.getStringForKey("Money", "none"), "none");
        s.setStringForKey("Money", "{\"nCoin\":1}");
        s.setStringForKey("Energy", std::string("with\0nul", 8));
        s.setStringForKey("Money", "{\"nCoin\":2}");
        s.setStringForKey("Gone", "x");
        s.removeKey("Gone");
        s.flush();
        EXPECT_EQ(s.allKeys(), (std::vector<std::string>{"Energy", "Money"}));
    }
    SettingsStore s;
    ASSERT_TRUE(s.open(path));
    EXPECT_EQ(s.getStringForKey("Money"), "{\"nCoin\":2}");
    EXPECT_EQ(s.getStringForKey("Energy"), std::string("with\0nul", 8));
    EXPECT_FALSE(s.hasKey("Gone"));
    EXPECT_EQ(s.path(), path);

    SettingsStore memory;  // before open(): in memory only
    memory.openInMemory();
    memory.setStringForKey("k", "v");
    EXPECT_EQ(memory.getStringForKey("k"), "v");
    EXPECT_TRUE(memory.path().empty());
}

// Values long enough to span several pages, each naming its generation and
// key so that a torn or mixed write shows.
std::string Value(int gen, int key) {
    std::string head = "g" + std::to_string(gen) + "k" + std::to_string(key) + ":";
    return head + std::string(6000 + 331 * key, static_cast<char>('a' + gen % 26));
}

// Writes are made by the store's thread, key by key as handed; the child
// settles after each generation and then acknowledges its writes, so a kill
// comes at any point of the commits in between.
TEST_F(SettingsTest, ProcessKilledDuringSavesLeavesEveryEntryBeforeOrAfter) {
    constexpr int kKeys = 6;
    // Writes the child is known to have settled before it is killed.
    for (int acked : {1, 4, 29, 90}) {
        SCOPED_TRACE(acked);
        const std::string path = file("kill-" + std::to_string(acked) + ".db");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            SettingsStore s;
            if (!s.open(path)) _exit(3);
            for (int gen = 1;; ++gen) {
                for (int k = 0; k < kKeys; ++k) s.setStringForKey("key" + std::to_string(k), Value(gen, k));
                s.settle();
                if (write(fds[1], "xxxxxx", kKeys) != kKeys) _exit(4);
            }
        }
        close(fds[1]);
        char buf[1];
        for (int i = 0; i < acked; ++i) ASSERT_EQ(read(fds[0], buf, 1), 1);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        SettingsStore s;
        ASSERT_TRUE(s.open(path));
        // Key k holds its gen-th write, complete; writes are made in the
        // order handed, so generations never rise along the keys and differ
        // by at most one.
        int total = 0, prev = 1 << 30, first = -1;
        for (int k = 0; k < kKeys; ++k) {
            std::string v = s.getStringForKey("key" + std::to_string(k), "");
            int gen = 0;
            if (!v.empty()) {
                gen = std::atoi(v.c_str() + 1);
                ASSERT_EQ(v, Value(gen, k)) << "key " << k << " is torn";
            }
            if (first < 0) first = gen;
            EXPECT_LE(gen, prev);
            EXPECT_GE(gen, first - 1);
            prev = gen;
            total += gen;
        }
        EXPECT_GE(total, acked);
    }
}

TEST_F(SettingsTest, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    const std::string good = file("good.db");
    {
        SettingsStore s;
        ASSERT_TRUE(s.open(good));
        for (int i = 0; i < 200; ++i) s.setStringForKey("k" + std::to_string(i), std::string(300, 'v'));
    }
    std::string damaged = Read(good);
    ASSERT_GT(damaged.size(), 3 * 4096u);
    for (std::size_t i = 4096; i < damaged.size(); i += 7) damaged[i] = static_cast<char>(0xA5);
    std::string random(8192, '\0');
    Random::seed(7);
    for (char& c : random) c = static_cast<char>(Random::next() & 0xff);
    std::string text;
    for (int i = 0; i < 100; ++i) text += "this is not a settings store\n";

    struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"text", text}, {"random bytes", random}, {"damaged pages", damaged}};
    WallClock::set(1700000000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(std::string("bad-") + c.name + ".db");
        Write(path, c.bytes);
        LogCapture::instance().clear();
        SettingsStore s;
        EXPECT_TRUE(s.open(path));
        EXPECT_TRUE(s.allKeys().empty());
        EXPECT_TRUE(LogCapture::instance().contains("moved aside"));
        EXPECT_EQ(Read(path + ".corrupt-1700000000"), c.bytes);  // kept as it was
        s.setStringForKey("fresh", "1");
        s.close();
        SettingsStore again;
        ASSERT_TRUE(again.open(path));
        EXPECT_EQ(again.getStringForKey("fresh"), "1");
    }
    // A second bad file in the same second does not replace the first copy.
    const std::string path = file("bad-text.db");
    Write(path, "second");
    SettingsStore s;
    EXPECT_TRUE(s.open(path));
    EXPECT_EQ(Read(path + ".corrupt-1700000000"), text);
    EXPECT_EQ(Read(path + ".corrupt-1700000000-1"), "second");
}

// Damage the quick check does not see, and a store emptied to 0 bytes: the
// whole check finds a key index that no longer matches its records (a bit
// flipped in a key), and an empty file where a store was made before is
// damage; both are moved aside. An empty file of a new store is just new.
TEST_F(SettingsTest, EmptiedStoresAndDamagedKeyIndexesAreMovedAside) {
    auto makeStore = [&](const std::string& path) {
        SettingsStore s;
        ASSERT_TRUE(s.open(path));
        for (const char* key : {"Energy", "Money", "GameHelper", "Stage"})
            s.setStringForKey(key, std::string(900, 'v'));
    };
    auto flipKey = [&](const std::string& path) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        int indexPage = 0;
        sqlite3_exec(
            db, "SELECT rootpage FROM sqlite_master WHERE type='index';",
            [](void* out, int, char** v, char**) { return *static_cast<int*>(out) = std::atoi(v[0]), 0; },
            &indexPage, nullptr);
        sqlite3_close(db);
        std::string bytes = Read(path);
        for (std::size_t at = bytes.find("GameHelper"); at != std::string::npos;
             at = bytes.find("GameHelper", at + 1))
            if (static_cast<int>(at / 4096 + 1) != indexPage && at >= 4096) {
                bytes[at] = 'C';  // the record's key, not its index entry
                break;
            }
        Write(path, bytes);
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char** rows = nullptr;
        int n = 0, cols = 0;
        ASSERT_EQ(sqlite3_get_table(db, "PRAGMA quick_check;", &rows, &n, &cols, nullptr), SQLITE_OK);
        EXPECT_STREQ(rows[1], "ok") << "the quick check passes it";
        sqlite3_free_table(rows);
        sqlite3_close(db);
    };
    struct {
        const char* name;
        bool existingStore;
        bool damaged;
        std::function<void(const std::string&)> harm;
    } cases[] = {
        {"emptied", true, true, [&](const std::string& p) { Write(p, ""); }},
        {"empty and new", false, false, [&](const std::string& p) { Write(p, ""); }},
        {"damaged key index", true, true, flipKey},
        {"damaged key index, new", false, true, flipKey},
    };
    WallClock::set(1700000000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(std::string(c.name) + ".db");
        makeStore(path);
        ASSERT_FALSE(fs::exists(path + "-wal"));
        c.harm(path);
        const std::string bytes = Read(path);
        SettingsStore s;
        EXPECT_TRUE(s.open(path, c.existingStore));
        EXPECT_TRUE(s.allKeys().empty());
        if (c.damaged) {
            EXPECT_EQ(s.movedAsidePath(), path + ".corrupt-1700000000");
            EXPECT_EQ(Read(path + ".corrupt-1700000000"), bytes);
        } else {
            EXPECT_TRUE(s.movedAsidePath().empty());
            EXPECT_FALSE(fs::exists(path + ".corrupt-1700000000"));
        }
    }
    // A store file that is not there yet is new, whatever the caller says.
    SettingsStore s;
    EXPECT_TRUE(s.open(file("missing.db"), true));
    EXPECT_TRUE(s.movedAsidePath().empty());
}

TEST_F(SettingsTest, UncreatableFileFallsBackToMemory) {
    SettingsStore s;
    EXPECT_FALSE(s.open(file("missing-folder/store.db")));
    s.setStringForKey("k", "v");
    EXPECT_EQ(s.getStringForKey("k"), "v");
    EXPECT_TRUE(LogCapture::instance().contains("using memory"));
}

// Only a file SQLite reports as damaged is moved aside: a store that cannot be
// opened for another reason (here a folder in its place, or a disk that is
// full when the store is made) leaves every file as it is and says why.
TEST_F(SettingsTest, OpenFailureThatIsNotDamageTouchesNoFile) {
    const std::string folder = file("store-is-a-folder.db");
    fs::create_directories(fs::path(folder) / "inside");
    SettingsStore s;
    EXPECT_FALSE(s.open(folder));
    EXPECT_FALSE(s.openError().empty());
    EXPECT_TRUE(s.movedAsidePath().empty());
    EXPECT_TRUE(fs::is_directory(fs::path(folder) / "inside"));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    s.setStringForKey("k", "v");  // in memory
    EXPECT_EQ(s.getStringForKey("k"), "v");

    // A full disk (a file size limit of one byte) when the store is made.
    const std::string path = file("full.db");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        SettingsStore full;
        bool opened = full.open(path);
        _exit(!opened && !full.openError().empty() && full.movedAsidePath().empty() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

// Waits (a bounded while) for the store's retry thread to reach a state.
template <class F>
bool Eventually(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

// While the store's thread is inside a commit (held at its sync, so the
// file still shows the state before it), reads answer every write handed,
// later writes and removals of the same keys win over the one in flight, and
// the file ends as the last writes left it.
TEST_F(SettingsTest, ReadsSeeWritesInFlightAndTheLatestWriteWins) {
    const std::string path = file("inflight.db");
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex m;
    std::condition_variable cv;
    bool hold = false, held = false;
    testsupport::FileHook hook([&](testsupport::FileHook::Op op) {
        if (op != testsupport::FileHook::Op::Sync || std::this_thread::get_id() == caller) return;
        std::unique_lock<std::mutex> lock(m);
        if (!hold) return;
        held = true;
        cv.notify_all();
        cv.wait(lock, [&] { return !hold; });
        held = false;
    });
    SettingsStore s;
    ASSERT_TRUE(s.open(path));
    s.setStringForKey("a", "1");
    s.setStringForKey("c", "x");
    s.settle();

    {
        std::lock_guard<std::mutex> lock(m);
        hold = true;
    }
    {
        SettingsStore::Batch all(s);
        s.setStringForKey("a", "2");
        s.setStringForKey("b", "1");
        s.removeKey("c");
    }
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return held; }));
    }
    // The file holds none of the scope yet.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> inFile;
    sqlite3_exec(
        other, "SELECT key || '=' || value FROM settings ORDER BY key;",
        [](void* out, int, char** v, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(v[0]);
            return 0;
        },
        &inFile, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(inFile, (std::vector<std::string>{"a=1", "c=x"}));

    EXPECT_EQ(s.getStringForKey("a"), "2");
    EXPECT_EQ(s.getStringForKey("b"), "1");
    EXPECT_FALSE(s.hasKey("c"));
    EXPECT_EQ(s.allKeys(), (std::vector<std::string>{"a", "b"}));
    // Handed while the commit is held: they win once both are made.
    s.setStringForKey("a", "3");
    s.removeKey("b");
    s.setStringForKey("c", "again");
    EXPECT_EQ(s.getStringForKey("a"), "3");
    EXPECT_FALSE(s.hasKey("b"));
    EXPECT_EQ(s.getStringForKey("c"), "again");
    EXPECT_EQ(s.allKeys(), (std::vector<std::string>{"a", "c"}));
    {
        std::lock_guard<std::mutex> lock(m);
        hold = false;
    }
    cv.notify_all();
    s.settle();
    EXPECT_EQ(s.pendingCount(), 0u);
    s.close();
    SettingsStore again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.getStringForKey("a"), "3");
    EXPECT_FALSE(again.hasKey("b"));
    EXPECT_EQ(again.getStringForKey("c"), "again");
}

// Counts the sleeps SQLite makes on one thread (its busy wait sleeps through
// the file system layer): the default one, wrapped while a scope lives.
class SleepCounter {
  public:
    SleepCounter() {
        base_ = sqlite3_vfs_find(nullptr);
        wrapper_ = *base_;
        wrapper_.zName = "ef-sleep-counter";
        wrapper_.xSleep = [](sqlite3_vfs*, int us) {
            if (std::this_thread::get_id() == watched_) ++sleeps_;
            return base_->xSleep(base_, us);
        };
        watched_ = std::this_thread::get_id();
        sleeps_ = 0;
        sqlite3_vfs_register(&wrapper_, 1);
    }
    ~SleepCounter() {
        sqlite3_vfs_unregister(&wrapper_);
        sqlite3_vfs_register(base_, 1);
    }
    int sleeps() const { return sleeps_.load(); }

  private:
    static inline sqlite3_vfs* base_ = nullptr;
    static inline std::thread::id watched_;
    static inline std::atomic<int> sleeps_{0};
    sqlite3_vfs wrapper_{};
};

// Another process holds the store's lock: a write never waits for it on the
// caller's thread but stays pending at once (and reads back); the store's
// own thread retries and makes them all in one go once the lock is free; the
// player is told once when they keep failing.
TEST_F(SettingsTest, BusyStoreKeepsWritesPendingAtOnceAndRetriesThemOffTheCaller) {
    const std::string path = file("locked.db");
    SleepCounter waits;  // on this thread
    SettingsStore s;
    ASSERT_TRUE(s.open(path));
    s.setStringForKey("Money", "old");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    MessageBoxLog().clear();
    // Each write returns at once: this thread never waits for the lock.
    const int sleptBefore = waits.sleeps();
    for (int i = 0; i < 200; ++i) s.setStringForKey("Money", "new" + std::to_string(i));
    EXPECT_EQ(s.pendingCount(), 1u);
    EXPECT_EQ(s.getStringForKey("Money"), "new199");
    {
        SettingsStore::Batch all(s);  // a save-all while locked joins them
        s.setStringForKey("Stage", "9");
        s.removeKey("Gone");
        EXPECT_EQ(s.getStringForKey("Stage"), "9");
    }
    EXPECT_EQ(s.pendingCount(), 3u);
    EXPECT_EQ(s.getStringForKey("Stage"), "9");
    EXPECT_TRUE(s.hasKey("Stage"));
    EXPECT_FALSE(s.hasKey("Gone"));
    EXPECT_EQ(s.allKeys(), (std::vector<std::string>{"Money", "Stage"}));
    EXPECT_FALSE(s.waitForWrites(std::chrono::milliseconds(0)));
    EXPECT_EQ(waits.sleeps(), sleptBefore) << "a write waited for the lock on the caller's thread";

    // The retry thread keeps failing: told once, on this thread.
    ASSERT_TRUE(Eventually([&] { return s.failedAttempts() >= SettingsStore::kFailuresBeforeNotice; }));
    s.flush();
    s.setStringForKey("Key", "1");
    EXPECT_EQ(MessageBoxLog().size(), 1u) << "told once";
    EXPECT_TRUE(LogCapture::instance().contains("kept pending"));

    // The lock is gone: the retry thread makes every pending write.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(s.waitForWrites(std::chrono::seconds(20)));
    EXPECT_EQ(s.pendingCount(), 0u);
    EXPECT_EQ(s.failedAttempts(), 0);
    s.setStringForKey("Energy", "2");  // made at once again
    EXPECT_EQ(s.pendingCount(), 0u);
    s.close();
    SettingsStore again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.getStringForKey("Money"), "new199");
    EXPECT_EQ(again.getStringForKey("Stage"), "9");
    EXPECT_EQ(again.getStringForKey("Key"), "1");
    EXPECT_EQ(again.getStringForKey("Energy"), "2");
    EXPECT_FALSE(again.hasKey("Gone"));
    EXPECT_EQ(MessageBoxLog().size(), 1u);
}

// A store held by another process at open is not opened at all: open()
// fails with the reason and leaves the file as it is (no fresh store in its
// place, nothing moved aside).
TEST_F(SettingsTest, StoreInUseByAnotherProcessAtOpenFails) {
    const std::string path = file("held.db");
    {
        SettingsStore s;
        ASSERT_TRUE(s.open(path));
        s.setStringForKey("Money", "77");
    }
    struct {
        const char* name;
        const char* hold;
    } cases[] = {
        {"exclusive locking mode", "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"},
        {"rollback journal, exclusive transaction", "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.hold, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        const std::string bytes = Read(path);
        SettingsStore s;
        EXPECT_FALSE(s.open(path));
        EXPECT_EQ(s.openError(), "it is in use by another process");
        EXPECT_TRUE(s.movedAsidePath().empty());
        EXPECT_EQ(Read(path), bytes);
        sqlite3_close(other);
        SettingsStore again;
        ASSERT_TRUE(again.open(path));
        EXPECT_EQ(again.getStringForKey("Money"), "77");
    }
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

// The disk fills during play: the write that failed stays pending and no
// earlier save is lost; it is made once there is room.
TEST_F(SettingsTest, FullDiskDuringPlayLosesNoSave) {
    const std::string path = file("filling.db");
    {
        SettingsStore s;
        ASSERT_TRUE(s.open(path));
        s.setStringForKey("Money", "100");
    }
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SettingsStore s;
        if (!s.open(path)) _exit(3);
        signal(SIGXFSZ, SIG_IGN);
        rlimit full{1, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &full);
        s.setStringForKey("Money", std::string(100000, '5'));
        if (s.pendingCount() != 1 || s.getStringForKey("Money").size() != 100000) _exit(4);
        rlimit room{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &room);
        s.flush();
        _exit(s.waitForWrites(std::chrono::seconds(20)) ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    SettingsStore s;
    ASSERT_TRUE(s.open(path));
    EXPECT_EQ(s.getStringForKey("Money"), std::string(100000, '5'));
}

}  // namespace
