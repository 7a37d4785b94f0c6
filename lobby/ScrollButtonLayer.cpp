/*
 * Implements a button that receives touches straight from the dispatcher, without a menu, and
 * gives up the press when the finger drags too far. EnterLayer registers it and ExitLayer removes
 * it again. A touch passes through began, moved and ended, which share bPressed and the starting
 * point, and the callback runs at the end if the press survived.
 */
#include "lobby/ScrollButtonLayer.h"

#include "platform/scene/Director.h"
#include "platform/visuals/ScrollView.h"

namespace {
constexpr int kScrollButtonTouchPriority = 0;
}

// Returns an autoreleased button, so the caller must add or retain it to keep it. A failed
// initialisation releases the object and gives null.
ScrollButtonLayer* ScrollButtonLayer::buttonWithFile(engine::Sprite* normal, engine::Sprite* selected,
                                                     engine::Sprite* disabled, engine::RefObject* target,
                                                     engine::MenuCallback selector) {
    auto* button = new ScrollButtonLayer();
    if (!button->initWithFile(normal, selected, disabled, target, std::move(selector))) {
        button->release();
        return nullptr;
    }
    return engine::autoreleased(button);
}

// Also covers a button destroyed without ExitLayer, which would leave the dispatcher a dangling
// pointer.
ScrollButtonLayer::~ScrollButtonLayer() {
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(
        static_cast<engine::TargetedTouchDelegate*>(this));
}

bool ScrollButtonLayer::initWithFile(engine::Sprite* normal, engine::Sprite* selected,
                                     engine::Sprite* disabled, engine::RefObject* target,
                                     engine::MenuCallback selector) {
    // The item would also fire through a menu; the panels use none.
    if (!initWithSprites(normal, selected, disabled, selector)) return false;
    pTarget = target;
    // The move must come after initWithSprites, which still reads selector.
    pfnSelector = std::move(selector);
    bPressed = false;
    bTouchEnable = true;
    return true;
}

void ScrollButtonLayer::EnterLayer() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(
        this, kScrollButtonTouchPriority, false);
    engine::MenuItemImage::onEnter();
}

void ScrollButtonLayer::ExitLayer() {
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(
        static_cast<engine::TargetedTouchDelegate*>(this));
    engine::MenuItemImage::onExit();
}

// Without a normal sprite the area is 0 by 0.
engine::Rect ScrollButtonLayer::rect() const {
    const engine::Size s = normal_ ? normal_->getContentSize() : engine::Size();
    return engine::Rect(0, 0, s.width, s.height);
}

bool ScrollButtonLayer::containsTouchLocation(engine::Touch* touch) const {
    if (!touch) return false;
    // Relative to the anchor point, as the item's own space is.
    engine::Vec2 p = convertToNodeSpaceAR(touch->getLocation());
    // Only the part the scroll view shows takes touches.
    return rect().containsPoint(p) && engine::InsideAncestorClips(this, touch->getLocation());
}

bool ScrollButtonLayer::OnTouchBegan(engine::Touch* touch) {
    if (!containsTouchLocation(touch)) return false;
    if (!bTouchEnable) return false;
    selected();
    bPressed = true;
    // Drag distance is measured from here, not from the previous move.
    ptTouchStart = touch->getLocation();
    return true;
}

void ScrollButtonLayer::OnTouchMoved(engine::Touch* touch) {
    if (!touch) return;
    // Once cancelled, the press stays cancelled for this touch.
    if (ptTouchStart.distance(touch->getLocation()) > kCancelDistance) {
        unselected();
        bPressed = false;
    }
}

// Drops the highlight in either case, but a cancelled press, or a button disabled while held, does
// not fire.
void ScrollButtonLayer::OnTouchEnded(engine::Touch*) {
    unselected();
    if (bPressed && bTouchEnable) {
        // The callback may remove the button; keep it alive until we return.
        engine::RefPtr<ScrollButtonLayer> self(this);
        if (pfnSelector) pfnSelector(this);
        bPressed = false;
    }
}
