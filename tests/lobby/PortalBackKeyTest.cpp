// The portal tap, the party's walk into the portal and the switch to the
// battle, and the lobby's back key.

#include <functional>

#include "IntroFixture.h"
#include "platform/visuals/Menu.h"
#include "progression/MainBtnLayer.h"
#include "state/rules/RecordAccess.h"

// Drives a lobby through two controls, the portal picture and the back key, and checks the state
// each one leaves behind. Tests get a lobby from Return, set marks by hand on the Intro object and
// on the shared Helper and Data records where a state is needed, then send the tap or the key and
// step time forward. The portal tests follow the 2.5 second walk up to the change of the running
// scene. The back key tests build on the same fixture and press once per state, which shows what a
// single press closes and what it leaves open.
class PortalTest : public IntroTest {
  protected:
    // The base set-up runs first, so these values are the ones the tests start from.
    void SetUp() override {
        IntroTest::SetUp();
        Data().UPGRADE_G = 2;
        Data().CHG = Data().STEvent = true;
    }
    static engine::Scene* Running() { return D()->getRunningScene(); }
};

TEST_F(PortalTest, DoubleTapWalksOnceAndSwitchesToTheBattleAfterTwoAndAHalfSeconds) {
    records::Energy()->bHasP = true;
    Intro* intro = Return(21);
    StepSeconds(1.0f);  // the party stands in its places
    engine::Scene* lobbyScene = Running();
    engine::Node* knight = intro->getChildByTag(LOBBY_TAG_KNIGHT);
    engine::Node* wizard = intro->getChildByTag(LOBBY_TAG_WIZARD);
    engine::Node* pet = intro->getChildByTag(LOBBY_TAG_PET);
    const engine::Vec2 p = intro->pPortalItem->getPosition();
    // Centres the knight on the portal, with positions taken as left edges: for a portal 100 wide
    // and a knight 40 wide, target.x is p.x + 50 - 20 = p.x + 30. The y is the portal's own.
    const engine::Vec2 target(
        p.x + intro->pPortalItem->getContentSize().width / 2 - knight->getContentSize().width / 2, p.y);
    // Drops the sounds made while the lobby was entered, so the counts below start at zero. They
    // are not cleared again between the two taps, so a count still at 1 after the second tap means
    // that tap made no sound.
    engine::AudioEngine::instance().clearCalls();

    ASSERT_TRUE(TapImage("portal.png"));
    EXPECT_TRUE(intro->Is_potal_pressed());
    EXPECT_EQ(AudioCount("playEffect btn1.wav"), 1);
    StepSeconds(0.5f);
    // TapImage returns true here although the portal refuses the tap: its result does not say that
    // the lobby acted on it.
    ASSERT_TRUE(TapImage("portal.png"));
    EXPECT_EQ(AudioCount("playEffect btn1.wav"), 1) << "the second tap is refused";

    StepSeconds(0.55f);  // 1.05 s: knight and pet arrived and start to fade
    EXPECT_NEAR(knight->getPositionX(), target.x, 0.01);
    // The x is already on the target while the y is above it, so the rise that ends 30 points
    // higher at 2.0 s is under way.
    EXPECT_GT(knight->getPositionY(), target.y);
    EXPECT_NEAR(pet->getPositionX(), target.x, 0.01);
    EXPECT_LT(wizard->getPositionX(), target.x + 200) << "the wizard still on its way";
    EXPECT_NE(wizard->getPosition(), target);
    StepSeconds(0.95f);  // 2.0 s
    EXPECT_EQ(knight->getOpacity(), 0);
    EXPECT_NEAR(knight->getPositionY(), target.y + 30, 0.01);

    // The steps bracket the switch: 0.5 + 0.55 + 0.95 + 0.45 = 2.45 s still finds the old scene,
    // 0.1 s more finds a new one. A change to the walk's length means moving these steps too.
    StepSeconds(0.45f);  // 2.45 s: still the lobby
    EXPECT_EQ(Running(), lobbyScene);
    StepSeconds(0.1f);  // 2.55 s
    EXPECT_NE(Running(), lobbyScene);
    // The lobby is gone from here on, so the node pointers taken above are not used again.
    EXPECT_EQ(Lobby(), nullptr);
    EXPECT_FALSE(Helper()->bPopupOpen);
    engine::Scene* battle = Running();
    // Had the second tap, 0.5 s after the first, started a walk of its own, its switch would fall
    // at 3.0 s. Stepping from 2.55 to 5.55 s covers that moment.
    StepSeconds(3.0f);
    EXPECT_EQ(Running(), battle) << "one switch";
}

TEST_F(PortalTest, IgnoredTapsLeaveThePortalFree) {
    Intro* intro = Return(21);
    // Each mark is set by hand and taken off again before the next part, so every refused tap has
    // one reason only.
    intro->bIntroWalk = 1;
    ASSERT_TRUE(TapImage("portal.png"));
    EXPECT_FALSE(intro->Is_potal_pressed()) << "during the walk-in";
    intro->bIntroWalk = 0;

    // A lobby popup mark without the pause (a notice) ignores the tap as well.
    intro->bLobbyPopupOpen = 1;
    ASSERT_TRUE(TapImage("portal.png"));
    EXPECT_FALSE(intro->Is_potal_pressed());
    intro->bLobbyPopupOpen = 0;

    // Without the knight the tap starts nothing and frees the portal again.
    intro->removeChildByTag(LOBBY_TAG_KNIGHT);
    engine::Scene* lobbyScene = D()->getRunningScene();
    ASSERT_TRUE(TapImage("portal.png"));
    EXPECT_FALSE(intro->Is_potal_pressed());
    // Longer than the 2.5 s walk, so a walk started by this tap would have switched the scene by
    // now.
    StepSeconds(3.0f);
    EXPECT_EQ(D()->getRunningScene(), lobbyScene);

    // The floor view built again clears a stale mark.
    intro->bPotalPressed = 1;
    intro->MakeDungeonReal();
    EXPECT_FALSE(intro->Is_potal_pressed());
}

// The helpers are public because the row lambdas call them through a BackKeyTest pointer. TEST_F
// makes a class derived from this one, and C++ lets a derived class reach protected members only
// through its own type, not through a pointer to the base.
class BackKeyTest : public PortalTest {
  public:
    // A popup as its builder leaves the lobby: its nodes and marks.
    void OpenChoice(Intro* intro, int z) {
        // Unlike OpenNotice, a choice popup goes through GamePauseAll, so closing it also has to
        // bring the lobby back, unless a panel still needs the pause.
        intro->GamePauseAll();
        intro->addChild(engine::Node::create(), z, LOBBY_TAG_CHOICE_POPUP);
        intro->bChoicePopupOpen = 1;
        Helper()->bPopupOpen = true;
    }
    void OpenNotice(Intro* intro) {
        intro->bLobbyPopupOpen = 1;
        intro->addChild(engine::Node::create(), 10, LOBBY_TAG_NOTICE_DIM);
        intro->addChild(engine::Node::create(), 10, LOBBY_TAG_NOTICE_POPUP);
        Helper()->bPopupOpen = true;
    }
};

TEST_F(BackKeyTest, ClosesWhatIsOnTopInOrder) {
    // The function open brings the lobby into one state, the loop presses back once, and check
    // looks at the result. The lambdas capture nothing and take the fixture and the lobby as
    // arguments, because each row gets a new Intro that does not exist yet when the table is
    // built.
    struct Row {
        const char* label;
        std::function<void(BackKeyTest*, Intro*)> open;
        std::function<void(BackKeyTest*, Intro*)> check;
    };
    const Row rows[] = {
        {"pause panel",
         [](BackKeyTest*, Intro* intro) {
             intro->PauseDoing();
             Helper()->bPopupOpen = true;  // under the panel: stays
         },
         [](BackKeyTest*, Intro* intro) {
             EXPECT_FALSE(Helper()->bPausePanelOpen);
             EXPECT_FALSE(D()->isPaused());
             EXPECT_EQ(intro->pStoryLayer->getChildByTag(STORY_TAG_PAUSE_PANEL), nullptr);
             EXPECT_EQ(AudioCount("playEffect btn1.wav"), 0) << "closed silently";
             EXPECT_TRUE(Helper()->bPopupOpen);
         }},
        {"choice popup",
         [](BackKeyTest* t, Intro* intro) {
             t->OpenChoice(intro, 8);
             // Names the method that closes the popup with this tag. The gems row below names none
             // and expects its popup to go all the same.
             intro->SetBackKeyCloser(LOBBY_TAG_CHOICE_POPUP, &Intro::EventClose);
         },
         [](BackKeyTest*, Intro* intro) {
             EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_CHOICE_POPUP), nullptr);
             EXPECT_FALSE(intro->bChoicePopupOpen);
             EXPECT_FALSE(Helper()->bPopupOpen);
             EXPECT_TRUE(Data().bReview) << "any two-button popup";
             EXPECT_FALSE(intro->bLobbyPopupOpen) << "the popup's own close resumes the lobby";
             EXPECT_TRUE(intro->pPortalItem->isEnabled());
         }},
        {"not-enough-gems popup over a panel",
         [](BackKeyTest* t, Intro* intro) {
             // With a panel shown, closing the popup must leave bLobbyPopupOpen set, while the row
             // above expects it cleared.
             Helper()->bPanelShown = true;
             t->OpenChoice(intro, 10);
         },
         [](BackKeyTest*, Intro* intro) {
             EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_CHOICE_POPUP), nullptr);
             EXPECT_FALSE(Helper()->bPopupOpen);
             EXPECT_TRUE(intro->bLobbyPopupOpen) << "the panel keeps the lobby paused";
             EXPECT_FALSE(Helper()->bPausePanelOpen);
         }},
        {"review request",
         [](BackKeyTest* t, Intro* intro) {
             t->OpenChoice(intro, 8);
             Helper()->bReviewShowing = true;
         },
         [](BackKeyTest*, Intro* intro) {
             EXPECT_FALSE(Helper()->bReviewShowing);
             EXPECT_TRUE(Data().bReview);
             EXPECT_FALSE(intro->bLobbyPopupOpen);
         }},
        {"notice", [](BackKeyTest* t, Intro* intro) { t->OpenNotice(intro); },
         [](BackKeyTest*, Intro* intro) {
             EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_NOTICE_POPUP), nullptr);
             EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_NOTICE_DIM), nullptr);
             EXPECT_FALSE(intro->bLobbyPopupOpen);
             EXPECT_FALSE(Helper()->bPopupOpen);
             EXPECT_FALSE(Data().bReview) << "not a two-button popup";
             EXPECT_EQ(AudioCount("playEffect btn1.wav"), 1);
         }},
        {"reward list",
         [](BackKeyTest*, Intro* intro) {
             intro->bLobbyPopupOpen = 1;
             intro->addChild(engine::Node::create(), 11, LOBBY_TAG_REWARD_DIM);
             intro->addChild(engine::Node::create(), 11, LOBBY_TAG_REWARD_LIST);
             Helper()->bPopupOpen = true;
         },
         [](BackKeyTest*, Intro* intro) {
             EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_REWARD_LIST), nullptr);
             EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_REWARD_DIM), nullptr);
             EXPECT_FALSE(intro->bLobbyPopupOpen);
             EXPECT_FALSE(Helper()->bPopupOpen);
         }},
        {"story page", [](BackKeyTest*, Intro* intro) { intro->CreateStory("skill", 2); },
         [](BackKeyTest*, Intro* intro) {
             EXPECT_FALSE(intro->pStoryLayer->StoryPopupShow()) << "its own close takes it away";
             EXPECT_FALSE(Helper()->bPopupOpen);
             EXPECT_FALSE(intro->bLobbyPopupOpen);
             EXPECT_TRUE(intro->pPortalItem->isEnabled());
             EXPECT_FALSE(Helper()->bPausePanelOpen);
         }},
        {"nothing open", [](BackKeyTest*, Intro*) {},
         [](BackKeyTest*, Intro* intro) {
             EXPECT_TRUE(Helper()->bPausePanelOpen);
             // With nothing to close, the key opens the pause panel in its quit mode and pauses
             // the director.
             EXPECT_EQ(intro->pStoryLayer->nPauseMode, PAUSE_MODE_QUIT);
             EXPECT_TRUE(D()->isPaused());
         }},
        {"button panel",
         [](BackKeyTest*, Intro* intro) {
             intro->GamePauseAll();
             Helper()->bPanelShown = true;
         },
         [](BackKeyTest*, Intro* intro) {
             EXPECT_FALSE(Helper()->bPausePanelOpen) << "no quit question";
             EXPECT_FALSE(intro->bLobbyPopupOpen) << "the lobby resumes";
             EXPECT_TRUE(intro->pPortalItem->isEnabled());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Marks left by one row must not reach the next. The choice popup row ends with bReview
        // true, which would fail the notice row's check that it is false, and the "nothing open"
        // row ends with bPausePanelOpen true.
        D()->reset();
        Helper()->bPausePanelOpen = Helper()->bPanelShown = Helper()->bPopupOpen = false;
        Helper()->bReviewShowing = false;
        Helper()->bReviewAllowed = false;  // no review request on the way in
        Data().bReview = false;
        Intro* intro = Return(21);
        row.open(this, intro);
        // Cleared after open, so the sound counts in check cover the back key alone: 0 for the
        // pause panel, 1 for the notice.
        engine::AudioEngine::instance().clearCalls();
        Back();
        row.check(this, intro);
        // The "nothing open" row ends with the director paused, and that pause must not carry over
        // into the next row or the next test.
        if (D()->isPaused()) D()->resume();
    }
}

TEST_F(BackKeyTest, BackOnTheVideoOfferWalksOnWithoutTheBoost) {
    Intro* intro = Return(21);
    engine::Scene* lobbyScene = D()->getRunningScene();
    intro->bPotalPressed = 1;  // the offer opens from the portal tap
    // Built as in the table's rows; the portal mark set above is what differs, and here closing
    // the popup leads on to the battle.
    OpenChoice(intro, 8);
    Back();
    EXPECT_FALSE(Helper()->bVideoBoost);
    EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_CHOICE_POPUP), nullptr);
    EXPECT_FALSE(intro->bLobbyPopupOpen);
    // Just past the 2.5 s walk, counted from the key press.
    StepSeconds(2.6f);
    EXPECT_NE(D()->getRunningScene(), lobbyScene) << "the walk ran and the battle started";
}
