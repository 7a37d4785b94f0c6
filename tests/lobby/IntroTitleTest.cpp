// The first entry: data notice, title, first-play crawl, walk-in and intro
// dialogue, the automatic sign-in, and the data-consent popup.

#include "LobbyStoryFixture.h"
#include "lobby/IntroSettings.h"
#include "lobby/TalkBalloon.h"
#include "platform/core/Settings.h"
#include "state/Commons.h"

namespace lobbystory {
namespace {

// Follows a first entry from the 3 s step through notice, consent popup or title and on to the
// floor. SetUp describes a player who has started once but not finished the intro, and each test
// changes only the fields it is about before OpenLobby builds the scene. The notice and the
// consent popup both lead on to the title, whose start button runs the first-play crawl or opens
// the floor, depending on INTRO_G. Tests with several cases call ResetDirector after each one and
// then open a new lobby.
class IntroTitleTest : public LobbyStoryTest {
  protected:
    void SetUp() override {
        LobbyStoryTest::SetUp();
        // Today is already counted, so the day count stays as a test sets it.
        HelperData()->nDay = Commons::getDayMMdd();
        HelperData()->nDayCount = 1;
        // A count of 1 keeps the automatic sign-in away; the sign-in test sets it to 0 to get the
        // cover.
        HelperData()->nGameCount = 1;
        HelperData()->INTRO_G = false;
    }
    // A failed assertion in a void helper leaves only the helper, so a refused answer marks the
    // test as failed while its remaining lines still run.
    void Country(const std::string& code) { ASSERT_TRUE(desktop().scriptAnswer("GetISOCountry", code)); }
    bool TitleShown() { return Image("block_ad_Bt.png") != nullptr; }
    // Asks for the popup's image as well as its tag, so that some other choice popup under that
    // tag would not pass for the consent one.
    bool ConsentShown() { return lobby()->getChildByTag(LOBBY_TAG_CHOICE_POPUP) && Image("GDPR_P.png"); }
    bool NoticeShown() { return Image("Caution.png") != nullptr; }
    // Counts labels with exactly this text in the whole tree. A count of 2 would reveal a crawl
    // that was started twice.
    int Count(const std::string& text) {
        int n = 0;
        for (const auto& e : engine::SceneProbe::Walk(Root())) {
            auto* l = dynamic_cast<engine::LabelTTF*>(e.node);
            n += l && l->getString() == text;
        }
        return n;
    }
};

TEST_F(IntroTitleTest, ThirdDayNoticeLeadsOnAfterItsDelay) {
    struct Case {
        const char* country;
        bool answered;
        int games;
        int knight;    // nSelectKnight
        double after;  // seconds after the notice
        bool consent;  // the consent popup, else the title
    };
    // When the title comes next, it follows after 3 s for 11 or 20 games but after 4 s for 10. The
    // unanswered DE row leads to the consent popup after 5 s, although it has 20 games as well.
    const Case cases[] = {
        {"US", false, 11, 3, 3, false},
        {"US", false, 10, 0, 4, false},
        {"DE", false, 20, 9, 5, true},
        {"DE", true, 20, 8, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.country) + " " + std::to_string(c.games));
        Country(c.country);
        HelperData()->nDayCount = 3;
        HelperData()->bGDPR_P = c.answered;
        HelperData()->nGameCount = c.games;
        Knight()->nSelectKnight = c.knight;
        OpenLobby();
        StepSeconds(2.9);
        EXPECT_FALSE(NoticeShown());
        StepSeconds(0.15);
        EXPECT_TRUE(NoticeShown());
        // Selections 1 to 8 name the costume and anything else falls back to 1. Knight 8 gives
        // F8_man_walk_1.png, while 0 and 9 both give F1_man_walk_1.png.
        const std::string costume = (c.knight >= 1 && c.knight <= 8) ? std::to_string(c.knight) : "1";
        EXPECT_NE(Image("F" + costume + "_man_walk_1.png"), nullptr);
        EXPECT_NE(Text("data_guide"), nullptr);
        // The notice came up at 3 s and the clock stands at 3.05 s. For a delay of 3 s this step
        // ends 2.85 s after the notice and the next one 3.15 s after it, so the change must fall
        // between the two.
        StepSeconds(c.after - 0.2);
        EXPECT_FALSE(TitleShown());
        EXPECT_FALSE(ConsentShown());
        StepSeconds(0.3);
        EXPECT_EQ(ConsentShown(), c.consent);
        EXPECT_EQ(TitleShown(), !c.consent);
        ResetDirector();
    }
}

TEST_F(IntroTitleTest, FirstPlayRunsCrawlWalkInAndDialogueToThePlayableFloor) {
    OpenLobby();
    StepSeconds(3.1);
    ASSERT_TRUE(TitleShown());
    EXPECT_EQ(lobby()->getChildByTag(LOBBY_TAG_SIGN_IN_COVER), nullptr);  // a returning player: no sign-in
    EXPECT_TRUE(CallsTo("GooglePlusLogIn").empty());

    engine::Node* start = Image("block_ad_Bt.png");
    // Worked out while the button is still showing. The second tap below is sent to the dispatcher
    // as a raw touch at this point, because the button is hidden by then.
    const engine::Vec2 at = engine::SceneProbe::WorldCentre(start);
    TapNode(start);
    EXPECT_TRUE(lobby()->bIntroWalk);
    EXPECT_EQ(Count("guide1"), 1);
    for (int tag = 40; tag <= 45; ++tag) EXPECT_EQ(lobby()->getChildByTag(tag), nullptr) << tag;
    // A second tap on the hidden button does nothing.
    engine::TouchDispatcher* touch = engine::Director::getInstance()->getTouchDispatcher();
    touch->touchBegan(1, at);
    touch->touchEnded(1, at);
    StepSeconds(0.1);
    EXPECT_EQ(Count("guide1"), 1);

    StepSeconds(7.2);  // 7.3 s after the tap: still the crawl
    EXPECT_EQ(lobby()->getChildByTag(LOBBY_TAG_KNIGHT), nullptr);
    StepSeconds(0.3);  // 7.6 s: the floor view and the walk-in
    engine::Node* knight = lobby()->getChildByTag(LOBBY_TAG_KNIGHT);
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(Count("guide1"), 0);
    EXPECT_TRUE(knight->isFlipX());
    EXPECT_NE(engine::SceneProbe::FindImage(knight, TalkBalloon::kSmallImage), nullptr);
    EXPECT_NE(Image("portal.png"), nullptr);
    EXPECT_EQ(BigText(), "");

    StepSeconds(2.1);  // the dialogue starts 2 s after the walk-in
    EXPECT_EQ(BigText(), "talk0_1");
    EXPECT_FALSE(knight->isFlipX());
    EXPECT_NEAR(knight->getPositionX(), 194, 0.5);
    const char* lines[] = {"talk0_2", "talk0_3", "talk0_4", "talk0_5", "talk0_6"};
    // INTRO_G has to stay false through all six lines and turn true only when the last is tapped
    // away. It decides between crawl and floor at the title, so setting it early would let a
    // player who leaves midway miss the rest.
    for (const char* line : lines) {
        EXPECT_FALSE(HelperData()->INTRO_G);
        TapImage("Word_Nextbt.png");
        StepSeconds(0.1);
        EXPECT_EQ(BigText(), line);
    }
    TapImage("Word_Nextbt.png");
    StepSeconds(0.1);
    EXPECT_EQ(BigText(), "");
    EXPECT_TRUE(HelperData()->INTRO_G);
    EXPECT_FALSE(lobby()->bIntroWalk);
    EXPECT_FALSE(lobby()->isScheduled(&Intro::IntroStoryCheck));
    engine::Node* banner = lobby()->getChildByTag(LOBBY_TAG_GUIDE_BANNER);
    ASSERT_NE(banner, nullptr);
    EXPECT_NE(engine::SceneProbe::FindText(banner, "guide2"), nullptr);
    ASSERT_NE(lobby()->pPortalLabel, nullptr);
    // Allows the portal label time to fade in after the dialogue; only its final opacity is
    // checked.
    StepSeconds(3.1);
    EXPECT_EQ(lobby()->pPortalLabel->getOpacity(), 255);
}

// Differs from the first-play test in INTRO_G alone: the same button now opens the floor at once,
// without the crawl or the walk-in flag.
TEST_F(IntroTitleTest, ReturningPlayerStartsStraightOnTheFloor) {
    HelperData()->INTRO_G = true;
    OpenLobby();
    StepSeconds(3.1);
    TapImage("block_ad_Bt.png");
    EXPECT_FALSE(lobby()->bIntroWalk);
    EXPECT_EQ(Count("guide1"), 0);
    EXPECT_NE(Image("portal.png"), nullptr);
}

TEST_F(IntroTitleTest, FirstEverTitleSignsInUnderTheCover) {
    HelperData()->nGameCount = 0;
    OpenLobby();
    StepSeconds(3.1);
    ASSERT_TRUE(TitleShown());
    EXPECT_NE(lobby()->getChildByTag(LOBBY_TAG_SIGN_IN_COVER), nullptr);
    EXPECT_TRUE(Helper()->bSignInCover);
    EXPECT_EQ(CallsTo("GooglePlusLogIn").size(), 1u);
    // The answer after 1 s plus at most one 0.5 s wait for the next poll makes 1.5 s, so 1.6 s is
    // enough for the cover to be gone and the poll to have stopped itself.
    StepSeconds(1.6);  // the host's sign-in takes 1 s; the poll runs every 0.5 s
    EXPECT_EQ(lobby()->getChildByTag(LOBBY_TAG_SIGN_IN_COVER), nullptr);
    EXPECT_FALSE(Helper()->bSignInCover);
    EXPECT_FALSE(lobby()->isScheduled(&Intro::CheckGoogleLoginDoingStatus));
}

TEST_F(IntroTitleTest, ConsentIsAskedInTheConsentCountriesOnly) {
    struct Case {
        const char* country;
        bool asked;
    };
    // GB is on the list, while CH, NO and IS are not. The lower-case "de" does not match, and a
    // scripted "missing" leads to the title like any country off the list.
    const Case cases[] = {{"GB", true},  {"DE", true},  {"SE", true},  {"CH", false},
                          {"NO", false}, {"IS", false}, {"de", false}, {"missing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        Country(c.country);
        OpenLobby();
        StepSeconds(3.1);
        EXPECT_EQ(ConsentShown(), c.asked);
        EXPECT_EQ(TitleShown(), !c.asked);
        EXPECT_EQ(lobby()->bLobbyPopupOpen != 0, c.asked);
        // The consent popup pauses the lobby through the lobby's own flag and leaves the shared
        // popup flag alone, unlike a story page, which sets both.
        EXPECT_FALSE(Helper()->bPopupOpen);
        ResetDirector();
        // Puts the host's usual answer back, so the scripted country does not carry over.
        desktop().scriptAnswer("GetISOCountry", "default");
    }
}

TEST_F(IntroTitleTest, BothAnswersReachTheHostAndOpenTheTitle) {
    struct Case {
        const char* button;
        const char* reported;
        bool ok;
    };
    const Case cases[] = {{"Agree", "1", true}, {"Disagree", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Country("FR");
        // The row before left this true, and an answered question would lead straight to the title
        // with no popup to tap.
        HelperData()->bGDPR_P = false;
        OpenLobby();
        StepSeconds(3.1);
        ASSERT_TRUE(ConsentShown());
        // Cleared once the popup is open, so the list compared below holds nothing but the report
        // made by this tap.
        desktop().clearCallLog();
        TapText(c.button);
        EXPECT_EQ(CallsTo("Data_OK"), std::vector<std::string>{c.reported});
        // True after either button: this flag records that the question was answered, while
        // bData_Ok holds the answer itself.
        EXPECT_TRUE(HelperData()->bGDPR_P);
        EXPECT_EQ(HelperData()->bData_Ok, c.ok);
        EXPECT_FALSE(ConsentShown());
        EXPECT_TRUE(TitleShown());
        EXPECT_FALSE(lobby()->bLobbyPopupOpen);
        ResetDirector();
    }
}

TEST_F(IntroTitleTest, CompanyLinksOpenTheirSettingsAndKeepThePopup) {
    // Only this one address is overridden. The other three buttons must fall back to their
    // defaults, so both sources are covered in one pass.
    engine::SettingsStore::instance().setStringForKey(IntroSettings::kPrivacyGoogleKey,
                                                      "https://ads.example/privacy");
    Country("IT");
    OpenLobby();
    StepSeconds(3.1);
    ASSERT_TRUE(ConsentShown());
    TapText("AppLovin");
    // The repeated tap shows that a link does not use up its button: the address is expected twice
    // in the ordered list below.
    TapText("AppLovin");
    TapText("Mobvista");
    TapText("UnityAds");
    TapText("Google Ads");
    const std::vector<std::string> expected = {
        IntroSettings::kDefaultPrivacyApplovin, IntroSettings::kDefaultPrivacyApplovin,
        IntroSettings::kDefaultPrivacyMobvista, IntroSettings::kDefaultPrivacyUnity,
        "https://ads.example/privacy"};
    EXPECT_EQ(desktop().openedUrls(), expected);
    EXPECT_TRUE(ConsentShown());
    // Reading a policy is not an answer, so the question must still count as open after five taps.
    EXPECT_FALSE(HelperData()->bGDPR_P);
}

}  // namespace
}  // namespace lobbystory
