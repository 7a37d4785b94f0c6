// The scroll widgets: the list set-up and, as a table of touch scripts
// through the director's dispatcher, when a row button fires, when a drag
// cancels it and that nothing behind the list hears a touch.

#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "lobby/ScrollLayer.h"
#include "platform/scene/Layer.h"

namespace lobbytest {
namespace {

// What the rows' callback heard.
class Rows : public engine::RefObject {
  public:
    // The sender's tag is the row number given in SetUp. A sender that is not a node is recorded
    // as -1, so it shows up as a failed comparison and not as a crash.
    void Touch(engine::RefObject* sender) {
        auto* node = dynamic_cast<engine::Node*>(sender);
        fired.push_back(node ? node->getTag() : -1);
    }
    // Tags in the order they fired. A row that fires twice appears twice, so comparing the whole
    // vector catches that as well.
    std::vector<int> fired;
};

// A layer under the panel that records every touch reaching it.
class Behind : public engine::Layer {
  public:
    static Behind* create() { return engine::autoreleased(new Behind()); }
    // Counts at the start of a touch only, so one tap adds one, however far it moves. Returning
    // true claims the touch.
    bool onTouchBegan(engine::Touch*) override {
        ++touches;
        return true;
    }
    int touches = 0;

  private:
    Behind() {
        setTouchEnabled(true);
        setTouchMode(engine::TouchMode::OneByOne);
        setTouchPriority(5);
    }
};

class ScrollWidgetsTest : public LobbyFixture {
  protected:
    // A failed ASSERT leaves SetUp at once and GoogleTest then skips the test body, so the tests
    // can use these pointers without checking them.
    void SetUp() override {
        LobbyFixture::SetUp();
        scene_ = engine::Scene::create();
        behind_ = Behind::create();
        scene_->addChild(behind_, 0);

        // An 800-point list in the panels' usual view: (0, 115), 382 x 422,
        // opened at its top. Rows 1 and 2 at list heights 700 and 600.
        list_ = engine::Node::create();
        list_->setContentSize(engine::Size(382, 800));
        for (int row : {1, 2}) {
            ScrollButtonLayer* b =
                ScrollButtonLayer::buttonWithFile(SizedSprite("row", 100, 40), SizedSprite("row_t", 100, 40),
                                                  nullptr, rows_.get(), &Rows::Touch);
            ASSERT_NE(b, nullptr);
            b->setTag(row);
            // With the anchor in the lower left corner, the position is that corner: in the list,
            // row 1 covers x 20..120 and y 700..740, row 2 the same x and y 600..640.
            b->setAnchorPoint({0, 0});
            b->setPosition({20, row == 1 ? 700.0f : 600.0f});
            list_->addChild(b);
            buttons_.push_back(b);
        }
        scroll_ = ScrollLayer::create();
        // The offset 422 - 800 = -378 brings the list's top to the top of the view. A list height
        // h then lies at screen y 115 + h - 378, so row 1's 700 becomes 437 and row 2's 600
        // becomes 337. The {1, 1} differs from the list's own size on purpose, so that ListSetUp
        // can tell which of the two is used.
        ASSERT_TRUE(scroll_->CreateScroll({0, 115}, {382, 422}, list_, {1, 1},
                                          engine::ScrollDirection::Vertical, {0, 422 - 800}));
        scene_->addChild(scroll_, 10);
        engine::Director::getInstance()->runWithScene(scene_);
        // A frame of zero length lets the director take up the scene before a test sends touches.
        StepOnce(0);
    }

    engine::RefPtr<Rows> rows_ = engine::autoreleased(new Rows());
    // These plain pointers hold no reference; the objects live through the scene's tree. A test
    // that removes a part of it needs its own RefPtr to go on using a node from there.
    engine::Scene* scene_ = nullptr;
    Behind* behind_ = nullptr;
    engine::Node* list_ = nullptr;
    ScrollLayer* scroll_ = nullptr;
    std::vector<ScrollButtonLayer*> buttons_;
};

TEST_F(ScrollWidgetsTest, ListSetUp) {
    engine::ScrollView* view = scroll_->pScrollView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), scroll_);
    EXPECT_EQ(view->getContainer(), list_);
    EXPECT_EQ(view->getPosition(), engine::Vec2(0, 115));
    EXPECT_EQ(view->getViewSize(), engine::Size(382, 422));
    EXPECT_EQ(view->getContentSizeOfContainer(), engine::Size(382, 800))
        << "the node's size, not the argument";
    EXPECT_EQ(view->getContentOffset(), engine::Vec2(0, -378));
    EXPECT_EQ(view->getDelegate(), scroll_);
    EXPECT_GE(view->getReferenceCount(), 2u) << "the layer holds its own reference";

    // A list shorter than the view sits at its top: a positive offset.
    engine::Node* shortList = engine::Node::create();
    shortList->setContentSize(engine::Size(382, 200));
    ScrollLayer* other = ScrollLayer::create();
    // A 200-point list in a 422-point view needs an offset of 422 - 200 = 222 to have its top at
    // the view's top. The height 999 is there to be ignored.
    ASSERT_TRUE(other->CreateScroll({0, 115}, {382, 422}, shortList, {382, 999},
                                    engine::ScrollDirection::Vertical, {0, 222}));
    EXPECT_EQ(other->pScrollView->getContentOffset(), engine::Vec2(0, 222));
    EXPECT_EQ(other->pScrollView->getContentSizeOfContainer(), engine::Size(382, 200));
}

TEST_F(ScrollWidgetsTest, TouchScripts) {
    // Row 1 covers x 20..120, y 437..477 on screen; row 2 y 337..377.
    struct Step {
        char kind;  // d down, m move, u up, c cancel
        float x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> fired;
        bool selectedAfter;  // row 1 shows its selected image at the end
    };
    // A press is cancelled once the finger is more than 10 points from where it went down, in a
    // straight line: (6, 8) gives exactly 10 and fires, 10.5 does not. Within that distance the
    // row's edge does not matter, so a release at x 125, past the edge at 120, still fires. A
    // cancel lasts until the touch ends, so coming back to the starting point does not revive the
    // press.
    const Case cases[] = {
        {"tap on row 1", {{'d', 70, 457}, {'u', 70, 457}}, {1}, false},
        {"tap on row 2", {{'d', 70, 357}, {'u', 70, 357}}, {2}, false},
        {"a move of exactly 10 still fires", {{'d', 70, 457}, {'m', 76, 465}, {'u', 76, 465}}, {1}, false},
        {"released just outside after a small move",
         {{'d', 118, 457}, {'m', 125, 457}, {'u', 125, 457}},
         {1},
         false},
        {"a drag of 10.5 cancels", {{'d', 70, 457}, {'m', 70, 467.5f}, {'u', 70, 467.5f}}, {}, false},
        {"dragged away and back does not fire",
         {{'d', 70, 457}, {'m', 70, 480}, {'m', 70, 458}, {'u', 70, 457}},
         {},
         false},
        {"between the rows nothing fires", {{'d', 200, 420}, {'u', 200, 420}}, {}, false},
        {"outside the list nothing fires", {{'d', 70, 600}, {'u', 70, 600}}, {}, false},
        {"a cancelled touch keeps the selected image", {{'d', 70, 457}, {'c', 0, 0}}, {}, true},
    };
    engine::TouchDispatcher* t = Touch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rows_->fired.clear();
        for (const auto& s : c.steps) {
            switch (s.kind) {
                case 'd':
                    t->touchBegan(0, {s.x, s.y});
                    break;
                case 'm':
                    t->touchMoved(0, {s.x, s.y});
                    break;
                case 'u':
                    t->touchEnded(0, {s.x, s.y});
                    break;
                case 'c':
                    // A cancel carries no position, so the 0, 0 in its script step is not used.
                    t->touchCancelled(0);
                    break;
            }
        }
        EXPECT_EQ(rows_->fired, c.fired);
        EXPECT_EQ(buttons_[0]->isSelected(), c.selectedAfter);
        // The count is not reset between scripts, so it must stay 0 over the whole table. That
        // includes the tap at y 600, above the view's top edge at 537: the list takes touches
        // outside its view too.
        EXPECT_EQ(behind_->touches, 0) << "the list swallows every touch";
        // Back to the top of the list for the next script.
        scroll_->pScrollView->setContentOffset({0, -378});
        // The cancelled touch leaves row 1 selected, and a script run after it would otherwise
        // start with the wrong image.
        buttons_[0]->unselected();
    }
}

TEST_F(ScrollWidgetsTest, DragScrollsAndCancelsAtOnce) {
    engine::TouchDispatcher* t = Touch();
    t->touchBegan(0, {70, 457});
    EXPECT_TRUE(buttons_[0]->isSelected());
    t->touchMoved(0, {70, 477});
    EXPECT_FALSE(buttons_[0]->isSelected()) << "the normal image as soon as the press is cancelled";
    EXPECT_FALSE(buttons_[0]->bPressed);
    // The finger moved up 20 points, from 457 to 477, and the offset follows it: -378 + 20 = -358.
    EXPECT_EQ(scroll_->pScrollView->getContentOffset(), engine::Vec2(0, -358))
        << "the same touch scrolls the list";
    t->touchEnded(0, {70, 477});
    EXPECT_TRUE(rows_->fired.empty());
}

TEST_F(ScrollWidgetsTest, OnlyTheVisiblePartOfARowTakesTouches) {
    // The view shows y 115..537 on screen; a row crossing an edge takes taps
    // on its visible strip only, and a row scrolled out takes none.
    struct Case {
        const char* name;
        float offsetY;
        float tapY;
        std::vector<int> fired;
    };
    // A row's lower edge on screen is 115 + its list height + the offset. At -300 row 1 covers
    // 515..555, so 525 is inside the view and 545 is above its edge at 537. At -200 it covers
    // 615..655, all of it outside. At -610 row 2 covers 105..145, so 140 is visible and 110 is
    // below the edge at 115.
    const Case cases[] = {
        {"row 1 across the top edge, its visible strip", -300, 525, {1}},
        {"row 1 across the top edge, the part above the view", -300, 545, {}},
        {"row 1 wholly above the view", -200, 640, {}},
        {"row 2 across the bottom edge, its visible strip", -610, 140, {2}},
        {"row 2 across the bottom edge, the part below the view", -610, 110, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rows_->fired.clear();
        // Sets the offset directly, without a drag. The -610 lies beyond the -378 that shows the
        // list's top, and the row 2 cases need it kept as given.
        scroll_->pScrollView->setContentOffset({0, c.offsetY});
        Touch()->tap({70, c.tapY});
        EXPECT_EQ(rows_->fired, c.fired);
        // The normal image is back after a tap that fired and untouched by one that missed.
        EXPECT_FALSE(buttons_[0]->isSelected());
        EXPECT_FALSE(buttons_[1]->isSelected());
    }
}

TEST_F(ScrollWidgetsTest, DisabledButtonTakesNoTouch) {
    buttons_[0]->SetTouchEnable(false);
    Touch()->tap({70, 457});
    EXPECT_TRUE(rows_->fired.empty());
    EXPECT_FALSE(buttons_[0]->isSelected());
    buttons_[0]->SetTouchEnable(true);
    // The same tap fires once the button is enabled again, so the miss above came from the switch
    // and not from the position.
    Touch()->tap({70, 457});
    EXPECT_EQ(rows_->fired, std::vector<int>{1});
}

TEST_F(ScrollWidgetsTest, ClosingThePanelUnregistersEverything) {
    // Keeps the button alive after its list is removed. The silence checked below then comes from
    // leaving the scene, not from the button having been destroyed.
    engine::RefPtr<ScrollButtonLayer> button(buttons_[0]);
    scene_->removeChild(scroll_, true);
    Touch()->tap({70, 457});
    EXPECT_TRUE(rows_->fired.empty()) << "a removed list's buttons hear nothing";
    EXPECT_EQ(behind_->touches, 1) << "and the layer behind gets its touches again";
}

}  // namespace
}  // namespace lobbytest
