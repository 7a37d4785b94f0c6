/*
 * Keeps a tree of retained nodes, places them with affine transforms, and passes their timers and
 * actions to the director's scheduler and action manager. Child lists are repaired late: adding,
 * removing and reordering may leave children out of place or slots empty, and the next sorted read
 * puts that right. Enter, exit, cleanup and bulk removal walk a retained snapshot of the children
 * and check each child's parent first, because hooks may change the tree meanwhile. running_ and
 * paused_ together decide whether a node's timers and actions advance.
 */
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/Action.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Scheduler.h"
#include "platform/scene/SmallBlocks.h"

namespace engine {
namespace {

// Shared by all parents and raised on each add, so no two children have the same number and a node
// added again counts as new.
std::uint64_t g_arrival = 0;

// The director's, made once and never replaced.
inline __attribute__((always_inline)) Scheduler& Sched() {
    static Scheduler* const scheduler = Director::getInstance()->getScheduler();
    return *scheduler;
}
inline __attribute__((always_inline)) ActionManager& Actions() {
    static ActionManager* const actions = Director::getInstance()->getActionManager();
    return *actions;
}
// Equals the initial value of Node::actionEntry_; a node still holding it skips the calls to the
// action manager.
constexpr std::uint32_t kNoActions = 0xffffffffu;

bool ChildBefore(const Node* a, const Node* b, std::uint64_t arrivalA, std::uint64_t arrivalB) {
    return a->getZOrder() != b->getZOrder() ? a->getZOrder() < b->getZOrder() : arrivalA < arrivalB;
}

// cos and sin of a clockwise angle in degrees, exact at quarter turns.
void ClockwiseCosSin(float deg, float* c, float* s) {
    // fmod keeps the sign of the angle, so negative results are shifted up: -90 becomes 270 and
    // takes the exact branch with cos 0 and sin 1.
    float m = std::fmod(deg, 360.0f);
    if (m < 0) m += 360.0f;
    if (m == 0) {
        *c = 1, *s = 0;
    } else if (m == 90) {
        *c = 0, *s = -1;
    } else if (m == 180) {
        *c = -1, *s = 0;
    } else if (m == 270) {
        *c = 0, *s = 1;
    } else {
        // Negated because a clockwise turn is a negative angle when y grows upward.
        double rad = -static_cast<double>(deg) * 3.14159265358979323846 / 180.0;
        *c = static_cast<float>(std::cos(rad));
        *s = static_cast<float>(std::sin(rad));
    }
}

// The children of the nodes being walked (enter, exit, cleanup, removal),
// retained, on one stack that every walk shares: a walk pushes its node's
// children above the ones of the walks it runs inside and takes them off when
// it ends, so no walk allocates once the stack has grown.
std::vector<Node*>& WalkStack() {
    // Never freed, so nodes destroyed while the program shuts down can still walk.
    static std::vector<Node*>* stack = new std::vector<Node*>();
    return *stack;
}

}  // namespace

void* Node::operator new(std::size_t size) {
    return SmallBlocks::take(size);
}

// The destructor is virtual, so size is that of the object's real class and matches what operator
// new asked for.
void Node::operator delete(void* p, std::size_t size) {
    SmallBlocks::give(p, size);
}

// The live children of a node, kept alive for the walk.
class Node::ChildWalk {
  public:
    explicit ChildWalk(const Node* n) : stack_(WalkStack()), begin_(stack_.size()) {
        // Sorting first gives the walk its child order; the snapshot below then stays the same
        // even if a hook makes the list sort again.
        n->sortChildrenIfNeeded();
        std::vector<Node*>& stack = stack_;
        const std::vector<Node*>& kids = n->children_;
        stack.reserve(stack.size() + kids.size());
        for (std::size_t i = 0; i < kids.size(); ++i) {
            // Children are visited in turn: the ones ahead are asked for
            // early, so that a large tree walks at memory speed.
            if (i + kAhead < kids.size()) __builtin_prefetch(kids[i + kAhead]);
            Node* c = kids[i];
            if (!c) continue;
            // Keeps the pointer valid until the walk ends, even when a hook removes the child from
            // the tree.
            c->retain();
            stack.push_back(c);
        }
        // Fixed here: children added during the walk are not part of it.
        end_ = stack.size();
    }
    ~ChildWalk() {
        // A release may delete a node whose destructor walks in turn; it
        // pushes above end_ and takes its own entries off again.
        for (std::size_t i = begin_; i < end_; ++i) {
            if (i + kAhead < end_) __builtin_prefetch(stack_[i + kAhead]);
            stack_[i]->release();
        }
        stack_.resize(begin_);
    }
    // A copy would release the same entries twice.
    ChildWalk(const ChildWalk&) = delete;
    ChildWalk& operator=(const ChildWalk&) = delete;
    std::size_t size() const { return end_ - begin_; }
    Node* operator[](std::size_t i) const {
        if (begin_ + i + kAhead < end_) __builtin_prefetch(stack_[begin_ + i + kAhead]);
        // Looked up by index each time, since a nested walk may grow the stack and move its
        // storage.
        return stack_[begin_ + i];
    }

    // How far ahead nodes are asked for.
    static constexpr std::size_t kAhead = 32;

  private:
    std::vector<Node*>& stack_;
    std::size_t begin_, end_;
};

Node* Node::create() {
    return autoreleased(new Node());
}

Node::Node() = default;

Node::~Node() {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (i + ChildWalk::kAhead < children_.size()) __builtin_prefetch(children_[i + ChildWalk::kAhead]);
        Node* c = children_[i];
        if (!c) continue;
        // A child that someone else still retains lives on, and must not point at a deleted
        // parent. No onExit() or cleanup() is called on it here.
        c->parent_ = nullptr;
        c->outOfPlace_ = false;
        c->release();
    }
    children_.clear();
    if (mayHaveTimers()) Sched().unscheduleAllForTarget(this);
}

// --- tree ---

void Node::addChild(Node* child) {
    if (child) addChild(child, child->getZOrder(), child->getTag());
}

void Node::addChild(Node* child, int z) {
    if (child) addChild(child, z, child->getTag());
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    if (child->parent_) {
        Log("addChild: the node already has a parent");
        return;
    }
    // Climbs from this node to the root, so adding a node to itself is refused too. A cycle would
    // make every loop over parent_ endless.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            Log("addChild: a node cannot be added below itself");
            return;
        }
    }
    // The parent's own reference, given back by detachChild() or the destructor.
    child->retain();
    child->z_ = z;
    child->tag_ = tag;
    child->arrival_ = ++g_arrival;
    // Bounds the empty slots of a list that is changed often but never read sorted. With 40 slots
    // it compacts from 29 holes on (58 > 56); with 16 slots or fewer it never does.
    if (holes_ * 2 > children_.size() + 16) sortChildrenIfNeeded();
    // Appended; one that sorts before the last child is put in its place on
    // the next read (the newest arrival goes last among its z).
    const Node* last = children_.empty() ? nullptr : children_.back();
    // Children without the flag are always in sorted order among themselves. After an unflagged
    // last child with z 5, a new z 5 is in place and a new z 3 is not. An empty or flagged last
    // slot proves nothing about the order, so the new child is flagged as well.
    child->outOfPlace_ = !children_.empty() && (!last || last->outOfPlace_ || child->z_ < last->z_);
    if (child->outOfPlace_) ++misplaced_;
    child->index_ = children_.size();
    children_.push_back(child);
    child->parent_ = this;
    if (tagIndex_) indexTag(child);
    // Comes last, when the child is fully linked, because the hook may look at its parent or
    // remove itself again.
    if (running_) child->onEnter();
}

Node* Node::getChildByTag(int tag) const {
    constexpr std::size_t kIndexFrom = 16;  // children before lookups use the index
    TagEntry* entry = nullptr;
    // Small lists are simply scanned. Once built, the index stays, even if the list shrinks below
    // the limit.
    if (!tagIndex_ && children_.size() - holes_ >= kIndexFrom) {
        tagIndex_ = std::make_unique<TagIndex>();
        for (Node* c : children_)
            if (c) indexTag(c);
    }
    if (tagIndex_) {
        // No entry means that no child has the tag. An entry without a first child means that the
        // earliest one has left, so the scan below finds the next and stores it.
        auto it = tagIndex_->find(tag);
        if (it == tagIndex_->end()) return nullptr;
        if (it->second.first) return it->second.first;
        entry = &it->second;
    }
    Node* best = nullptr;
    // Compares arrival numbers because the list is ordered by z, so the first match in it need not
    // be the earliest added.
    for (Node* c : children_)
        if (c && c->tag_ == tag && (!best || c->arrival_ < best->arrival_)) best = c;
    if (entry) entry->first = best;
    return best;
}

void Node::indexTag(Node* child) const {
    // If others have the tag but the earliest is unknown, first stays null: the new child need not
    // be the earliest. With arrivals 3, 5 and 9 under one tag, removing 3 clears first, and the
    // next lookup finds 5.
    TagEntry& e = (*tagIndex_)[child->tag_];
    if (e.count++ == 0)
        e.first = child;
    else if (e.first && child->arrival_ < e.first->arrival_)
        e.first = child;
}

void Node::unindexTag(Node* child) const {
    // Must run while tag_ still holds the value the child was indexed under.
    auto it = tagIndex_->find(child->tag_);
    if (it == tagIndex_->end()) return;
    if (--it->second.count == 0)
        tagIndex_->erase(it);
    else if (it->second.first == child)
        it->second.first = nullptr;  // found again by the next lookup
}

void Node::setTag(int tag) {
    if (tag == tag_) return;
    if (parent_ && parent_->tagIndex_) parent_->unindexTag(this);
    tag_ = tag;
    if (parent_ && parent_->tagIndex_) parent_->indexTag(this);
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    // This is the live list: adding a child may reallocate it, so a caller that adds while
    // iterating needs a copy.
    return children_;
}

void Node::sortChildrenIfNeeded() const {
    if (!misplaced_ && !holes_) return;
    auto before = [](const Node* a, const Node* b) { return ChildBefore(a, b, a->arrival_, b->arrival_); };
    // The children in place stay in order; the others are sorted on their
    // own and merged in.
    std::vector<Node*> moved;
    // Costs a sort of the moved children plus a merge. With z 1, 4, 6 in place and 5, 2 flagged,
    // kept is 3, moved becomes 2, 5, and the merge gives 1, 2, 4, 5, 6.
    moved.reserve(misplaced_);
    std::size_t kept = 0;
    for (Node* c : children_) {
        if (!c) continue;
        if (c->outOfPlace_) {
            c->outOfPlace_ = false;
            moved.push_back(c);
        } else {
            // kept never runs ahead of the reading position, so compacting in place overwrites no
            // unread child.
            children_[kept++] = c;
        }
    }
    children_.resize(kept);
    if (!moved.empty()) {
        std::sort(moved.begin(), moved.end(), before);
        children_.insert(children_.end(), moved.begin(), moved.end());
        std::inplace_merge(children_.begin(), children_.begin() + static_cast<std::ptrdiff_t>(kept),
                           children_.end(), before);
    }
    misplaced_ = holes_ = 0;
    // slotOf() relies on these numbers. Between sorts they stay right, as a removal empties a slot
    // or drops the last one and shifts nothing.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->index_ = i;
}

std::size_t Node::slotOf(const Node* child) const {
    std::size_t i = child->index_;
    if (i < children_.size() && children_[i] == child) return i;
    auto it = std::find(children_.begin(), children_.end(), child);
    // The size of the list stands for "not found".
    return it == children_.end() ? children_.size() : static_cast<std::size_t>(it - children_.begin());
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    std::size_t i = slotOf(child);
    if (i == children_.size()) return;
    detachChild(child, i, cleanup);
}

void Node::detachChild(Node* child, std::size_t, bool cleanup) {
    // Holds the child through its hooks and through the release at the end.
    RefPtr<Node> keep(child);
    // Both hooks run while the child is still linked, so they can reach its parent.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // The hooks above may already have moved the child.
    if (child->parent_ != this) return;
    // Searched anew because a hook may have sorted the list and moved the child to another slot.
    std::size_t i = slotOf(child);
    if (i == children_.size()) return;
    // misplaced_ must match the number of flagged children in the list.
    if (child->outOfPlace_) {
        child->outOfPlace_ = false;
        --misplaced_;
    }
    if (tagIndex_) unindexTag(child);
    // Removing slot by slot stays linear: the slot is left empty and the list
    // is compacted on the next read.
    if (i + 1 == children_.size())
        children_.pop_back();
    else {
        children_[i] = nullptr;
        ++holes_;
    }
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // A child's hook may drop the last outside reference to this node.
    RefPtr<Node> keepSelf(this);
    ChildWalk kids(this);
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (kids[i]->parent_ == this) removeChild(kids[i], cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // May delete this node, so a caller without its own reference must not use it afterwards.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this || child->z_ == z) return;
    // The arrival number is kept: a child moved to another z and back returns to its old place
    // among its equals, not to the end.
    child->z_ = z;
    if (!child->outOfPlace_) {
        child->outOfPlace_ = true;
        ++misplaced_;
    }
}

void Node::setZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        z_ = z;
}

Scene* Node::getScene() const {
    // Starts at the node itself, so a scene answers with itself.
    for (const Node* n = this; n; n = n->parent_)
        if (auto* s = dynamic_cast<const Scene*>(n)) return const_cast<Scene*>(s);
    return nullptr;
}

// --- properties ---

void Node::setPosition(const Vec2& p) {
    position_ = p;
}
void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
}
Vec2 Node::getAnchorPointInPoints() const {
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}
void Node::setContentSize(const Size& s) {
    contentSize_ = s;
}

// --- geometry ---

AffineTransform Node::nodeToParentTransform() const {
    float c, s;
    ClockwiseCosSin(rotation_, &c, &s);
    AffineTransform t;
    // Scale first, then rotation. At 90 degrees with scale 2, a = 0, b = -2, c = 2 and d = 0, so
    // (1, 0) maps to (0, -2), a clockwise turn.
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // parent(p) = pos + M (p - anchorInPoints); a node that ignores its anchor
    // for positioning puts its lower left corner at the position.
    Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = ignoreAnchor_ ? position_ + ap : position_;
    // Chosen so that the anchor lands on pos. With size 100 x 50, anchor (0.5, 0.5), scale 2 and
    // position (10, 20), the corner goes to (-90, -30); if the anchor is ignored, pos is (60, 45)
    // and the corner goes to (-40, -5).
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Applies each ancestor after what lies below it. Nothing is cached, so the cost grows with
    // the depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::worldToNodeTransform() const {
    return nodeToWorldTransform().inverse();
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return worldToNodeTransform().apply(world);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    // A world point lying on the anchor gives (0, 0).
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return nodeToWorldTransform().apply(local);
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- lifecycle ---

void Node::onEnter() {
    // Set before the children enter, so that a child added by a hook during the walk is entered by
    // addChild() at once.
    running_ = true;
    if (!paused_) {
        if (mayHaveTimers()) Sched().resumeTarget(this);
        if (actionEntry_ != kNoActions) Actions().resumeTarget(this);
    }
    if (children_.empty()) return;
    ChildWalk kids(this);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        Node* c = kids[i];
        // An earlier hook may have removed this child, entered it already, or taken this node out
        // of the scene; in the last case the remaining children are not entered.
        if (c->parent_ == this && !c->running_ && running_) c->onEnter();
    }
}

void Node::onExit() {
    RefPtr<Node> keepSelf(this);
    if (!children_.empty()) {
        ChildWalk kids(this);
        for (std::size_t i = 0; i < kids.size(); ++i) {
            Node* c = kids[i];
            if (c->parent_ == this && c->running_) c->onExit();
        }
    }
    // paused_ is left alone, so the next onEnter() knows whether to resume.
    if (mayHaveTimers()) Sched().pauseTarget(this);
    if (actionEntry_ != kNoActions) Actions().pauseTarget(this);
    running_ = false;
}

void Node::cleanup() {
    RefPtr<Node> keepSelf(this);
    // A leaf needs neither the bulk guard nor a walk.
    if (children_.empty()) {
        if (actionEntry_ != kNoActions) stopAllActions();
        if (mayHaveTimers()) Sched().unscheduleAllForTarget(this);
        updateScheduled_ = false;
        return;
    }
    // The subtree's dead timers are taken back once, when it is done.
    Scheduler::Bulk bulk(Sched());
    if (actionEntry_ != kNoActions) stopAllActions();
    if (mayHaveTimers()) Sched().unscheduleAllForTarget(this);
    updateScheduled_ = false;
    if (children_.empty()) return;
    ChildWalk kids(this);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        Node* c = kids[i];
        // A child that an earlier hook moved to another parent keeps its timers and actions.
        if (c->parent_ == this) c->cleanup();
    }
}

// --- timers ---

void Node::scheduleUpdate() {
    Sched().scheduleUpdate(
        this,
        [this](float dt) {
            // Lets update() remove its own node: the object lives until the callback returns.
            RefPtr<Node> keep(this);
            update(dt);
        },
        0, !running_ || paused_);
    updateScheduled_ = true;
}

void Node::unscheduleUpdate() {
    Sched().unscheduleUpdate(this);
    updateScheduled_ = false;
}

void Node::update(float) {}

void Node::schedule(const std::string& key, TimerCallback fn, float interval, unsigned repeat, float delay) {
    // An empty callback changes nothing; a timer already under this key stays.
    if (!fn) return;
    // On a node that is not running or is paused the timer starts out held, until onEnter() or
    // resumeSchedulerAndActions() lets it go.
    Sched().schedule(this, key, std::move(fn), interval, repeat, delay, !running_ || paused_, this);
}

void Node::scheduleOnce(const std::string& key, TimerCallback fn, float delay) {
    // Repeat 0 means no calls beyond the first.
    schedule(key, std::move(fn), 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    Sched().unschedule(this, key);
}
bool Node::isScheduled(const std::string& key) const {
    return Sched().isScheduled(this, key);
}

void Node::unscheduleAllSelectors() {
    Sched().unscheduleAllForTarget(this);
    // The update timer goes with the others, so its flag must follow.
    updateScheduled_ = false;
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Held in the same way as a new timer, so an action given to a detached node waits for
    // onEnter().
    Actions().addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAction(Action* action) {
    // Ignores an action that runs on another node.
    if (action && action->getTarget() == this) Actions().removeAction(action);
}
void Node::stopActionByTag(int tag) {
    Actions().removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return Actions().getActionByTag(tag, this);
}
void Node::stopAllActions() {
    Actions().removeAllActionsFromTarget(this);
}
unsigned Node::getNumberOfRunningActions() const {
    return Actions().numberOfRunningActionsInTarget(this);
}

void Node::pauseSchedulerAndActions() {
    // Remembered so that onEnter() and newly added timers and actions respect the pause.
    paused_ = true;
    Sched().pauseTarget(this);
    Actions().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    paused_ = false;
    // Outside the running scene only the flag is cleared; the next onEnter() does the resuming.
    if (!running_) return;
    Sched().resumeTarget(this);
    Actions().resumeTarget(this);
}

void Node::draw(RenderContext&, const AffineTransform&) {}

}  // namespace engine
