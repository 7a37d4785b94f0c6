#pragma once
// A scroll view: a window of viewSize onto a container node that the user
// drags with his own touches.
//
// - The container is the view's child; its position is the content offset
//   (container origin in the view's space). The content size is the
//   container's size.
// - Dragging: the view registers as a targeted touch delegate at
//   kScrollViewTouchPriority (0), does not swallow, and claims a touch that
//   begins inside its visible rectangle (one touch at a time). Each move
//   shifts the container by the touch's movement along the direction, kept
//   within the offset limits; the delegate hears every change. No inertia and
//   no bounce: the offset depends only on the touches.
// - Offset limits: x in [viewW - contentW, 0], y in [viewH - contentH, 0].
//   When the content is smaller than the view: x stays 0 (left edge), y stays
//   viewH - contentH (top edge). setContentOffset is not limited.
// - Animated offsets move linearly on the frame step (kScrollAnimationSeconds
//   unless a duration is given), the delegate hearing every step.
// - Clipping (on by default): the subtree is drawn only inside the view.

#include "platform/scene/Layer.h"
#include "platform/visuals/Renderer.h"

namespace engine {

class ScrollView;

constexpr int kScrollViewTouchPriority = 0;
constexpr float kScrollAnimationSeconds = 0.15f;
// How far one notch of a mouse wheel drags the content.
constexpr float kScrollWheelPoints = 40.0f;

class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

enum class ScrollDirection { Horizontal, Vertical, Both };

class ScrollView : public Layer, public ChildClipper {
  public:
    // A null container gets an empty node of the view's size.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    void setViewSize(const Size& s);
    const Size& getViewSize() const { return viewSize_; }
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    void setDirection(ScrollDirection d) { direction_ = d; }
    ScrollDirection getDirection() const { return direction_; }

    // The content size is the container's size (the view's own node size
    // stays the view size).
    void setContentSize(const Size& s) override;
    Size getContentSizeOfContainer() const;

    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    bool isAnimatingOffset() const { return animating_; }

    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }  // not retained
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    bool isDragging() const { return dragging_; }
    // Moves the content by delta (the view's space) as a drag that far
    // would: along the direction, within the offset limits, the delegate
    // hearing the change. False when nothing moved.
    bool dragBy(Vec2 delta);
    void setClippingToBounds(bool clip) { clipping_ = clip; }
    bool isClippingToBounds() const { return clipping_; }
    // The view's rectangle in world space.
    Rect worldViewRect() const;

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    // The container leaving the view (removed, or every child removed)
    // leaves the view without one.
    void removeChild(Node* child, bool cleanup = true) override;

    bool clipsChildren() const override { return clipping_; }
    Rect clipRect() const override { return Rect(0, 0, viewSize_.width, viewSize_.height); }
    const char* kindName() const override { return "ScrollView"; }

  protected:
    ScrollView();

  private:
    void applyOffset(const Vec2& offset);
    void stepAnimation(float dt);

    Size viewSize_;
    Node* container_ = nullptr;  // child of the view; cleared when it leaves
    ScrollDirection direction_ = ScrollDirection::Both;
    ScrollViewDelegate* delegate_ = nullptr;
    bool clipping_ = true;
    bool dragging_ = false;
    int touchId_ = -1;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0, animDuration_ = 0;
};

// Whether a world point lies where node can be seen through the clipping of
// its ancestors (every clipping ancestor's rectangle in world space holds
// it); true without a clipping ancestor. Touch handlers test it beside their
// own boxes, so a part clipped away takes no touch.
bool InsideAncestorClips(const Node* node, const Vec2& world);

// The mouse wheel over a world point, dx and dy in notches (positive right
// and away from the player): the scroll view drawn last whose visible part
// holds the point (visible, running, taking touches) is dragged as a finger
// would drag it to show what lies that way (a vertical notch turns a
// horizontal view too). False when no view moved.
bool ScrollWheelAt(Node* root, const Vec2& world, float dx, float dy);

}  // namespace engine
