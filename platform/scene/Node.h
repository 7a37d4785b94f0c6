#pragma once
// The node tree.
//
// Rules the game relies on:
// - addChild(child, z, tag): children are visited and drawn by z, equal z in
//   order of arrival. getChildByTag looks at direct children only and returns
//   the earliest-added match.
// - Removal with cleanup stops the subtree's actions and timers, so no pending
//   callback of it fires. Removing a node (or an ancestor) from inside its own
//   action, timer or menu callback is safe: whatever runs is kept alive until
//   its callback returns.
// - Opacity and colour are the node's own; they do not cascade to children.
//   Visibility hides the subtree.
// - onEnter runs parent first, then children (in child order); onExit runs
//   children first, then the parent. Timers and actions of a node run only
//   while it is in the running scene (between its onEnter and onExit).
// - pauseSchedulerAndActions()/resumeSchedulerAndActions() hold the node's
//   own timers and actions, not its children's; a paused node stays paused
//   across exit and enter until resumed.
// - Timer callbacks and actions keep their node alive while they run.
// - Transform: the content is scaled and turned (degrees, clockwise) about
//   the anchor, then placed at the position; flip changes neither the
//   transform nor the bounding box.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Scheduler.h"

namespace engine {

class Action;
class RenderContext;
class Scene;

constexpr unsigned kRepeatForever = 0xffffffffu;
constexpr int kInvalidTag = -1;

using TimerCallback = std::function<void(float dt)>;

class Node : public RefObject, public SchedulerTarget {
  public:
    static Node* create();
    ~Node() override;
    // From the scene's small blocks (SmallBlocks.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int z);
    virtual void addChild(Node* child, int z, int tag);
    Node* getChildByTag(int tag) const;
    template <class T>
    T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    // Children sorted by z, then order of arrival. A child removed while the
    // caller walks this list leaves a null in its place until the next call.
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size() - holes_; }
    Node* getParent() const { return parent_; }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void reorderChild(Node* child, int z);
    // The scene this node belongs to when it is attached to one.
    Scene* getScene() const;

    // --- properties ---
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    // The anchor in points (anchor x content size).
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    // False (the default for Node, Sprite, Label): the anchor point sits at
    // the position. True (Scene, Layer, Menu): the lower left corner sits at
    // the position; scale and rotation still turn about the anchor.
    void ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    virtual void setFlipX(bool f) { flipX_ = f; }
    virtual void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // Uniform scale (scaleX; meaningful when both are equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float deg) { rotation_ = deg; }
    float getRotation() const { return rotation_; }
    // Local z among siblings; setting it on an attached node reorders it.
    void setZOrder(int z);
    int getZOrder() const { return z_; }
    void setTag(int tag);
    int getTag() const { return tag_; }
    // Free slot for game code (not retained).
    void setUserData(void* p) { userData_ = p; }
    void* getUserData() const { return userData_; }

    // --- geometry ---
    // The box of the transformed content rectangle in the parent's space
    // (position, anchor, size, scale, rotation; flip does not change it).
    Rect boundingBox() const;
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    // Relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    // Visible, and every ancestor visible.
    bool isVisibleInTree() const;

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onExit();
    // Stops this node's actions and timers, and its children's.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- timers (run only while the node is running) ---
    // Per-frame update(dt).
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // A timer is identified by its key; scheduling a key again replaces its
    // interval, repeat and delay. repeat = number of extra calls after the
    // first (kRepeatForever for endless). First call comes `delay` after
    // scheduling, or one interval after it when delay is 0.
    void schedule(const std::string& key, TimerCallback fn, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(const std::string& key, TimerCallback fn, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();

    // Member-function forms: schedule(&TopLayer::controll_time, 1.0f).
    template <class T>
    void schedule(void (T::*fn)(float), float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0) {
        T* self = static_cast<T*>(this);
        schedule(
            KeyOf(fn), [self, fn](float dt) { (self->*fn)(dt); }, interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*fn)(float), float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce(
            KeyOf(fn), [self, fn](float dt) { (self->*fn)(dt); }, delay);
    }
    template <class T>
    void unschedule(void (T::*fn)(float)) {
        unschedule(KeyOf(fn));
    }
    template <class T>
    bool isScheduled(void (T::*fn)(float)) const {
        return isScheduled(KeyOf(fn));
    }
    template <class F>
    static std::string KeyOf(F fn) {
        return std::string("@") + std::string(reinterpret_cast<const char*>(&fn), sizeof fn);
    }

    // --- actions (run only while the node is running) ---
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    // Top-level running actions only.
    Action* getActionByTag(int tag) const;
    void stopAllActions();
    unsigned getNumberOfRunningActions() const;

    // Holds/resumes this node's own timers and actions (not its children's).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();
    bool isPausedNode() const { return paused_; }

    // --- drawing and description ---
    // Draws this node's own content; the renderer visits children itself.
    virtual void draw(RenderContext& ctx, const AffineTransform& nodeToWorld);
    // Kind name for tree dumps ("Node", "Sprite", "Label", ...).
    virtual const char* kindName() const { return "Node"; }
    // Image or text shown by the node, for tree dumps and script lookups.
    virtual std::string describeContent() const { return ""; }

  protected:
    Node();
    void setParent(Node* p) { parent_ = p; }
    void detachChild(Node* child, std::size_t index, bool cleanup);
    // Compacts removed slots and puts children added out of z order or
    // reordered into their places (a merge: linear in the children).
    void sortChildrenIfNeeded() const;
    std::size_t slotOf(const Node* child) const;

  private:
    friend class ActionManager;
    class ChildWalk;
    // Children by tag, built on the first lookup in a large child list and
    // kept up to date from then on: the count of children with the tag and
    // the earliest of them (nullptr: not known since it left).
    struct TagEntry {
        Node* first = nullptr;
        std::size_t count = 0;
    };
    using TagIndex = std::unordered_map<int, TagEntry>;
    void indexTag(Node* child) const;
    void unindexTag(Node* child) const;

    // What actions read and write each frame first, near the start of the
    // object.
    Vec2 position_;
    std::uint8_t opacity_ = 255;
    bool running_ = false;
    bool paused_ = false;
    mutable std::uint32_t actionEntry_ = 0xffffffffu;  // the action manager's entry
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable std::size_t misplaced_ = 0;  // children not in their sorted place yet
    mutable std::size_t holes_ = 0;      // removed children not yet compacted away
    mutable std::unique_ptr<TagIndex> tagIndex_;
    mutable bool outOfPlace_ = false;  // as a child: waits for the parent's next sort
    std::size_t index_ = 0;            // slot in the parent's children_
    std::uint64_t arrival_ = 0;
    Vec2 anchor_;
    Size contentSize_;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    Color3B color_;
    bool flipX_ = false, flipY_ = false;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    int z_ = 0;
    int tag_ = kInvalidTag;
    void* userData_ = nullptr;
    bool updateScheduled_ = false;
};

}  // namespace engine
