#include <cmath>

#include "SceneFixture.h"

namespace enginetest {
namespace {

class NodeTest : public SceneTest {};

// Records its enter and exit hooks.
class HookNode : public Node {
  public:
    static HookNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* n = autoreleased(new HookNode());
        n->name_ = name;
        n->log_ = log;
        return n;
    }
    void onEnter() override {
        log_->push_back("enter " + name_);
        Node::onEnter();
    }
    void onExit() override {
        Node::onExit();
        log_->push_back("exit " + name_);
    }
    ~HookNode() override {
        if (log_) log_->push_back("delete " + name_);
    }

  private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

std::vector<int> Tags(const Node* parent) {
    std::vector<int> out;
    for (const Node* c : parent->getChildren()) out.push_back(c->getTag());
    return out;
}

TEST_F(NodeTest, ChildrenOrderedByZThenArrivalAndTagLookupPicksEarliestAdded) {
    Node* p = addNode();
    // (tag, z) in order of arrival.
    const std::vector<std::pair<int, int>> adds = {{1, 5}, {2, 0}, {3, 5}, {4, -1}, {5, 0}, {7, 9}, {7, 1}};
    for (auto [tag, z] : adds) addNode(tag, z, p);
    EXPECT_EQ(Tags(p), (std::vector<int>{4, 2, 5, 7, 1, 3, 7}));

    // Tag 7 twice: the earliest added (z 9) wins, although it is drawn last.
    Node* seven = p->getChildByTag(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->getZOrder(), 9);
    EXPECT_EQ(p->getChildByTag(99), nullptr);

    // Reordering keeps the arrival order among equal z.
    p->getChildByTag(1)->setZOrder(0);
    EXPECT_EQ(Tags(p), (std::vector<int>{4, 1, 2, 5, 7, 3, 7}));

    // Direct children only.
    addNode(50, 0, p->getChildByTag(2));
    EXPECT_EQ(p->getChildByTag(50), nullptr);

    p->removeChildByTag(7);
    EXPECT_EQ(Tags(p), (std::vector<int>{4, 1, 2, 5, 7, 3}));
    EXPECT_EQ(p->getChildByTag(7)->getZOrder(), 1);
    p->removeAllChildren();
    EXPECT_EQ(p->getChildrenCount(), 0u);
}

// A large child list answers tag lookups from an index; removals, re-tags
// and re-adds must give the same answers as a scan would.
TEST_F(NodeTest, TagLookupInALargeListFollowsRemovalsRetagsAndReorders) {
    Node* p = addNode();
    std::vector<Node*> kids;
    for (int i = 0; i < 40; ++i) kids.push_back(addNode(100 + i % 20, (i * 7) % 5, p));  // each tag twice
    ASSERT_EQ(p->getChildByTag(105), kids[5]);                                           // builds the index

    kids[5]->removeFromParent();  // the earliest of its tag goes: the other one answers
    EXPECT_EQ(p->getChildByTag(105), kids[25]);
    kids[25]->removeFromParent();
    EXPECT_EQ(p->getChildByTag(105), nullptr);

    kids[6]->setTag(105);  // re-tagged while attached
    EXPECT_EQ(p->getChildByTag(105), kids[6]);
    EXPECT_EQ(p->getChildByTag(106), kids[26]);
    kids[30]->setTag(106);  // a later one does not displace the earliest
    EXPECT_EQ(p->getChildByTag(106), kids[26]);
    kids[26]->setTag(1);
    EXPECT_EQ(p->getChildByTag(106), kids[30]);

    kids[7]->setZOrder(-3);  // reorders change nothing about the answers
    EXPECT_EQ(p->getChildByTag(107), kids[7]);
    EXPECT_EQ(p->getChildren().front(), kids[7]);

    Node* again = addNode(107, 0, p);  // arrives last: the earliest still wins
    EXPECT_EQ(p->getChildByTag(107), kids[7]);
    kids[7]->removeFromParent();
    kids[27]->removeFromParent();
    EXPECT_EQ(p->getChildByTag(107), again);

    // Drawing order still z, then arrival.
    const std::vector<Node*>& order = p->getChildren();
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(order[i - 1]->getZOrder(), order[i]->getZOrder()) << i;
}

TEST_F(NodeTest, EnterParentFirstExitChildrenFirst) {
    HookNode* a = HookNode::create("a", &events);
    a->addChild(HookNode::create("b", &events));
    a->addChild(HookNode::create("c", &events), -1);
    scene->addChild(a);
    EXPECT_EQ(events, (std::vector<std::string>{"enter a", "enter c", "enter b"}));
    events.clear();
    a->removeFromParent();
    EXPECT_EQ(events, (std::vector<std::string>{"exit c", "exit b", "exit a"}));
    step();  // the pool lets go of them
    EXPECT_EQ(events.size(), 6u);
}

TEST_F(NodeTest, CleanupStopsTheSubtreeSoNoPendingCallbackFires) {
    Node* parent = addNode();
    Node* child = addNode(0, 0, parent);
    int fired = 0;
    child->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++fired; })}));
    child->scheduleOnce(
        "t", [&](float) { ++fired; }, 0.5f);
    parent->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++fired; })}));

    RefPtr<Node> keep(parent);
    parent->removeFromParentAndCleanup(true);
    scene->addChild(parent);  // back in the scene: nothing is left to fire
    step(0.1f, 20);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("t"));
}

TEST_F(NodeTest, RemovalWithoutCleanupHoldsTimersAndActionsUntilAddedBack) {
    Node* n = addNode();
    int ticks = 0;
    n->schedule(
        "tick", [&](float) { ++ticks; }, 0.1f);
    n->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    step(0.1f, 2);
    EXPECT_EQ(ticks, 2);
    RefPtr<Node> keep(n);
    n->removeFromParentAndCleanup(false);
    step(0.1f, 5);
    EXPECT_EQ(ticks, 2);
    EXPECT_NEAR(n->getPositionX(), 20, 1e-3);
    scene->addChild(n);
    step(0.1f, 3);
    EXPECT_EQ(ticks, 5);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
}

TEST_F(NodeTest, RemovingSelfOrAncestorInsideOwnCallbacksIsSafe) {
    // Each case removes something from inside a callback of `leaf`; the
    // sanitizers catch any use after free.
    struct Case {
        const char* name;
        bool viaTimer;
        bool removeAncestor;
        bool cleanup;
    };
    const Case cases[] = {
        {"action removes itself", false, false, true},
        {"action removes ancestor", false, true, true},
        {"action removes ancestor, no cleanup", false, true, false},
        {"timer removes itself", true, false, true},
        {"timer removes ancestor", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> grand(addNode());
        Node* mid = addNode(0, 0, grand.get());
        Node* leaf = addNode(0, 0, mid);
        int after = 0;
        auto remove = [&, c, grand = grand.get()](Node* self) {
            if (c.removeAncestor)
                grand->removeFromParentAndCleanup(c.cleanup);
            else
                self->removeFromParentAndCleanup(c.cleanup);
            self->setPosition(7, 7);  // still alive here
        };
        if (c.viaTimer) {
            leaf->schedule(
                "die", [leaf, remove](float) { remove(leaf); }, 0.1f);
        } else {
            leaf->runAction(Sequence::create(
                {DelayTime::create(0.1f), CallFuncN::create(remove), CallFunc::create([&] { ++after; })}));
        }
        step(0.1f, 3);
        EXPECT_EQ(after, 0);  // nothing after the removal ran, also without cleanup
        if (c.removeAncestor) {
            EXPECT_EQ(scene->getChildrenCount(), 0u);
            EXPECT_EQ(mid->getChildrenCount(), 1u);
        } else {
            EXPECT_EQ(mid->getChildrenCount(), 0u);
            grand->removeFromParent();
        }
    }
    // RemoveSelf in the middle of a sequence: the rest never runs.
    int after = 0;
    Node* n = addNode();
    n->runAction(Sequence::create(
        {MoveBy::create(0.1f, Vec2(5, 0)), RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
    step(0.05f, 4);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);
}

TEST_F(NodeTest, OpacityAndColourAreTheNodesOwnVisibilityHidesTheSubtree) {
    Node* p = addNode();
    Node* c = addNode(0, 0, p);
    p->setOpacity(10);
    p->setColor(Color3B(1, 2, 3));
    EXPECT_EQ(c->getOpacity(), 255);
    EXPECT_EQ(c->getColor(), Color3B::White());
    p->runAction(FadeOut::create(0.1f));
    step(0.1f);
    EXPECT_EQ(p->getOpacity(), 0);
    EXPECT_EQ(c->getOpacity(), 255);
    p->setVisible(false);
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(c->isVisibleInTree());
}

TEST_F(NodeTest, PauseHoldsOwnTimersAndActionsNotChildrensAndSurvivesExitEnter) {
    Node* p = addNode();
    Node* c = addNode(0, 0, p);
    int pt = 0, ct = 0;
    p->schedule(
        "t", [&](float) { ++pt; }, 0.1f);
    c->schedule(
        "t", [&](float) { ++ct; }, 0.1f);
    p->runAction(MoveBy::create(1, Vec2(10, 0)));
    c->runAction(MoveBy::create(1, Vec2(10, 0)));
    step(0.1f);
    p->pauseSchedulerAndActions();
    p->runAction(FadeTo::create(1, 155));  // joins the paused node paused
    step(0.1f, 4);
    EXPECT_EQ(pt, 1);
    EXPECT_EQ(ct, 5);
    EXPECT_NEAR(p->getPositionX(), 1, 1e-4);
    EXPECT_EQ(p->getOpacity(), 255);
    EXPECT_NEAR(c->getPositionX(), 5, 1e-4);

    // Leaving and entering does not resume a paused node.
    RefPtr<Node> keep(p);
    p->removeFromParentAndCleanup(false);
    scene->addChild(p);
    step(0.1f);
    EXPECT_EQ(pt, 1);
    p->resumeSchedulerAndActions();
    step(0.1f);
    EXPECT_EQ(pt, 2);
    EXPECT_NEAR(p->getPositionX(), 2, 1e-4);
    EXPECT_EQ(p->getOpacity(), 245);
}

TEST_F(NodeTest, TimersAndActionsWaitUntilTheNodeRuns) {
    RefPtr<Node> n(Node::create());
    int ticks = 0;
    n->schedule(
        "t", [&](float) { ++ticks; }, 0.1f);
    n->runAction(MoveTo::create(0.2f, Vec2(20, 0)));
    step(0.1f, 3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(n->getPositionX(), 0);
    scene->addChild(n.get());
    step(0.1f, 2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(n->getPositionX(), 20);
}

struct BoxCase {
    const char* name;
    Vec2 pos, anchor;
    Size size;
    float sx, sy, rot;
    bool flip, ignoreAnchor;
    Rect box;
};

TEST_F(NodeTest, BoundingBoxInParentSpace) {
    const BoxCase cases[] = {
        {"anchor 0", {10, 20}, {0, 0}, {30, 40}, 1, 1, 0, false, false, {10, 20, 30, 40}},
        {"anchor centre", {10, 20}, {0.5f, 0.5f}, {30, 40}, 1, 1, 0, false, false, {-5, 0, 30, 40}},
        {"scaled about anchor", {0, 0}, {0.5f, 0.5f}, {30, 40}, 2, 0.5f, 0, false, false, {-30, -10, 60, 20}},
        {"negative scale", {0, 0}, {0, 0}, {30, 40}, -1, 1, 0, false, false, {-30, 0, 30, 40}},
        {"quarter turn clockwise", {0, 0}, {0, 0}, {30, 40}, 1, 1, 90, false, false, {0, -30, 40, 30}},
        {"half turn about centre",
         {100, 100},
         {0.5f, 0.5f},
         {30, 40},
         1,
         1,
         180,
         false,
         false,
         {85, 80, 30, 40}},
        {"flip changes nothing", {10, 20}, {0, 0}, {30, 40}, 1, 1, 0, true, false, {10, 20, 30, 40}},
        {"ignores anchor", {10, 20}, {0.5f, 0.5f}, {30, 40}, 1, 1, 0, false, true, {10, 20, 30, 40}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        n->setPosition(c.pos);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rot);
        n->setFlipX(c.flip);
        n->ignoreAnchorPointForPosition(c.ignoreAnchor);
        Rect b = n->boundingBox();
        EXPECT_NEAR(b.getMinX(), c.box.getMinX(), 1e-4);
        EXPECT_NEAR(b.getMinY(), c.box.getMinY(), 1e-4);
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-4);
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-4);
    }
    // 45 degrees: the box of the turned square.
    Node* n = addNode();
    n->setContentSize(Size(10, 10));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setRotation(45);
    EXPECT_NEAR(n->boundingBox().size.width, 10 * std::sqrt(2.0f), 1e-4);
}

TEST_F(NodeTest, BoxesThatOnlyTouchDoNotIntersect) {
    const Rect a(0, 0, 10, 10);
    struct {
        Rect b;
        bool hit;
    } cases[] = {
        {{10, 0, 5, 5}, false},    // shares the right edge
        {{0, 10, 5, 5}, false},    // shares the top edge
        {{10, 10, 5, 5}, false},   // shares a corner
        {{-5, -5, 5, 5}, false},   // shares the opposite corner
        {{9.99f, 0, 5, 5}, true},  // overlaps a little
        {{2, 2, 1, 1}, true},      // inside
        {{-5, -5, 20, 20}, true},  // around
        {{11, 0, 5, 5}, false},    // apart
        {{5, 5, 0, 0}, false},     // an empty box has no area to share
        {{5, 0, 0, 10}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.intersectsRect(c.b), c.hit) << c.b.origin.x << "," << c.b.origin.y;
        EXPECT_EQ(c.b.intersectsRect(a), c.hit);
    }
    // Points on the edge are inside.
    EXPECT_TRUE(a.containsPoint(Vec2(10, 10)));
    EXPECT_TRUE(a.containsPoint(Vec2(0, 5)));
    EXPECT_FALSE(a.containsPoint(Vec2(10.01f, 5)));
}

TEST_F(NodeTest, ConversionsBetweenWorldAndNodeSpace) {
    Node* outer = addNode();
    outer->setPosition(100, 50);
    outer->setScale(2);
    Node* inner = addNode(0, 0, outer);
    inner->setContentSize(Size(20, 10));
    inner->setAnchorPoint(Vec2(0.5f, 0.5f));
    inner->setPosition(10, 10);
    inner->setRotation(90);
    // inner's local (0,0) is its lower left corner: 10 left of and 5 below
    // the anchor; turned clockwise a quarter, it sits 10 above and 5 left in
    // outer, then scaled by 2 into the world.
    Vec2 w = inner->convertToWorldSpace(Vec2(0, 0));
    EXPECT_NEAR(w.x, 100 + 2 * (10 - 5), 1e-4);
    EXPECT_NEAR(w.y, 50 + 2 * (10 + 10), 1e-4);
    Vec2 back = inner->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    // The anchor maps to the position; AR forms measure from the anchor.
    Vec2 anchorWorld = outer->convertToWorldSpace(inner->getPosition());
    Vec2 ar = inner->convertToNodeSpaceAR(anchorWorld);
    EXPECT_NEAR(ar.x, 0, 1e-4);
    EXPECT_NEAR(ar.y, 0, 1e-4);
    Vec2 wa = inner->convertToWorldSpaceAR(Vec2(0, 0));
    EXPECT_NEAR(wa.x, anchorWorld.x, 1e-4);
    EXPECT_NEAR(wa.y, anchorWorld.y, 1e-4);
    // A layer ignores its anchor: placed by its corner.
    Layer* layer = Layer::create();
    layer->setPosition(0, 664);
    scene->addChild(layer);
    Vec2 lw = layer->convertToWorldSpace(Vec2(6, 0));
    EXPECT_NEAR(lw.x, 6, 1e-4);
    EXPECT_NEAR(lw.y, 664, 1e-4);
}

TEST_F(NodeTest, AddChildRefusesASecondParentAndCycles) {
    Node* a = addNode();
    Node* b = addNode(0, 0, a);
    scene->addChild(b);  // already has a parent
    EXPECT_EQ(b->getParent(), a);
    b->addChild(a);  // would make a cycle
    EXPECT_EQ(a->getParent(), scene);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(a->getScene(), scene);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Removal leaves slots that the next read compacts; reorders and additions
// in between keep z-then-arrival order, tag lookup and the count right.
TEST_F(NodeTest, RemovalsReordersAndAdditionsInAnyMixKeepTheOrder) {
    Node* p = addNode();
    std::vector<Node*> kids;
    for (int i = 0; i < 10; ++i) {
        kids.push_back(Node::create());
        p->addChild(kids.back(), 0, i);
    }
    kids[2]->removeFromParent();
    kids[5]->removeFromParent();
    EXPECT_EQ(p->getChildrenCount(), 8u);
    EXPECT_EQ(p->getChildByTag(5), nullptr);
    p->reorderChild(kids[0], 3);  // now last
    p->addChild(Node::create(), 1, 10);
    kids[9]->removeFromParent();
    p->addChild(Node::create(), -1, 11);
    kids[7]->setZOrder(1);  // before tag 10, which arrived later
    EXPECT_EQ(Tags(p), (std::vector<int>{11, 1, 3, 4, 6, 8, 7, 10, 0}));
    p->removeChildByTag(4);
    kids[6]->removeFromParent();
    EXPECT_EQ(Tags(p), (std::vector<int>{11, 1, 3, 8, 7, 10, 0}));
    EXPECT_EQ(p->getChildrenCount(), 7u);
    p->removeAllChildren();
    EXPECT_EQ(p->getChildrenCount(), 0u);
    EXPECT_TRUE(p->getChildren().empty());
}

// Walking a copy of the children and removing each (and, from a hook, a
// later sibling) stays safe; the removed ones stop.
TEST_F(NodeTest, RemovingChildrenOneByOneFromACopyAndFromHooks) {
    std::vector<std::string> log;
    Node* p = addNode();
    HookNode* a = HookNode::create("a", &log);
    HookNode* b = HookNode::create("b", &log);
    HookNode* c = HookNode::create("c", &log);
    p->addChild(a);
    p->addChild(b);
    p->addChild(c);
    int fired = 0;
    c->schedule(
        "t", [&](float) { ++fired; }, 0);
    a->runAction(CallFunc::create([&] { c->removeFromParent(); }));
    step();  // the action removes c
    EXPECT_EQ(fired, 0);
    std::vector<Node*> copy = p->getChildren();
    ASSERT_EQ(copy.size(), 2u);
    for (Node* n : copy) n->removeFromParent();
    EXPECT_EQ(p->getChildrenCount(), 0u);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter b", "enter c", "exit c", "delete c", "exit a",
                                             "delete a", "exit b", "delete b"}));
}

}  // namespace
}  // namespace enginetest
