// Freezing the battle, the back key, the guide banner and the notice popup.

#include "battle/BattleFixture.h"
#include "lobby/StoryLayer.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "progression/MainBtnLayer.h"

namespace battletest {
namespace {

class PauseGuideTest : public BattleFixture {
  protected:
    Game* Running(int floor = 3) {
        EchoTexts();
        Game* game = OpenBattle(floor);
        if (game) StepSeconds(3.5);  // entrance done: banner and portal gone
        return game;
    }
    static int Effects(const std::string& file) {
        int n = 0;
        for (const auto& c : engine::AudioEngine::instance().calls()) n += c == "playEffect " + file ? 1 : 0;
        return n;
    }
    static void BackKey() { engine::Director::getInstance()->dispatchBackKey(); }
};

TEST_F(PauseGuideTest, FreezeHoldsClockSpawnersEnemiesAndBackdrop) {
    Game* game = Running();
    ASSERT_NE(game, nullptr);
    game->bRetreat = true;  // no contacts: enemies keep walking
    game->MakeUndead(0);
    UndeadItem* e = Enemies(game).back();
    engine::Node* sprite = SpriteOf(game, e);
    engine::Node* ground = game->arBgTiles->at<engine::Node>(4);
    game->GamePauseAll();
    EXPECT_TRUE(game->bPause);
    const int tick = Logic()->nTick;
    const float x = sprite->getPositionX(), gx = ground->getPositionX();
    const std::size_t enemies = Enemies(game).size();
    StepSeconds(5);
    EXPECT_EQ(Logic()->nTick, tick);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), x);
    EXPECT_FLOAT_EQ(ground->getPositionX(), gx);
    EXPECT_EQ(Enemies(game).size(), enemies);

    Logic()->bMagicOK = false;
    game->GameResumeAll();
    EXPECT_FALSE(game->bPause);
    EXPECT_TRUE(Logic()->bMagicOK);
    StepSeconds(1.1);
    EXPECT_EQ(Logic()->nTick, tick + 1);
    EXPECT_LT(sprite->getPositionX(), x);
    EXPECT_NE(ground->getPositionX(), gx);
}

TEST_F(PauseGuideTest, PausingBannerFreezesAboutItsTimeUnlessTapped) {
    Game* game = Running();
    ASSERT_NE(game, nullptr);
    const int tick = Logic()->nTick;
    game->FieldGuide(true, false, "hold on", 3);
    ASSERT_NE(game->getChildByTag(kTagGuideBanner), nullptr);
    ASSERT_NE(game->getChildByTag(kTagGuideCatcher), nullptr);
    StepSeconds(3.5);
    EXPECT_TRUE(game->bPause);
    EXPECT_EQ(Logic()->nTick, tick);
    StepSeconds(0.2);
    EXPECT_FALSE(game->bPause);
    EXPECT_EQ(game->getChildByTag(kTagGuideBanner), nullptr);
    EXPECT_EQ(game->getChildByTag(kTagGuideCatcher), nullptr);

    // A tap anywhere closes it at once.
    game->FieldGuide(true, true, "tap me", 3);
    StepFrames();
    Tap(100, 600);
    EXPECT_FALSE(game->bPause);
    EXPECT_EQ(game->getChildByTag(kTagGuideBanner), nullptr);
}

TEST_F(PauseGuideTest, BannerEndResumesOnlyItsOwnFreeze) {
    Game* game = Running();
    ASSERT_NE(game, nullptr);
    // A panel froze the battle; a pausing guide over it ends.
    game->GamePauseAll();
    game->FieldGuide(true, false, "over a panel", 1);
    StepSeconds(2.0);
    EXPECT_EQ(game->getChildByTag(kTagGuideBanner), nullptr);
    EXPECT_TRUE(game->bPause);
    EXPECT_TRUE(game->isPausedNode());
    game->GameResumeAll();

    // A non-pausing banner's end leaves a frozen battle frozen too.
    game->GamePauseAll();
    game->FieldGuide(false, false, "notice", 1);
    StepSeconds(2.0);
    EXPECT_TRUE(game->bPause);
    game->GameResumeAll();

    // Two guides in a row: the second replaces the first and its end lifts
    // the first one's freeze.
    game->FieldGuide(true, true, "first", 3);
    game->FieldGuide(false, false, "second", 1);
    int banners = 0;
    for (engine::Node* c : game->getChildren()) banners += c->getTag() == kTagGuideBanner ? 1 : 0;
    EXPECT_EQ(banners, 1);
    EXPECT_EQ(game->getChildByTag(kTagGuideCatcher), nullptr);
    EXPECT_TRUE(game->bPause);
    StepSeconds(1.7);
    EXPECT_FALSE(game->bPause);
}

TEST_F(PauseGuideTest, BannerLooksAndPlace) {
    Game* game = Running();
    ASSERT_NE(game, nullptr);
    for (bool large : {false, true}) {
        game->FieldGuide(false, large, "words", 1);
        auto* banner = game->getChildByTag<engine::Sprite>(kTagGuideBanner);
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->getImageName(), large ? "Warning_bg.png" : "Warning_bg_S.png");
        EXPECT_FLOAT_EQ(banner->getPositionX(), 197 - banner->getContentSize().width / 2);
        EXPECT_FLOAT_EQ(banner->getPositionY(), 440);
        EXPECT_EQ(banner->getZOrder(), 6);
        auto* label = dynamic_cast<engine::LabelTTF*>(banner->getChildren()[0]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "words");
        EXPECT_EQ(label->getColor(), engine::Color3B(250, 250, 255));
        EXPECT_FALSE(game->bPause);
    }
}

TEST_F(PauseGuideTest, BackKeyClosesWhatIsOpenElseOpensThePause) {
    Game* game = Running();
    ASSERT_NE(game, nullptr);
    GameHelper* helper = Helper();
    engine::AudioEngine::instance().clearCalls();

    // Nothing open: the pause screen.
    BackKey();
    EXPECT_TRUE(helper->bPausePanelOpen);
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    // Pause screen open: it closes as its resume button would, silently.
    BackKey();
    EXPECT_FALSE(helper->bPausePanelOpen);
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());

    // A notice popup: closed without a sound, nothing else.
    game->ShowPopup("a notice");
    EXPECT_TRUE(helper->bPopupOpen);
    ASSERT_NE(game->getChildByTag(kTagNoticePopup), nullptr);
    ASSERT_NE(game->getChildByTag(kTagNoticeDim), nullptr);
    BackKey();
    EXPECT_FALSE(helper->bPopupOpen);
    EXPECT_EQ(game->getChildByTag(kTagNoticePopup), nullptr);
    EXPECT_EQ(game->getChildByTag(kTagNoticeDim), nullptr);
    EXPECT_FALSE(helper->bPausePanelOpen);

    // A panel of the main buttons over a frozen battle: closed, resumed.
    helper->bPanelShown = true;
    game->GamePauseAll();
    BackKey();
    EXPECT_FALSE(game->bPause);
    EXPECT_FALSE(helper->bPausePanelOpen);
    // A busy panel (a purchase under way) refuses the close: the battle stays
    // frozen under it.
    auto* buttons = game->getChildByTag<MainBtnLayer>(kTagMainBtnLayer);
    ASSERT_NE(buttons, nullptr);
    helper->bPanelShown = true;
    buttons->bBuyBusy = true;
    game->GamePauseAll();
    BackKey();
    EXPECT_TRUE(game->bPause);
    EXPECT_TRUE(helper->bPanelShown);
    buttons->bBuyBusy = false;
    game->GameResumeAll();
    helper->bPanelShown = false;
    // A second press opens the pause screen.
    BackKey();
    EXPECT_TRUE(helper->bPausePanelOpen);
    EXPECT_EQ(Effects("btn1.wav"), 0);
}

TEST_F(PauseGuideTest, NoticePopupPlacesItsPartsAndItsOkCloses) {
    HelperData()->bSound = true;
    Game* game = Running();
    ASSERT_NE(game, nullptr);
    game->ShowPopup("first");
    game->ShowPopup("second");  // replaces the first
    int panels = 0;
    for (engine::Node* c : game->getChildren()) panels += c->getTag() == kTagNoticePopup ? 1 : 0;
    EXPECT_EQ(panels, 1);
    engine::Node* panel = game->getChildByTag(kTagNoticePopup);
    EXPECT_EQ(panel->getZOrder(), 11);
    EXPECT_FLOAT_EQ(panel->getPositionY(), 700 - panel->getContentSize().height);
    EXPECT_FALSE(game->bPause);  // the battle goes on under a notice
    engine::AudioEngine::instance().clearCalls();
    game->PopupClose(nullptr);
    EXPECT_FALSE(Helper()->bPopupOpen);
    EXPECT_EQ(game->getChildByTag(kTagNoticePopup), nullptr);
    EXPECT_EQ(Effects("btn1.wav"), 1);
}

TEST_F(PauseGuideTest, PopupClosersLeaveEnemyZeroAlone) {
    Game* game = Running();
    ASSERT_NE(game, nullptr);
    Logic()->nUndeadID = 9999;  // the next enemy gets id 0: sprite tag 100
    game->bRetreat = true;
    game->unscheduleAllSelectors();
    game->MakeUndead(0);
    UndeadItem* zero = nullptr;
    for (UndeadItem* e : Enemies(game)) zero = e->nID == 0 ? e : zero;
    ASSERT_NE(zero, nullptr);
    game->GameResume(nullptr);
    game->GoClosePopup(nullptr);
    EXPECT_NE(SpriteOf(game, zero), nullptr);
    EXPECT_EQ(SpriteOf(game, zero)->getTag(), kTagUndeadBase);
}

}  // namespace
}  // namespace battletest
