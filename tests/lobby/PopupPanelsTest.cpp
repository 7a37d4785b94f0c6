// The three popup panel layouts, from the real sizes of the panel image, the
// icon, the labels and the buttons.

#include <gtest/gtest.h>

#include <cmath>

#include "LobbyFixture.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"

namespace lobbytest {
namespace {

// Needs the managers but no scene: the panels are built directly through the helper and measured
// without being shown. Expected positions are worked out from the nodes' own widths, so they
// follow a change of art or font, while the fixed offsets and heights are pinned.
class PopupPanelsTest : public LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        InitManagers();
    }
    // A button without pressed image, disabled image or callback; its size is all the layout uses.
    static engine::MenuItemImage* Button(int w, int h) {
        return engine::MenuItemImage::createWithSprites(SizedSprite("btn", w, h), nullptr, nullptr, nullptr);
    }
    // The panel's children: icon, title, body, menu.
    struct Parts {
        engine::Sprite* icon;
        engine::LabelTTF* title;
        engine::LabelTTF* body;
        engine::Menu* menu;
    };
    // Relies on the order in which the panel adds its children. A child of another type turns into
    // nullptr, which callers check before use. The size check is an EXPECT because gtest's ASSERT
    // cannot be used in a function that returns a value.
    static Parts Split(engine::Sprite* panel) {
        const auto& c = panel->getChildren();
        EXPECT_EQ(c.size(), 4u);
        return {dynamic_cast<engine::Sprite*>(c.at(0)), dynamic_cast<engine::LabelTTF*>(c.at(1)),
                dynamic_cast<engine::LabelTTF*>(c.at(2)), dynamic_cast<engine::Menu*>(c.at(3))};
    }
    static float W(const engine::Node* n) { return n->getContentSize().width; }
};

TEST_F(PopupPanelsTest, NoticeLayout) {
    engine::Sprite* icon = SizedSprite("icon", 200, 120);
    engine::MenuItemImage* ok = Button(160, 60);
    engine::Sprite* panel = Helper()->GetPopUp1BtnSprite(icon, "Notice", "Not enough keys.", ok);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->describeContent(), "PopupBg.png");
    EXPECT_EQ(panel->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(panel->getPosition(), engine::Vec2(0, 0));
    Parts p = Split(panel);
    ASSERT_TRUE(p.icon && p.title && p.body && p.menu);
    EXPECT_EQ(p.icon, icon);
    const float w = W(panel);
    // Icon and title are centred as a pair, with the icon counted at 0.8 of its width. With w =
    // 300, an icon 100 wide and a title 60 wide: 150 - (80 + 2 + 60) / 2 = 79, and the title
    // starts at 79 + 80 + 6 = 165. The gap is 2 when centring but 6 when placing.
    const float x0 = std::trunc(w / 2 - (0.8f * W(icon) + 2 + W(p.title)) / 2);
    EXPECT_EQ(icon->getPosition(), engine::Vec2(x0, 157));
    EXPECT_EQ(p.title->getPosition(), engine::Vec2(x0 + 0.8f * W(icon) + 6, 157));
    EXPECT_EQ(p.body->getDimensions(), engine::Size(260, 100));
    // 130 is half the 260 wide box, so the box is centred whatever the length of the text.
    EXPECT_EQ(p.body->getPosition(), engine::Vec2(w / 2 - 130, 62));
    EXPECT_EQ(ok->getParent(), p.menu);
    EXPECT_EQ(ok->getPosition(), engine::Vec2(w / 2 - W(ok) / 2, 15));
    // Style: black title, brown body, both stroked; everything by its lower-left corner.
    EXPECT_EQ(p.title->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(p.body->getColor(), engine::Color3B(135, 65, 8));
    for (engine::LabelTTF* l : {p.title, p.body}) {
        EXPECT_EQ(l->getStrokeColor(), engine::Color3B(255, 242, 215));
        EXPECT_FLOAT_EQ(l->getStrokeWidth(), 0.3f);
        EXPECT_EQ(l->getAnchorPoint(), engine::Vec2(0, 0));
    }
    EXPECT_EQ(icon->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(ok->getAnchorPoint(), engine::Vec2(0, 0));
}

TEST_F(PopupPanelsTest, ChoiceLayoutWithAndWithoutBody) {
    for (bool withBody : {true, false}) {
        SCOPED_TRACE(withBody ? "with body" : "empty body");
        engine::Sprite* icon = SizedSprite("icon", 100, 100);
        engine::MenuItemImage* left = Button(150, 50);
        engine::MenuItemImage* right = Button(110, 50);
        engine::Sprite* panel = Helper()->GetPopUp2BtnSprite2(
            icon, "Review", withBody ? "Do you like the game?" : "", left, right);
        Parts p = Split(panel);
        ASSERT_TRUE(p.icon && p.title && p.body && p.menu);
        // An empty body selects another layout: the icon counts at 0.5 instead of 0.4 of its width
        // and the title row moves from 160 up to 394.
        const float w = W(panel), factor = withBody ? 0.4f : 0.5f, y = withBody ? 160 : 394;
        const float x0 = std::trunc(w / 2 - (factor * W(icon) + 2 + W(p.title)) / 2);
        EXPECT_EQ(icon->getPosition(), engine::Vec2(x0, y));
        EXPECT_EQ(p.title->getPosition(), engine::Vec2(x0 + factor * W(icon) + 6, y));
        // The empty label keeps the panel at four children, which Split depends on.
        EXPECT_EQ(p.body->getDimensions(), engine::Size(254, 100)) << "made even when empty";
        EXPECT_EQ(p.body->getPosition(), engine::Vec2(w / 2 - 127, 62));
        // The two buttons are centred as a pair, 3 apart. With w = 300 and widths 75 and 55: 150 -
        // 133 / 2 = 83.5, cut to 83, and the right one starts at 83 + 75 + 3 = 161.
        const float x1 = std::trunc(w / 2 - (W(left) + 3 + W(right)) / 2);
        EXPECT_EQ(left->getPosition(), engine::Vec2(x1, 22));
        EXPECT_EQ(right->getPosition(), engine::Vec2(x1 + W(left) + 3, 22));
    }
}

TEST_F(PopupPanelsTest, MenuLayoutAndTheCloudTitle) {
    for (const char* title : {"Game Service", "Cloud Save"}) {
        SCOPED_TRACE(title);
        engine::Sprite* icon = SizedSprite("icon", 80, 80);
        // Different sizes, so items placed in each other's slots would miss their expected
        // positions.
        engine::MenuItemImage* items[] = {Button(120, 60), Button(100, 60), Button(40, 40), Button(200, 50)};
        engine::Sprite* panel =
            Helper()->GetPopUp2BtnSprite(icon, title, "", items[0], items[1], items[2], items[3]);
        EXPECT_EQ(panel->describeContent(), "tilte_Popup_Black.png");
        Parts p = Split(panel);
        ASSERT_TRUE(p.icon && p.title && p.body && p.menu);
        const float w = W(panel);
        const float x0 = std::trunc(w / 2 - (0.5f * W(icon) + 2 + W(p.title)) / 2);
        const bool cloud = std::string(title) == "Cloud Save";
        EXPECT_EQ(icon->getPosition(), engine::Vec2(x0, 469));
        // The text "Cloud Save" moves the title by the icon's full width, yet x0 still counts half
        // of it. For an icon 40 wide the title starts at x0 + 46 instead of x0 + 26.
        EXPECT_EQ(p.title->getPosition(), engine::Vec2(x0 + (cloud ? 1.0f : 0.5f) * W(icon) + 6, 469));
        EXPECT_EQ(p.body->getPosition(), engine::Vec2(w / 2 - 127, 137));
        const float x1 = std::trunc(w / 2 - (W(items[0]) + 13 + W(items[1])) / 2);
        EXPECT_EQ(items[0]->getPosition(), engine::Vec2(x1, 331));
        EXPECT_EQ(items[1]->getPosition(), engine::Vec2(x1 + W(items[0]) + 13, 331));
        // The third item has a fixed place that ignores the panel's width, unlike the other three.
        EXPECT_EQ(items[2]->getPosition(), engine::Vec2(292, 474));
        EXPECT_EQ(items[3]->getPosition(), engine::Vec2(w / 2 - W(items[3]) / 2, 410));
        for (auto* item : items) EXPECT_EQ(item->getParent(), p.menu);
    }
}

TEST_F(PopupPanelsTest, LongBodiesWrapInsideTheBox) {
    // One word without blanks, so there is no natural place to break the line.
    const std::string longText(400, 'w');
    engine::Sprite* panel =
        Helper()->GetPopUp1BtnSprite(SizedSprite("icon", 10, 10), "T", longText, Button(10, 10));
    engine::LabelTTF* body = Split(panel).body;
    ASSERT_NE(body, nullptr);
    // The label keeps the size of its box instead of growing with the text, and the string itself
    // is not shortened.
    EXPECT_EQ(body->getContentSize(), engine::Size(260, 100));
    EXPECT_EQ(body->getString(), longText);
}

TEST_F(PopupPanelsTest, BuildsWithoutHostTexts) {
    // No host: the font names read empty and the labels take the default font.
    host().uninstall();
    engine::Sprite* panel =
        Helper()->GetPopUp2BtnSprite2(SizedSprite("icon", 10, 10), "", "", Button(10, 10), Button(10, 10));
    ASSERT_NE(panel, nullptr);
    // Missing fonts and empty texts must not drop a child: icon, title, body and menu are still
    // there.
    EXPECT_EQ(panel->getChildren().size(), 4u);
    host().install();
}

}  // namespace
}  // namespace lobbytest
