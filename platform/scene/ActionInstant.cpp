/*
 * Applies a single change or callback to the target from update, ignoring the progress value, so
 * each call to update performs the effect again. Without a target nothing happens.
 */
#include "platform/scene/Action.h"
#include "platform/scene/ActionSupport.h"

namespace engine {
using namespace action_detail;

// --- instants ---

Place* Place::create(const Vec2& p) {
    return autoreleased(new Place(p));
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

FlipX* FlipX::create(bool flip) {
    return autoreleased(new FlipX(flip));
}
void FlipX::update(float) {
    // Sets the given state and does not toggle it, so repeating the action leaves the node as it
    // is.
    if (target_) target_->setFlipX(flip_);
}

FlipY* FlipY::create(bool flip) {
    return autoreleased(new FlipY(flip));
}
void FlipY::update(float) {
    if (target_) target_->setFlipY(flip_);
}

RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf());
}
void RemoveSelf::update(float) {
    // This runs inside an action's update, and the node may be detached when it returns. Sequence,
    // Spawn and Repeat therefore check target_ and Held before going on.
    if (target_) target_->removeFromParentAndCleanup(true);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return autoreleased(new CallFunc(std::move(fn)));
}
void CallFunc::update(float) {
    // The check on fn_ matters because calling an empty std::function throws.
    if (target_ && fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    return autoreleased(new CallFuncN(std::move(fn)));
}
void CallFuncN::update(float) {
    if (target_ && fn_) fn_(target_);
}

}  // namespace engine
