// The pause and settings panel on the overlay: its three modes, the
// switches, the links, leave and resume over a paused director.

#include <cmath>

#include "IntroFixture.h"
#include "battle/Game.h"
#include "platform/core/Settings.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"

namespace {

// Looks the panel up afresh by tag on each call, so no pointer outlives a closed panel. nullptr
// comes back both for a closed panel and for a helper without an overlay.
engine::Node* Panel() {
    StoryLayer* story = records::Helper()->pStoryLayer;
    return story ? story->getChildByTag(STORY_TAG_PAUSE_PANEL) : nullptr;
}

// Images of the panel menu's items, in menu order.
std::vector<std::string> MenuItems(engine::Node* panel) {
    // Reads the first Menu among the panel's direct children and stops there. Items that are not
    // images are skipped, so the list can be shorter than the menu; a panel without a menu gives
    // an empty list.
    for (engine::Node* c : panel->getChildren()) {
        if (auto* menu = dynamic_cast<engine::Menu*>(c)) {
            std::vector<std::string> out;
            for (engine::Node* i : menu->getChildren())
                if (auto* item = dynamic_cast<engine::MenuItemImage*>(i))
                    out.push_back(item->getNormalImage()->getImageName());
            return out;
        }
    }
    return {};
}

// Labels come in walk order, and the tests index into it: 0 is the title, 1 the id line, 2 the
// leave button's text, 3 "resume". A label placed ahead of these shifts the indices.
std::vector<std::string> Labels(engine::Node* panel) {
    std::vector<std::string> out;
    for (const auto& e : engine::SceneProbe::Walk(panel))
        if (auto* l = dynamic_cast<engine::LabelTTF*>(e.node)) out.push_back(l->getString());
    return out;
}

int Markers(engine::Node* panel) {
    int n = 0;
    // The tag counts only below the panel's direct children, so a direct child that happens to
    // carry the same tag number adds nothing.
    for (const auto& e : engine::SceneProbe::Walk(panel))
        n += e.node->getTag() == STORY_TAG_OFF_MARK && e.node->getParent() != panel ? 1 : 0;
    return n;
}

}  // namespace

class PausePanelTest : public IntroTest {
  protected:
    // The record is filled before Return(12) provides the lobby. With bIdFix clear and no account
    // from the host, the id line falls back to strTempUserId, hence "ID < GLOV1 >" in the tests.
    void SetUp() override {
        IntroTest::SetUp();
        Data().UPGRADE_G = 2;
        Data().CHG = Data().STEvent = true;
        Data().bIdFix = false;
        Data().strTempUserId = "GLOV1";
        intro_ = Return(12);
    }
    Intro* intro_ = nullptr;
};

TEST_F(PausePanelTest, ModesShowTheirButtonsTitleMarkersAndIdLine) {
    // pushOff goes into PushNo, where true means off, the reverse of bSound. A settings panel
    // shows one marker per switch that is off: sound false and pushOff true give 2, sound true and
    // pushOff true give 1. The quit row has both off yet expects 0, because that panel has no
    // switches.
    struct Row {
        int mode;
        bool sound, pushOff;
        std::vector<std::string> items;
        const char* title;
        const char* left;
        int markers;
    };
    const Row rows[] = {
        {PAUSE_MODE_SETTINGS,
         true,
         false,
         {"Sound_Bt.png", "Push_Bt.png", "Pu_Green_Bt.png", "Pu_Green_Bt.png"},
         "Setting",
         "gamefinsh",
         0},
        {PAUSE_MODE_SETTINGS,
         false,
         true,
         {"Sound_Bt.png", "Push_Bt.png", "Pu_Green_Bt.png", "Pu_Green_Bt.png"},
         "Setting",
         "gamefinsh",
         2},
        {PAUSE_MODE_SETTINGS,
         true,
         true,
         {"Sound_Bt.png", "Push_Bt.png", "Pu_Green_Bt.png", "Pu_Green_Bt.png"},
         "Setting",
         "gamefinsh",
         1},
        {PAUSE_MODE_QUIT,
         false,
         true,
         {"Review_Bt.png", "Moregame_Bt.png", "Pu_Green_Bt.png", "Pu_Green_Bt.png"},
         "confirm_finish",
         "gamefinsh",
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title + std::string(" sound ") + std::to_string(row.sound));
        Data().bSound = row.sound;
        Data().PushNo = row.pushOff;
        // The player's ways in: the deck's settings button, the back key.
        if (row.mode == PAUSE_MODE_SETTINGS)
            ASSERT_TRUE(TapImage("setting_bt.png"));
        else
            Back();
        engine::Node* panel = Panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(Helper()->bPausePanelOpen);
        EXPECT_TRUE(D()->isPaused());
        EXPECT_EQ(intro_->pStoryLayer->nPauseMode, row.mode);
        EXPECT_EQ(MenuItems(panel), row.items);
        EXPECT_EQ(Markers(panel), row.markers);
        std::vector<std::string> labels = Labels(panel);
        // Stops the test here if labels are missing, since the lines below index up to 3.
        ASSERT_GE(labels.size(), 4u);
        EXPECT_EQ(labels[0], row.title);
        EXPECT_EQ(labels[1], "ID < GLOV1 >");
        EXPECT_EQ(labels[2], row.left);
        EXPECT_EQ(labels[3], "resume");
        // The back key also closes an open panel. Each row must end closed: a second opening is
        // refused while a panel stands, and the next row would then check the old one.
        Back();
        EXPECT_EQ(Panel(), nullptr);
    }
}

TEST_F(PausePanelTest, LayoutFollowsTheRowsAndTheTitleRule) {
    intro_->PauseDoing();
    engine::Node* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const float W = panel->getContentSize().width;
    engine::MenuItemImage* sound = intro_->pStoryLayer->pSoundBtn;
    engine::MenuItemImage* push = intro_->pStoryLayer->pPushBtn;
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(push, nullptr);
    EXPECT_FLOAT_EQ(sound->getPositionY(), 391);
    EXPECT_FLOAT_EQ(push->getPositionY(), 391);
    engine::Node* icon = engine::SceneProbe::FindImage(panel, "gloom140.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->getPositionX(), sound->getPositionX() + sound->getContentSize().width + 6);

    engine::Node* title = engine::SceneProbe::FindText(panel, "Setting");
    engine::Node* slot = engine::SceneProbe::FindImage(panel, "blank.png");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(slot, nullptr);
    const float b = slot->getContentSize().width;
    // The title row is centred with the slot counted at half its width plus a gap of 2, then cut
    // to a whole number. With W = 300, b = 40 and a title 101 wide: 150 - (20 + 2 + 101) / 2 =
    // 88.5, so the slot sits at 88 and the title at 88 + 20 - 2 = 106.
    const float x0 = std::trunc(W / 2 - (b / 2 + 2 + title->getContentSize().width) / 2);
    EXPECT_FLOAT_EQ(slot->getPositionX(), x0);
    EXPECT_FLOAT_EQ(title->getPositionX(), x0 + b / 2 - 2);
    EXPECT_FLOAT_EQ(title->getPositionY(), 473);
    engine::Node* id = engine::SceneProbe::FindText(panel, "ID < GLOV1 >");
    // The id line is centred on its own width without the cut to a whole number, so it may land on
    // a fraction.
    EXPECT_FLOAT_EQ(id->getPositionX(), W / 2 - id->getContentSize().width / 2);
}

TEST_F(PausePanelTest, SwitchesWorkByTapWhileTheDirectorIsPausedAndChangeTheRecordInMemory) {
    ASSERT_TRUE(TapImage("setting_bt.png"));
    ASSERT_TRUE(D()->isPaused());
    // Drops the sounds of opening the panel, because the next check compares the whole call list.
    engine::AudioEngine::instance().clearCalls();
    const std::string storedBefore = StoredText("GameHelper");

    ASSERT_TRUE(TapImage("Sound_Bt.png"));
    EXPECT_FALSE(Data().bSound);
    // The order matters: the click plays at full volume first, and only then is the volume set to
    // zero and the sound stopped. Muting first would swallow the click that answers the tap.
    EXPECT_EQ(
        engine::AudioEngine::instance().calls(),
        (std::vector<std::string>{"setEffectsVolume 1.000000", "playEffect btn1.wav",
                                  "setEffectsVolume 0.000000", "stopAllEffects", "stopBackgroundMusic"}));
    EXPECT_EQ(Markers(Panel()), 1);
    engine::AudioEngine::instance().clearCalls();
    ASSERT_TRUE(TapImage("Sound_Bt.png"));
    EXPECT_TRUE(Data().bSound);
    EXPECT_EQ(AudioCount("playEffect btn1.wav"), 1) << "the click whatever the switch said";
    // Switching sound back on also restarts the looping music, which switching it off had stopped.
    EXPECT_EQ(AudioCount("playBackgroundMusic main.mp3 loop"), 1);
    EXPECT_EQ(Markers(Panel()), 0);

    ASSERT_TRUE(TapImage("Push_Bt.png"));
    EXPECT_TRUE(Data().PushNo);
    // Switching push off withdraws the pending local push. The count is still 1 after the second
    // tap, so switching it on again makes no such call.
    EXPECT_EQ(Count("RemoveLocalPush"), 1);
    EXPECT_EQ(Markers(Panel()), 1);
    ASSERT_TRUE(TapImage("Push_Bt.png"));
    EXPECT_FALSE(Data().PushNo);
    EXPECT_EQ(Count("RemoveLocalPush"), 1);

    EXPECT_TRUE(D()->isPaused()) << "the switches leave the panel open";
    // The taps change the record in memory; the stored text must equal the copy taken before the
    // first one.
    EXPECT_EQ(StoredText("GameHelper"), storedBefore) << "nothing saved yet";

    engine::AudioEngine::instance().clearCalls();
    ASSERT_TRUE(TapText("resume"));
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_FALSE(D()->isPaused());
    EXPECT_FALSE(Helper()->bPausePanelOpen);
    EXPECT_EQ(AudioCount("playEffect btn1.wav"), 1);
}

TEST_F(PausePanelTest, AReopenIsRefusedWithoutAskingTheHost) {
    intro_->PauseDoing();
    engine::Node* first = Panel();
    EXPECT_EQ(Count("GetGoogleIdFromJava"), 1) << "bIdFix clear: the id is asked for";
    host().clearCalls();
    // Neither call may touch the open panel. The node stays the same, the mode stays at settings
    // although PauseDoingFinish opens the quit panel, and the host log stays empty, so the refusal
    // comes before the id request.
    intro_->PauseDoingFinish();
    intro_->PauseDoing();
    EXPECT_EQ(Panel(), first);
    EXPECT_EQ(intro_->pStoryLayer->nPauseMode, PAUSE_MODE_SETTINGS);
    EXPECT_TRUE(host().calls().empty());

    // Once the host knows the account, the line shows it from then on.
    Back();
    // A real answer replaces the temporary id and sets bIdFix. That flag is what spares the host
    // the question on the next opening, checked at the end with a cleared log.
    host().setAnswer("GetGoogleIdFromJava", "acct-42");
    host().setAnswer("SetUserId", std::nullopt);
    intro_->PauseDoing();
    EXPECT_TRUE(Data().bIdFix);
    EXPECT_NE(engine::SceneProbe::FindText(Panel(), "ID < acct-42 >"), nullptr);
    Back();
    host().clearCalls();
    intro_->PauseDoing();
    EXPECT_EQ(Count("GetGoogleIdFromJava"), 0);
}

TEST_F(PausePanelTest, LinksLeaveThePanelOpen) {
    // The pages are read from these settings keys, so distinct values show which button opened
    // which page.
    engine::SettingsStore::instance().setStringForKey("links.more_games", "https://example.test/more");
    engine::SettingsStore::instance().setStringForKey("links.store", "https://example.test/store");
    intro_->PauseDoingFinish();
    ASSERT_TRUE(TapImage("Review_Bt.png"));
    // Tapping the review button is enough to set bReview; nothing has to come back from the store
    // page.
    EXPECT_TRUE(Data().bReview);
    ASSERT_TRUE(TapImage("Moregame_Bt.png"));
    auto urls = host().callsTo("OpenURL");
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].args.at(0), "https://example.test/store") << "the store page";
    EXPECT_EQ(urls[1].args.at(0), "https://example.test/more");
    EXPECT_NE(Panel(), nullptr);
}

TEST_F(PausePanelTest, LeavingFromTheLobbyResumesBeforeTheHostClosesTheApp) {
    intro_->PauseDoingFinish();
    // Both start true, the failing value, so the test also fails if the host's method never runs.
    bool pausedAtClose = true, markAtClose = true;
    // The state is sampled inside the host call, because a check after the tap could not tell
    // whether the director resumed before or after the close request.
    host().registerMethod("GoFinishClose", "()V",
                          [&](const std::vector<std::string>&) -> std::optional<std::string> {
                              pausedAtClose = D()->isPaused();
                              markAtClose = Helper()->bPausePanelOpen;
                              return std::nullopt;
                          });
    // Removes the canned answer so that the call reaches the function registered above.
    host().removeAnswer("GoFinishClose");
    ASSERT_TRUE(TapText("gamefinsh"));
    EXPECT_EQ(Count("GoFinishClose"), 1);
    EXPECT_FALSE(pausedAtClose);
    EXPECT_FALSE(markAtClose);
    EXPECT_EQ(Panel(), nullptr);
}

TEST_F(PausePanelTest, BattlePauseShowsItsNoticeOnceAndKeepsTheBattleFormat) {
    // With bLDP clear the notice is still due; opening the battle panel sets the flag, which keeps
    // it from showing again.
    Data().bLDP = false;
    Helper()->nSceneId = SCENE_BATTLE;
    // The default format is shared by the whole process. Building the panel must leave it as the
    // battle set it, so a value other than RGBA8888 is put in first and checked afterwards.
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA4444);
    intro_->pStoryLayer->GoPause(PAUSE_MODE_BATTLE);
    engine::Node* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(MenuItems(panel), (std::vector<std::string>{"Review_Bt.png", "Moregame_Bt.png",
                                                          "Pu_Green_Bt.png", "Pu_Green_Bt.png"}));
    std::vector<std::string> labels = Labels(panel);
    EXPECT_EQ(labels.at(0), "pause");
    EXPECT_EQ(labels.at(2), "gomain");
    EXPECT_EQ(Markers(panel), 0);
    EXPECT_TRUE(Data().bLDP);
    EXPECT_EQ(engine::TextureCache::defaultAlphaPixelFormat(), engine::PixelFormat::RGBA4444);
    // pSoundBtn doubles as the sign that the panel has switches, so it must be null in this mode.
    EXPECT_EQ(intro_->pStoryLayer->pSoundBtn, nullptr) << "no switch on this panel";
    intro_->pStoryLayer->PauseRight(nullptr);
    // Put back by hand, or textures loaded by later tests would take the battle's format.
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);
}

TEST_F(PausePanelTest, NothingUnderThePanelTakesTaps) {
    // Taken before the panel opens, so both taps hit exactly the same point.
    const engine::Vec2 portal = engine::SceneProbe::WorldCentre(intro_->pPortalItem);
    intro_->PauseDoing();
    TapAt(portal);
    EXPECT_FALSE(intro_->Is_potal_pressed());
    EXPECT_NE(Panel(), nullptr);
    // The panel's own buttons still win where they lie over the portal.
    ASSERT_TRUE(TapText("resume"));
    EXPECT_EQ(Panel(), nullptr);
    // The counterpart of the first tap: the same point now presses the portal, which proves that
    // the panel blocked it earlier and that the tap had not simply missed.
    TapAt(portal);
    EXPECT_TRUE(intro_->Is_potal_pressed()) << "free again once the panel is gone";
}

TEST_F(PausePanelTest, APopupDrawnAboveThePanelStillTakesItsTaps) {
    // As the battle's notice over its pause panel: added to the scene's layer
    // after the overlay, at the overlay's z.
    intro_->PauseDoing();
    bool tapped = false;
    engine::MenuItemImage* ok = Commons::CreateImageMenuItem("Pink_Btn.png", "Pink_Btn_t.png",
                                                             [&](engine::RefObject*) { tapped = true; });
    ok->setAnchorPoint({0, 0});
    // Lies on the portal, so one tap has three possible takers: this button, the panel's cover and
    // the portal.
    ok->setPosition(intro_->pPortalItem->getPosition());
    engine::Menu* menu = engine::Menu::create({ok});
    menu->setPosition(0, 0);
    // At equal z the node added later is drawn on top and is offered the touch first; a lower z
    // would put the button under the panel's cover.
    intro_->addChild(menu, intro_->pStoryLayer->getZOrder());
    TapAt(engine::SceneProbe::WorldCentre(ok));
    EXPECT_TRUE(tapped);
    EXPECT_FALSE(intro_->Is_potal_pressed());
    EXPECT_NE(Panel(), nullptr);
}
