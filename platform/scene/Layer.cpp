/*
 * Builds scenes and layers, sized to the window unless a colour layer is given its own size, and
 * keeps each layer's touch registration in step with its life in the tree. onEnter() registers a
 * touch-enabled layer; onExit() and the destructor take it out. registered_ records whether the
 * layer counts as registered: while it is set, a change of mode, priority or swallowing registers
 * the layer anew, otherwise the setting is only stored for later.
 */
#include "platform/scene/Layer.h"

#include "platform/scene/Director.h"
#include "platform/scene/RenderContext.h"

namespace engine {
namespace {
TouchDispatcher& Dispatcher() {
    return *Director::getInstance()->getTouchDispatcher();
}
}  // namespace

Scene* Scene::create() {
    return autoreleased(new Scene());
}

Scene::Scene() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

Layer* Layer::create() {
    return autoreleased(new Layer());
}

Layer::Layer() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

Layer::~Layer() {
    unregister();
}

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled) {
        registerWithTouchDispatcher();
        // Set by the callers, since an override of registerWithTouchDispatcher() cannot reach this
        // private flag.
        registered_ = true;
    } else {
        unregister();
    }
}

void Layer::reregister() {
    if (!registered_) return;
    unregister();
    registerWithTouchDispatcher();
    registered_ = true;
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    reregister();
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    reregister();
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows_ == swallows) return;
    swallows_ = swallows;
    reregister();
}

void Layer::registerWithTouchDispatcher() {
    if (touchMode_ == TouchMode::OneByOne)
        Dispatcher().addTargetedDelegate(this, touchPriority_, swallows_);
    else
        Dispatcher().addStandardDelegate(this, touchPriority_);
}

// Both delegate kinds are removed because setTouchMode() has already stored the new mode when this
// runs, so touchMode_ does not tell how the layer was registered; an override may also have chosen
// either kind.
void Layer::unregister() {
    if (!registered_) return;
    registered_ = false;
    Dispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    Dispatcher().removeDelegate(static_cast<StandardTouchDelegate*>(this));
}

void Layer::onEnter() {
    // Registers before Node::onEnter() enters the children, so child layers that register on enter
    // come after their parent.
    if (touchEnabled_ && !registered_) {
        registerWithTouchDispatcher();
        registered_ = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    unregister();
    Node::onExit();
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return autoreleased(new LayerColor(color, width, height));
}

LayerColor::LayerColor(const Color4B& color, float width, float height) {
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
}

void LayerColor::draw(RenderContext& ctx, const AffineTransform& nodeToWorld) {
    const Color3B& c = getColor();
    const Size& s = getContentSize();
    ctx.fillRect(nodeToWorld, Rect(0, 0, s.width, s.height), Color4B(c.r, c.g, c.b, getOpacity()));
}

}  // namespace engine
