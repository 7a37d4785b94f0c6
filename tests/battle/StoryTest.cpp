// The intro story driven by taps, the ending story, balloons and chatter.

#include "battle/BattleFixture.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"

namespace battletest {
namespace {

// The tests read the talk box and balloons out of the node tree and tap the box's button as a
// player would. A story runs only if its flag is cleared beforehand, and it advances one line per
// tap: the tap closes the box, and a short step of the clock lets the next one open. The remaining
// tests cover how long balloons last, their font size and when chatter stops.
class StoryTest : public BattleFixture {
  protected:
    struct Talk {
        std::string text;
        std::string portrait;
        engine::MenuItem* next = nullptr;
    };
    // The open big talk box, if any.
    static bool OpenTalk(Game* game, Talk* out) {
        // The blocker's first child is the box, and the box holds the text, the menu and the
        // portrait side by side.
        engine::Node* blocker = game->getChildByTag(kTagTalkBlocker);
        if (!blocker || blocker->getChildren().empty()) return false;
        engine::Node* box = blocker->getChildren()[0];
        // Parts are told apart by type. One that is missing leaves its field in out untouched, so
        // next stays null unless a button was found.
        for (engine::Node* c : box->getChildren()) {
            if (auto* l = dynamic_cast<engine::LabelTTF*>(c))
                out->text = l->getString();
            else if (auto* m = dynamic_cast<engine::Menu*>(c))
                out->next = dynamic_cast<engine::MenuItem*>(m->getChildren()[0]);
            else if (auto* s = dynamic_cast<engine::Sprite*>(c))
                out->portrait = s->getImageName();
        }
        return true;
    }
    // Taps the centre of a node, hit-tested like a finger.
    static void TapNode(engine::Node* node) {
        // The centre is worked out in the node's own space and then converted, because Tap takes
        // world coordinates.
        const engine::Size s = node->getContentSize();
        Tap(node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)).x,
            node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)).y);
    }
    static engine::Node* BalloonOn(engine::Node* sprite) {
        // A balloon is known by its image name. Null means there is none, which is how the tests
        // see that one has gone.
        for (engine::Node* c : sprite->getChildren()) {
            const std::string image = c->describeContent();
            if (image == "Word_middle.png" || image == "Word_Short.png") return c;
        }
        return nullptr;
    }
};

TEST_F(StoryTest, IntroStoryPlaysLineByLineThenStartsTheBattle) {
    EchoTexts();
    // With the flag cleared the battle opens paused, with its timer not yet started, and the story
    // plays first.
    HelperData()->BATTLE_S_G = false;
    Game* game = OpenBattle(1);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->bPause);
    EXPECT_FALSE(game->bTimerStarted);
    StepSeconds(3.0);  // the story starts 2.8 s after the heroes

    const std::pair<const char*, const char*> lines[] = {
        {"talk1_0", "Boss_Front.png"}, {"talk1_1", "Boy_Front.png"},   {"talk1_2", "Girl_Front.png"},
        {"talk1_3", "Boy_Front.png"},  {"talk1_4", "Girl_Front.png"},  {"talk1_5", "Boss_Front.png"},
        {"talk1_6", "Boss_Front.png"}, {"talk1_7", "Boy_Front.png"},   {"talk1_8", "Girl_Front.png"},
        {"talk1_9", "Boss_Front.png"}, {"talk1_10", "Boss_Front.png"}, {"talk1_11", "Girl_Front.png"},
        {"talk1_12", "Boy_Front.png"}};
    for (const auto& [key, portrait] : lines) {
        SCOPED_TRACE(key);
        // 0.15 s has already passed since the tap on talk1_5, so there must be no line at 1.45 s
        // and one by 1.75 s.
        if (std::string(key) == "talk1_6") {
            // The silent clash: no line for 1.4 s.
            StepSeconds(1.3);
            Talk none;
            EXPECT_FALSE(OpenTalk(game, &none));
            StepSeconds(0.3);
        }
        Talk talk;
        ASSERT_TRUE(OpenTalk(game, &talk));
        EXPECT_EQ(talk.text, key);
        EXPECT_EQ(talk.portrait, portrait);
        EXPECT_TRUE(game->bBigTalk);
        if (std::string(key) == "talk1_3" || std::string(key) == "talk1_12") {
            EXPECT_TRUE(game->pKnight->isFlipX());
        }
        // The boss speaks talk1_10 and must have left the scene when the next line opens.
        if (std::string(key) == "talk1_11") {
            EXPECT_EQ(game->getChildByTag(kTagIntroBoss), nullptr);
        }
        // The check keeps running while the box waits: nothing moves on.
        StepSeconds(0.5);
        // A fresh Talk is filled, so text left over from the first read cannot pass the check.
        Talk same;
        ASSERT_TRUE(OpenTalk(game, &same));
        EXPECT_EQ(same.text, key);
        ASSERT_NE(talk.next, nullptr);
        TapNode(talk.next);
        EXPECT_FALSE(game->bBigTalk);
        // The tap closes the box at once; the next line needs this short step to open.
        StepSeconds(0.15);
    }
    // After the last line the battle starts behind the first guide.
    EXPECT_TRUE(HelperData()->BATTLE_S_G);
    EXPECT_TRUE(game->bTimerStarted);
    EXPECT_FALSE(game->pKnight->isFlipX());
    EXPECT_TRUE(game->isScheduled(&Game::MakeUndead));
    auto* banner = game->getChildByTag(kTagGuideBanner);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(banner->getChildren()[0])->getString(), "first_field_guide0");
    EXPECT_TRUE(game->bPause);  // the guide holds the battle until it closes
    StepSeconds(2.7);
    EXPECT_FALSE(game->bPause);
    // The buttons' 2 s wait ran on the layer's clock, held by the guide.
    EXPECT_FALSE(game->pShortAtkBtn->isEnabled());
    StepSeconds(2.1);
    EXPECT_TRUE(game->pShortAtkBtn->isEnabled());
}

TEST_F(StoryTest, EndingStoryLeadsToTheWalkOut) {
    EchoTexts();
    HelperData()->CLEAR_G = false;
    Game* game = OpenBattle(1);
    ASSERT_NE(game, nullptr);
    StepSeconds(3.5);
    // No boss is beaten here, so the clear flag is set by hand before GameClear.
    game->bStageClear = true;
    game->GameClear();
    StepSeconds(2.2);
    const char* portraits[] = {"Dworf_Front.png", "Boy_Front.png",   "Dworf_Front.png",
                               "Girl_Front.png",  "Dworf_Front.png", "Boy_Front.png"};
    for (int i = 0; i < 6; ++i) {
        Talk talk;
        ASSERT_TRUE(OpenTalk(game, &talk)) << i;
        EXPECT_EQ(talk.text, "talk2_" + std::to_string(i));
        EXPECT_EQ(talk.portrait, portraits[i]);
        TapNode(talk.next);
        StepSeconds(0.15);
    }
    // The sixth tap ends the talk, but CLEAR_G is checked only after the closing guide has been
    // tapped away.
    EXPECT_TRUE(game->bEndStoryDone);
    ASSERT_NE(game->getChildByTag(kTagGuideCatcher), nullptr);
    Tap(197, 500);  // the last guide closes: the heroes walk out
    EXPECT_TRUE(HelperData()->CLEAR_G);
    EXPECT_TRUE(game->isScheduled(&Game::GoBack));
    StepSeconds(2.1);
    EXPECT_TRUE(LobbyRunning());
    // The story delays the clear without replacing it: floor 1 still becomes 2.
    EXPECT_EQ(Stage()->nNowB, 2);
}

TEST_F(StoryTest, BalloonsLiveTheirHoldAndLeaveTheirSprite) {
    Game* game = OpenBattle(1);
    ASSERT_NE(game, nullptr);
    struct Case {
        bool middle;
        double gone;  // seconds after the call with a 1 s delay
    } cases[] = {{false, 2.8}, {true, 3.0}};
    for (const Case& c : cases) {
        // Each case gets a new sprite to speak from, so a balloon found on it can only be its own.
        engine::Sprite* post = Commons::CreateSprite("Board.png");
        game->addChild(post, 4);
        if (c.middle)
            game->ShowMiddleTalk(post, "hello", 10, 1.0f);
        else
            game->ShowSmallTalk(post, "hello", 10, 1.0f);
        engine::Node* balloon = BalloonOn(post);
        ASSERT_NE(balloon, nullptr);
        // The balloon is attached at once but stays invisible until its delay has passed.
        EXPECT_EQ(balloon->getOpacity(), 0);
        EXPECT_FLOAT_EQ(balloon->getPositionY(), post->getContentSize().height);
        StepSeconds(1.6);
        EXPECT_EQ(balloon->getOpacity(), 255);
        // This brings the clock to 0.05 s before the end, and the next step to 0.05 s after it.
        // For the small balloon that is 1.6 + 1.15 = 2.75 s, then 2.85 s.
        StepSeconds(c.gone - 1.6 - 0.05);
        EXPECT_NE(BalloonOn(post), nullptr);
        StepSeconds(0.1);
        EXPECT_EQ(BalloonOn(post), nullptr);
    }
}

TEST_F(StoryTest, ChatterFontSizeFollowsTheLanguageAndStopsWithTheBattle) {
    for (const char* lang : {"ko", "ko-KR", "en", "fr"}) {
        SCOPED_TRACE(lang);
        // The language is set before the battle opens, so the whole round runs under it.
        host().setAnswer("GetPreferredLanguage", lang);
        Game* game = OpenBattle(1);
        ASSERT_NE(game, nullptr);
        game->NormalWomanTalk(0);
        engine::Node* balloon = BalloonOn(game->pWizard);
        ASSERT_NE(balloon, nullptr);
        auto* label = dynamic_cast<engine::LabelTTF*>(balloon->getChildren()[0]);
        // A prefix test, so "ko-KR" counts as Korean like "ko" and gets size 9 instead of 8.
        const bool korean = std::string(lang).rfind("ko", 0) == 0;
        EXPECT_FLOAT_EQ(label->getFontSize(), Commons::LabelFontSize(label->getFontName(), korean ? 9 : 8));
        // The first balloon is removed by hand, so one found after the battle's end would have to
        // be new.
        balloon->removeFromParent();
        game->bBattleOver = true;
        game->NormalManTalk(0);
        game->NormalWomanTalk(0);
        EXPECT_EQ(BalloonOn(game->pKnight), nullptr);
        EXPECT_EQ(BalloonOn(game->pWizard), nullptr);
    }
}

}  // namespace
}  // namespace battletest
