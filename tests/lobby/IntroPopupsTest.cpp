// The lobby's notice and offer popups, the show-off and review popups, the
// game-service and cloud popups, the reward list and the change notice.

#include <functional>

#include "LobbyStoryFixture.h"
#include "battle/Game.h"
#include "lobby/IntroRecords.h"
#include "lobby/IntroSettings.h"
#include "platform/core/Settings.h"
#include "platform/visuals/Menu.h"
#include "progression/MainBtnLayer.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/Commons.h"

namespace lobbystory {
namespace {

// The helpers ask for the current lobby on each call, so a test may open several lobbies in turn
// without keeping an old pointer. The two Stored functions read the saved data, as opposed to the
// values held in memory.
class IntroPopupsTest : public LobbyStoryTest {
  protected:
    Intro* OpenFloor(int floor) {
        Intro* intro = OpenLobbyOnFloor(floor);
        // A non-fatal check, because the fatal ASSERT macros can only be used in functions that
        // return void.
        EXPECT_NE(intro, nullptr);
        return intro;
    }
    engine::Node* Tagged(int tag) { return lobby()->getChildByTag(tag); }
    // A lookup by tag gives a single node, so duplicates show up only by counting the children.
    int CountTagged(int tag) {
        int n = 0;
        for (engine::Node* c : lobby()->getChildren()) n += c->getTag() == tag;
        return n;
    }
    // Searches the root for a lobby by type, so it can still answer once the walk has replaced the
    // lobby with the battle.
    bool LobbyRunning() {
        for (engine::Node* c : Root()->getChildren())
            if (dynamic_cast<Intro*>(c)) return true;
        return false;
    }
    static int StoredCash() {
        // A fresh object is filled from the store, so the result is what was really saved, even
        // when the running game holds another amount.
        MoneyData stored;
        stored.LoadData();
        return stored.nCash;
    }
    static bool StoredChg() {
        GameHelperData stored;
        stored.LoadData();
        return stored.CHG;
    }
};

TEST_F(IntroPopupsTest, ASecondNoticeReplacesTheFirstAndOkClearsEverything) {
    OpenFloor(5);
    // Sound is switched off so that the empty audio log after the OK tap proves that the button
    // respects the setting.
    HelperData()->bSound = false;
    lobby()->ShowPopup("first");
    lobby()->ShowPopup("second");
    EXPECT_EQ(CountTagged(LOBBY_TAG_NOTICE_POPUP), 1);
    EXPECT_EQ(CountTagged(LOBBY_TAG_NOTICE_DIM), 1);
    EXPECT_EQ(Text("first"), nullptr);
    EXPECT_NE(Text("second"), nullptr);
    EXPECT_TRUE(Helper()->bPopupOpen);
    EXPECT_TRUE(lobby()->bLobbyPopupOpen);
    EXPECT_TRUE(lobby()->isScheduled(&Intro::Field_ments));  // the notice does not pause the lobby
    engine::Node* panel = Tagged(LOBBY_TAG_NOTICE_POPUP);
    // The panel is placed by its corner, so half its size is added to get the middle: a panel 300
    // wide must sit at x 47 to be centred on 197.
    EXPECT_FLOAT_EQ(panel->getPositionX() + panel->getContentSize().width / 2, 197);
    EXPECT_FLOAT_EQ(panel->getPositionY() + panel->getContentSize().height / 2, 350);

    engine::AudioEngine::instance().clearCalls();
    TapText("OK");
    EXPECT_EQ(Tagged(LOBBY_TAG_NOTICE_POPUP), nullptr);
    EXPECT_EQ(Tagged(LOBBY_TAG_NOTICE_DIM), nullptr);
    EXPECT_FALSE(Helper()->bPopupOpen);
    EXPECT_FALSE(lobby()->bLobbyPopupOpen);
    EXPECT_TRUE(engine::AudioEngine::instance().calls().empty());
    // Three seconds is longer than the walk into the battle, which ends within 2.7 s in the video
    // offer test, so a walk started by mistake would show here.
    StepSeconds(3);
    EXPECT_TRUE(LobbyRunning());  // no walk without the boost
}

TEST_F(IntroPopupsTest, ServicesNoticeShowsAsTheLobbysNoticeElseAsAMessageBox) {
    engine::MessageBoxLog().clear();
    // Without a lobby the text goes to a message box. The count must then stay at 1 for the second
    // notice, which the lobby shows itself.
    ServiceAccess::ShowNotice("no lobby yet");
    EXPECT_EQ(engine::MessageBoxLog().size(), 1u);
    OpenFloor(5);
    ServiceAccess::ShowNotice("cloud_load_fail");
    EXPECT_EQ(engine::MessageBoxLog().size(), 1u);
    EXPECT_NE(Text("cloud_load_fail"), nullptr);
    EXPECT_NE(Tagged(LOBBY_TAG_NOTICE_POPUP), nullptr);
}

// The order matters here: PLAY sets the boost and puts up a notice, and only the OK on that notice
// starts the walk. The end of the video must not start it.
TEST_F(IntroPopupsTest, VideoOfferPlayBoostsThenTheNoticeOkWalksIntoTheBattle) {
    OpenFloor(30);
    StepSeconds(3);
    TapImage("portal.png");
    engine::Node* panel = Tagged(LOBBY_TAG_CHOICE_POPUP);
    ASSERT_NE(panel, nullptr);
    EXPECT_LT(panel->getPositionY(), -560);  // slides up from below the screen
    EXPECT_TRUE(lobby()->bLobbyPopupOpen);
    EXPECT_TRUE(lobby()->bChoicePopupOpen);
    // The slide takes at most 0.3 s; the buttons are tapped only after it, when the panel stands
    // in its final place.
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(panel->getPositionY() + panel->getContentSize().height / 2, 350);
    EXPECT_NE(Text("video_skill"), nullptr);

    TapText("PLAY");
    EXPECT_TRUE(Helper()->bVideoBoost);
    EXPECT_EQ(CallsTo("ShowVideoReward").size(), 1u);
    EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
    EXPECT_NE(Text("iap_sucess"), nullptr);
    // Four seconds would be enough for a whole walk, so a lobby still running shows that the
    // notice holds it back.
    StepSeconds(4);  // the video ends under the notice; nothing walks yet
    EXPECT_TRUE(LobbyRunning());
    EXPECT_NE(Text("iap_sucess"), nullptr);
    TapText("OK");
    // The two steps bracket the length of the walk: the lobby is still there after 2.3 s and gone
    // after 2.7 s.
    StepSeconds(2.3);
    EXPECT_TRUE(LobbyRunning());
    StepSeconds(0.4);
    EXPECT_FALSE(LobbyRunning());
    // The boost has to outlast the change of scene, because it is meant for the battle that
    // follows.
    EXPECT_TRUE(Helper()->bVideoBoost);
}

TEST_F(IntroPopupsTest, VideoOfferSkipWalksAtOnceAndTheWalkIgnoresPortalTaps) {
    OpenFloor(20);
    StepSeconds(3);
    TapImage("portal.png");
    StepSeconds(0.3);
    TapText("SKIP");
    EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
    EXPECT_FALSE(lobby()->bLobbyPopupOpen);
    EXPECT_FALSE(Helper()->bPopupOpen);
    EXPECT_FALSE(Helper()->bVideoBoost);
    // The portal counts as pressed until the walk is over, and this is what makes the second tap
    // below open no new offer.
    EXPECT_TRUE(lobby()->Is_potal_pressed());  // held through the walk
    EXPECT_TRUE(CallsTo("ShowVideoReward").empty());
    StepSeconds(1);
    TapImage("portal.png");
    EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
    // Together with the second before the tap this makes 2.6 s, so the extra tap has neither
    // restarted nor delayed the walk.
    StepSeconds(1.6);
    EXPECT_FALSE(LobbyRunning());
}

TEST_F(IntroPopupsTest, ShowOffOnItsFloorAndTheShareRewardOnTheLayersClock) {
    struct Case {
        const char* name;
        double pauseAt;  // seconds after the share, 0: no pause
        double pauseFor;
        bool replaced;  // the lobby is left at 5 s
        double paidAt;  // 0: never
    };
    // The reward is due 10 s after the share on the lobby's own clock. A pause of 3 s moves it to
    // 13 s, and leaving the lobby cancels it.
    const Case cases[] = {{"plain", 0, 0, false, 10}, {"paused", 5, 3, false, 13}, {"left", 0, 0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An nSF equal to the floor makes the show-off due as the lobby opens, and it moves on to
        // 50 at once.
        HelperData()->nSF = 40;
        OpenFloor(40);
        EXPECT_EQ(HelperData()->nSF, 50);
        ASSERT_NE(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
        EXPECT_NE(Text("showoff_title"), nullptr);
        EXPECT_TRUE(Helper()->bPopupOpen);
        StepSeconds(0.35);
        const int cash = Money().nCash;
        desktop().clearCallLog();
        TapText("share");
        EXPECT_EQ(CallsTo("ShareSNS").size(), 1u);
        EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
        EXPECT_FALSE(Helper()->bPopupOpen);
        EXPECT_FALSE(lobby()->bLobbyPopupOpen);
        // Holds the time passed since the share, starting with the one frame that the tap itself
        // uses.
        double t = 1.0 / 60;
        if (c.pauseAt > 0) {
            // The step ends exactly at the pause. For the paused case t then becomes 5 + 3 = 8.
            StepSeconds(c.pauseAt - t);
            lobby()->GamePauseAll();
            StepSeconds(c.pauseFor);
            lobby()->GameResumeAll();
            t = c.pauseAt + c.pauseFor;
        }
        if (c.replaced) {
            StepSeconds(5);
            // Replacing the scene takes the lobby away together with the pending reward, so
            // neither the cash in memory nor the saved cash may change in the next 10 s.
            engine::Director::getInstance()->replaceScene(engine::Scene::create());
            StepSeconds(10);
            EXPECT_EQ(Money().nCash, cash);
            EXPECT_EQ(StoredCash(), cash);
            continue;
        }
        // Stops 0.1 s before the payment, and the next step ends 0.1 s after it. In the paused
        // case that is 13 - 8 - 0.1 = 4.9 s, which checks the cash at 12.9 s and again at 13.1 s.
        StepSeconds(c.paidAt - t - 0.1);
        EXPECT_EQ(Money().nCash, cash);
        StepSeconds(0.2);
        EXPECT_EQ(Money().nCash, cash + 10);
        EXPECT_EQ(StoredCash(), cash + 10);
        EXPECT_NE(Tagged(LOBBY_TAG_GUIDE_BANNER), nullptr);
        // Longer than one full waiting time, so a reward that repeated itself would be paid again
        // in this span.
        StepSeconds(11);
        EXPECT_EQ(Money().nCash, cash + 10);  // once
    }
}

TEST_F(IntroPopupsTest, OneLobbyPopupAtATime) {
    // Whatever is up first, every two-button opener refuses and adds nothing.
    struct Opener {
        const char* name;
        bool (Intro::*open)();
    };
    const Opener openers[] = {{"show-off", &Intro::GoShowOff},
                              {"review", &Intro::ReviewPopup},
                              {"event", &Intro::EventPopup},
                              {"not enough gems", &Intro::NeedDiaPopup},
                              {"video boost", &Intro::VideoMPPopup}};
    // The first popups are opened by calls of different shapes, so each is wrapped in a function
    // without arguments. The wrappers return nothing, which ASSERT_TRUE requires.
    const std::pair<const char*, std::function<void()>> firsts[] = {
        {"a show-off", [this] { ASSERT_TRUE(lobby()->GoShowOff()); }},
        {"a notice", [this] { lobby()->ShowPopup("first"); }},
        {"the change notice", [this] { lobby()->ShowUpdateShowPopup("change"); }},
    };
    for (const auto& first : firsts) {
        for (const Opener& o : openers) {
            SCOPED_TRACE(std::string(first.first) + " then " + o.name);
            // Each pair begins with a new lobby, so a popup left by the pair before cannot cause
            // the refusal.
            OpenFloor(5);
            first.second();
            // The count is 1 after a show-off and 0 after the other two, so the check compares
            // with it instead of a fixed number.
            const int before = CountTagged(LOBBY_TAG_CHOICE_POPUP);
            EXPECT_FALSE((lobby()->*o.open)());
            EXPECT_EQ(CountTagged(LOBBY_TAG_CHOICE_POPUP), before);
        }
    }
}

TEST_F(IntroPopupsTest, TheReviewTurnWaitsWhileAPopupIsUp) {
    HelperData()->bReview = false;
    OpenFloor(5);
    Helper()->bReviewAllowed = true;
    ASSERT_TRUE(lobby()->GoShowOff());
    ::records::Ad()->nAdCnt = 2;  // this return is the review turn
    // The cadence raises the count from 2 to 3, the review turn, but the show-off is still up. The
    // offer is dropped without setting bReview, so a later turn can make it again.
    lobby()->LobbyAdCadence();
    EXPECT_EQ(CountTagged(LOBBY_TAG_CHOICE_POPUP), 1);
    EXPECT_FALSE(Helper()->bReviewShowing);
    EXPECT_FALSE(HelperData()->bReview);
    StepSeconds(0.35);
    TapText("nudge_cancle");
    EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
    EXPECT_FALSE(lobby()->bLobbyPopupOpen) << "no popup left: the lobby runs";
    EXPECT_TRUE(lobby()->isRunning());
    ::records::Ad()->nAdCnt = 6;
    lobby()->LobbyAdCadence();
    EXPECT_TRUE(Helper()->bReviewShowing) << "the next review turn offers it";
    EXPECT_NE(Text("review"), nullptr);
}

TEST_F(IntroPopupsTest, ClosingRemovesThePopupWhoseButtonWasTapped) {
    // Two tag-30 nodes (as a caller that bypasses the openers might leave):
    // the close takes the one holding the sender, and the lobby stays paused
    // while the other is up.
    OpenFloor(5);
    ASSERT_TRUE(lobby()->GoShowOff());
    // A bare node with the popup's tag has no button, so the tap on the show-off can only have
    // come from the other one.
    engine::Node* other = engine::Node::create();
    lobby()->addChild(other, 8, LOBBY_TAG_CHOICE_POPUP);
    StepSeconds(0.35);
    TapText("nudge_cancle");
    EXPECT_EQ(CountTagged(LOBBY_TAG_CHOICE_POPUP), 1);
    EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), other);
    EXPECT_TRUE(lobby()->bChoicePopupOpen);
    EXPECT_TRUE(lobby()->bLobbyPopupOpen) << "still paused under the one left";
    // Without a sender there is no button to trace, so the close takes the popup that is left. The
    // lobby is resumed by a separate call after it.
    lobby()->CloseChoicePopup(nullptr);
    EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
    lobby()->GameResumeAll();
    EXPECT_FALSE(lobby()->bLobbyPopupOpen);
}

TEST_F(IntroPopupsTest, ReviewEndsForGoodByEitherButton) {
    // The number is how many pages the button opens: OK leads to the store and Cancel opens
    // nothing, yet both set bReview for good.
    const std::pair<const char*, std::size_t> rows[] = {{"OK", 1}, {"Cancel", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        HelperData()->bReview = false;
        OpenFloor(5);
        // Set by hand because the popup is opened directly here and not through the ad cadence;
        // either button has to clear it again.
        Helper()->bReviewShowing = true;
        lobby()->ReviewPopup();
        StepSeconds(0.35);
        // The host's list of opened pages is not emptied between the rows, so only the increase is
        // compared.
        const std::size_t urls = desktop().openedUrls().size();
        TapText(row.first);
        EXPECT_TRUE(HelperData()->bReview);
        EXPECT_FALSE(Helper()->bReviewShowing);
        EXPECT_FALSE(Helper()->bPopupOpen);
        EXPECT_FALSE(lobby()->bChoicePopupOpen);
        EXPECT_FALSE(lobby()->bLobbyPopupOpen);
        EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
        ASSERT_EQ(desktop().openedUrls().size(), urls + row.second);
        if (row.second) {
            EXPECT_EQ(desktop().openedUrls().back(), IntroSettings::kDefaultStoreLink);
        }
    }
    // The store page is the one setting the battle and the pause panel read too.
    engine::SettingsStore::instance().setStringForKey("links.store", "https://example.test/store");
    HelperData()->bReview = false;
    OpenFloor(5);
    lobby()->ReviewPopup();
    StepSeconds(0.35);
    TapText("OK");
    ASSERT_FALSE(desktop().openedUrls().empty());
    EXPECT_EQ(desktop().openedUrls().back(), "https://example.test/store");
    // The settings store is shared, so a link left behind would reach later tests that expect the
    // default page.
    engine::SettingsStore::instance().removeKey("links.store");
}

TEST_F(IntroPopupsTest, SignInFromTheDeckThenThePopupSignsOut) {
    OpenFloor(5);
    lobby()->GoGoogleLogInOut(nullptr);
    // Signing in from the deck covers the lobby while the host is asked, and it must not put up a
    // notice as well.
    EXPECT_NE(Tagged(LOBBY_TAG_SIGN_IN_COVER), nullptr);
    EXPECT_TRUE(Helper()->bSignInCover);
    EXPECT_EQ(Tagged(LOBBY_TAG_NOTICE_POPUP), nullptr);
    // The desktop host has answered within 1.6 s; both the cover and its mark must be gone by
    // then.
    StepSeconds(1.6);
    EXPECT_EQ(Tagged(LOBBY_TAG_SIGN_IN_COVER), nullptr);
    EXPECT_FALSE(Helper()->bSignInCover);
    EXPECT_TRUE(desktop().signedIn());

    lobby()->AndroidGamePopup();
    ASSERT_NE(Tagged(LOBBY_TAG_NOTICE_POPUP), nullptr);
    EXPECT_NE(Text("Google Play Game"), nullptr);
    EXPECT_NE(Text("Achievement"), nullptr);
    TapText("Log Out");
    EXPECT_FALSE(desktop().signedIn());
    EXPECT_EQ(Tagged(LOBBY_TAG_NOTICE_POPUP), nullptr);
    EXPECT_FALSE(Helper()->bPopupOpen);
    // The popup's button follows the sign-in state at the moment of opening, so it must be opened
    // again to show "Sign In" after the log out.
    lobby()->AndroidGamePopup();
    EXPECT_NE(Text("Sign In"), nullptr);
    EXPECT_EQ(Text("Log Out"), nullptr);
}

TEST_F(IntroPopupsTest, ASilentHostKeepsTheCoverOnlyUntilTheTimeOut) {
    // The second number is the expected time-out in seconds: a setting of "3" keeps the cover for
    // 3 s, so it is still up at 2.9 s and gone at 3.1 s.
    const std::pair<const char*, double> rows[] = {{"", 10}, {"3", 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.second);
        engine::SettingsStore::instance().setStringForKey(IntroSettings::kSignInTimeoutKey, row.first);
        // The host is made to report that the login call never finishes and that nobody is signed
        // in, so only the time-out can end the wait.
        ASSERT_TRUE(desktop().scriptAnswer("isLoginCallDone", "0"));
        ASSERT_TRUE(desktop().scriptAnswer("isSignInPlus", "0"));
        OpenFloor(5);
        lobby()->GoGoogleLogInOut(nullptr);
        StepSeconds(row.second - 0.1);
        EXPECT_NE(Tagged(LOBBY_TAG_SIGN_IN_COVER), nullptr);
        EXPECT_TRUE(lobby()->isScheduled(&Intro::CheckGoogleLoginDoingStatus));
        StepSeconds(0.2);
        EXPECT_EQ(Tagged(LOBBY_TAG_SIGN_IN_COVER), nullptr);
        EXPECT_FALSE(Helper()->bSignInCover);
        // The polling must stop together with the cover, or it would go on asking the host after
        // the lobby has given up.
        EXPECT_FALSE(lobby()->isScheduled(&Intro::CheckGoogleLoginDoingStatus));
    }
}

TEST_F(IntroPopupsTest, NoMenuPopupOrRewardListOverAnOpenPopup) {
    OpenFloor(5);
    lobby()->ShowPopup("busy");
    lobby()->AndroidGamePopup();
    lobby()->CloudPopup();
    lobby()->ShowRewardPopup();
    // A plain notice would replace the one that is up, but these three openers must refuse
    // instead, so the count stays at 1 and the text stays "busy".
    EXPECT_EQ(CountTagged(LOBBY_TAG_NOTICE_POPUP), 1);
    EXPECT_NE(Text("busy"), nullptr);
    EXPECT_EQ(Text("Google Play Game"), nullptr);
    EXPECT_EQ(Text("Cloud Save"), nullptr);
    EXPECT_EQ(Tagged(LOBBY_TAG_REWARD_LIST), nullptr);
}

TEST_F(IntroPopupsTest, LeaderboardPostsTheCoinsBeforeItOpens) {
    OpenFloor(5);
    Money().nCoin = 12345.6;
    lobby()->AndroidGamePopup();
    // Emptied after the popup is open, so the order below holds only what the Leaderboard tap
    // causes.
    desktop().clearCallLog();
    TapText("Leaderboard");
    std::vector<std::string> order;
    for (const auto& c : desktop().callLog())
        if (c.call.name == "RecordScore" || c.call.name == "ShowLeaderboard") order.push_back(c.call.name);
    // Both ends of the list are read below, so it needs at least two entries. The score may be
    // posted more than once as long as it comes first and the leaderboard opens last.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "RecordScore");
    EXPECT_EQ(order.back(), "ShowLeaderboard");
    // The coins are posted as whole numbers, rounded and not cut: 12345.6 becomes "12346 G".
    EXPECT_EQ(CallsTo("RecordScore").front(), "12346 G");
    EXPECT_TRUE(Helper()->bServicesOpen);
    EXPECT_EQ(Tagged(LOBBY_TAG_NOTICE_POPUP), nullptr);
}

TEST_F(IntroPopupsTest, CloudSaveAndLoadRoundTripFromThePopup) {
    OpenFloor(5);
    lobby()->GoGoogleLogInOut(nullptr);
    // The cloud needs a signed-in player, so the sign-in has to finish before the popup is used.
    StepSeconds(1.6);
    ASSERT_TRUE(desktop().signedIn());
    Money().nCoin = 500;
    lobby()->CloudPopup();
    TapText("save_cloud");
    EXPECT_EQ(Tagged(LOBBY_TAG_NOTICE_POPUP), nullptr);
    EXPECT_FALSE(Helper()->bPopupOpen);
    // The coins are changed after the save, so the 500 at the end can only have come back from the
    // cloud.
    Money().nCoin = 9999;
    lobby()->CloudPopup();
    TapText("load_cloud");
    EXPECT_EQ(Tagged(LOBBY_TAG_NOTICE_POPUP), nullptr);
    StepSeconds(3);  // the top bar's tick picks the download up
    EXPECT_DOUBLE_EQ(Money().nCoin, 500);
}

TEST_F(IntroPopupsTest, RewardStepOrdinals) {
    // Only 1, 2 and 3 have endings of their own. The rule looks at the whole number and not at its
    // last digit, so 21 gives "21th :".
    const std::pair<int, const char*> rows[] = {{1, "1st :"},   {2, "2nd :"},   {3, "3rd :"},
                                                {4, "4th :"},   {11, "11th :"}, {12, "12th :"},
                                                {13, "13th :"}, {21, "21th :"}, {22, "22th :"}};
    for (const auto& row : rows) EXPECT_EQ(Intro::RewardStepText(row.first), row.second) << row.first;
}

TEST_F(IntroPopupsTest, RewardListInTwoColumnsWithTheCurrentStepBlinking) {
    for (int steps : {8, 11}) {
        SCOPED_TRACE(steps);
        OpenFloor(5);
        engine::ObjectArray* list = engine::ObjectArray::create();
        for (int id = 1; id <= steps; ++id)
            list->addObject(VideoRewardItem::create(id, 60, 0, "cash", 5.0 * id + 0.7));
        // The list is put in place before the popup opens, because the panel is built from it.
        HelperData()->arVideoRewardList = list;
        // A step number of 0 means none has been started, and opening the list moves it to 1. The
        // run with 11 steps keeps its last step as the current one.
        HelperData()->nNowVRID = steps == 8 ? 0 : 11;
        const int current = steps == 8 ? 1 : 11;
        lobby()->ShowRewardPopup();
        EXPECT_EQ(HelperData()->nNowVRID, current);
        engine::Node* panel = Tagged(LOBBY_TAG_REWARD_LIST);
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(Tagged(LOBBY_TAG_REWARD_DIM), nullptr);
        std::vector<engine::Sprite*> gems;
        // The gems are collected in child order, which has to be the order of the steps, as the
        // loop below pairs them by index.
        for (engine::Node* c : panel->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(c);
            if (s && s->getImageName() == "Diamond_s.png") gems.push_back(s);
        }
        ASSERT_EQ(gems.size(), static_cast<std::size_t>(steps));
        const float rowStep = gems[0]->getContentSize().height + 7;
        for (int i = 0; i < steps; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_FLOAT_EQ(gems[i]->getPositionX(), i % 2 == 0 ? 77 : 199);
            // Two gems share a row, so the whole-number half of the index gives the row: the sixth
            // gem, index 5, is in the right column at x 199, two row steps below 135.
            EXPECT_FLOAT_EQ(gems[i]->getPositionY(), 135 - rowStep * (i / 2));
            // Each gem carries its ordinal as the first child and its amount as the second;
            // swapping them in the panel would break both checks.
            auto* ordinal = dynamic_cast<engine::LabelTTF*>(gems[i]->getChildren().at(0));
            auto* amount = dynamic_cast<engine::LabelTTF*>(gems[i]->getChildren().at(1));
            ASSERT_NE(ordinal, nullptr);
            ASSERT_NE(amount, nullptr);
            EXPECT_EQ(ordinal->getString(), Intro::RewardStepText(i + 1));
            // Amounts are cut to whole numbers: step 3 is worth 15.7 in the list and shows 15.
            EXPECT_EQ(amount->getString(), Commons::IntToString(5 * (i + 1)));
            const bool now = i + 1 == current;
            EXPECT_EQ(ordinal->getColor().r, now ? 255 : 0);
            EXPECT_FLOAT_EQ(ordinal->getFontSize(), now ? 14 : 12);
            // The blinking is the only action on a gem, so one running action marks the current
            // step and the others have none.
            EXPECT_EQ(gems[i]->getNumberOfRunningActions(), now ? 1u : 0u);
            // Positions are relative to the gem, so a right edge below 0 means that the ordinal
            // ends to the left of it.
            EXPECT_LT(ordinal->getPositionX() + ordinal->getContentSize().width, 0);
        }
        TapText("OK");
        EXPECT_EQ(Tagged(LOBBY_TAG_REWARD_LIST), nullptr);
        EXPECT_EQ(Tagged(LOBBY_TAG_REWARD_DIM), nullptr);
        EXPECT_FALSE(Helper()->bPopupOpen);
        EXPECT_FALSE(lobby()->bLobbyPopupOpen);
    }
}

TEST_F(IntroPopupsTest, ChangeNoticeRefundsOnceOverTheFlagCombinations) {
    struct Case {
        bool fs, fl, ice;
        int refund;
    };
    // The refunds add up: 300, 500 and 400 for the single flags give 1200 when all three are set,
    // and no flag means no payment and no notice.
    const Case cases[] = {{false, false, false, 0},
                          {true, false, false, 300},
                          {false, true, false, 500},
                          {false, false, true, 400},
                          {true, true, true, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refund);
        GameApp::InitMangerAll();
        ResetMarks();
        // The notice runs only while CHG is false, so each case begins with it unset.
        HelperData()->CHG = false;
        Energy()->bFS = c.fs;
        Energy()->bFL = c.fl;
        Energy()->bICE = c.ice;
        WizardItem* ice = nullptr;
        engine::ObjectArray* wizards = WizardManager::CreateInstance()->pWizardData->arMagicList.get();
        for (std::size_t i = 0; wizards && i < wizards->count(); ++i)
            if (auto* w = wizards->at<WizardItem>(i); w && w->id == 4) ice = w;
        ASSERT_NE(ice, nullptr);
        // Closed beforehand, so that finding it open afterwards proves that the change notice
        // opened it, which only the bICE flag may cause.
        ice->is_open = false;
        const int cash = Money().nCash;
        // The restart further down loads everything from the store again, so the case's flags have
        // to be saved before the lobby opens.
        GameApp::SaveDataAll();

        OpenFloor(5);
        EXPECT_TRUE(HelperData()->CHG);
        EXPECT_EQ(Money().nCash, cash + c.refund);
        EXPECT_EQ(Text("change_game") != nullptr, c.refund > 0);
        EXPECT_EQ(ice->is_open, c.ice);
        if (c.refund > 0) {
            // Paid and marked in the store at the grant, "CHG" first.
            EXPECT_TRUE(StoredChg());
            EXPECT_EQ(StoredCash(), cash + c.refund);
            // The money was already paid when the notice came up; the button only closes it, and
            // the saved cash must not grow a second time.
            TapText("Refund!");
            EXPECT_FALSE(Helper()->bPopupOpen);
            EXPECT_EQ(StoredCash(), cash + c.refund);
        }
        // A restart: the notice never comes back, nothing is paid again.
        ResetDirector();
        // Loads the saved state as a new start would. Since CHG was saved with the payment, the
        // second lobby must find the notice already done.
        GameApp::InitMangerAll();
        ResetMarks();
        OpenFloor(5);
        EXPECT_EQ(Text("change_game"), nullptr);
        EXPECT_EQ(Money().nCash, cash + c.refund);
    }
}

TEST_F(IntroPopupsTest, ChangeNoticeWaitsForAnOpenPopup) {
    // Set while the lobby opens, so that the notice does not run during the build and both direct
    // calls below start from a known state.
    HelperData()->CHG = true;
    OpenFloor(5);
    HelperData()->CHG = false;
    Energy()->bFL = true;
    Helper()->bPopupOpen = true;
    const int cash = Money().nCash;
    lobby()->ChangeNotice();
    // A notice held back by an open popup must leave CHG unset, or the player would lose the
    // refund of 500 that the second call pays.
    EXPECT_FALSE(HelperData()->CHG);
    EXPECT_EQ(Money().nCash, cash);
    Helper()->bPopupOpen = false;
    lobby()->ChangeNotice();
    EXPECT_TRUE(HelperData()->CHG);
    EXPECT_EQ(Money().nCash, cash + 500);
}

TEST_F(IntroPopupsTest, NotEnoughGemsOverAPanelClosesToThePanelOrLeadsToTheShop) {
    OpenFloor(5);
    MainBtnLayer* deck = Helper()->pMainBtnLayer;
    ASSERT_NE(deck, nullptr);
    deck->TouchWeaPonBtn(nullptr);
    ASSERT_TRUE(Helper()->bPanelShown);
    ASSERT_TRUE(lobby()->bLobbyPopupOpen);

    // The lobby's own popup mark is already true because of the panel, and still this popup opens.
    // That mark alone is therefore no reason to refuse.
    lobby()->NeedDiaPopup();
    engine::Node* panel = Tagged(LOBBY_TAG_CHOICE_POPUP);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getZOrder(), 10);
    StepSeconds(0.35);
    TapText("Close");
    EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
    EXPECT_FALSE(Helper()->bPopupOpen);
    EXPECT_TRUE(Helper()->bPanelShown);     // the panel stays open
    EXPECT_TRUE(lobby()->bLobbyPopupOpen);  // and keeps the lobby paused

    lobby()->NeedDiaPopup();
    StepSeconds(0.35);
    // Shop leads from this popup straight to the deck's shop, so the choice mark must be cleared
    // on the way.
    TapText("Shop");
    EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
    EXPECT_FALSE(lobby()->bChoicePopupOpen);
    EXPECT_TRUE(deck->bShopOpen);
}

TEST_F(IntroPopupsTest, StartEventPopupResumesTheLobbyOrOpensTheShop) {
    for (bool shop : {false, true}) {
        SCOPED_TRACE(shop);
        // With the change notice already done and the start event still due, the event popup is
        // the one that comes up during the build, and showing it sets STEvent.
        HelperData()->CHG = true;
        HelperData()->STEvent = false;
        HelperData()->bShopF = true;
        OpenFloor(45);
        EXPECT_TRUE(HelperData()->STEvent);
        ASSERT_NE(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
        EXPECT_NE(Text("start_event_title"), nullptr);
        EXPECT_TRUE(lobby()->bLobbyPopupOpen);
        StepSeconds(0.35);
        TapText(shop ? "Shop" : "Close");
        EXPECT_EQ(Tagged(LOBBY_TAG_CHOICE_POPUP), nullptr);
        EXPECT_FALSE(Helper()->bPopupOpen);
        // One comparison serves both runs: the shop must be open after "Shop" and must stay closed
        // after "Close".
        EXPECT_EQ(Helper()->pMainBtnLayer->bShopOpen, shop);
        // Only Close has to resume the lobby, so its popup mark is checked in that run alone.
        if (!shop) {
            EXPECT_FALSE(lobby()->bLobbyPopupOpen);
        }
    }
}

}  // namespace
}  // namespace lobbystory
