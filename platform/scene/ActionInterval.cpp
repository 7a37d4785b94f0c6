/*
 * Animates a node's position, opacity, color, scale and rotation from progress t. Starting values
 * are read from the node in startWithTarget, not at creation, so an action that is started again
 * continues from the node's state at that moment. Most updates compute the value from start and
 * change, which replaces whatever else wrote that property. MoveBy, and the jump and curve actions
 * when relative_ is set, add just the difference since their last update and so can share a node.
 */
#include "platform/scene/Action.h"
#include "platform/scene/ActionSupport.h"

namespace engine {
using namespace action_detail;

namespace {
// Moves the node by the change from the last offset to this one and returns
// this one, so relative moves running together add up.
Vec2 AddOffset(Node* target, const Vec2& last, const Vec2& offset) {
    const Vec2& p = target->getPosition();
    // The sum is made in double and rounded to float once, which limits the drift over many small
    // steps. Both coordinates are computed before the node is changed, as p may refer to its live
    // position.
    const double x = static_cast<double>(p.x) + (static_cast<double>(offset.x) - last.x);
    const double y = static_cast<double>(p.y) + (static_cast<double>(offset.y) - last.y);
    target->setPosition(Vec2(static_cast<float>(x), static_cast<float>(y)));
    return offset;
}
}  // namespace

DelayTime* DelayTime::create(float d) {
    return autoreleased(new DelayTime(d));
}

// --- motion ---

MoveTo* MoveTo::create(float d, const Vec2& to) {
    return autoreleased(new MoveTo(d, to));
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    return autoreleased(new MoveBy(d, delta));
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Without this reset, a second run would begin by moving the node back by the whole distance
    // of the first.
    last_ = Vec2();
}

void MoveBy::update(float t) {
    // For a move of 10, t = 0.25 moves the node by 2.5, and t = 0.5 then adds another 2.5.
    if (target_) last_ = AddOffset(target_, last_, by_ * t);
}

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    return autoreleased(new JumpBy(d, delta, height, std::max(0, jumps)));
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    last_ = Vec2();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Each jump is a parabola of the given height (negative: downward).
    double frac = std::fmod(static_cast<double>(t) * jumps_, 1.0);
    if (t >= 1) frac = 0;
    double y = height_ * 4.0 * frac * (1.0 - frac) + delta_.y * t;
    Vec2 offset(delta_.x * t, static_cast<float>(y));
    // Lands exactly on the target offset, free of rounding from the arc.
    if (t >= 1) offset = delta_;
    if (relative_)
        last_ = AddOffset(target_, last_, offset);
    else
        target_->setPosition(start_ + offset);
}

JumpTo* JumpTo::create(float d, const Vec2& to, float height, int jumps) {
    return autoreleased(new JumpTo(d, to, height, std::max(0, jumps)));
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs start_, so the base call has to come first. This turns the fixed destination into the
    // offset that JumpBy::update works with.
    delta_ = to_ - start_;
}

namespace {
// One axis of a cubic curve that starts at a and ends at d, pulled towards b and c. The four
// weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
float Bezier(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    return autoreleased(new BezierBy(d, c));
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    last_ = Vec2();
}

void BezierBy::update(float t) {
    if (!target_) return;
    const BezierConfig& c = config_;
    Vec2 offset = c.endPosition;
    if (t < 1)
        offset = Vec2(Bezier(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t),
                      Bezier(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t));
    if (relative_)
        last_ = AddOffset(target_, last_, offset);
    else
        target_->setPosition(start_ + offset);
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
    return autoreleased(new BezierTo(d, c));
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // The absolute points stay untouched in to_, so each start can derive fresh offsets from the
    // node's current position.
    config_.controlPoint_1 = to_.controlPoint_1 - start_;
    config_.controlPoint_2 = to_.controlPoint_2 - start_;
    config_.endPosition = to_.endPosition - start_;
}

// --- look ---

FadeTo* FadeTo::create(float d, std::uint8_t opacity) {
    return autoreleased(new FadeTo(d, opacity));
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    // Halfway from 0 to 255 is 127.5, which ToByte rounds to 128.
    if (target_) target_->setOpacity(ToByte(from_ + (static_cast<double>(to_) - from_) * t));
}

FadeIn* FadeIn::create(float d) {
    return autoreleased(new FadeIn(d));
}

void FadeIn::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    // Overrides the opacity just read, so the fade begins at 0 even on a visible node. The node
    // itself changes at the first update.
    from_ = 0;
}

FadeOut* FadeOut::create(float d) {
    return autoreleased(new FadeOut(d));
}

TintTo* TintTo::create(float d, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return autoreleased(new TintTo(d, Color3B(r, g, b)));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(ToByte(Lerp(from_.r, to_.r, t)), ToByte(Lerp(from_.g, to_.g, t)),
                              ToByte(Lerp(from_.b, to_.b, t))));
}

TintBy* TintBy::create(float d, short dr, short dg, short db) {
    return autoreleased(new TintBy(d, dr, dg, db));
}

// The start color is kept apart from the result, so clamping in update does not feed back. A
// channel at 250 with a change of 20 shows 255 at the end, not a wrapped value.
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& c = target->getColor();
    fromR_ = c.r;
    fromG_ = c.g;
    fromB_ = c.b;
}

void TintBy::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(ToByte(fromR_ + dr_ * static_cast<double>(t)),
                              ToByte(fromG_ + dg_ * static_cast<double>(t)),
                              ToByte(fromB_ + db_ * static_cast<double>(t))));
}

ScaleTo* ScaleTo::create(float d, float s) {
    return autoreleased(new ScaleTo(d, s, s));
}
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    return autoreleased(new ScaleTo(d, sx, sy));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float d, float s) {
    return autoreleased(new ScaleBy(d, s, s));
}
ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    return autoreleased(new ScaleBy(d, sx, sy));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Replaces the change set by ScaleTo with one relative to the current scale. From 2 with a
    // factor of 3, the change is 4 and the end is 6.
    deltaX_ = startX_ * byX_ - startX_;
    deltaY_ = startY_ * byY_ - startY_;
}

RotateTo* RotateTo::create(float d, float deg) {
    return autoreleased(new RotateTo(d, deg));
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The short way round.
    from_ = std::fmod(target->getRotation(), 360.0f);
    // From 350 to 10 the remainder is -340, which becomes +20, so the node turns forward to 370,
    // the same angle as 10. A difference of exactly 180 keeps its sign.
    delta_ = std::fmod(to_ - from_, 360.0f);
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(from_ + delta_ * t);
}

RotateBy* RotateBy::create(float d, float deg) {
    return autoreleased(new RotateBy(d, deg));
}

// Keeps the angle unreduced, unlike RotateTo, so a change of 720 makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(from_ + by_ * t);
}

}  // namespace engine
