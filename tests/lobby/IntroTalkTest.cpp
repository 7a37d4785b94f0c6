// Talk balloons and the lobby chatter.

#include "LobbyStoryFixture.h"
#include "lobby/TalkBalloon.h"
#include "platform/visuals/Menu.h"
#include "state/Commons.h"

namespace lobbystory {
namespace {

// Checks the small chatter balloons over the lobby figures and the big story balloon with its
// portrait and arrow. Chatter picks speaker and line by random draws, so ChatterTurn seeds the
// generator with a value found by SeedFor and then calls Field_ments directly, which makes one
// turn predictable. Balloons, TextOf and AllBalloons read the result from the scene tree.
// OpenFloor must come first, since it makes sure both heroes are present. The timer itself is
// covered by a test that lets Field_ments run on schedule.
class IntroTalkTest : public LobbyStoryTest {
  protected:
    // A lobby on a floor without a story, with the knight and the wizard
    // standing (placed here when the floor build has none).
    Intro* OpenFloor() {
        // Makes each of these keys its own text, so the label in a balloon tells which line was
        // picked.
        KeysAsTexts({"main_man_talk1", "main_man_talk2", "main_man_talk3", "main_woman_talk1",
                     "main_woman_talk2", "main_woman_talk3", "gloomvt", "dungeon"});
        Intro* intro = OpenLobbyOnFloor(5);
        EXPECT_NE(intro, nullptr);
        for (int tag : {LOBBY_TAG_KNIGHT, LOBBY_TAG_WIZARD}) {
            // A hero placed by the floor build is kept; a second one under the same tag would make
            // lookups by tag ambiguous.
            if (intro->getChildByTag(tag)) continue;
            engine::Sprite* s =
                Commons::CreateSprite(tag == LOBBY_TAG_KNIGHT ? "F1_man_walk_1.png" : "F1_woman_walk_1.png");
            s->setAnchorPoint({0, 0});
            s->setPosition(tag == LOBBY_TAG_KNIGHT ? 100 : 160, 230);
            intro->addChild(s, 5, tag);
        }
        return intro;
    }
    engine::Sprite* Knight() { return lobby()->getChildByTag<engine::Sprite>(LOBBY_TAG_KNIGHT); }
    engine::Sprite* Wizard() { return lobby()->getChildByTag<engine::Sprite>(LOBBY_TAG_WIZARD); }

    // The middle balloons on a sprite.
    static std::vector<engine::Sprite*> Balloons(engine::Node* owner,
                                                 const char* image = TalkBalloon::kMiddleImage) {
        std::vector<engine::Sprite*> out;
        // A missing speaker counts as one without balloons, which lets the cases that remove a
        // hero use the same comparisons.
        if (!owner) return out;
        for (engine::Node* c : owner->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(c);
            if (s && s->getImageName() == image) out.push_back(s);
        }
        return out;
    }
    // Relies on the label being the balloon's first child. The result is null when the balloon has
    // no children or the first one is not a label.
    static engine::LabelTTF* TextOf(engine::Sprite* balloon) {
        return balloon->getChildren().empty()
                   ? nullptr
                   : dynamic_cast<engine::LabelTTF*>(balloon->getChildren().front());
    }
    // Searches the whole tree and not one owner, so a balloon that appears over the wrong figure
    // is noticed too.
    int AllBalloons() {
        int n = 0;
        for (const auto& e : engine::SceneProbe::Walk(Root())) {
            auto* s = dynamic_cast<engine::Sprite*>(e.node);
            n += s && s->getImageName() == TalkBalloon::kMiddleImage;
        }
        return n;
    }

    // A seed whose first draw of 1..10 is r and, when n > 0, whose second
    // draw of 1..range is n (the draws of one chatter turn).
    static std::uint64_t SeedFor(int r, int n, int range) {
        // Tries seeds in turn and repeats the draws a chatter turn would make until they match.
        // For r = 9, n = 3, range = 3 the first draw must be 9 and the second 3; with n = 0 only
        // the first draw is compared.
        for (std::uint64_t seed = 1; seed < 20000; ++seed) {
            // GetRandom may move this counter, so it is put back after each trial and the search
            // leaves no trace in it.
            const long long counter = Commons::nRandomCounter;
            engine::Random::seed(seed);
            const int a = Commons::GetRandom(false, 10);
            const int b = n > 0 ? Commons::GetRandom(false, range) : 0;
            Commons::nRandomCounter = counter;
            if (a == r && b == n) return seed;
        }
        // Marks the test as failed but does not stop it, so a usable seed still has to be
        // returned.
        ADD_FAILURE() << "no seed for r=" << r;
        return 1;
    }
    // The search leaves the generator in the middle of a sequence, so it is seeded again right
    // before the turn. No other draw may come between the two calls.
    void ChatterTurn(int r, int n, int range) {
        engine::Random::seed(SeedFor(r, n, range));
        lobby()->Field_ments(0);
    }
};

TEST_F(IntroTalkTest, TimedBalloonFadesOnItsOwnTimelineAndLeavesTheTree) {
    OpenFloor();
    // Opening the floor may already have put a balloon on the knight, which would upset the count
    // of one below. Balloons returns a separate list, so removing nodes inside the loop is
    // harmless to it.
    for (auto* b : Balloons(Knight())) b->removeFromParent();
    // First draw 9 is a knight turn, and second draw 3 picks the third of his three lines.
    ChatterTurn(9, 3, 3);
    auto balloons = Balloons(Knight());
    ASSERT_EQ(balloons.size(), 1u);
    engine::Sprite* balloon = balloons[0];
    // Keeps the balloon alive after the tree lets go of it, so its parent can still be read at the
    // end. The release on the last line balances this.
    balloon->retain();
    engine::LabelTTF* text = TextOf(balloon);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "main_man_talk3");
    EXPECT_FLOAT_EQ(text->getFontSize(), 9);
    EXPECT_EQ(text->getColor().r, 0);
    // Centred over the knight, its lower edge on the knight's top edge.
    EXPECT_FLOAT_EQ(balloon->getPositionY(), Knight()->getContentSize().height);
    EXPECT_FLOAT_EQ(balloon->getPositionX() + balloon->getContentSize().width / 2,
                    Knight()->getContentSize().width / 2);

    EXPECT_EQ(balloon->getOpacity(), 0);
    StepSeconds(0.2);
    EXPECT_GT(balloon->getOpacity(), 0);
    EXPECT_LT(balloon->getOpacity(), 255);
    StepSeconds(0.25);  // 0.45 s
    EXPECT_EQ(balloon->getOpacity(), 255);
    EXPECT_EQ(text->getOpacity(), 255);
    StepSeconds(0.9);  // 1.35 s
    EXPECT_EQ(balloon->getOpacity(), 255);
    StepSeconds(0.4);  // 1.75 s: the text is gone, the balloon not yet
    EXPECT_EQ(text->getOpacity(), 0);
    EXPECT_GT(balloon->getOpacity(), 0);
    StepSeconds(0.1);  // 1.85 s: faded and removed
    EXPECT_EQ(balloon->getParent(), nullptr);
    EXPECT_TRUE(Balloons(Knight()).empty());
    balloon->release();
}

TEST_F(IntroTalkTest, TwoBalloonsASecondApartWithFontSizeNine) {
    OpenFloor();
    for (auto* b : Balloons(Knight())) b->removeFromParent();
    for (auto* b : Balloons(Wizard())) b->removeFromParent();
    // A first draw of 4 makes the two heroes speak in one turn. No line is drawn, so n is 0 and
    // the second draw is left open.
    ChatterTurn(4, 0, 0);
    auto knight = Balloons(Knight());
    auto wizard = Balloons(Wizard());
    ASSERT_EQ(knight.size(), 1u);
    ASSERT_EQ(wizard.size(), 1u);
    EXPECT_EQ(TextOf(knight[0])->getString(), "gloomvt");
    EXPECT_EQ(TextOf(wizard[0])->getString(), "dungeon");
    EXPECT_FLOAT_EQ(TextOf(wizard[0])->getFontSize(), 9);
    StepSeconds(0.5);
    EXPECT_GT(knight[0]->getOpacity(), 0);
    // Both balloons exist from the start of the turn, but the wizard's stays transparent for about
    // a second. Being in the tree is therefore not the same as being visible.
    EXPECT_EQ(wizard[0]->getOpacity(), 0);
    StepSeconds(0.7);  // 1.2 s
    EXPECT_GT(wizard[0]->getOpacity(), 0);
}

TEST_F(IntroTalkTest, ChatterSpeakersByDrawAndMissingSpeakersPassSilently) {
    OpenFloor();
    struct Case {
        int r, n, range;
        int knight, wizard;  // balloons expected
        bool noDwarf, noKnight, noWizard;
    };
    // Draws 9 and 10 are knight turns, 6 is a wizard turn and 2 a dwarf turn. The last three rows
    // take the speaker away and expect no balloon anywhere.
    const Case cases[] = {
        {10, 1, 3, 1, 0, false, false, false}, {6, 2, 3, 0, 1, false, false, false},
        {2, 0, 0, 0, 0, true, false, false},  // dwarf turn without a dwarf
        {9, 1, 3, 0, 0, false, true, false},  // knight turn without a knight
        {3, 0, 0, 0, 0, false, true, true},   // both heroes missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        Intro* intro = OpenFloor();
        // The dwarf is taken away by clearing the lobby's pointer to him, the heroes by removing
        // their nodes.
        if (c.noDwarf) intro->pDwarf = nullptr;
        if (c.noKnight) intro->removeChildByTag(LOBBY_TAG_KNIGHT);
        if (c.noWizard) intro->removeChildByTag(LOBBY_TAG_WIZARD);
        const int before = AllBalloons();
        // The floor may open with balloons already showing, so the checks compare the growth in
        // number and not the totals.
        const std::size_t k0 = Balloons(Knight()).size(), w0 = Balloons(Wizard()).size();
        ChatterTurn(c.r, c.n, c.range);
        EXPECT_EQ(Balloons(Knight()).size() - k0, static_cast<std::size_t>(c.knight));
        EXPECT_EQ(Balloons(Wizard()).size() - w0, static_cast<std::size_t>(c.wizard));
        EXPECT_EQ(AllBalloons() - before, c.knight + c.wizard);
    }
}

TEST_F(IntroTalkTest, ChatterTurnsEvery4Point4SecondsAndWaitsWhileTheLobbyIsPaused) {
    OpenFloor();
    // Drops the lobby's own timer, whose phase is unknown here, so that the one scheduled below
    // starts from zero. The 3 s wait outlasts the 1.85 s life of a balloon from an earlier turn.
    lobby()->unschedule(&Intro::Field_ments);
    StepSeconds(3);
    for (auto* b : Balloons(Knight())) b->removeFromParent();
    lobby()->schedule(&Intro::Field_ments, 4.4f);
    StepSeconds(4.3);
    EXPECT_TRUE(Balloons(Knight()).empty());
    // Seeded only now, just ahead of the step that contains the turn, so that other draws during
    // the 4.3 s wait cannot use up the sequence.
    engine::Random::seed(SeedFor(9, 1, 3));
    StepSeconds(0.2);  // 4.5 s: one turn, over the knight
    EXPECT_EQ(Balloons(Knight()).size(), 1u);

    StepSeconds(2);  // 6.5 s: that balloon is gone
    ASSERT_TRUE(Balloons(Knight()).empty());
    // At 6.5 s the next turn, due at 8.8 s, is 2.3 s away. The 7 s spent paused must not be taken
    // off that rest.
    lobby()->GamePauseAll();
    StepSeconds(6);  // the 8.8 s turn does not come while paused
    // Prepares the turn that follows the resume. It also makes a turn that wrongly came during the
    // pause a knight turn, which the next check would see.
    engine::Random::seed(SeedFor(9, 1, 3));
    StepSeconds(1);
    EXPECT_TRUE(Balloons(Knight()).empty());
    lobby()->GameResumeAll();
    StepSeconds(2.4);  // the paused timer had 2.3 s left
    EXPECT_EQ(Balloons(Knight()).size(), 1u);
}

TEST_F(IntroTalkTest, BigBalloonPortraitsByTalkType) {
    OpenFloor();
    // The plain numbers 0 and 7 must give the same portrait as TALK_DWORF, so a value without a
    // portrait of its own still gets one.
    const std::pair<int, const char*> table[] = {
        {TALK_BOY, "Boy_Front.png"},     {TALK_GIRL, "Girl_Front.png"}, {TALK_BOSS, "Boss_Front.png"},
        {TALK_DWORF, "Dworf_Front.png"}, {0, "Dworf_Front.png"},        {7, "Dworf_Front.png"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.first);
        lobby()->ShowBigTalk("line", row.first);
        engine::Node* backdrop = lobby()->getChildByTag(LOBBY_TAG_BIG_TALK_BLOCKER);
        ASSERT_NE(backdrop, nullptr);
        // Level 11 puts the backdrop above the main buttons at 10 and below the story layer at 12.
        EXPECT_EQ(backdrop->getZOrder(), 11);
        auto* balloon = dynamic_cast<engine::Sprite*>(backdrop->getChildren().at(0));
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->getImageName(), "Word_Big.png");
        EXPECT_FLOAT_EQ(balloon->getPositionY(), 360);
        EXPECT_NE(engine::SceneProbe::FindImage(balloon, row.second), nullptr);
        EXPECT_NE(engine::SceneProbe::FindText(balloon, "line"), nullptr);
        // Nothing taps the arrow here, so the balloon is removed by hand; otherwise the next row's
        // lookup by tag could find this one.
        lobby()->removeChildByTag(LOBBY_TAG_BIG_TALK_BLOCKER);
    }
}

TEST_F(IntroTalkTest, TheArrowClosesTheBalloonAndAdvancesTheStep) {
    for (bool sound : {false, true}) {
        SCOPED_TRACE(sound);
        OpenFloor();
        HelperData()->bSound = sound;
        // No story is running, so the change from 4 to 5 can only come from the arrow.
        lobby()->nStoryStep = 4;
        lobby()->ShowBigTalk("line", TALK_GIRL);
        EXPECT_TRUE(lobby()->bBigTalkOpen);
        // Cleared after the balloon is open, so that the effect count covers the tap alone. With
        // sound off the tap must still close the balloon and advance the step.
        engine::AudioEngine::instance().clearCalls();
        TapImage("Word_Nextbt.png");
        EXPECT_FALSE(lobby()->bBigTalkOpen);
        EXPECT_EQ(lobby()->getChildByTag(LOBBY_TAG_BIG_TALK_BLOCKER), nullptr);
        EXPECT_EQ(lobby()->nStoryStep, 5);
        EXPECT_EQ(EffectCount("btn2.mp3"), sound ? 1 : 0);
    }
}

}  // namespace
}  // namespace lobbystory
