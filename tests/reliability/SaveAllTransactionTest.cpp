// Save-all and the cloud restore as one transaction of the settings store: a
// process killed while the thirteen records are written leaves all of them as
// before or all as after; scopes nest; a flush inside a scope waits for the
// commit.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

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

namespace {

using engine::SettingsStore;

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
    static void SaveAllAs(std::int64_t stamp, double coins, int floor) {
        SetMoneyAndFloor(stamp, coins, floor);
        GameApp::SaveDataAll();
    }

    // The store after the kill: all thirteen records carry one save's stamp,
    // and the money and floor are that save's (5000 coins on floor 9 after,
    // 100 on floor 1 before).
    void ExpectStoredAsOneSave(std::int64_t stamp, bool after) {
        ASSERT_TRUE(SettingsStore::instance().open(storeFile()));
        for (const char* key : DATA_KEYS_LAUNCH_ORDER) {
            engine::ObjectDict* d = StoredDict(key);
            ASSERT_NE(d, nullptr) << key;
            EXPECT_DOUBLE_EQ(Commons::GetDoubleFromDictionary(TIME_FLAG_KEY, d), double(stamp)) << key;
        }
        EXPECT_EQ(Commons::GetDoubleFromDictionary("nCoin", StoredDict(DATA_KEY_MONEY)), after ? 5000 : 100);
        EXPECT_EQ(Commons::GetIntFromDictionary("nNowB", StoredDict(DATA_KEY_STAGE)), after ? 9 : 1);
        SettingsStore::instance().openInMemory();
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
    // The encode call the kill comes at (0: after SaveDataAll returned).
    for (int killAt : {1, 2, 7, 13, 0}) {
        SCOPED_TRACE(killAt);
        std::filesystem::remove(storeFile());
        InKilledChild([&] {
            SettingsStore::instance().open(storeFile());
            GameApp::InitMangerAll();
            SaveAllAs(kBefore, 100, 1);

            SetMoneyAndFloor(kAfter, 5000, 9);
            KillAtEncodeCall(killAt);
            GameApp::SaveDataAll();
            kill(getpid(), SIGKILL);
        });
        ExpectStoredAsOneSave(killAt == 0 ? kAfter : kBefore, killAt == 0);
    }
}

TEST_F(SaveAllTransactionTest, KillDuringCloudRestoreLeavesEveryRecordAsBeforeOrEveryOneAsAfter) {
    constexpr std::int64_t kCloud = kNow + 50, kBefore = kNow + 100, kRestore = kNow + 200;
    // The encode call the kill comes at (0: after the restore returned).
    for (int killAt : {1, 2, 7, 13, 0}) {
        SCOPED_TRACE(killAt);
        std::filesystem::remove(storeFile());
        InKilledChild([&] {
            SettingsStore::instance().open(storeFile());
            GameApp::InitMangerAll();
            // The cloud copy: 5000 coins on floor 9.
            SaveAllAs(kCloud, 5000, 9);
            std::string blob, why;
            CloudSaveBlob::Build(
                [](const std::string& key) { return GameData::getInstance()->GetDataStr(key); }, &blob, &why);
            // The local state: 100 coins on floor 1.
            SaveAllAs(kBefore, 100, 1);

            engine::WallClock::set(kRestore);
            host().setAnswer("LoadDataSuccess", blob);
            KillAtEncodeCall(killAt);
            SocialManager::CreateInstance()->LoadDataSuccess();
            kill(getpid(), SIGKILL);
        });
        ExpectStoredAsOneSave(killAt == 0 ? kRestore : kBefore, killAt == 0);
    }
}

TEST_F(SaveAllTransactionTest, NestedScopeJoinsTheOuterOneAndCommitsWithIt) {
    InKilledChild([&] {
        SettingsStore& s = SettingsStore::instance();
        s.open(storeFile());
        s.setStringForKey("kept", "1");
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
