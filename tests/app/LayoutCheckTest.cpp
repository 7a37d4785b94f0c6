// The layout check on small scenes: labels under what is drawn after them,
// menu items past the screen's edge, buttons whose centre another item takes.

#include <gtest/gtest.h>

#include "app/LayoutCheck.h"
#include "platform/core/Log.h"
#include "platform/scene/Action.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/ScrollView.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"

using namespace runner;
using namespace engine;

namespace {

const Size kScreen(394, 700);

// w x h points at content scale 2: solid, or a frame (a 2-pixel border
// round a clear middle), or flat with the given alpha.
Texture2D* MakeTexture(int w, int h, bool frame, std::uint8_t alpha = 255) {
    int pw = w * 2, ph = h * 2;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(pw) * ph * 4, 0);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            bool edge = x < 2 || y < 2 || x >= pw - 2 || y >= ph - 2;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * pw + x) * 4];
            p[0] = 200;
            p[3] = frame && !edge ? 0 : alpha;
        }
    return Texture2D::create(pw, ph, std::move(px), "t");
}

Sprite* MakeSprite(int w, int h, bool frame = false, std::uint8_t alpha = 255) {
    return Sprite::createWithTexture(MakeTexture(w, h, frame, alpha));
}

MenuItemImage* MakeItem(int w, int h) {
    return MenuItemImage::createWithSprites(MakeSprite(w, h), nullptr, nullptr, [](RefObject*) {});
}

class LayoutCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LogCapture::instance().setEcho(false);
        Director::getInstance()->reset();
        Director::getInstance()->setContentScaleFactor(2.0f);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->step(1.0f / 60);
    }
    void TearDown() override {
        Director::getInstance()->reset();
        AutoreleasePool::instance().drain();
    }
    std::vector<LayoutFinding> check() {
        Director::getInstance()->step(1.0f / 60);
        return CheckLayout(scene, kScreen);
    }
    LabelTTF* addLabel(const char* text, Vec2 at, int z = 0) {
        LabelTTF* l = LabelTTF::create(text, "x", 16);
        l->setPosition(at);
        scene->addChild(l, z);
        return l;
    }
    Scene* scene = nullptr;
};

TEST_F(LayoutCheckTest, LabelUnderASpriteDrawnAfterIt) {
    if (FontLibrary::DefaultFontPath().empty()) GTEST_SKIP() << "no font";
    struct Case {
        const char* what;
        int spriteZ;
        bool frame;
        std::uint8_t alpha, opacity;
        float dx;  // sprite centre from the label's centre
        bool hidden;
    };
    const Case cases[] = {
        {"solid, drawn after", 1, false, 255, 255, 0, true},
        {"solid, over the first letters only", 1, false, 255, 255, -30, true},
        {"solid, drawn before", -1, false, 255, 255, 0, false},
        {"a frame: its open middle is not opaque", 1, true, 255, 255, 0, false},
        {"half-transparent dim", 1, false, 128, 255, 0, false},
        {"solid image at opacity 100", 1, false, 255, 100, 0, false},
        {"solid, beside it", 1, false, 255, 255, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        LabelTTF* label = addLabel("1,234,567", Vec2(200, 300));
        ASSERT_GT(label->getContentSize().width, 40);
        Sprite* s = MakeSprite(c.frame ? 120 : 24, 40, c.frame, c.alpha);
        s->setOpacity(c.opacity);
        s->setPosition(Vec2(200 + c.dx, 300));
        scene->addChild(s, c.spriteZ);
        auto found = check();
        ASSERT_EQ(found.size(), c.hidden ? 1u : 0u);
        if (!c.hidden) continue;
        EXPECT_EQ(found[0].kind, LayoutFinding::Kind::Hidden);
        EXPECT_EQ(found[0].node, label);
        EXPECT_EQ(found[0].other, s);
        EXPECT_EQ(found[0].content, "1,234,567");
        EXPECT_GT(found[0].share, 0.0f);
        EXPECT_LT(found[0].share, 1.0f);
        EXPECT_EQ(DescribeFinding(found[0]).rfind("hidden Label \"1,234,567\"", 0), 0u)
            << DescribeFinding(found[0]);
    }
}

// A badge that blinks is judged by the opacity it reaches, and what the
// nodes drawn after a label hide is taken together.
TEST_F(LayoutCheckTest, ABlinkingBadgeAndAPictureHideALabelTogether) {
    if (FontLibrary::DefaultFontPath().empty()) GTEST_SKIP() << "no font";
    auto blink = [](Sprite* s) {
        s->runAction(RepeatForever::create(Sequence::create({FadeIn::create(0.5f), FadeOut::create(0.5f)})));
    };
    struct Case {
        const char* what;
        bool picture;  // a picture drawn after the label over its first letters
        bool badge;    // a badge at opacity 102 over its last letters
        bool blinks;   // the badge blinks
        bool hidden;
    };
    const Case cases[] = {
        {"a blinking badge", false, true, true, true},
        {"a steady badge at opacity 102", false, true, false, false},
        {"a picture over the first letters and a blinking badge", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        LabelTTF* label = addLabel("1,234,567", Vec2(200, 300));
        const float w = label->getContentSize().width;
        Sprite* picture = nullptr;
        if (c.picture) {
            picture = MakeSprite(static_cast<int>(w / 2), 40);
            picture->setPosition(Vec2(200 - w / 4 - 2, 300));
            scene->addChild(picture, 1);
        }
        Sprite* badge = MakeSprite(static_cast<int>(w / 3), 20);
        badge->setPosition(Vec2(200 + w / 3, 300));
        scene->addChild(badge, 2);
        if (c.blinks) blink(badge);
        badge->setOpacity(102);
        auto found = check();
        badge->setOpacity(102);  // a step of the blink ran: judged as before
        found = CheckLayout(scene, kScreen);
        ASSERT_EQ(found.size(), c.hidden ? 1u : 0u);
        if (!c.hidden) continue;
        EXPECT_EQ(found[0].node, label);
        EXPECT_EQ(found[0].other, c.picture ? static_cast<Node*>(picture) : badge);
        if (c.picture) {
            EXPECT_GT(found[0].share, 0.6f) << "both together";
        }
    }
}

TEST_F(LayoutCheckTest, LabelUnderItsOwnAncestorOrHiddenIsNotReported) {
    if (FontLibrary::DefaultFontPath().empty()) GTEST_SKIP() << "no font";
    // A label behind its own parent's picture (z < 0) is the parent's affair.
    Sprite* parent = MakeSprite(100, 40);
    parent->setPosition(Vec2(200, 300));
    scene->addChild(parent);
    LabelTTF* behind = LabelTTF::create("Behind", "x", 16);
    behind->setPosition(Vec2(50, 20));
    parent->addChild(behind, -1);
    // An invisible cover hides nothing; a cover over a hidden label neither.
    LabelTTF* under = addLabel("Under", Vec2(200, 500));
    Sprite* cover = MakeSprite(100, 40);
    cover->setPosition(Vec2(200, 500));
    cover->setVisible(false);
    scene->addChild(cover, 1);
    LabelTTF* gone = addLabel("Gone", Vec2(200, 100));
    gone->setVisible(false);
    Sprite* cover2 = MakeSprite(100, 40);
    cover2->setPosition(Vec2(200, 100));
    scene->addChild(cover2, 1);
    EXPECT_TRUE(check().empty());
    cover->setVisible(true);
    auto found = check();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].node, under);
}

TEST_F(LayoutCheckTest, LabelInAClippedListCountsOnlyWhereItIsDrawn) {
    if (FontLibrary::DefaultFontPath().empty()) GTEST_SKIP() << "no font";
    // A row scrolled out of its view is not drawn, so the sprite beneath the
    // view hides nothing of it.
    ScrollView* view = ScrollView::create(Size(200, 100));
    view->setPosition(Vec2(100, 300));
    scene->addChild(view);
    LabelTTF* row = LabelTTF::create("Row below", "x", 16);
    row->setPosition(Vec2(100, -40));
    view->getContainer()->addChild(row);
    Sprite* below = MakeSprite(200, 40);
    below->setPosition(Vec2(200, 260));
    scene->addChild(below, 1);
    EXPECT_TRUE(check().empty());
}

TEST_F(LayoutCheckTest, ItemPastTheScreensEdge) {
    struct Case {
        const char* what;
        Vec2 at;
        bool past;
    };
    const Case cases[] = {
        {"inside", Vec2(197, 350), false},
        {"touching the right edge", Vec2(374, 350), false},
        {"past the right edge", Vec2(380, 350), true},
        {"past the left edge", Vec2(10, 350), true},
        {"past the top", Vec2(197, 690), true},
        {"below the screen", Vec2(197, -100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        MenuItemImage* item = MakeItem(40, 30);
        item->setPosition(c.at);
        scene->addChild(Menu::create({item}));
        auto found = check();
        ASSERT_EQ(found.size(), c.past ? 1u : 0u);
        if (!c.past) continue;
        EXPECT_EQ(found[0].kind, LayoutFinding::Kind::OffScreen);
        EXPECT_EQ(found[0].node, item);
        EXPECT_EQ(found[0].other, nullptr);
    }
    // Hidden items and rows clipped away inside a list on the screen are not.
    scene->removeAllChildren();
    MenuItemImage* hidden = MakeItem(40, 30);
    hidden->setPosition(Vec2(-100, 350));
    hidden->setVisible(false);
    scene->addChild(Menu::create({hidden}));
    ScrollView* view = ScrollView::create(Size(200, 100));
    view->setPosition(Vec2(100, 10));
    scene->addChild(view);
    MenuItemImage* row = MakeItem(40, 30);
    row->setPosition(Vec2(100, -60));
    Menu* rows = Menu::create({row});
    view->getContainer()->addChild(rows);
    EXPECT_TRUE(check().empty());
}

TEST_F(LayoutCheckTest, ButtonWhoseCentreAnotherItemTakesFirst) {
    // Two menus at one priority: the one registered first takes the touch,
    // though the later one is drawn on top.
    MenuItemImage* weapon = MakeItem(90, 70);
    weapon->setPosition(Vec2(150, 100));
    Menu* first = Menu::create({weapon});
    scene->addChild(first);
    check();
    MenuItemImage* toggle = MakeItem(40, 40);
    toggle->setPosition(Vec2(170, 110));
    scene->addChild(Menu::create({toggle}), 5);
    auto found = check();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, LayoutFinding::Kind::Blocked);
    EXPECT_EQ(found[0].node, toggle);
    EXPECT_EQ(found[0].other, weapon);
    EXPECT_NE(DescribeFinding(found[0]).find("goes first to MenuItemImage"), std::string::npos);

    // A disabled item takes nothing; nor does a hidden menu.
    weapon->setEnabled(false);
    EXPECT_TRUE(check().empty());
    weapon->setEnabled(true);
    first->setVisible(false);
    EXPECT_TRUE(check().empty());
    first->setVisible(true);

    // Within one menu the topmost item wins: the one beneath whose centre it
    // covers is blocked, the one on top is not.
    scene->removeAllChildren();
    MenuItemImage* low = MakeItem(90, 44);
    low->setPosition(Vec2(100, 300));
    MenuItemImage* high = MakeItem(90, 44);
    high->setPosition(Vec2(130, 300));
    scene->addChild(Menu::create({low, high}));
    found = check();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].node, low);
    EXPECT_EQ(found[0].other, high);
    // Moved apart, both are reachable.
    high->setPosition(Vec2(300, 300));
    EXPECT_TRUE(check().empty());
}

TEST(LayoutReviewed, ParsesAndMatches) {
    std::vector<int> bad;
    auto reviewed = ParseReviewed(
        "# node\tscreen\treason\n"
        "Pause_Bt.png\tGame\tthe bar sits under the pause button by design\n"
        "\n"
        "Bg_*.png\t*\tbackdrops cover the lobby\n"
        "only two fields\tGame\n"
        "My floor rank: *\tmine\ta panel covers the rank\n",
        &bad);
    ASSERT_EQ(reviewed.size(), 3u);
    EXPECT_EQ(bad, std::vector<int>{5});
    EXPECT_EQ(reviewed[0].reason, "the bar sits under the pause button by design");

    LayoutFinding hidden;
    hidden.kind = LayoutFinding::Kind::Hidden;
    hidden.content = "My floor rank: 12";
    hidden.otherContent = "Pause_Bt.png";
    Node* someNode = Node::create();
    hidden.other = someNode;
    LayoutFinding edge;
    edge.kind = LayoutFinding::Kind::OffScreen;
    edge.content = "Bg_Popup.png";
    struct Case {
        const LayoutFinding* f;
        const char* screen;
        bool reviewed;
    };
    const Case cases[] = {
        {&hidden, "Game", true},    // by the node over it
        {&hidden, "mine", true},    // by its own text, with a star
        {&hidden, "Intro", false},  // neither entry for this screen
        {&edge, "shop", true},      // any screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(IsReviewed(*c.f, c.screen, reviewed), c.reviewed);
    }
    EXPECT_TRUE(WildcardMatch("a*b*c", "aXXbYYc"));
    EXPECT_FALSE(WildcardMatch("a*b", "aXXbc"));
    EXPECT_TRUE(WildcardMatch("*", ""));
    AutoreleasePool::instance().drain();
}

}  // namespace
