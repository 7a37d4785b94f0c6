/*
 * Scrolls a single container child by moving it: the container's position is the content offset,
 * and no second copy of it is kept. Drags and wheel turns go through dragBy, which limits them to
 * the range between minContainerOffset and maxContainerOffset, while setContentOffset and the
 * animation take their target as given. All of them end in applyOffset, which moves the container
 * and then tells the delegate. A new touch, an unanimated offset or leaving the scene stops a
 * running animation.
 */
#include "platform/visuals/ScrollView.h"

#include <algorithm>

#include "platform/scene/Director.h"

namespace engine {

static const char* const kAnimKey = "scrollview.offset";

ScrollView::ScrollView() {
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kScrollViewTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
}

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* v = new ScrollView();
    v->setViewSize(viewSize);
    if (!container) {
        container = Node::create();
        container->setContentSize(viewSize);
    }
    v->setContainer(container);
    return autoreleased(v);
}

void ScrollView::setViewSize(const Size& s) {
    viewSize_ = s;
    // Calls the base version by name because setContentSize here is redirected to the container
    // and would leave the view's own size unchanged.
    Node::setContentSize(s);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    // This class's removeChild clears container_ and ends a drag, so the new pointer must be
    // stored after it.
    if (container_) removeChild(container_, true);
    container_ = container;
    container_->ignoreAnchorPointForPosition(false);
    // With the anchor at the bottom left corner, the position is where the content's lower left
    // corner lies in the view, as the offset arithmetic assumes.
    container_->setAnchorPoint(Vec2(0, 0));
    container_->setPosition(Vec2(0, 0));
    addChild(container_);
}

void ScrollView::setContentSize(const Size& s) {
    if (container_) container_->setContentSize(s);
}

Size ScrollView::getContentSizeOfContainer() const {
    return container_ ? container_->getContentSize() : Size();
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2();
}

// Gives the offset that shows the top and right ends of the content. A view 300 high over content
// 1000 high gives y = -700; content 200 high gives y = 100, which is kept positive so that it
// touches the top.
Vec2 ScrollView::minContainerOffset() const {
    Size c = getContentSizeOfContainer();
    float sx = container_ ? container_->getScaleX() : 1, sy = container_ ? container_->getScaleY() : 1;
    float x = viewSize_.width - c.width * sx;
    float y = viewSize_.height - c.height * sy;
    if (x > 0) x = 0;  // narrow content stays at the left edge
    return Vec2(x, y);
}

// For content taller than the view this is 0, its bottom end. For content 100 shorter both limits
// are 100, so it cannot move vertically. The maximum is never below the minimum, which std::clamp
// in dragBy requires.
Vec2 ScrollView::maxContainerOffset() const {
    Vec2 mn = minContainerOffset();
    return Vec2(0, std::max(0.0f, mn.y));  // short content stays at the top edge
}

void ScrollView::applyOffset(const Vec2& offset) {
    if (!container_) return;
    container_->setPosition(offset);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kScrollAnimationSeconds);
        return;
    }
    if (animating_) {
        unschedule(kAnimKey);
        animating_ = false;
    }
    applyOffset(offset);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    if (seconds <= 0) {
        setContentOffset(offset, false);
        return;
    }
    // Starts from where the content is now, so a call made in mid-animation continues without a
    // jump.
    animFrom_ = getContentOffset();
    animTo_ = offset;
    animTime_ = 0;
    animDuration_ = seconds;
    animating_ = true;
    schedule(
        kAnimKey, [this](float dt) { stepAnimation(dt); }, 0);
}

void ScrollView::stepAnimation(float dt) {
    animTime_ += dt;
    // The duration is above zero here, since shorter ones are applied at once. After 0.1 of 0.4
    // seconds t is 0.25, a quarter of the way at constant speed.
    float t = std::min(1.0f, animTime_ / animDuration_);
    Vec2 p = animFrom_ + (animTo_ - animFrom_) * t;
    if (t >= 1.0f) {
        // The animation is ended before applyOffset calls the delegate, so one that the delegate
        // starts from there is not cancelled.
        animating_ = false;
        unschedule(kAnimKey);
        p = animTo_;
    }
    applyOffset(p);
}

Rect ScrollView::worldViewRect() const {
    return nodeToWorldTransform().applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height));
}

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(),
                                                                       isSwallowsTouches());
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // One finger drags at a time; a second one is refused until the first ends.
    if (dragging_ || !container_ || !isRunning() || !isVisibleInTree()) return false;
    if (!worldViewRect().containsPoint(touch->getLocation())) return false;
    if (animating_) {
        unschedule(kAnimKey);
        animating_ = false;
    }
    dragging_ = true;
    touchId_ = touch->getID();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!dragging_ || touch->getID() != touchId_) return;
    // The movement in the view's own space.
    dragBy(convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation()));
}

// Returns true only if the content moved, which ScrollWheelAt passes on to its caller.
bool ScrollView::dragBy(Vec2 delta) {
    if (!container_) return false;
    if (direction_ == ScrollDirection::Vertical) delta.x = 0;
    if (direction_ == ScrollDirection::Horizontal) delta.y = 0;
    if (delta.x == 0 && delta.y == 0) return false;
    Vec2 mn = minContainerOffset(), mx = maxContainerOffset();
    Vec2 cur = getContentOffset();
    Vec2 next = cur + delta;
    if (direction_ != ScrollDirection::Vertical) next.x = std::clamp(next.x, mn.x, mx.x);
    if (direction_ != ScrollDirection::Horizontal) next.y = std::clamp(next.y, mn.y, mx.y);
    if (next == cur) return false;
    applyOffset(next);
    return true;
}

void ScrollView::onTouchEnded(Touch* touch) {
    // Another finger's end must not stop the drag.
    if (touch->getID() == touchId_) {
        dragging_ = false;
        touchId_ = -1;
    }
}

void ScrollView::onTouchCancelled(Touch* touch) {
    onTouchEnded(touch);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child && child == container_ && child->getParent() == this) {
        // Forgets the container before the base class lets go of it, so no later call reaches it
        // through this pointer; applyOffset does nothing while it is null.
        container_ = nullptr;
        dragging_ = false;
        touchId_ = -1;
    }
    Layer::removeChild(child, cleanup);
}

void ScrollView::onExit() {
    dragging_ = false;
    touchId_ = -1;
    if (animating_) {
        unschedule(kAnimKey);
        animating_ = false;
    }
    Layer::onExit();
}

// Starts at the parent, so the node's own clip is not tested. A null node or one without clipping
// ancestors gives true.
bool InsideAncestorClips(const Node* node, const Vec2& world) {
    for (const Node* n = node ? node->getParent() : nullptr; n; n = n->getParent()) {
        const auto* clipper = dynamic_cast<const ChildClipper*>(n);
        if (!clipper || !clipper->clipsChildren()) continue;
        if (!n->nodeToWorldTransform().applyToRect(clipper->clipRect()).containsPoint(world)) return false;
    }
    return true;
}

}  // namespace engine

namespace engine {
namespace {

// Walks the tree in the renderer's drawing order and overwrites found on each match, so the view
// drawn last, the topmost, wins. A hidden node rules out its subtree.
void FindScrollViews(Node* node, const Vec2& world, ScrollView*& found) {
    if (!node || !node->isVisible()) return;
    const std::vector<Node*> children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i)
        FindScrollViews(children[i], world, found);
    if (auto* view = dynamic_cast<ScrollView*>(node))
        if (view->isRunning() && view->isTouchEnabled() && view->getContainer() &&
            view->worldViewRect().containsPoint(world) && InsideAncestorClips(view, world))
            found = view;
    for (; i < children.size(); ++i) FindScrollViews(children[i], world, found);
}

}  // namespace

bool ScrollWheelAt(Node* root, const Vec2& world, float dx, float dy) {
    ScrollView* view = nullptr;
    FindScrollViews(root, world, view);
    if (!view || view->isDragging()) return false;
    // A finger drags the content the other way from where the eye goes.
    Vec2 delta(-dx * kScrollWheelPoints, -dy * kScrollWheelPoints);
    // Lets a plain vertical wheel move a horizontal view: dy = -1 moves the content left by
    // kScrollWheelPoints. dragBy drops the y part.
    if (view->getDirection() == ScrollDirection::Horizontal && dx == 0) delta.x = dy * kScrollWheelPoints;
    // The drag's length in world points, in the view's space.
    const Vec2 from = view->convertToNodeSpace(world);
    const Vec2 to = view->convertToNodeSpace(world + delta);
    return view->dragBy(to - from);
}

}  // namespace engine
