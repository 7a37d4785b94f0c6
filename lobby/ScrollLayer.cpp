/*
 * Wraps one engine scroll view in a layer of its own. CreateScroll builds the view, makes this
 * layer its delegate and keeps an extra reference until the destructor runs. Entering the scene
 * registers the layer for touches; leaving it empties the layer before unregistering. The scroll
 * and zoom hooks have no effect.
 */
#include "lobby/ScrollLayer.h"

#include "platform/scene/Director.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Resources.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"

namespace {
// Lower values are served first, so the row buttons at 0 see a touch before this layer swallows
// it.
constexpr int kScrollLayerTouchPriority = 1;
}

ScrollLayer* ScrollLayer::create() {
    return engine::autoreleased(new ScrollLayer());
}

ScrollLayer::~ScrollLayer() {
    if (pScrollView) pScrollView->release();
}

bool ScrollLayer::CreateScroll(const engine::Vec2& position, const engine::Size& viewSize,
                               engine::Node* content, const engine::Size& /*contentSize*/,
                               engine::ScrollDirection direction, const engine::Vec2& offset) {
    if (!engine::Layer::init()) return false;
    engine::ScrollView* view = engine::ScrollView::create(viewSize, content);
    // A failure here keeps the earlier view and its reference, because pScrollView is replaced
    // afterwards.
    if (!view) return false;
    view->setAnchorPoint({0, 0});
    if (pScrollView) pScrollView->release();
    pScrollView = view;
    // The extra reference keeps pScrollView valid after ExitLayer has removed the children.
    pScrollView->retain();

    pScrollView->setDirection(direction);
    // The content size is the content node's own.
    if (content) pScrollView->setContentSize(content->getContentSize());
    pScrollView->setContentOffset(offset, false);
    pScrollView->setPosition(position);
    pScrollView->setDelegate(this);
    addChild(pScrollView, 0);
    return true;
}

void ScrollLayer::EnterLayer() {
    engine::Layer::onEnter();
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(
        this, kScrollLayerTouchPriority, true);
}

void ScrollLayer::ExitLayer() {
    removeAllChildrenWithCleanup(true);
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(
        static_cast<engine::TargetedTouchDelegate*>(this));
    engine::PurgeUnusedCaches();
    engine::Layer::onExit();
}

bool ScrollLayer::OnTouchBegan(engine::Touch*) {
    return true;
}
void ScrollLayer::OnTouchMoved(engine::Touch*) {}
void ScrollLayer::OnTouchEnded(engine::Touch*) {}
void ScrollLayer::OnTouchCancelled(engine::Touch*) {}
void ScrollLayer::OnScroll(engine::ScrollView*) {}
void ScrollLayer::OnZoom(engine::ScrollView*) {}
