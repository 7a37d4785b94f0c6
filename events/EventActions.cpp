/*
 * Moves written as offsets from a starting point, and the loops and crossing paths put together
 * from them. A running move asks offsetAt for its whole offset so far and adds to the node only
 * what it has not added yet, so several moves can act on one node at once. The moves to a point
 * work out their delta when they start and then run as moves by that delta. The builders at the
 * end only assemble actions; nothing moves until a caller runs the result on a node.
 */
#include "events/EventActions.h"

#include <cmath>
#include <cstdio>

using namespace engine;

namespace events {

void StackedMove::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The same action starts again on each round of a RepeatForever. An offset left over from the
    // last round would be subtracted in the first update and throw the node back.
    applied_ = Vec2(0, 0);
}

void StackedMove::update(float t) {
    if (!target_) return;
    const Vec2 now = offsetAt(t);
    // Only the new part of the offset is added. With a delta of (10, 0), updates at t 0.5 and 1
    // add 5 each; if another action shifts the node by 3 in between, it ends 13 further on.
    target_->setPosition(target_->getPosition() + (now - applied_));
    applied_ = now;
}

NudgeBy* NudgeBy::create(float d, const Vec2& delta) {
    return autoreleased(new NudgeBy(d, delta));
}

NudgeTo* NudgeTo::create(float d, const Vec2& to) {
    return autoreleased(new NudgeTo(d, to));
}

void NudgeTo::startWithTarget(Node* target) {
    NudgeBy::startWithTarget(target);
    // Measured at the start, not at creation, so inside a sequence the way begins where the
    // earlier steps left the node. Another move running beside this one shifts the end point by
    // its own amount.
    delta_ = to_ - target->getPosition();
}

HopBy* HopBy::create(float d, const Vec2& delta, float h, int n) {
    // A negative count becomes 0, and with 0 jumps the arc term vanishes and a straight move is
    // left.
    return autoreleased(new HopBy(d, delta, h, n < 0 ? 0 : n));
}

Vec2 HopBy::offsetAt(float t) const {
    // The fraction is the place within the current jump, and 4 * frac * (1 - frac) peaks at 1.
    // With two jumps, t 0.25 gives frac 0.5 and the full height; t 0.5 gives frac 0, back on the
    // line.
    double frac = std::fmod(static_cast<double>(t) * n_, 1.0);
    // A whole number of jumps already gives 0 at t 1; for t beyond 1 this keeps a further arc from
    // starting.
    if (t >= 1) frac = 0;
    const double y = h_ * 4.0 * frac * (1.0 - frac) + delta_.y * t;
    return Vec2(delta_.x * t, static_cast<float>(y));
}

HopTo* HopTo::create(float d, const Vec2& to, float h, int n) {
    return autoreleased(new HopTo(d, to, h, n < 0 ? 0 : n));
}

void HopTo::startWithTarget(Node* target) {
    HopBy::startWithTarget(target);
    delta_ = to_ - target->getPosition();
}

FiniteTimeAction* FramesOnce(const std::vector<std::string>& files, float delay) {
    return Animate::create(Animation::createWithFileNames(files, delay));
}

Action* Bob(float h, float t) {
    return RepeatForever::create(
        Sequence::create({NudgeBy::create(t, Vec2(0, h)), NudgeBy::create(t, Vec2(0, -h))}));
}

Action* BobUpTwice(float h, float t) {
    return RepeatForever::create(
        Sequence::create({NudgeBy::create(t, Vec2(0, h)), NudgeBy::create(t, Vec2(0, h))}));
}

Action* Wobble() {
    // Each group of four moves draws a small square and sums to zero, so the node does not drift
    // however often the 2.4 s loop repeats.
    std::vector<FiniteTimeAction*> steps;
    for (int i = 0; i < 3; ++i) {
        steps.push_back(NudgeBy::create(0.2f, Vec2(5, 0)));
        steps.push_back(NudgeBy::create(0.2f, Vec2(0, -5)));
        steps.push_back(NudgeBy::create(0.2f, Vec2(-5, 0)));
        steps.push_back(NudgeBy::create(0.2f, Vec2(0, 5)));
    }
    return RepeatForever::create(Sequence::create(steps));
}

FiniteTimeAction* FadeInMoveTo(float f, const Vec2& p, float d) {
    // The spawn lasts as long as its longer part: with f 0.1 and d 0.5 the figure is fully visible
    // long before it arrives.
    return Spawn::create({FadeIn::create(f), NudgeTo::create(d, p)});
}

FiniteTimeAction* StrollPath(float x) {
    // x is the time of the last leg, not a coordinate. The legs add up to 230 - 130 + 788 = 888 to
    // the right in 4 + x seconds.
    return Sequence::create({DelayTime::create(0.5f), NudgeBy::create(2.5f, Vec2(230, 0)),
                             FlipX::create(true), NudgeBy::create(1.0f, Vec2(-130, 0)), FlipX::create(false),
                             NudgeBy::create(x, Vec2(788, 0))});
}

FiniteTimeAction* RunPath(float d, float e, float y, float figureWidth) {
    // d and e are the times of the run and of the way back. A figure 60 wide turns at x 334, with
    // its right edge at 394, returns to 134 and leaves for 922.
    return Sequence::create({FadeInMoveTo(0.1f, Vec2(50, y), 0.5f),
                             NudgeTo::create(d, Vec2(394 - figureWidth, y)), FlipX::create(true),
                             NudgeBy::create(e, Vec2(-200, 0)), FlipX::create(false), DelayTime::create(0.5f),
                             NudgeBy::create(6.0f, Vec2(788, 10))});
}

FiniteTimeAction* DashPath(float x, float y, float wait, float t, float h, int n) {
    // The casts give both branches one type; the compiler does not look for a common base of two
    // different pointer types.
    FiniteTimeAction* exit = n > 0 ? static_cast<FiniteTimeAction*>(HopBy::create(t, Vec2(788, 10), h, n))
                                   : static_cast<FiniteTimeAction*>(NudgeBy::create(t, Vec2(788, 10)));
    return Sequence::create({FadeInMoveTo(0.1f, Vec2(x, y), 0.1f), DelayTime::create(wait), exit});
}

FiniteTimeAction* HopPath() {
    return Sequence::create({DelayTime::create(0.5f), HopBy::create(1.0f, Vec2(50, 0), 50, 1),
                             NudgeBy::create(3.0f, Vec2(788, 0))});
}

FiniteTimeAction* ZigzagPath() {
    // The legs add up to 988 to the right in 5.5 s, the two delays included.
    return Sequence::create({DelayTime::create(0.5f), NudgeBy::create(0.5f, Vec2(230, 0)),
                             FlipX::create(true), NudgeBy::create(0.5f, Vec2(-130, 0)), FlipX::create(false),
                             DelayTime::create(1.0f), NudgeBy::create(1.0f, Vec2(200, 0)),
                             FlipX::create(true), NudgeBy::create(1.0f, Vec2(-100, 0)), FlipX::create(false),
                             NudgeBy::create(1.0f, Vec2(788, 0))});
}

std::vector<std::string> FrameRange(const std::string& prefix, int from, int to, const std::string& suffix,
                                    int width) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
        char buf[32];
        // The width comes from the argument: 7 with width 2 gives "07", with width 0 just "7".
        // Numbers longer than the width are not cut.
        std::snprintf(buf, sizeof buf, "%0*d", width, i);
        out.push_back(prefix + buf + suffix);
    }
    return out;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace events
