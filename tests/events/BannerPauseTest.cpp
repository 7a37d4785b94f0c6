// The event banners hold the battle: the first portal's guide, each event's
// 1.6 s banner, and the timers an event starts counting battle time.
#include <gtest/gtest.h>

#include "battle/FightFixture.h"
#include "events/EventSupport.h"
#include "platform/visuals/Menu.h"

class BannerPauseTest : public FightFixture {
  protected:
    // A count of 20 marks the first portal as long past, so its guide does not add a pause of its
    // own to the other tests. The guide's test sets the count back to 0.
    void SetUp() override {
        FightFixture::SetUp();
        StartBattle();
        Helper()->MPotal = 20;
    }
    // The portal is a menu on the layer and the moving part is its first child. Returns null when
    // the menu is missing, empty or holds something else, so check the result before use.
    engine::MenuItem* PortalItem() const {
        engine::Node* menu = game->getChildByTag(kTagMysteryPortal);
        if (!menu || menu->getChildren().empty()) return nullptr;
        return dynamic_cast<engine::MenuItem*>(menu->getChildren().front());
    }
};

TEST_F(BannerPauseTest, FirstPortalEverFreezesTheBattleForItsGuide) {
    Helper()->MPotal = 0;
    game->MakeMPotal(engine::Vec2(200, 328), engine::Size(50, 64));
    EXPECT_EQ(Helper()->MPotal, 1);
    EXPECT_TRUE(game->bPause);
    ASSERT_NE(game->getChildByTag(kTagGuideBanner), nullptr);
    engine::MenuItem* item = PortalItem();
    ASSERT_NE(item, nullptr);
    // Read while the battle is frozen, so it is the starting height for both the standstill and
    // the later rise of 80.
    const float y0 = item->getPositionY();
    StepSeconds(3.5f);
    EXPECT_TRUE(game->bPause);
    EXPECT_FLOAT_EQ(item->getPositionY(), y0) << "the portal waits with the battle";
    // The guide ends between 3.5 and 3.7 s. By the check of bPortalOn below, 5.7 to 5.9 s of
    // battle time have passed, just under the portal's 6 s; the last 0.4 s carries it over. Had
    // the frozen time counted, the portal would already be gone.
    StepSeconds(0.2f);
    EXPECT_FALSE(game->bPause);
    StepSeconds(1.0f);
    EXPECT_NEAR(item->getPositionY(), y0 + 80, 1);
    // The portal's own 6 s count the battle time only.
    StepSeconds(4.7f);
    EXPECT_TRUE(game->bPortalOn);
    StepSeconds(0.4f);
    EXPECT_FALSE(game->bPortalOn);
    // The next portal shows no guide.
    game->MakeMPotal(engine::Vec2(200, 328), engine::Size(50, 64));
    EXPECT_FALSE(game->bPause);
}

TEST_F(BannerPauseTest, HelperWaitsForItsBannerAndTimersCountFromItsEnd) {
    game->MSpear();
    auto* spear = dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(0));
    ASSERT_NE(spear, nullptr);
    EXPECT_TRUE(game->bPause);
    // Just inside the 1.6 s banner. The next 0.6 s leaves about half a second of walking, enough
    // to see the spear move.
    StepSeconds(1.5f);
    EXPECT_FLOAT_EQ(spear->getPositionX(), 40) << "stands still during the banner";
    StepSeconds(0.6f);
    EXPECT_GT(spear->getPositionX(), 40);
    EXPECT_FALSE(game->bPause);

    // The guard dog's shield: 5 s from the banner's end.
    game->MPuppy();
    // This stops 4.9 s into the shield and the next step reaches 5.2 s. A shield counted from the
    // call would have run out at 5 s, before the first check.
    StepSeconds(1.6f + 4.9f);
    EXPECT_TRUE(game->bPuppyShield);
    StepSeconds(0.3f);
    EXPECT_FALSE(game->bPuppyShield);
}

TEST_F(BannerPauseTest, TappingTheCatcherClosesTheBannerAtOnce) {
    game->MSpear();
    engine::Node* catcher = game->getChildByTag(kTagGuideCatcher);
    ASSERT_NE(catcher, nullptr);
    StepSeconds(0.1f);
    Tap(catcher);
    // Only 0.2 s have passed in all, so the banner's own 1.6 s cannot be what closed it.
    StepSeconds(0.1f);
    EXPECT_FALSE(game->bPause);
    EXPECT_EQ(game->getChildByTag(kTagGuideBanner), nullptr);
}

TEST_F(BannerPauseTest, FreeDiamondsRefreshTheCounterAfterTheBanner) {
    game->MGetDia(engine::Vec2(100, 300), engine::Size(80, 100));
    EXPECT_TRUE(game->isScheduled(&Game::MUpdateDia));
    // The refresh is still pending 1.5 s after the banner's end and done by 1.9 s.
    StepSeconds(1.6f + 1.5f);
    EXPECT_TRUE(game->isScheduled(&Game::MUpdateDia));
    StepSeconds(0.4f);
    EXPECT_FALSE(game->isScheduled(&Game::MUpdateDia));
}

TEST_F(BannerPauseTest, ThePausePanelOverABannerKeepsTheBattleHeld) {
    game->MSpear();
    ASSERT_TRUE(game->bPause);
    game->OpenPause();
    ASSERT_TRUE(records::Helper()->bPausePanelOpen);
    // Longer than the banner's 1.6 s, so its end falls under the open pause panel and must not
    // resume the battle.
    StepSeconds(2.5f);
    EXPECT_TRUE(game->bPause) << "the pause panel still holds the battle";
    auto* spear = dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(0));
    EXPECT_FLOAT_EQ(spear->getPositionX(), 40);
}

TEST_F(BannerPauseTest, ABannerOverABattleHeldElsewhereDoesNotResumeIt) {
    // The hold has to be in place before the banner starts: the banner may only release a pause
    // that it set itself.
    game->GamePauseAll();  // a panel or a story page holds the battle
    game->MSpear();
    StepSeconds(2.0f);
    EXPECT_EQ(game->getChildByTag(kTagGuideBanner), nullptr) << "the banner ran its course";
    EXPECT_TRUE(game->bPause);
    auto* spear = dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(0));
    EXPECT_FLOAT_EQ(spear->getPositionX(), 40);
}

TEST_F(BannerPauseTest, NoContactDamageForFiveSecondsOfBattleTimeUnderTheDog) {
    // Measures one blow: an enemy is put 10 to the right of the knight, updateGame(0) runs the
    // contact check without advancing time, and the lost fHP is returned. The enemy is removed
    // before returning so that it cannot strike during the steps in between.
    auto blowAtKnight = [this] {
        const float before = Logic()->fHP;
        UndeadItem* e = AddEnemy(UNDEAD_BIG, 100000, 60, game->pKnight->getPositionX() + 10);
        game->updateGame(0);
        game->arUndead->removeObject(e);
        return before - Logic()->fHP;
    };
    game->MPuppy();
    StepSeconds(1.6f + 0.1f);  // the banner
    EXPECT_FALSE(game->bPause);
    EXPECT_FLOAT_EQ(blowAtKnight(), 0.0f) << "shield up";
    StepSeconds(4.7f);
    EXPECT_FLOAT_EQ(blowAtKnight(), 0.0f) << "still up at 4.8 s";
    // Now 1.7 + 4.7 + 0.4 - 1.6 = 5.2 s after the banner's end.
    StepSeconds(0.4f);
    EXPECT_GT(blowAtKnight(), 0.0f) << "down after 5 s";
}
