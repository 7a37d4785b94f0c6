// The lobby scene: the first-entry build with its 3 s step and clock check,
// the return build, the floor view, the lobby pause and the memory purge.

#include <set>

#include "IntroFixture.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "progression/MainBtnLayer.h"
#include "state/rules/RecordAccess.h"

// Checks the lobby scene by building it in its different entry states and reading back the nodes,
// timers, records and logged host and audio calls. State is set on Data(), the records or the
// scripted host before FirstEntry, Return or Run, because the build acts on it. Time moves only
// where a test steps it, so a check just before and just after a moment pins that moment down.
// Tests that build several scenes call D()->reset() between them. The later tests work on a built
// floor view and call its pause and purge methods directly.
TEST_F(IntroTest, FirstEntryOpensTheRightScreenAfterThreeSecondsAndChecksTheClock) {
    enum Next { kTitle, kConsent, kNotice };
    struct Row {
        const char* country;
        bool consentAnswered;
        int dayCount;
        Next next;
    };
    // Day 3 outranks consent: DE on day 3 with consent unanswered still gets the notice. The
    // lower-case "de" row goes to the title, so the country match is case sensitive.
    const Row rows[] = {
        {"US", false, 1, kTitle},   {"DE", false, 1, kConsent}, {"DE", true, 1, kTitle},
        {"GB", false, 2, kConsent}, {"de", false, 1, kTitle},   {"DE", false, 3, kNotice},
        {"US", false, 3, kNotice},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.country) + " consent " + std::to_string(row.consentAnswered) + " day " +
                     std::to_string(row.dayCount));
        D()->reset();
        // Empties the transfer log for each row, so the single GetServerTime.php request expected
        // below is this row's own.
        http_->clearTransfers();
        host().setAnswer("GetISOCountry", row.country);
        Data().bGDPR_P = row.consentAnswered;
        Data().nDay = 1225;  // today: the day count stays as set
        Data().nDayCount = row.dayCount;
        Intro* intro = FirstEntry();
        ASSERT_NE(intro, nullptr);

        EXPECT_EQ(Requests("GetServerTime.php"), 1) << "the clock check goes out at once";
        engine::Node* backdrop = intro->getChildByTag(LOBBY_TAG_LOGO);
        ASSERT_NE(backdrop, nullptr);
        EXPECT_NE(backdrop->getChildByTag(LOBBY_TAG_LOGO), nullptr) << "logo";
        EXPECT_EQ(backdrop->getChildByTag(20) != nullptr, row.next != kNotice) << "sound credit";
        EXPECT_FALSE(Shows("portal.png"));

        // Stops 0.1 s short of the 3 s step, when exactly one of the three timers must be pending.
        // The next 0.2 s carries the scene across it to 3.1 s.
        StepSeconds(2.9f);
        EXPECT_EQ(intro->isScheduled(&Intro::CreateMain), row.next == kTitle);
        EXPECT_EQ(intro->isScheduled(&Intro::MakeGDPRPopup), row.next == kConsent);
        EXPECT_EQ(intro->isScheduled(&Intro::CreateNotice), row.next == kNotice);
        StepSeconds(0.2f);
        if (row.next == kNotice) {
            // The notice runs once and schedules what follows it itself.
            EXPECT_FALSE(intro->isScheduled(&Intro::CreateNotice)) << "runs once";
        } else {
            EXPECT_FALSE(intro->isScheduled(&Intro::CreateMain) ||
                         intro->isScheduled(&Intro::MakeGDPRPopup) ||
                         intro->isScheduled(&Intro::CreateNotice))
                << "each runs once";
        }
    }
}

// Samples the fade at three points: almost transparent at the start, full at 1.2 s and below 80 at
// 2.7 s, which is still before the 3 s step replaces the screen.
TEST_F(IntroTest, LogoAndCreditFadeInStayAndFadeOut) {
    Intro* intro = FirstEntry();
    engine::Node* backdrop = intro->getChildByTag(LOBBY_TAG_LOGO);
    // The logo carries the same tag as the backdrop that holds it, so it has to be looked up
    // through the backdrop and not through the scene.
    engine::Node* logo = backdrop->getChildByTag(LOBBY_TAG_LOGO);
    engine::Node* credit = backdrop->getChildByTag(20);
    EXPECT_FLOAT_EQ(logo->getScale(), 0.7f);
    EXPECT_LT(logo->getOpacity(), 10);
    StepSeconds(1.2f);
    EXPECT_EQ(logo->getOpacity(), 255);
    EXPECT_EQ(credit->getOpacity(), 255);
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(credit)->getString(), SOUND_CREDIT);
    StepSeconds(1.5f);
    EXPECT_LT(logo->getOpacity(), 80);
}

// Starts each value off in a state the launch must change, then repeats the entry as a return to
// show which steps belong to the first entry alone.
TEST_F(IntroTest, LaunchSetUpMarksUnlocksAndUserId) {
    Data().strTempUserId = "1";
    Data().bMD = false;
    records::Stage()->nNowB = 6;
    auto* wizards = records::Wizard()->arMagicList.get();
    WizardItem* atFive = nullptr;
    WizardItem* atSix = nullptr;
    // Gives the first two items unlock floors 5 and 6 and puts the rest at 100, out of reach of
    // floor 6. With is_open cleared first, an open item can only have been opened by the scene
    // build: 5 is below 6, but 6 is not.
    for (engine::RefObject* o : wizards->items()) {
        auto* w = dynamic_cast<WizardItem*>(o);
        w->is_open = false;
        if (!atFive)
            atFive = w, w->unlock_floor = 5;
        else if (!atSix)
            atSix = w, w->unlock_floor = 6;
        else
            w->unlock_floor = 100;
    }
    // Set to the opposite of what is expected below, so the checks prove that the entry resets
    // them.
    Helper()->bPopupOpen = Helper()->bVideoBoost = true;
    Helper()->nSceneId = SCENE_BATTLE;
    FirstEntry();

    EXPECT_TRUE(atFive->is_open) << "below the floor";
    EXPECT_FALSE(atSix->is_open) << "strictly below";
    EXPECT_EQ(Helper()->nSceneId, SCENE_LOBBY);
    EXPECT_FALSE(Helper()->bPopupOpen);
    EXPECT_FALSE(Helper()->bVideoBoost);
    EXPECT_TRUE(Data().bMD);
    EXPECT_TRUE(Data().bM) << "floor 6 is 3 or more";
    const std::string id = Data().strTempUserId;
    // A search limited to position 0 is a prefix test. The id "1" from above must have been
    // replaced by one that starts with GLOV and contains the fixture's time.
    ASSERT_EQ(id.rfind("GLOV", 0), 0u) << id;
    EXPECT_NE(id.find(std::to_string(kNow)), std::string::npos) << id;
    EXPECT_EQ(AudioCount("playBackgroundMusic main.mp3 loop"), 1);
    EXPECT_EQ(AudioCount("preloadEffect blackhole.wav"), 1) << "first entry preloads";
    EXPECT_EQ(Count("InitAd"), 1);

    // A kept id stays; a return preloads nothing more and starts no ads.
    Data().strTempUserId = "GLOV7";
    // Only the audio log is cleared, so the preload count starts again from 0 while InitAd keeps
    // its total of 1 from the first entry.
    engine::AudioEngine::instance().clearCalls();
    Return(6);
    EXPECT_EQ(Data().strTempUserId, "GLOV7");
    EXPECT_EQ(AudioCount("preloadEffect blackhole.wav"), 0);
    EXPECT_EQ(Count("InitAd"), 1);
}

TEST_F(IntroTest, FloorViewPortalLabelRankAndLayers) {
    struct Row {
        int floor;
        bool introDone;
        const char* text;
        float size;
    };
    // The rows sit on the edge where the label grows a digit: 999 keeps size 13 and 1000 drops to
    // 8. With the intro not done the text is "Start", whatever the floor number.
    for (const Row& row :
         {Row{999, true, "B999F", 13}, Row{1000, true, "B1000F", 8}, Row{5, false, "Start", 13}}) {
        SCOPED_TRACE(row.text);
        D()->reset();
        records::Stage()->nNowB = row.floor;
        Data().INTRO_G = row.introDone;
        // Makes Run take the return build, which has the portal and its label, in place of the
        // opening screen.
        Helper()->bLobbyVisited = true;
        Intro* intro = Run();
        ASSERT_NE(intro->pPortalLabel, nullptr);
        EXPECT_EQ(intro->pPortalLabel->getString(), row.text);
        EXPECT_FLOAT_EQ(intro->pPortalLabel->getFontSize(), row.size);
        EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_KNIGHT) != nullptr, row.introDone)
            << "heroes after the first play";
    }

    // Carries on with the scene of the last row, floor 5 with the intro not done, since the reset
    // comes at the start of a row and not at its end.
    Intro* intro = Lobby();
    // The x position plus half the item's width is fixed at 197 - 76 = 121. An item 40 wide would
    // stand at 101, so a different image size moves the position but not that sum.
    EXPECT_FLOAT_EQ(intro->pPortalItem->getPositionX(),
                    197 - intro->pPortalItem->getContentSize().width / 2 - 76);
    EXPECT_FLOAT_EQ(intro->pPortalItem->getPositionY(), 249);
    EXPECT_TRUE(Helper()->pTopLayer->isVisible());
    EXPECT_EQ(Helper()->pMainBtnLayer, intro->getChildByTag(LOBBY_TAG_MAIN_BTN));
    EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_MAIN_BTN)->getZOrder(), 10);
    EXPECT_EQ(Helper()->pStoryLayer, intro->pStoryLayer);
    EXPECT_EQ(intro->pStoryLayer->getZOrder(), 12);
    EXPECT_EQ(intro->pMyRankLabel, nullptr) << "no rank from the host";

    // The glow runs as action 40 and cycles its four frames.
    engine::Node* glow = engine::SceneProbe::FindImage(D()->getRunningScene(), "portal0.png");
    // The animation may already have moved on by a frame, so either of the first two images
    // identifies the glow.
    if (!glow) glow = engine::SceneProbe::FindImage(D()->getRunningScene(), "portal1.png");
    ASSERT_NE(glow, nullptr);
    EXPECT_NE(glow->getActionByTag(LOBBY_PORTAL_ANI_TAG), nullptr);

    // A rank from the host goes into the host's format.
    D()->reset();
    // Both answers must be scripted before Return, because the label is made during the floor
    // build and stays null when there is no rank, as checked above.
    host().setAnswer("GetMyRank", "12");
    host().setAnswer("getStringFromKey", "rank %d");
    Return(3);
    ASSERT_NE(Lobby()->pMyRankLabel, nullptr);
    EXPECT_EQ(Lobby()->pMyRankLabel->getString(), "rank 12");
}

// With CHG set, a return on floor 45 turns on STEvent and leaves IAPE off, and a return on floor
// 51 turns IAPE on. The last part repeats floor 45 with CHG false, which must leave STEvent alone.
TEST_F(IntroTest, EventPopupTurnOnReturnsAfterFloorForty) {
    Data().CHG = true;
    Data().STEvent = false;
    Return(45);
    EXPECT_TRUE(Data().STEvent);
    EXPECT_FALSE(Data().IAPE);
    D()->reset();
    Return(51);
    EXPECT_TRUE(Data().IAPE);

    // Without the change notice done the event waits.
    D()->reset();
    Data().CHG = false;
    Data().STEvent = false;
    records::Energy()->bFS = true;
    Return(45);
    EXPECT_FALSE(Data().STEvent);
}

TEST_F(IntroTest, GamePauseAllHoldsTheLayersTimersButNotItsChildren) {
    Intro* intro = Return(21);
    int ticks = 0;
    // A timer of the test's own on the layer. At 0.1 s it should fire about ten times in the first
    // second, and the check for more than 5 leaves room for frame rounding.
    intro->schedule(
        "probe", [&](float) { ++ticks; }, 0.1f);
    engine::Node* knight = intro->getChildByTag(LOBBY_TAG_KNIGHT);
    auto* knightSprite = dynamic_cast<engine::Sprite*>(knight);
    ASSERT_NE(knightSprite, nullptr);
    StepSeconds(1.0f);
    const int before = ticks;
    EXPECT_GT(before, 5);

    intro->GamePauseAll();
    EXPECT_TRUE(intro->bLobbyPopupOpen);
    EXPECT_FALSE(intro->pPortalItem->isEnabled());
    std::vector<std::string> frames;
    // Collects the knight's image at eight moments. Three or more different names prove that the
    // walk animation is running and did not just finish one last frame change.
    for (int i = 0; i < 8; ++i) {
        StepSeconds(0.1f);
        frames.push_back(knightSprite->getImageName());
    }
    EXPECT_EQ(ticks, before) << "the layer's own timers stand";
    EXPECT_GT(std::set<std::string>(frames.begin(), frames.end()).size(), 2u) << "the heroes keep walking";
    EXPECT_TRUE(intro->isScheduled(&Intro::Field_ments)) << "held, not dropped";

    // A portal tap while paused is ignored and does not mark the portal.
    EXPECT_TRUE(TapImage("portal.png"));
    StepSeconds(0.1f);
    EXPECT_FALSE(intro->Is_potal_pressed());

    intro->GameResumeAll();
    EXPECT_FALSE(intro->bLobbyPopupOpen);
    EXPECT_TRUE(intro->pPortalItem->isEnabled());
    // Five intervals of the probe timer, so a count that grows again shows the timer was held by
    // the pause and not removed.
    StepSeconds(0.5f);
    EXPECT_GT(ticks, before);
}

TEST_F(IntroTest, ClearMemoryEmptiesTheCachesThenSavesEveryRecord) {
    Intro* intro = Return(8);
    // Fills the sprite frame cache, and the assertion after it makes sure there are textures too.
    // Otherwise the checks after the purge could pass on caches that were empty all along.
    engine::SpriteFrameCache::instance().spriteFrameByName("Pet1.png");
    ASSERT_GT(engine::TextureCache::instance().count(), 0u);
    records::Money()->nCoin = 4321;
    // One no preload asked for, held by a sprite on screen.
    engine::Sprite* odd = engine::Sprite::create("Cmd_bg.png");
    ASSERT_NE(odd, nullptr);
    intro->addChild(odd);
    intro->ClearMemory();
    // What the lobby's preloads asked for stays decoded (held ones in the
    // cache); everything else is dropped.
    EXPECT_EQ(engine::TextureCache::instance().textureForKey("Cmd_bg.png"), nullptr);
    EXPECT_EQ(engine::SpriteFrameCache::instance().count(), 0u);
    EXPECT_EQ(engine::AnimationCache::instance().count(), 0u);
    // Reads the stored dictionary and not the live record, so 4321 can only be found there if
    // ClearMemory wrote it out.
    EXPECT_DOUBLE_EQ(Commons::GetDoubleFromDictionary("nCoin", StoredDict("Money")), 4321);
    // What is on screen still draws after the purge.
    StepSeconds(0.5f);
    EXPECT_TRUE(Shows("portal.png"));
}
