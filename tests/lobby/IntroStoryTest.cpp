// Floor stories, the ending and the story pages of the overlay.

#include "LobbyStoryFixture.h"
#include "lobby/StoryLayer.h"
#include "lobby/TalkBalloon.h"
#include "platform/visuals/Particles.h"
#include "progression/MainBtnLayer.h"

namespace lobbystory {
namespace {

// Plays the floor stories by tapping the arrow and checks line, portrait, facing and guide text
// after each stage. A story needs the floor and the mark in BF_TALK to agree; opening the lobby
// moves the mark on, and a repeating check on the lobby then opens one balloon at a time. A tap
// closes the balloon and advances the step, and the next run of the check shows the following
// line. The last test leaves the stories aside and opens pages of the story overlay, which pause
// the lobby until they close.
class IntroStoryTest : public LobbyStoryTest {
  protected:
    // The mark has to be set before the lobby is opened, because opening it both reads the mark
    // and moves it on.
    Intro* OpenStoryFloor(int floor, int talk) {
        HelperData()->BF_TALK = talk;
        HelperData()->STEvent = true;  // no event popup over the story
        Intro* intro = OpenLobbyOnFloor(floor);
        EXPECT_NE(intro, nullptr);
        return intro;
    }
    // Searches only under the big balloon's backdrop, so the same image elsewhere in the lobby
    // does not count. With no balloon open the answer is false.
    bool BigPortrait(const char* image) {
        engine::Node* backdrop = lobby()->getChildByTag(LOBBY_TAG_BIG_TALK_BLOCKER);
        return backdrop && engine::SceneProbe::FindImage(backdrop, image);
    }
    // The tap only closes the balloon. The 0.1 s step gives the story check time to run and open
    // the next line.
    void Next() {
        TapImage("Word_Nextbt.png");
        StepSeconds(0.1);
    }
    engine::Node* Knight() { return lobby()->getChildByTag(LOBBY_TAG_KNIGHT); }
    engine::Node* Wizard() { return lobby()->getChildByTag(LOBBY_TAG_WIZARD); }
    bool GuideShows(const std::string& text) {
        engine::Node* banner = lobby()->getChildByTag(LOBBY_TAG_GUIDE_BANNER);
        return banner && engine::SceneProbe::FindText(banner, text);
    }
    // Counts every particle system directly on the lobby, whoever started it, so a test that wants
    // one certain burst compares with a count taken beforehand.
    int Bursts() {
        int n = 0;
        for (engine::Node* c : lobby()->getChildren())
            n += dynamic_cast<engine::ParticleSystem*>(c) != nullptr;
        return n;
    }
};

TEST_F(IntroStoryTest, FloorElevenPlaysToItsEndByTaps) {
    OpenStoryFloor(11, 11);
    EXPECT_EQ(HelperData()->BF_TALK, 21);  // moved on at the start
    StepSeconds(0.1);
    EXPECT_EQ(BigText(), "talk01_1");
    EXPECT_TRUE(BigPortrait("Girl_Front.png"));
    ASSERT_NE(Knight(), nullptr);
    ASSERT_NE(Wizard(), nullptr);

    // The check never moves on by itself while a balloon is open.
    StepSeconds(2);
    EXPECT_TRUE(Knight()->isFlipX());  // back from the portal, facing the others
    EXPECT_EQ(BigText(), "talk01_1");
    EXPECT_EQ(lobby()->nStoryStep, 0);

    Next();
    EXPECT_EQ(BigText(), "talk01_2");
    EXPECT_FALSE(Knight()->isFlipX());  // turns towards the others
    for (int step = 2; step <= 5; ++step) Next();
    EXPECT_EQ(BigText(), "talk01_6");
    EXPECT_TRUE(BigPortrait("Girl_Front.png"));
    EXPECT_FALSE(Wizard()->isFlipX());
    Next();
    EXPECT_EQ(BigText(), "talk01_7");
    EXPECT_TRUE(Knight()->isFlipX());
    EXPECT_TRUE(Wizard()->isFlipX());

    Next();  // past the last line
    EXPECT_EQ(lobby()->getChildByTag(LOBBY_TAG_BIG_TALK_BLOCKER), nullptr);
    EXPECT_FALSE(lobby()->isScheduled(&Intro::Story11Check));
    EXPECT_TRUE(GuideShows("rank_guide"));
    EXPECT_TRUE(lobby()->isScheduled(&Intro::Field_ments));
    // A check still running would have opened a balloon many times over in 5 s, so this shows that
    // the story has ended for good and does not start again.
    StepSeconds(5);
    EXPECT_EQ(lobby()->getChildByTag(LOBBY_TAG_BIG_TALK_BLOCKER), nullptr);
    EXPECT_EQ(HelperData()->BF_TALK, 21);
}

TEST_F(IntroStoryTest, TheDarkGirlComesAndGoesOnFloorTwentyOne) {
    OpenStoryFloor(21, 21);
    // Taken before the first step, so the burst of the girl's arrival stands out from particles
    // the lobby already has.
    const int before = Bursts();
    StepSeconds(0.1);
    EXPECT_EQ(BigText(), "talk02_1");
    engine::Node* girl = lobby()->getChildByTag(LOBBY_TAG_STORY_GIRL);
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(lobby()->pStoryGirl, girl);
    EXPECT_EQ(girl->getPosition(), engine::Vec2(20, 230));
    EXPECT_TRUE(girl->isFlipX());
    EXPECT_EQ(girl->getZOrder(), 5);
    // At 0.1 s she is still fading in; the later check at 1.2 s finds her fully visible.
    EXPECT_LT(girl->getOpacity(), 255);
    EXPECT_EQ(Bursts(), before + 1);
    StepSeconds(1.1);
    EXPECT_EQ(girl->getOpacity(), 255);

    Next();
    EXPECT_EQ(BigText(), "talk02_2");
    EXPECT_TRUE(BigPortrait("Boss_Front.png"));
    Next();
    Next();
    EXPECT_EQ(BigText(), "talk02_4");
    EXPECT_EQ(lobby()->getChildByTag(LOBBY_TAG_STORY_GIRL), nullptr);
    // Only a lower bound, because the number on the lobby also depends on which earlier bursts
    // have already ended.
    EXPECT_GE(Bursts(), 1);
    for (int i = 0; i < 4; ++i) Next();
    EXPECT_TRUE(GuideShows("go30"));
    EXPECT_EQ(HelperData()->BF_TALK, 31);
}

TEST_F(IntroStoryTest, NoNewLineWhileTheLobbyIsPaused) {
    OpenStoryFloor(11, 11);
    StepSeconds(0.1);
    lobby()->GamePauseAll();
    Next();  // the open balloon still takes its tap
    EXPECT_EQ(lobby()->getChildByTag(LOBBY_TAG_BIG_TALK_BLOCKER), nullptr);
    StepSeconds(2);
    EXPECT_EQ(lobby()->getChildByTag(LOBBY_TAG_BIG_TALK_BLOCKER), nullptr);
    lobby()->GameResumeAll();
    StepSeconds(0.15);
    EXPECT_EQ(BigText(), "talk01_2");
}

TEST_F(IntroStoryTest, WhichFloorsStartWhatAndWhereTheMarkMovesOn) {
    struct Case {
        int floor, talk;
        const char* first;  // first line, "" for none
        int talkAfter;
    };
    // The mark normally moves on by ten, as 11 to 21 and 21 to 31 do above. These rows cover the
    // exceptions, and a mark that does not match its floor is left as it was.
    const Case cases[] = {
        {81, 81, "talk08_1", 1001},         // 81 moves to the ending, not 91
        {1001, 1001, "talk01000_1", 1001},  // the ending stays due
        {31, 21, "", 21},                   // a lagging mark plays nothing
        {15, 15, "", 15},                   // a floor without a story
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        OpenStoryFloor(c.floor, c.talk);
        StepSeconds(0.2);
        // BigText is empty when no big balloon is open, so one comparison covers both the rows
        // with a story and those without.
        EXPECT_EQ(BigText(), c.first);
        EXPECT_EQ(HelperData()->BF_TALK, c.talkAfter);
    }
}

TEST_F(IntroStoryTest, TheEndingPlaysOnEveryVisitAndMirrorsTheKnightAtTheEnd) {
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        OpenStoryFloor(1001, 1001);
        StepSeconds(0.1);
        EXPECT_EQ(BigText(), "talk01000_1");
        for (int i = 1; i < 22; ++i) Next();
        EXPECT_EQ(BigText(), "talk01000_22");
        EXPECT_FALSE(Knight()->isFlipX());
        Next();
        EXPECT_TRUE(Knight()->isFlipX());
        EXPECT_TRUE(GuideShows("ending"));
        EXPECT_EQ(lobby()->getChildByTag(LOBBY_TAG_STORY_GIRL), nullptr);
    }
}

TEST_F(IntroStoryTest, AStoryPageOverTheLobbyPausesItAndItsCloseResumes) {
    OpenLobbyOnFloor(5);
    ASSERT_NE(lobby()->pStoryLayer, nullptr);
    StoryLayer* overlay = lobby()->pStoryLayer;
    EXPECT_FALSE(overlay->StoryPopupShow());
    // The page is asked for through the lobby but shown by the overlay. Opening it sets three
    // things that closing must undo: the overlay's own state, the shared popup flag and the
    // lobby's pause flag.
    lobby()->CreateStory("gun", 3);
    EXPECT_TRUE(overlay->StoryPopupShow());
    EXPECT_TRUE(Helper()->bPopupOpen);
    EXPECT_TRUE(lobby()->bLobbyPopupOpen);
    EXPECT_NE(Text("story_gun_3"), nullptr);
    TapText("OK");
    EXPECT_FALSE(overlay->StoryPopupShow());
    EXPECT_FALSE(Helper()->bPopupOpen);
    EXPECT_FALSE(lobby()->bLobbyPopupOpen);

    // A skill page keeps the deck busy until it is closed, here by the
    // page's own close run from the back key path.
    MainBtnLayer* deck = Helper()->pMainBtnLayer;
    // Set by hand so that the check after GameBack proves the close clears it. The deck can be
    // null here, and then this part is left out.
    if (deck) deck->bBuyBusy = true;
    lobby()->CreateStory("skill", 2);
    EXPECT_NE(Image("Magic_Skill_2.png"), nullptr);
    overlay->GameBack();
    EXPECT_FALSE(overlay->StoryPopupShow());
    EXPECT_FALSE(Helper()->bPopupOpen);
    if (deck) {
        EXPECT_FALSE(deck->bBuyBusy);
    }
}

}  // namespace
}  // namespace lobbystory
