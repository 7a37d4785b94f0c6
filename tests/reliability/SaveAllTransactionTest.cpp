// Save-all and the cloud restore as one transaction of the settings store,
// made by the store's own thread: a process killed while the thirteen records
// are encoded, handed or written to the file leaves all of them as before or
// all as after; what was settled (and what the background left) is in the
// file; scopes nest; a flush inside a scope waits for its end.

#include <gtest/gtest.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Settings.h"
#include "services/CloudSaveBlob.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/Constants.h"
#include "state/GameApp.h"
#include "state/GameStateFixture.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "support/FileHook.h"

namespace {

using engine::SettingsStore;

// Whether the thread waits on a condition variable (a futex wait on a bit
// set, as glibc's condition wait makes it; a mutex waits otherwise).
bool WaitsOnCondition(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    std::string address, op;
    if (!(in >> number >> address >> op) || number != SYS_futex) return false;
    return (std::stol(op, nullptr, 16) & FUTEX_CMD_MASK) == FUTEX_WAIT_BITSET;
}

// In a child: once armed, the store thread's next commit waits at its first
// file write until the thread that made this waits for it (on a condition),
// and is never made once that thread has passed the point under test. So
// the commit is in the file at a kill only where the caller waited for it.
struct CommitHold {
    std::atomic<bool> armed{false}, passed{false};
    const pid_t caller = gettid();
    testsupport::FileHook hook{[this](testsupport::FileHook::Op op) {
        if (op != testsupport::FileHook::Op::Write || gettid() == caller || !armed.exchange(false)) return;
        while (!passed && !WaitsOnCondition(caller)) std::this_thread::yield();
        while (passed) pause();  // until the kill
    }};
};

class SaveAllTransactionTest : public GameStateFixture {
  protected:
    void TearDown() override {
        SettingsStore::instance().openInMemory();
        GameStateFixture::TearDown();
    }
    std::string storeFile() const { return dir_.path() + "/settings.db"; }

    // Runs body in a child process, which must end by killing itself.
    static void InKilledChild(const std::function<void()>& body) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            body();
            _exit(7);  // the body did not kill the process
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    }

    // The clock, the coins and the floor of the save to come.
    static void SetMoneyAndFloor(std::int64_t stamp, double coins, int floor) {
        engine::WallClock::set(stamp);
        MoneyManager::CreateInstance()->pMoneyData->nCoin = coins;
        StageManager::CreateInstance()->pStageData->nNowB = floor;
    }
    // A save-all, settled: in the file when it returns.
    static void SaveAllAs(std::int64_t stamp, double coins, int floor) {
        SetMoneyAndFloor(stamp, coins, floor);
        GameApp::SaveDataAll();
        SettingsStore::instance().settle();
    }

    // The store after the kill: all thirteen records carry one save's stamp,
    // and the money and floor are that save's (5000 coins on floor 9 after,
    // 100 on floor 1 before). Returns whether it was the one after.
    bool ExpectStoredAsOneSave(std::int64_t before, std::int64_t after) {
        EXPECT_TRUE(SettingsStore::instance().open(storeFile()));
        const double stamp = Commons::GetDoubleFromDictionary(TIME_FLAG_KEY, StoredDict(DATA_KEY_ENERGY));
        const bool isAfter = stamp == double(after);
        EXPECT_TRUE(isAfter || stamp == double(before)) << "stamped " << stamp;
        for (const char* key : DATA_KEYS_LAUNCH_ORDER) {
            engine::ObjectDict* d = StoredDict(key);
            EXPECT_NE(d, nullptr) << key;
            if (d) {
                EXPECT_DOUBLE_EQ(Commons::GetDoubleFromDictionary(TIME_FLAG_KEY, d), stamp) << key;
            }
        }
        EXPECT_EQ(Commons::GetDoubleFromDictionary("nCoin", StoredDict(DATA_KEY_MONEY)),
                  isAfter ? 5000 : 100);
        EXPECT_EQ(Commons::GetIntFromDictionary("nNowB", StoredDict(DATA_KEY_STAGE)), isAfter ? 9 : 1);
        SettingsStore::instance().openInMemory();
        return isAfter;
    }
    void ExpectStoredAsOneSave(std::int64_t stamp, bool after) {
        EXPECT_EQ(ExpectStoredAsOneSave(after ? 0 : stamp, after ? stamp : 0), after);
    }

    // The host's encoding, with the process killed at the n-th call from now.
    void KillAtEncodeCall(int n) {
        host().registerMethod(
            "Encode_data", engine::HostSig::kSigText1,
            [n, calls = 0](const std::vector<std::string>& args) mutable -> std::optional<std::string> {
                if (++calls == n) kill(getpid(), SIGKILL);
                return testsupport::FakeHost::Encode(args.empty() ? "" : args[0]);
            });
    }

    testsupport::TempDir dir_;
};

TEST_F(SaveAllTransactionTest, KillDuringSaveAllLeavesEveryRecordAsBeforeOrEveryOneAsAfter) {
    constexpr std::int64_t kBefore = kNow + 100, kAfter = kNow + 200;
    // The encode call the kill comes at (0: as SaveDataAll returns, the
    // commit on its way; -1: once it was settled).
    for (int killAt : {1, 2, 7, 13, 0, -1}) {
        SCOPED_TRACE(killAt);
        std::filesystem::remove(storeFile());
        InKilledChild([&] {
            SettingsStore::instance().open(storeFile());
            GameApp::InitMangerAll();
            SaveAllAs(kBefore, 100, 1);

            SetMoneyAndFloor(kAfter, 5000, 9);
            KillAtEncodeCall(killAt);
            GameApp::SaveDataAll();
            if (killAt < 0) SettingsStore::instance().settle();
            kill(getpid(), SIGKILL);
        });
        if (killAt == 0)
            ExpectStoredAsOneSave(kBefore, kAfter);
        else
            ExpectStoredAsOneSave(killAt < 0 ? kAfter : kBefore, killAt < 0);
    }
}

// The kill comes while the store's thread writes the save-all into the file:
// at each of its file writes in turn, and at its sync. Each leaves the save
// before whole or the new one whole; past the last write it is the new one.
TEST_F(SaveAllTransactionTest, KillDuringTheBackgroundCommitLeavesTheOldSaveOrTheNewOneWhole) {
    constexpr std::int64_t kBefore = kNow + 100, kAfter = kNow + 200;
    int olds = 0;
    bool reachedEnd = false;
    for (int killAt = 1; killAt <= 400 && !reachedEnd; ++killAt) {
        SCOPED_TRACE(killAt);
        std::filesystem::remove(storeFile());
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::atomic<int> armed{0};
            const pid_t self = getpid();
            testsupport::FileHook hook([&](testsupport::FileHook::Op) {
                if (armed.load() > 0 && armed.fetch_add(1) == killAt) kill(self, SIGKILL);
            });
            SettingsStore::instance().open(storeFile());
            GameApp::InitMangerAll();
            SaveAllAs(kBefore, 100, 1);
            SetMoneyAndFloor(kAfter, 5000, 9);
            armed = 1;
            GameApp::SaveDataAll();
            SettingsStore::instance().settle();
            _exit(0);  // the kill was not reached: every write of the commit was made
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        reachedEnd = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(reachedEnd || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;
        const bool after = ExpectStoredAsOneSave(kBefore, kAfter);
        if (!after) ++olds;
        if (reachedEnd) {
            EXPECT_TRUE(after);
        }
    }
    EXPECT_TRUE(reachedEnd);
    EXPECT_GT(olds, 0) << "no kill came before the commit was made";
}

// The background leaves everything saved in the file: a kill right after
// finds this session's save-all (its commit is made only once the caller
// waits for it).
TEST_F(SaveAllTransactionTest, GoingToTheBackgroundLeavesTheSaveAllInTheFile) {
    constexpr std::int64_t kBefore = kNow + 100, kAfter = kNow + 200;
    {
        std::filesystem::remove(storeFile());
        InKilledChild([&] {
            CommitHold hold;
            SettingsStore::instance().open(storeFile());
            GameApp::InitMangerAll();
            SaveAllAs(kBefore, 100, 1);
            SetMoneyAndFloor(kAfter, 5000, 9);
            hold.armed = true;
            GameApp().OnEnterBackground();
            hold.passed = true;
            kill(getpid(), SIGKILL);
        });
        ExpectStoredAsOneSave(kAfter, true);
    }
}

TEST_F(SaveAllTransactionTest, KillDuringCloudRestoreLeavesEveryRecordAsBeforeOrEveryOneAsAfter) {
    constexpr std::int64_t kCloud = kNow + 50, kBefore = kNow + 100, kRestore = kNow + 200;
    // The encode call the kill comes at (0: as the restore returns, its
    // commit on the way; -1: once it was settled).
    for (int killAt : {1, 2, 7, 13, 0, -1}) {
        SCOPED_TRACE(killAt);
        std::filesystem::remove(storeFile());
        InKilledChild([&] {
            CommitHold hold;
            SettingsStore::instance().open(storeFile());
            GameApp::InitMangerAll();
            // The cloud copy: 5000 coins on floor 9.
            SaveAllAs(kCloud, 5000, 9);
            std::string blob, why;
            CloudSaveBlob::Build(
                [](const std::string& key) { return GameData::getInstance()->GetDataStr(key); }, &blob, &why);
            // The local state: 100 coins on floor 1, on its way to the file.
            SetMoneyAndFloor(kBefore, 100, 1);
            hold.armed = true;
            GameApp::SaveDataAll();

            engine::WallClock::set(kRestore);
            host().setAnswer("LoadDataSuccess", blob);
            KillAtEncodeCall(killAt);
            SocialManager::CreateInstance()->LoadDataSuccess();
            if (killAt < 0) SettingsStore::instance().settle();
            kill(getpid(), SIGKILL);
        });
        if (killAt == 0)
            ExpectStoredAsOneSave(kBefore, kRestore);
        else
            ExpectStoredAsOneSave(killAt < 0 ? kRestore : kBefore, killAt < 0);
    }
}

TEST_F(SaveAllTransactionTest, NestedScopeJoinsTheOuterOneAndCommitsWithIt) {
    InKilledChild([&] {
        SettingsStore& s = SettingsStore::instance();
        s.open(storeFile());
        s.setStringForKey("kept", "1");
        s.settle();
        SettingsStore::Batch outer;
        s.setStringForKey("a", "1");
        {
            SettingsStore::Batch inner;
            s.setStringForKey("b", "1");
            s.flush();
        }
        // The inner scope has ended; nothing is committed before the outer one.
        kill(getpid(), SIGKILL);
    });
    SettingsStore& s = SettingsStore::instance();
    ASSERT_TRUE(s.open(storeFile()));
    EXPECT_EQ(s.getStringForKey("kept"), "1");
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_FALSE(s.hasKey("b"));

    {
        SettingsStore::Batch outer;
        {
            SettingsStore::Batch inner;
            s.setStringForKey("b", "2");
            EXPECT_EQ(s.batchDepth(), 2);
        }
        EXPECT_EQ(s.getStringForKey("b"), "2") << "a scope reads its own writes";
        s.removeKey("kept");
    }
    EXPECT_EQ(s.batchDepth(), 0);
    s.close();
    ASSERT_TRUE(s.open(storeFile()));
    EXPECT_EQ(s.getStringForKey("b"), "2");
    EXPECT_FALSE(s.hasKey("kept"));
}

}  // namespace
