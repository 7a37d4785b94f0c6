// The treasure chest's payout and the share button; the mini-game panel's
// gate, scores and starts.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "PanelFixture.h"
#include "platform/core/Clock.h"
#include "platform/visuals/RenderTexture.h"
#include "progression/MiniGamePanel.h"
#include "progression/TreasureChest.h"
#include "services/SocialManager.h"

using namespace MainBtnLayerTag;

namespace {

// The base last handed to a draw. It is set to -1 before each case, and still -1 afterwards means
// that Payout made no draw.
int g_drawnWith = -1;
// The highest draw, the whole base; with DrawOne, the lowest, it pins both ends of the payout's
// range.
int DrawTop(int base) {
    g_drawnWith = base;
    return base;
}
int DrawOne(int base) {
    g_drawnWith = base;
    return 1;
}

}  // namespace

class ChestTest : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        OpenLobby();
        NewLayer();
    }
};

TEST_F(ChestTest, PayoutTable) {
    struct Case {
        int nDfG;
        int floor;
        bool upgraded;
        int (*draw)(int);
        double amount;
        int drawnWith;  // -1: no draw
    };
    // With base = nDfG x (floor - 1), the payout is 300 x base plus the draw, and five times that
    // sum when upgraded. Row 1: base 1 gives 300 + 1 = 301. Row 2: base 5 x 100 = 500 gives 5 x
    // (150000 + 1) = 750005, and with the top draw 5 x (150000 + 500) = 752500. A base of zero or
    // less pays a flat 100000, and one past the int range pays 300 x base, both without a draw.
    const Case cases[] = {
        {1, 2, false, &DrawOne, 301, 1},
        {5, 101, true, &DrawOne, 750005, 500},
        {5, 101, true, &DrawTop, 752500, 500},
        {1, 1, false, &DrawTop, 100000, -1},                            // base 0
        {100, 0, false, &DrawTop, 100000, -1},                          // a negative base
        {500000, 100000, false, &DrawTop, 500000.0 * 99999 * 300, -1},  // beyond the int range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nDfG << " x " << c.floor);
        g_drawnWith = -1;
        EXPECT_DOUBLE_EQ(TreasureChest::Payout(c.nDfG, c.floor, c.upgraded, c.draw), c.amount);
        EXPECT_EQ(g_drawnWith, c.drawnWith);
    }
}

TEST_F(ChestTest, OpensOncePerVisitAndSpendsOneEnergy) {
    // nDfG 1 on floor 2 gives a base of 1, so 300 + 1 = 301 is expected below, both as coins and
    // in the popup's text.
    HelperData().nDfG = 1;
    Stage().nNowB = 2;
    Energy().nNowEnergy = Energy().nEnergyMAX;
    Money().nCoin = 0;
    engine::Random::seed(7);
    host().setAnswer("getStringFromKey", std::string("you got %s"));
    layer->OpenTreasure(nullptr);
    EXPECT_DOUBLE_EQ(Money().nCoin, 301);
    EXPECT_EQ(Energy().nNowEnergy, Energy().nEnergyMAX - 1);
    EXPECT_TRUE(layer->bPromptChest);
    EXPECT_NE(FindContent(lobby->getChildByTag(LOBBY_TAG_NOTICE_POPUP), "you got 301"), nullptr);
    // A second tap in the same visit: nothing, not a sound.
    Energy().nNowEnergy = Energy().nEnergyMAX;
    // The energy was filled up again, so a lack of it cannot be what stops the second tap.
    ClearSounds();
    layer->OpenTreasure(nullptr);
    EXPECT_DOUBLE_EQ(Money().nCoin, 301);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(Energy().nNowEnergy, Energy().nEnergyMAX);
}

TEST_F(ChestTest, NoPayoutWithoutEnergy) {
    Energy().nNowEnergy = 0;
    Money().nCoin = 0;
    layer->OpenTreasure(nullptr);
    EXPECT_DOUBLE_EQ(Money().nCoin, 0);
}

TEST_F(ChestTest, ShareTakesAScreenshotExceptFromTheInviteRow) {
    testsupport::TempDir dir;
    engine::FileUtils::instance().setWritablePath(dir.path() + "/");
    host().setAnswer("ShareSNS", std::nullopt);
    host().setAnswer("getStringFromKey", std::string("I am on floor %d!"));
    Stage().nNowB = 37;
    // The path lives on the SocialManager, outside the layer, so it is emptied here: the invite's
    // share is expected to carry no path.
    SocialManager::CreateInstance()->strScreenShotPath.clear();
    const std::string path = dir.path() + "/ScreenShot.jpg";

    // The handler tells the share buttons apart by the sender's tag, so a bare node can stand for
    // the invite row's button.
    engine::Node* invite = engine::Node::create();
    invite->setTag(kShareInvite);
    layer->TouchShareBtn(invite);
    EXPECT_FALSE(std::filesystem::exists(path));

    Tap(FindButton(layer->pTopMenu, "Share.png", kShareBtn));
    // Written on the file worker; the share goes out on the frame after.
    engine::RenderTexture::WaitForBackgroundSaves();
    StepFrames();
    EXPECT_TRUE(std::filesystem::exists(path));
    const auto shares = host().callsTo("ShareSNS");
    // Both shares carry the same text, with the floor put in for %d; only the second has a path.
    // The count must hold before shares[1] is read, hence the ASSERT.
    ASSERT_EQ(shares.size(), 2u);
    const std::string text = "I am on floor 37! #Gloom_Vault #indiegame \n" + Commons::GetDownLink();
    EXPECT_EQ(shares[0].args, (std::vector<std::string>{text, ""}));
    EXPECT_EQ(shares[1].args, (std::vector<std::string>{text, path}));
    EXPECT_EQ(layer->nClickCount, 2);
    int events = 0;
    for (const auto& c : host().callsTo("LogEvent"))
        events += c.args == std::vector<std::string>{"SHARE_SHOWOFF", "-"};
    EXPECT_EQ(events, 2);
}

TEST_F(ChestTest, TheScreenshotsTextureIsMadeBeforeTheFirstShare) {
    // A second after the deck is built, so the first share's tap only draws.
    StepFrames(70);
    EXPECT_TRUE(SocialManager::ScreenCaptureReady());
}

class MiniGameTest : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        OpenLobby();
        NewLayer();
    }
};

TEST_F(MiniGameTest, FloorGateAndItsBanner) {
    struct Case {
        int floor;
        bool bM;
        bool panelOpen;
        bool opens;
        bool banner;
    };
    // Without bM the panel opens from floor 101, with it from floor 4; at 100 and 3 the banner
    // comes instead. The last two rows only set the flag of an open panel. The floor is judged
    // first, so 50 still brings the banner, while 150 passes the gate and then does nothing.
    const Case cases[] = {{100, false, false, false, true}, {101, false, false, true, false},
                          {3, true, false, false, true},    {4, true, false, true, false},
                          {50, false, true, false, true},   {150, false, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << " bM " << c.bM << " open " << c.panelOpen);
        NewLayer();
        // The banner hangs on the lobby, which stays from case to case, so a new layer does not
        // take it away.
        lobby->removeChildByTag(LOBBY_TAG_GUIDE_BANNER, true);
        Stage().nNowB = c.floor;
        HelperData().bM = c.bM;
        layer->bPanelOpen = c.panelOpen;
        layer->TouchMiniBtn(nullptr);
        EXPECT_EQ(Panel() != nullptr, c.opens);
        EXPECT_EQ(lobby->getChildByTag(LOBBY_TAG_GUIDE_BANNER) != nullptr, c.banner);
    }
    // Intro not done: not even the banner.
    NewLayer();
    lobby->removeChildByTag(LOBBY_TAG_GUIDE_BANNER, true);
    // Floor 5 without bM would otherwise bring the banner, so its absence comes from INTRO_G
    // alone.
    HelperData().INTRO_G = false;
    Stage().nNowB = 5;
    HelperData().bM = false;
    layer->TouchMiniBtn(nullptr);
    EXPECT_EQ(lobby->getChildByTag(LOBBY_TAG_GUIDE_BANNER), nullptr);
}

TEST_F(MiniGameTest, BestScores) {
    struct Case {
        int stored;
        std::string shown;
        int kept;
    };
    // Only the shown score is capped at 99999, the record keeps its 100000; a negative score is
    // set to 0 in the record as well.
    const Case cases[] = {
        {99999, "BEST : 99999", 99999}, {100000, "BEST : 99999", 100000}, {-3, "BEST : 0", 0}};
    Stage().nNowB = 200;
    for (const Case& c : cases) {
        NewLayer();
        HelperData().Ms = c.stored;
        layer->TouchMiniBtn(nullptr);
        EXPECT_NE(FindContent(Panel(), c.shown), nullptr) << c.stored;
        EXPECT_EQ(HelperData().Ms, c.kept);
    }
    // The pet owned: three rows, the coming-soon row at the bottom.
    NewLayer();
    Energy().bHasP = true;
    layer->TouchMiniBtn(nullptr);
    engine::Node* soon = FindContent(Panel(), "mini_coming_icon.png")->getParent();
    EXPECT_FLOAT_EQ(soon->getPositionY(), 0);
    EXPECT_EQ(soon->getParent()->getChildrenCount(), 3u);
}

TEST_F(MiniGameTest, StartForOneKey) {
    Stage().nNowB = 200;
    Money().nKey = 1;
    HelperData().Ms = 123;
    layer->TouchMiniBtn(layer->pMiniGameBtn);
    // Drops the calls made while the panel opened, so that Saves lists only what the start itself
    // stored.
    host().clearCalls();
    engine::Node* row = FindContent(Panel(), "Man_mini_icon.png")->getParent();
    engine::MenuItem* start = FindButton(row, "block_HalfGreen_Bt.png");
    ASSERT_NE(start, nullptr);
    // Sent through the dispatcher and not with Tap, which would also step a frame: the next scene
    // must still be pending for the checks below.
    Director()->getTouchDispatcher()->tap(start->convertToWorldSpace({2, 2}));
    EXPECT_EQ(Money().nKey, 0);
    EXPECT_TRUE(Helper().bMiniMan);
    EXPECT_FALSE(Helper().bMiniWoMan);
    EXPECT_EQ(Saves(), (std::vector<std::string>{"GameHelper", "Money"}));
    EXPECT_EQ(StoredNumber("Money", "nKey"), 0);
    ASSERT_NE(Director()->getNextScene(), nullptr);
    engine::Scene* next = Director()->getNextScene();
    // A second tap before the switch does nothing.
    Money().nKey = 1;
    Director()->getTouchDispatcher()->tap(start->convertToWorldSpace({2, 2}));
    EXPECT_EQ(Money().nKey, 1);
    EXPECT_EQ(Director()->getNextScene(), next);
}

TEST_F(MiniGameTest, NoKeyShowsTheBannerEvenWhileBusy) {
    Stage().nNowB = 200;
    Money().nKey = 0;
    layer->TouchMiniBtn(nullptr);
    // The key is checked before the busy flag: with bBuyBusy set, the handler still clicks and
    // shows the banner.
    layer->bBuyBusy = true;
    ClearSounds();
    lobby->removeChildByTag(LOBBY_TAG_GUIDE_BANNER, true);
    layer->StartWomanMiniGameBtn(nullptr);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"btn1.wav"});
    EXPECT_NE(lobby->getChildByTag(LOBBY_TAG_GUIDE_BANNER), nullptr);
    EXPECT_FALSE(Helper().bMiniWoMan);
    EXPECT_EQ(Director()->getNextScene(), nullptr);
}
