// The guide banner: one at a time, its fade timing, and the named guides
// with their counters.

#include <functional>

#include "IntroFixture.h"
#include "platform/visuals/Label.h"

namespace {

// Watches the lobby's guide banner, a tagged child of the lobby whose first child is the text
// label. Each test enters the lobby as a return from battle, calls a guide and then steps time to
// read the banner's opacity. FieldGuide takes the text, the seconds to stay and a delay; the named
// guides lead to the same banner, some of them only until a saved counter reaches its limit. A
// faded banner stays in the tree until CloseTip or the next guide, so finding one does not mean it
// can be seen.
engine::LabelTTF* BannerLabel(engine::Node* banner) {
    return banner && !banner->getChildren().empty()
               ? dynamic_cast<engine::LabelTTF*>(banner->getChildren()[0])
               : nullptr;
}

// Looks through the children itself because a lookup by tag returns a single node and would not
// reveal a second banner left behind.
int BannerCount(Intro* intro) {
    int n = 0;
    for (engine::Node* c : intro->getChildren()) n += c->getTag() == LOBBY_TAG_GUIDE_BANNER ? 1 : 0;
    return n;
}

}  // namespace

class GuideBannerTest : public IntroTest {
  protected:
    void SetUp() override {
        IntroTest::SetUp();
        Data().UPGRADE_G = 2;  // the return shows no guide of its own
        intro_ = Return(7);
    }
    engine::Node* Banner() { return intro_->getChildByTag(LOBBY_TAG_GUIDE_BANNER); }
    Intro* intro_ = nullptr;
};

TEST_F(GuideBannerTest, DelayedBannerShowsAtOnceThenFadesInStaysAndFadesOut) {
    // Stays 3 s after a delay of 2 s. With 0.3 s for each fade the steps end at 2, 2.3, 5.3 and
    // 5.6 s.
    intro_->FieldGuide(false, "hello", 3, 2);
    engine::Node* banner = Banner();
    ASSERT_NE(banner, nullptr);
    engine::LabelTTF* label = BannerLabel(banner);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "hello");
    EXPECT_EQ(banner->getZOrder(), 11);
    EXPECT_FLOAT_EQ(banner->getPositionX(), 197 - banner->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(banner->getPositionY(), 440);
    EXPECT_EQ(label->getColor(), (engine::Color3B{250, 250, 255}));
    EXPECT_EQ(label->getDimensions(), engine::Size(320, 80));

    // (time, banner opacity at least, at most)
    struct Point {
        float t;
        int low, high;
    };
    // The points at 2.15 s and 5.45 s lie in the middle of a fade, where the opacity is near 128;
    // the wide range leaves room for frame steps.
    const Point points[] = {
        {0.5f, 255, 255},                    // the delay: fully shown
        {1.9f, 255, 255}, {2.15f, 60, 200},  // fade-in from transparent
        {2.4f, 255, 255},                    // stays 3 s
        {5.2f, 255, 255}, {5.45f, 60, 200},  // fade-out
        {5.7f, 0, 0},                        // gone at 5.6 s, the node lingers
    };
    float now = 0;
    for (const Point& p : points) {
        // The table holds times from the start, so only the difference to the last point is
        // stepped.
        StepSeconds(p.t - now);
        now = p.t;
        SCOPED_TRACE(p.t);
        EXPECT_GE(banner->getOpacity(), p.low);
        EXPECT_LE(banner->getOpacity(), p.high);
        EXPECT_EQ(label->getOpacity(), banner->getOpacity()) << "the text fades with it";
    }
    EXPECT_EQ(Banner(), banner) << "the transparent banner stays until the next one";
    EXPECT_FALSE(banner->isRunning() && banner->getNumberOfRunningActions() > 0);
}

TEST_F(GuideBannerTest, NewBannerReplacesTheOldOneAtOnceWhileTheLobbyIsPaused) {
    intro_->FieldGuide(false, "first", 3, 0);
    StepSeconds(1.0f);
    intro_->GamePauseAll();
    intro_->FieldGuide(false, "second", 3, 0);
    // A single frame is enough to begin the fade-in but not to end it, so the opacity below 255
    // belongs to the new banner.
    StepSeconds(1.0f / 60);
    EXPECT_EQ(BannerCount(intro_), 1);
    EXPECT_EQ(BannerLabel(Banner())->getString(), "second");
    EXPECT_LT(Banner()->getOpacity(), 255) << "FadeIn starts from 0, not from the old banner's state";
    // Longer than the 0.3 s fade-in. If the lobby's pause reached the banner, it would stay nearly
    // transparent here.
    StepSeconds(0.4f);
    EXPECT_EQ(Banner()->getOpacity(), 255) << "its actions run on its own node through the lobby pause";
    intro_->CloseTip();
    EXPECT_EQ(Banner(), nullptr);
    intro_->CloseTip();  // none: nothing happens
    EXPECT_EQ(BannerCount(intro_), 0);
}

TEST_F(GuideBannerTest, CountedGuidesStopAtTheirLimits) {
    // One below the limit of 3: the next call still shows the guide and raises the counter, the
    // one after does neither.
    Data().GET_GOLD_GUIDE = 2;
    intro_->GoldGetGuide();
    EXPECT_EQ(Data().GET_GOLD_GUIDE, 3);
    ASSERT_NE(Banner(), nullptr);
    EXPECT_EQ(BannerLabel(Banner())->getString(), "get_gold_guide");
    intro_->CloseTip();
    intro_->GoldGetGuide();
    EXPECT_EQ(Banner(), nullptr);
    EXPECT_EQ(Data().GET_GOLD_GUIDE, 3);

    Data().GET_JWERY_GUIDE = 0;
    int shown = 0;
    for (int i = 0; i < 5; ++i) {
        // Clears the banner of the round before, so a banner found after the call was made by that
        // call. Five rounds against a limit of four show four.
        intro_->CloseTip();
        intro_->NeedJweryGuide();
        shown += Banner() != nullptr ? 1 : 0;
    }
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(Data().GET_JWERY_GUIDE, 4);
}

TEST_F(GuideBannerTest, NamedGuidesTextsAndTimes) {
    Intro* intro = intro_;
    struct Row {
        std::function<void()> guide;
        const char* text;
        float seconds;  // shown for
    };
    const Row rows[] = {
        {[intro] { intro->DworfNot(); }, "not_dworf", 3},
        {[intro] { intro->MiniGameNot(); }, "not_game", 3},
        {[intro] { intro->MaxGoldGuide(); }, "max_guide", 5},
        {[intro] { intro->NeedKey(); }, "need_key\nget_key", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        row.guide();
        engine::Node* banner = Banner();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(BannerLabel(banner)->getString(), row.text);
        // These guides have no delay. For 3 s the checks fall at 3.2 s, still full, and at 3.65 s,
        // past the end of the fade-out at 3.6 s; for 5 s they fall at 5.2 s and 5.65 s.
        StepSeconds(0.3f + row.seconds - 0.1f);
        EXPECT_EQ(banner->getOpacity(), 255);
        StepSeconds(0.45f);
        EXPECT_EQ(banner->getOpacity(), 0);
    }

    // The joined key text goes to the host once more as a key of its own.
    host().clearCalls();
    intro_->NeedKey();
    std::vector<std::vector<std::string>> lookups;
    // Keeps only the lookups for the key texts, in call order. Each holds the key and its default,
    // which are the same text here.
    for (const auto& c : host().callsTo("getStringFromKey"))
        if (c.args.at(0).find("_key") != std::string::npos) lookups.push_back(c.args);
    EXPECT_EQ(lookups, (std::vector<std::vector<std::string>>{{"need_key", "need_key"},
                                                              {"get_key", "get_key"},
                                                              {"need_key\nget_key", "need_key\nget_key"}}));

    // A tip is one of the six.
    for (int i = 0; i < 12; ++i) {
        intro_->ShowTip();
        const std::string tip = BannerLabel(Banner())->getString();
        ASSERT_EQ(tip.size(), 4u);
        EXPECT_EQ(tip.substr(0, 3), "tip");
        EXPECT_GE(tip[3], '1');
        EXPECT_LE(tip[3], '6');
    }
}
