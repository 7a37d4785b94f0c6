/*
 * Changes the pace of a wrapped action, which the wrapper retains and drives with its own start
 * and stop. Speed scales the seconds passed to step, so it also fits actions without a fixed
 * length. The easing classes keep the inner duration and bend the progress value instead, through
 * the ease function of each subclass.
 */
#include "platform/scene/Action.h"
#include "platform/scene/ActionSupport.h"

namespace engine {
using namespace action_detail;

// --- Speed ---

Speed* Speed::create(Action* action, float speed) {
    if (!action) return nullptr;
    return autoreleased(new Speed(action, speed));
}

Speed::Speed(Action* action, float speed) : inner_(Retained(action)), speed_(std::max(0.0f, speed)) {}
Speed::~Speed() {
    inner_->release();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

void Speed::step(float dt) {
    if (!target_) return;
    // A speed of 0 or less freezes the inner action; time does not run backwards.
    inner_->step(dt * std::max(0.0f, speed_));
}

bool Speed::isDone() const {
    return inner_->isDone();
}

// --- easing ---

ActionEase::ActionEase(ActionInterval* inner, float rate)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(Retained(inner)), rate_(rate) {}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The end skips the curve so that the inner action gets exactly 1. Negative progress is
    // clamped because pow of a negative base with a fractional exponent is NaN.
    if (target_ && inner_) inner_->update(t >= 1 ? 1.0f : ease(std::max(0.0f, t)));
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) {
    return inner ? autoreleased(new EaseIn(inner, rate)) : nullptr;
}
float EaseIn::ease(float t) const {
    return std::pow(t, rate_);
}

EaseOut* EaseOut::create(ActionInterval* inner, float rate) {
    return inner ? autoreleased(new EaseOut(inner, rate)) : nullptr;
}
// The inverse curve of EaseIn: with rate 2, t = 0.25 gives 0.5. A rate of 0 or less falls back to
// linear, which avoids dividing by zero.
float EaseOut::ease(float t) const {
    return rate_ > 0 ? std::pow(t, 1.0f / rate_) : t;
}

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) {
    return inner ? autoreleased(new EaseInOut(inner, rate)) : nullptr;
}
// Two mirrored halves that meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float EaseInOut::ease(float t) const {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate_);
    return 1.0f - 0.5f * std::pow(2 - t, rate_);
}

}  // namespace engine
