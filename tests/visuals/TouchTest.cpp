// Touch scripts over menus and the scroll view: fires, does not fire,
// cancelled by a drag, swallowed; removal inside a menu callback.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "VisualsFixture.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/ScrollView.h"

namespace visualstest {

namespace {

// Plays scripted touches through the director's dispatcher and checks what menus, scroll views and
// counting layers did with them. A script is a list of steps that Play sends in order with one
// touch id, so a script stands for one finger. The table tests build a new running scene for a
// row, attach the nodes, play the row's script and then compare callback counts, offsets and Probe
// counters. The scene has to be complete before Play, because a touch is claimed or refused at its
// Began step. Later tests drive the mouse wheel, the animated offset and widgets whose children
// were removed.
enum class Kind { Began, Moved, Ended, Cancelled };
struct Step {
    Kind kind;
    float x, y;
};

// Sends the steps straight to the dispatcher without running a frame, so whatever a script causes
// has happened by the time Play returns, except work left for a later step(). The dispatcher is
// looked up on entry, so a call made after FreshScene uses the director's current one.
void Play(const std::vector<Step>& script) {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    for (const Step& s : script) {
        switch (s.kind) {
            case Kind::Began:
                d->touchBegan(0, Vec2(s.x, s.y));
                break;
            case Kind::Moved:
                d->touchMoved(0, Vec2(s.x, s.y));
                break;
            case Kind::Ended:
                d->touchEnded(0, Vec2(s.x, s.y));
                break;
            // A cancel carries no position; the x and y of such a step are ignored, which is why
            // the tables give 0, 0.
            case Kind::Cancelled:
                d->touchCancelled(0);
                break;
        }
    }
}

// Press and release at the same point with no Moved step between them, so a tap gives a scroll
// view no distance to scroll.
std::vector<Step> Tap(float x, float y) {
    return {{Kind::Began, x, y}, {Kind::Ended, x, y}};
}

// A one-by-one layer that claims touches in its box (or all of them) and
// counts what it gets.
class Probe : public Layer {
  public:
    // The new layer is autoreleased: the caller owns no reference and must add it to a parent to
    // keep it past the next pool drain. claimAll_ makes it take touches anywhere, so it needs no
    // content size.
    static Probe* create(int priority, bool swallows, bool claimAll) {
        auto* p = new Probe();
        p->setTouchMode(TouchMode::OneByOne);
        p->setTouchPriority(priority);
        p->setSwallowsTouches(swallows);
        p->setTouchEnabled(true);
        p->claimAll_ = claimAll;
        return autoreleased(p);
    }
    // Returning false refuses the touch and leaves began unchanged, so began counts claimed
    // touches and not those merely offered.
    bool onTouchBegan(Touch* t) override {
        // The box is computed at the time of the touch from the full chain of ancestors. A probe
        // inside a scrolled list is therefore hit where the current offset puts it, not where it
        // was first placed.
        Rect box =
            nodeToWorldTransform().applyToRect(Rect(0, 0, getContentSize().width, getContentSize().height));
        if (!claimAll_ && !box.containsPoint(t->getLocation())) return false;
        ++began;
        return true;
    }
    void onTouchMoved(Touch*) override { ++moved; }
    void onTouchEnded(Touch*) override { ++ended; }
    void onTouchCancelled(Touch*) override { ++cancelled; }
    int began = 0, moved = 0, ended = 0, cancelled = 0;

  private:
    bool claimAll_ = false;
};

}  // namespace

class TouchTest : public VisualsTest {
  protected:
    void SetUp() override {
        VisualsTest::SetUp();
        // The size in points is the pixel size divided by the content scale of 2: 120 / 2 = 60 and
        // 80 / 2 = 40. The hit boxes in the tables below depend on it.
        writeImage("btn.png", 120, 80, Color4B(0, 200, 0, 255));  // 60 x 40 points
        writeImage("btn_t.png", 120, 80, Color4B(0, 100, 0, 255));
        writeImage("btn_d.png", 120, 80, Color4B(90, 90, 90, 255));
    }

    // A new running scene at content scale 2, for one case of a table.
    Scene* FreshScene() {
        // The scale is set after the reset and before any sprite is made, since image sizes in
        // points follow from it. The fixture's own scene member is not updated here, so callers
        // must use the returned scene or the director's running scene.
        director()->reset();
        director()->setContentScaleFactor(2.0f);
        Scene* sc = Scene::create();
        director()->runWithScene(sc);
        return sc;
    }
};

// Menu item 60 x 40 at (100, 100), anchor (0, 0): box (100..160, 100..140).
// A swallowing layer at priority 0 lies beneath the menu.
TEST_F(TouchTest, MenuScripts) {
    struct World {
        Node* parent;
        Menu* menu;
        MenuItemImage* item;
    };
    struct Case {
        const char* name;
        // May be null, meaning the row uses the plain layout.
        std::function<void(World&)> setup;
        std::vector<Step> script;
        // Expected menu callbacks and expected touches claimed by the layer beneath. Both are 0
        // when the menu takes the press but the finger is released elsewhere: the touch was
        // swallowed at Began, so the layer beneath gets nothing even though no item fires.
        int fires, beneath;
    };
    const std::vector<Case> cases = {
        {"tap inside fires", nullptr, Tap(130, 120), 1, 0},
        {"tap on the edge fires", nullptr, Tap(160, 140), 1, 0},
        {"tap outside passes to the layer beneath", nullptr, Tap(170, 120), 0, 1},
        {"release outside does not fire",
         nullptr,
         {{Kind::Began, 130, 120}, {Kind::Moved, 200, 120}, {Kind::Ended, 200, 120}},
         0,
         0},
        {"out and back in fires",
         nullptr,
         {{Kind::Began, 130, 120}, {Kind::Moved, 200, 120}, {Kind::Moved, 140, 110}, {Kind::Ended, 140, 110}},
         1,
         0},
        {"cancelled touch does not fire", nullptr, {{Kind::Began, 130, 120}, {Kind::Cancelled, 0, 0}}, 0, 0},
        {"disabled item is skipped", [](World& w) { w.item->setEnabled(false); }, Tap(130, 120), 0, 1},
        {"hidden item is skipped", [](World& w) { w.item->setVisible(false); }, Tap(130, 120), 0, 1},
        {"hidden ancestor hides the menu", [](World& w) { w.parent->setVisible(false); }, Tap(130, 120), 0,
         1},
        {"transparent item still fires", [](World& w) { w.item->setOpacity(0); }, Tap(130, 120), 1, 0},
        {"disabled menu passes the touch", [](World& w) { w.menu->setEnabled(false); }, Tap(130, 120), 0, 1},
        {"fires while the director is paused", [](World&) { Director::getInstance()->pause(); },
         Tap(130, 120), 1, 0},
        // Parent moved to (50, 50) and scaled 2: the item's box is (250..370, 250..330) in the world.
        {"hit test goes through every ancestor",
         [](World& w) {
             // A point p in the parent lands at 50 + 2 * p: the item's left edge 100 goes to 250,
             // and its width 60 becomes 120, ending at 370. The tap at (300, 300) lies inside.
             w.parent->setPosition(Vec2(50, 50));
             w.parent->setScale(2);
         },
         Tap(300, 300), 1, 0},
        {"old box no longer hits under a moved ancestor",
         [](World& w) {
             // Same transform as the row above, but the tap is at the item's former place. 130 is
             // left of 250, so the menu must refuse it and the layer beneath counts 1.
             w.parent->setPosition(Vec2(50, 50));
             w.parent->setScale(2);
         },
         Tap(130, 120), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* sc = FreshScene();
        // Claims every touch offered, so its count shows whether the menu let the touch through.
        Probe* beneath = Probe::create(0, true, true);
        sc->addChild(beneath);
        Node* parent = Node::create();
        sc->addChild(parent, 1);
        int fires = 0;
        MenuItemImage* item =
            MenuItemImage::create("btn.png", "btn_t.png", "btn_d.png", [&](RefObject* sender) {
                // The tag proves that the sender passed to the callback is the item itself and not
                // the menu.
                EXPECT_EQ(static_cast<MenuItem*>(sender)->getTag(), 7);
                ++fires;
            });
        // create can return null, and the lines below dereference the item. A failed ASSERT leaves
        // the whole test, so the remaining rows do not run either.
        ASSERT_NE(item, nullptr);
        item->setTag(7);
        item->setAnchorPoint(Vec2(0, 0));
        item->setPosition(Vec2(100, 100));
        Menu* menu = Menu::create({item});
        // The item's position is given in world coordinates, which holds only while the menu sits
        // at the origin of its parent.
        EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
        parent->addChild(menu);
        World w{parent, menu, item};
        // Runs once the tree is complete, so it can change the parent, menu or item. Calling an
        // empty std::function would throw, hence the test.
        if (c.setup) c.setup(w);
        Play(c.script);
        EXPECT_EQ(fires, c.fires);
        EXPECT_EQ(beneath->began, c.beneath);
        // Holds for every row: a release, a cancel or a drag off the item must not leave it drawn
        // as pressed.
        EXPECT_FALSE(item->isSelected());
    }
}

// Follows the images through one touch. The selected image replaces the normal one on press, and
// the normal one returns as soon as the finger leaves the box, before any release.
TEST_F(TouchTest, PressShowsTheSelectedImageUntilRelease) {
    MenuItemImage* item = MenuItemImage::create("btn.png", "btn_t.png", "btn_d.png", [](RefObject*) {});
    item->setAnchorPoint(Vec2(0, 0));
    item->setPosition(Vec2(100, 100));
    scene->addChild(Menu::create({item}));
    TouchDispatcher* d = director()->getTouchDispatcher();
    d->touchBegan(0, Vec2(110, 110));
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    // (10, 10) is outside the item, whose corner is at (100, 100), while the finger is still down.
    d->touchMoved(0, Vec2(10, 10));
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    d->touchEnded(0, Vec2(10, 10));
    // Done after the touch has ended, so the change of image comes from the enabled state and not
    // from the press.
    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
}

// The menu and the item may be removed (and released) inside the callback.
TEST_F(TouchTest, RemovalInsideTheMenuCallbackIsSafe) {
    struct Case {
        const char* name;
        std::function<void(Menu*, MenuItem*)> inCallback;
    };
    const Case cases[] = {
        {"menu removed", [](Menu* m, MenuItem*) { m->removeFromParent(); }},
        {"item removed", [](Menu*, MenuItem* i) { i->removeFromParent(); }},
        {"menu's parent removed", [](Menu* m, MenuItem*) { m->getParent()->removeFromParent(); }},
        {"scene replaced", [](Menu*, MenuItem*) { Director::getInstance()->replaceScene(Scene::create()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScene();
        Node* holder = Node::create();
        director()->getRunningScene()->addChild(holder);
        // Declared before the item because the callback captures it by reference; it gets its
        // value after the item exists and before the tap.
        Menu* menu = nullptr;
        int fires = 0;
        MenuItemImage* item = MenuItemImage::create("btn.png", "btn_t.png", [&](RefObject* sender) {
            ++fires;
            // May detach the menu, the item or the scene while the menu is still handling the
            // touch, so the sender has to be kept alive by something other than the tree.
            c.inCallback(menu, static_cast<MenuItem*>(sender));
            // Still usable until the callback returns.
            EXPECT_EQ(static_cast<MenuItem*>(sender)->getTag(), 3);
        });
        item->setTag(3);
        item->setAnchorPoint(Vec2(0, 0));
        item->setPosition(Vec2(10, 10));
        menu = Menu::create({item});
        holder->addChild(menu);
        // Keeps the menu alive after it leaves the tree so its reference count can be read at the
        // end. It also makes the second tap meaningful: a detached menu that still exists must no
        // longer receive touches.
        RefPtr<Menu> watch(menu);
        Play(Tap(20, 20));
        // Lets the frame finish the pending work, such as the scene change, and drain the pool, so
        // that the count read below holds no temporary references.
        step();
        EXPECT_EQ(fires, 1);
        // A second tap at the same place reaches nothing removed.
        Play(Tap(20, 20));
        step();
        EXPECT_EQ(fires, 1);
        // With only the item removed, the menu is still held by its parent and by watch, which
        // makes 2. In the other rows the parent's reference is gone and watch holds the last one.
        // The name is wrapped in a std::string so that text is compared, not pointers.
        EXPECT_EQ(watch->getReferenceCount(), std::string(c.name) == "item removed" ? 2 : 1);
    }
}

// Part of a scrolling panel: a swallowing layer at priority 1 holds a
// vertical scroll view (100 x 100 at (50, 50)) over a 100 x 300 list, whose
// row button (a non-swallowing claimant at priority 0, 60 x 40 at (20, 220) in
// the list) gets the same touches. A layer at priority 10 lies beneath.
TEST_F(TouchTest, ScrollViewScripts) {
    struct Case {
        const char* name;
        std::vector<Step> script;
        // Expected final offset. With a 300 high list it starts at 100 - 300 = -200, the top of
        // the list, and may rise to 0, the bottom. A drag adds its upward distance: from y 80 to
        // 130 gives -200 + 50 = -150.
        float offsetY;
        // scrolls counts offset changes, not moves. In the drag past the end, 55 to 145 gives
        // -110, 145 to 400 is held at 0, and 400 to 500 changes nothing, so three moves make 2
        // scrolls.
        int button, beneath, scrolls;
        bool menuOverView = false;
        // Last in the struct so that most rows can leave it out. A row that sets it must also give
        // menuOverView. With 40 the list is shorter than the view and its one allowed offset is
        // 100 - 40 = 60.
        float contentH = 300;
    };
    const std::vector<Case> cases = {
        {"drag up moves the list up",
         {{Kind::Began, 140, 80}, {Kind::Moved, 140, 130}, {Kind::Ended, 140, 130}},
         -150,
         0,
         0,
         1},
        {"drag in steps adds up",
         {{Kind::Began, 140, 80}, {Kind::Moved, 140, 90}, {Kind::Moved, 140, 110}, {Kind::Ended, 140, 110}},
         -170,
         0,
         0,
         2},
        {"drag down at the top stays",
         {{Kind::Began, 100, 130}, {Kind::Moved, 100, 80}, {Kind::Ended, 100, 80}},
         -200,
         0,
         0,
         0},
        {"drag past the end stops at the bottom",
         {{Kind::Began, 100, 55},
          {Kind::Moved, 100, 145},
          {Kind::Moved, 100, 400},
          {Kind::Moved, 100, 500},
          {Kind::Ended, 100, 500}},
         0,
         0,
         0,
         2},
        {"sideways drag of a vertical view",
         {{Kind::Began, 60, 80}, {Kind::Moved, 140, 80}, {Kind::Ended, 140, 80}},
         -200,
         0,
         0,
         0},
        {"touch outside the view: swallowed by the panel",
         {{Kind::Began, 200, 300}, {Kind::Moved, 200, 350}, {Kind::Ended, 200, 350}},
         -200,
         0,
         0,
         0},
        // The button's box: list (20, 220) + offset (0, -200) + view (50, 50) = (70..130, 70..110).
        {"press on a row button reaches button and list", Tap(100, 90), -200, 1, 0, 0},
        {"drag from a row button scrolls too",
         {{Kind::Began, 100, 90}, {Kind::Moved, 100, 120}, {Kind::Ended, 100, 120}},
         -170,
         1,
         0,
         1},
        {"a menu over the view swallows first",
         {{Kind::Began, 100, 90}, {Kind::Moved, 100, 140}, {Kind::Ended, 100, 140}},
         -200,
         0,
         0,
         0,
         true},
        {"short list stays at the top",
         {{Kind::Began, 140, 80}, {Kind::Moved, 140, 130}, {Kind::Ended, 140, 130}},
         60,
         0,
         0,
         0,
         false,
         40},
    };
    struct Counter : ScrollViewDelegate {
        int scrolls = 0;
        void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* sc = FreshScene();
        // A higher number is served later, so this layer is reached only by touches the panel at
        // priority 1 lets pass. The panel swallows them all, and every row expects 0 here.
        Probe* beneath = Probe::create(10, true, true);
        sc->addChild(beneath);
        Probe* panel = Probe::create(1, true, true);
        sc->addChild(panel, 1);
        Node* list = Node::create();
        list->setContentSize(Size(100, c.contentH));
        // Must not swallow: the view would otherwise get no touch that starts on the button, and
        // the row that drags from it would not scroll.
        Probe* button = Probe::create(kScrollViewTouchPriority, false, false);
        button->setContentSize(Size(60, 40));
        // Cancels against the start offset, so the button's world box is the same for either list
        // height: 50 + (100 - H) + (H - 80) = 70 at its lower edge.
        button->setPosition(Vec2(20, c.contentH - 80));
        list->addChild(button);
        ScrollView* view = ScrollView::create(Size(100, 100), list);
        view->setDirection(ScrollDirection::Vertical);
        view->setContentSize(list->getContentSize());
        // Lines up the top of the list with the top of the view: -200 + 300 = 100.
        view->setContentOffset(Vec2(0, 100 - c.contentH));
        view->setPosition(Vec2(50, 50));
        Counter counter;
        // Attached after the start offset is set, so the count covers the script alone.
        view->setDelegate(&counter);
        panel->addChild(view);
        int menuFires = 0;
        if (c.menuOverView) {
            MenuItemImage* item =
                MenuItemImage::create("btn.png", "btn_t.png", [&](RefObject*) { ++menuFires; });
            item->setAnchorPoint(Vec2(0, 0));
            // Puts the item exactly over the row button's box. The press at (100, 90) would
            // otherwise reach the button and the list, so a button count of 0 and an unmoved
            // offset show that the menu took it.
            item->setPosition(Vec2(70, 70));
            panel->addChild(Menu::create({item}), 2);
        }
        Play(c.script);
        EXPECT_FLOAT_EQ(view->getContentOffset().y, c.offsetY);
        EXPECT_FLOAT_EQ(view->getContentOffset().x, 0);
        EXPECT_EQ(button->began, c.button);
        EXPECT_EQ(beneath->began, c.beneath);
        EXPECT_EQ(counter.scrolls, c.scrolls);
        // No row may leave the view holding a finished touch, whether it scrolled or not.
        EXPECT_FALSE(view->isDragging());
        // Expected even with the menu present, because that script releases at y 140, above the
        // item's top edge at 110.
        EXPECT_EQ(menuFires, 0);
    }
}

// A menu inside a clipping scroll view: view (50, 50) 100 x 100, the item's
// box (70..130, 130..170) in the world crosses the view's top edge at y 150.
TEST_F(TouchTest, MenuInAScrollViewTakesTouchesOnlyWhereItShows) {
    struct Case {
        const char* name;
        // x is fixed at 100, within the item's 70..130, so the height alone decides between the
        // visible part (140) and the part above the view's edge (160).
        float tapY;
        bool clipping;
        int fires;
    };
    const Case cases[] = {
        {"the visible part fires", 140, true, 1},
        {"the part clipped away does not", 160, true, 0},
        {"without clipping the whole box fires", 160, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* sc = FreshScene();
        Node* list = Node::create();
        list->setContentSize(Size(100, 300));
        int fires = 0;
        MenuItemImage* item = MenuItemImage::create("btn.png", "btn_t.png", [&](RefObject*) { ++fires; });
        item->setAnchorPoint(Vec2(0, 0));
        // World y is 50 - 200 + 280 = 130, and the item is 40 high, so the view's edge at 150 cuts
        // it in half.
        item->setPosition(Vec2(20, 280));
        list->addChild(Menu::create({item}));
        ScrollView* view = ScrollView::create(Size(100, 100), list);
        view->setContentOffset(Vec2(0, -200));
        view->setPosition(Vec2(50, 50));
        view->setClippingToBounds(c.clipping);
        sc->addChild(view);
        // Asks the clip test directly as well as through the menu. The lower point is inside in
        // every row; the upper one passes only when the view does not clip.
        EXPECT_TRUE(InsideAncestorClips(item, Vec2(100, 140)));
        EXPECT_EQ(InsideAncestorClips(item, Vec2(100, 160)), !c.clipping);
        Play(Tap(100, c.tapY));
        EXPECT_EQ(fires, c.fires);
        EXPECT_FALSE(item->isSelected());
    }
}

// The mouse wheel drags the view under the pointer as a finger would: a
// notch towards the player moves a vertical list up 40 points (within its
// limits), a horizontal one left; the view drawn last takes it, one hidden
// or outside takes none.
TEST_F(TouchTest, TheWheelDragsTheViewUnderThePointer) {
    struct Case {
        const char* name;
        ScrollDirection direction;
        Vec2 at;
        float dx, dy;
        // Expected result of ScrollWheelAt: true only if an offset really changed. Two notches up
        // at the top limit, or a wheel outside the views, give false.
        bool moved;
        // One notch gives -300 + 40 = -260. Twenty notches would give +500, which is held at 0,
        // the other limit. For the horizontal list the same notch changes x from 0 to -40 and
        // leaves y alone.
        Vec2 offset;   // of the lower view, from (0, -300)
        float upperY;  // of the upper view's offset, from -300
    } cases[] = {
        {"down a notch", ScrollDirection::Vertical, Vec2(60, 60), 0, -1, true, Vec2(0, -260), -300},
        {"up, at the top limit", ScrollDirection::Vertical, Vec2(60, 60), 0, 2, false, Vec2(0, -300), -300},
        {"far down, held at the limit", ScrollDirection::Vertical, Vec2(60, 60), 0, -20, true, Vec2(0, 0),
         -300},
        {"sideways on a vertical list", ScrollDirection::Vertical, Vec2(60, 60), 1, 0, false, Vec2(0, -300),
         -300},
        {"a horizontal list turned by the wheel", ScrollDirection::Horizontal, Vec2(60, 60), 0, -1, true,
         Vec2(-40, -300), -300},
        {"outside both", ScrollDirection::Vertical, Vec2(300, 300), 0, -1, false, Vec2(0, -300), -300},
        {"where the upper view lies over it", ScrollDirection::Vertical, Vec2(130, 130), 0, -1, true,
         Vec2(0, -300), -260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* sc = FreshScene();
        auto makeView = [&](const Vec2& at) {
            ScrollView* view = ScrollView::create(Size(100, 100));
            view->setContentSize(Size(400, 400));
            view->setDirection(c.direction);
            view->setPosition(at);
            // 100 - 400 = -300 is the lowest y offset, showing the top of the content, so the
            // wheel can move the list in one direction only.
            view->setContentOffset(Vec2(0, -300));
            sc->addChild(view);
            return view;
        };
        ScrollView* lower = makeView(Vec2(50, 50));
        // Covers 120..220 and overlaps the lower view in 120..150. At (130, 130) both are under
        // the pointer, and this one wins because it was added later.
        ScrollView* upper = makeView(Vec2(120, 120));
        // Covers 0..100, so it lies over the (60, 60) used by most rows and is added last. If
        // visibility were ignored it would take the wheel in place of the lower view.
        ScrollView* hidden = makeView(Vec2(0, 0));
        hidden->setVisible(false);
        EXPECT_EQ(ScrollWheelAt(sc, c.at, c.dx, c.dy), c.moved);
        EXPECT_FLOAT_EQ(lower->getContentOffset().x, c.offset.x);
        EXPECT_FLOAT_EQ(lower->getContentOffset().y, c.offset.y);
        EXPECT_FLOAT_EQ(upper->getContentOffset().y, c.upperY);
        EXPECT_FLOAT_EQ(hidden->getContentOffset().y, -300);
    }
}

// The offset does not move in the call that starts the animation. It advances linearly with the
// frame time: 0.25 of 0.5 seconds covers half of the 200 points, from -300 to -200.
TEST_F(TouchTest, AnimatedOffsetMovesOnTheFrameStep) {
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->setContentSize(Size(100, 400));
    scene->addChild(view);
    view->setContentOffset(Vec2(0, -300));
    view->setContentOffsetInDuration(Vec2(0, -100), 0.5f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -300);
    step(0.25f);
    EXPECT_NEAR(view->getContentOffset().y, -200, 0.01);
    step(0.25f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -100);
    EXPECT_FALSE(view->isAnimatingOffset());
    // The animated form without a duration. The step of one second runs past the end of the
    // movement, and the offset must stop exactly on the target.
    view->setContentOffset(Vec2(0, -50), true);
    step(1.0f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -50);
}

}  // namespace visualstest

namespace visualstest {

// A widget never reads a child that has left it: the scroll view's container
// or the item's images removed (one by one or all at once), a step to drain
// the pool, then the widget used again.
TEST_F(TouchTest, WidgetsForgetChildrenThatLeaveThem) {
    struct Case {
        const char* name;
        // The two rows reach the children by different routes, removeAllChildren, removeFromParent
        // and removeChild, and the widget has to drop its pointer in each.
        std::function<void(ScrollView*, MenuItemImage*)> remove;
    };
    const Case cases[] = {
        {"all children",
         [](ScrollView* v, MenuItemImage* i) {
             v->removeAllChildren();
             i->removeAllChildren();
         }},
        {"one by one",
         [](ScrollView* v, MenuItemImage* i) {
             v->getContainer()->removeFromParent();
             i->getSelectedImage()->removeFromParent();
             i->removeChild(i->getNormalImage());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScene();
        Scene* s = director()->getRunningScene();
        Node* list = Node::create();
        list->setContentSize(Size(100, 300));
        ScrollView* view = ScrollView::create(Size(100, 100), list);
        view->setPosition(Vec2(200, 200));
        s->addChild(view);
        int fires = 0;
        MenuItemImage* item = MenuItemImage::create("btn.png", "btn_t.png", [&](RefObject*) { ++fires; });
        item->setAnchorPoint(Vec2(0, 0));
        item->setPosition(Vec2(10, 10));
        s->addChild(Menu::create({item}));
        // Drains the references left from creation, so that after the removal nothing but the
        // widgets' own pointers could still refer to the children.
        step();

        c.remove(view, item);
        step();  // the removed nodes are gone now
        EXPECT_EQ(view->getContainer(), nullptr);
        // Without a container the offset reads as zero.
        EXPECT_EQ(view->getContentOffset(), Vec2());
        // Setting an offset and dragging inside the view, which covers 200..300, both take paths
        // that use the container. No value is checked afterwards; the calls must simply cope with
        // its absence.
        view->setContentOffset(Vec2(0, -50));
        Play({{Kind::Began, 250, 250}, {Kind::Moved, 250, 280}, {Kind::Ended, 250, 280}});
        EXPECT_EQ(item->getNormalImage(), nullptr);
        EXPECT_EQ(item->getSelectedImage(), nullptr);
        Play(Tap(20, 20));
        EXPECT_EQ(fires, 1);  // the item keeps its box and still fires

        // A new container and image work as before.
        Node* again = Node::create();
        again->setContentSize(Size(100, 300));
        // Scrolling works again from here: the drag from y 250 to 280 adds 30 to -200, giving the
        // -170 checked below.
        view->setContainer(again);
        view->setContentOffset(Vec2(0, -200));
        Play({{Kind::Began, 250, 250}, {Kind::Moved, 250, 280}, {Kind::Ended, 250, 280}});
        EXPECT_EQ(view->getContentOffset().y, -170);
        item->setNormalImage(Sprite::create("btn.png"));
        EXPECT_NE(item->getNormalImage(), nullptr);
    }
}

}  // namespace visualstest
