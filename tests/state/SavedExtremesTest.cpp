// Crafted saved values (a damaged or hand-edited profile): each extreme one
// goes through launch, a server clock reply, the rules that read it and the
// background save without undefined behaviour; sums and conversions hold at
// the ends of their range.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "GameStateFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/Settings.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"
#include "state/rules/HeroSkillManager.h"
#include "state/rules/StageManager.h"

namespace {

// Fixture for one full pass over a damaged profile: launch, scripted clock reply, background save.
// The HTTP client gets a fake transport, so a request is answered from replies the test scripted
// beforehand.
class SavedExtremesTest : public GameStateFixture {
  protected:
    void SetUp() override {
        GameStateFixture::SetUp();
        auto fake = std::make_unique<engine::FakeHttpTransport>();
        http_ = fake.get();
        // The client takes ownership here, so http_ was read from the pointer before the move. It
        // is a borrowed pointer, valid only while the client keeps this transport.
        engine::HttpClient::getInstance()->setTransport(std::move(fake));
        host().setAnswer("getDayMMdd", "1225");
        for (const char* m : {"LogEvent", "localpush", "RecordScore", "getStringFromKey"})
            host().setAnswer(m, std::nullopt);
    }
    void TearDown() override {
        // Destroying the client ends the use of http_; after this line the pointer must not be
        // touched. The base fixture is taken down last, the reverse of SetUp.
        engine::HttpClient::destroyInstance();
        GameStateFixture::TearDown();
    }
    // Launch, a clock reply, the background save.
    void LaunchClockAndBackground(GameApp& app) {
        // ASSERT_TRUE returns from the enclosing function on failure, so this helper has to stay
        // void.
        ASSERT_TRUE(app.OnLaunch());
        // The reply has to be scripted before the request goes out. Its time lies 30 seconds
        // behind the test clock, which is where the gap of 30.0 in the last table case comes from.
        http_->script("GetServerTime.php",
                      {200, "{\"currentTime\":" + std::to_string(kNow - 30) + ",\"gift\":\"NO\"}", ""});
        records::Helper()->GetCurrentServerTime();
        // Pumps until the client reports nothing more to do, so the reply has been handled before
        // the save below runs.
        while (engine::HttpClient::getInstance()->pump()) {
        }
        app.OnEnterBackground();
    }
    engine::FakeHttpTransport* http_ = nullptr;
};

// Builds a hero record in which all six ids carry the same level and value. Heroes(3, 7) gives
// entries such as {"hero_data_id":1,"Level":3,"Data":7}, with id 1 selected.
std::string Heroes(long long level, long long data) {
    std::string list;
    for (int id = 1; id <= 6; ++id) {
        if (!list.empty()) list += ",";
        list += "{\"hero_data_id\":" + std::to_string(id) + ",\"Level\":" + std::to_string(level) +
                ",\"Data\":" + std::to_string(data) + "}";
    }
    return "{\"arHeroList\":[" + list + "],\"nSelectedHero\":1}";
}

TEST_F(SavedExtremesTest, ExtremeStoredValuesTable) {
    const std::string imax = std::to_string(INT_MAX), imin = std::to_string(INT_MIN);
    struct Case {
        const char* name;
        const char* key;
        std::string json;
        std::function<void()> check;
    };
    // A reference to the manager's own pointer, not a copy: the lambdas run after a launch, and so
    // read whichever record the manager holds by then. The manager has to outlive the whole loop.
    EnergyData*& energy = EnergyManager::CreateInstance()->pEnergyData;
    // Each row names the store key, the JSON planted under it, and a check that runs after the
    // save. Expected values are worked out at the limit: the floor row gives 2147483647 / 20 + 7 +
    // 40 = 107374229.
    const Case cases[] = {
        {"far-past chest stamp fills the chest", "Energy",
         "{\"nLastPrevTime\":-1e300,\"nNowEnergy\":0,\"nEnergyMAX\":5,\"nDelayTime\":10800}",
         [&] { EXPECT_EQ(energy->nNowEnergy, 5); }},
        {"far-future chest stamp changes nothing", "Energy",
         "{\"nLastPrevTime\":1e300,\"nNowEnergy\":2,\"nEnergyMAX\":5,\"nDelayTime\":10800}",
         [&] { EXPECT_EQ(energy->nNowEnergy, 2); }},
        {"chest counters at the int limits", "Energy",
         "{\"nLastPrevTime\":-1e300,\"nNowEnergy\":" + imin + ",\"nEnergyMAX\":" + imax +
             ",\"nNowTimeSec\":" + imax + ",\"nLastPrevTimeSec\":" + imin + ",\"nDelayTime\":1}",
         [&] { EXPECT_EQ(energy->nNowEnergy, INT_MAX); }},
        {"chest beyond its maximum (repaired to 1 at the load)", "Energy",
         "{\"nLastPrevTime\":" + std::to_string(kNow) + ",\"nNowEnergy\":" + imax +
             ",\"nEnergyMAX\":" + imin + "}",
         [&] {
             // With the maximum repaired to 1, a count of 2147483647 leaves a surplus of
             // 2147483646, shown with a plus sign.
             EXPECT_EQ(EnergyManager::CreateInstance()->GetRemainTime(), "+" + std::to_string(INT_MAX - 1));
         }},
        {"hero level at the int maximum", "Hero", Heroes(INT_MAX, INT_MAX),
         [&] {
             HeroManager* h = HeroManager::CreateInstance();
             // One more upgrade at the limit has to leave both level and value at INT_MAX instead
             // of wrapping to a negative number; the price must stay positive too.
             h->UpgradeHeroData(HERO_DATA_M_ATK);
             EXPECT_EQ(h->GetHeroDataItem(HERO_DATA_M_ATK)->Level, INT_MAX);
             EXPECT_EQ(h->GetHeroDataItem(HERO_DATA_M_ATK)->Data, INT_MAX);
             EXPECT_GT(h->GetUpgradeHeroDataPrice(HERO_DATA_M_HP), 0);
         }},
        {"hero level 100000", "Hero", Heroes(100000, 5),
         [&] {
             HeroManager* h = HeroManager::CreateInstance();
             h->UpgradeHeroData(HERO_DATA_W_ATK);
             // The level still has room and rises by one, while the value, stored as 5, is
             // expected to stop at INT_MAX.
             EXPECT_EQ(h->GetHeroDataItem(HERO_DATA_W_ATK)->Level, 100001);
             EXPECT_EQ(h->GetHeroDataItem(HERO_DATA_W_ATK)->Data, INT_MAX);
         }},
        {"mana at the int maximum", "Hero", Heroes(3, INT_MAX),
         [&] {
             HeroManager* h = HeroManager::CreateInstance();
             // Both the plain and the adjusted reading must stay at INT_MAX, so the adjustment may
             // not push the sum past int.
             EXPECT_EQ(h->GetHeroData(HERO_DATA_MP), INT_MAX);
             EXPECT_EQ(h->GetHeroDataForAdjust(HERO_DATA_MP), INT_MAX);
         }},
        {"skill slots and count at the int limits (slots repaired to the last skill)", "HeroSkill",
         "{\"nNowSkill\":" + imin + ",\"nSkill1\":" + imax + ",\"nSkill2\":" + imax + ",\"nSkill3\":-1}",
         [&] {
             HeroSkillManager* s = HeroSkillManager::CreateInstance();
             EXPECT_EQ(s->GetSkillBallImg(1), "Magic_Ball_11.png");
             // The file name carries the index plus one, and 2147483648 no longer fits an int, so
             // that sum needs a wider type.
             EXPECT_EQ(HeroSkillManager::GetHeroSkillBookImg(INT_MAX), "Magic_Skill_2147483648.png");
             EXPECT_EQ(s->GetSkillStatus(INT_MAX), INT_MAX);
         }},
        {"floor at the int maximum", "Stage", "{\"nNowB\":" + imax + "}",
         [&] { EXPECT_EQ(StageManager::CreateInstance()->ClearConditionTime(), INT_MAX / 20 + 7 + 40); }},
        {"server gap of 1e300", "GameHelper", "{\"nGap\":1e300,\"nGapFirst\":true}",
         [&] { EXPECT_EQ(records::HelperData()->nGap, 30.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is opened anew for each row, before the entry is planted, so that no record
        // saved by an earlier row reaches this launch.
        engine::SettingsStore::instance().openInMemory();
        engine::NetSettings::SetServerRoot("https://game.example/api/");
        // The clock is put back to kNow for each row, because the stored stamps and the server gap
        // are measured against it.
        engine::WallClock::set(kNow);
        PutStoredText(c.key, c.json);
        GameApp app;
        LaunchClockAndBackground(app);
        // The check comes after the save, so it sees what the load, the clock reply and the save
        // together left in memory.
        c.check();
        // The background save wrote a record that reads back.
        EXPECT_NE(StoredDict(c.key), nullptr);
        // Resets the shared director while app is still alive; app itself is destroyed only at the
        // end of this pass through the loop.
        engine::Director::getInstance()->reset();
    }
}

}  // namespace
