#pragma once
// Action builders shared by the magic and the portal events: endless frame
// loops, bobs and wobbles, the named crossing paths, and frame-name lists.

#include <string>
#include <vector>

#include "lobby/GameShared.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"

namespace events {

// Moves that add their steps to wherever the node is, so that a bob or a
// wobble running beside a path stacks on it instead of being overwritten
// (or pulling the node back to where that move began).
class StackedMove : public engine::ActionInterval {
  public:
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

  protected:
    explicit StackedMove(float d) : ActionInterval(d) {}
    // Offset from the start at time t (0..1).
    virtual engine::Vec2 offsetAt(float t) const = 0;
    engine::Vec2 applied_;
};

// By delta in d.
class NudgeBy : public StackedMove {
  public:
    static NudgeBy* create(float d, const engine::Vec2& delta);

  protected:
    NudgeBy(float d, const engine::Vec2& delta) : StackedMove(d), delta_(delta) {}
    engine::Vec2 offsetAt(float t) const override { return delta_ * t; }
    engine::Vec2 delta_;
};

// To a point in d (the way there is fixed when it starts).
class NudgeTo : public NudgeBy {
  public:
    static NudgeTo* create(float d, const engine::Vec2& to);
    void startWithTarget(engine::Node* target) override;

  private:
    NudgeTo(float d, const engine::Vec2& to) : NudgeBy(d, engine::Vec2()), to_(to) {}
    engine::Vec2 to_;
};

// Jumps by delta in d: n parabolas of height h (negative: downward).
class HopBy : public StackedMove {
  public:
    static HopBy* create(float d, const engine::Vec2& delta, float h, int n);

  protected:
    HopBy(float d, const engine::Vec2& delta, float h, int n) : StackedMove(d), delta_(delta), h_(h), n_(n) {}
    engine::Vec2 offsetAt(float t) const override;
    engine::Vec2 delta_;
    float h_;
    int n_;
};

// Jumps to a point.
class HopTo : public HopBy {
  public:
    static HopTo* create(float d, const engine::Vec2& to, float h, int n);
    void startWithTarget(engine::Node* target) override;

  private:
    HopTo(float d, const engine::Vec2& to, float h, int n) : HopBy(d, engine::Vec2(), h, n), to_(to) {}
    engine::Vec2 to_;
};

using gameshared::FramesForever;
// The files played once at delay seconds a frame.
engine::FiniteTimeAction* FramesOnce(const std::vector<std::string>& files, float delay);

// Forever: by (0, +h) in t, then by (0, -h) in t (stacking nudges).
engine::Action* Bob(float h, float t);
// Forever: two moves up by (0, h) in t each (rises 2h each 2t).
engine::Action* BobUpTwice(float h, float t);
// Forever: twelve 0.2 s moves by (+5, 0), (0, -5), (-5, 0), (0, +5), three times.
engine::Action* Wobble();

// Fade in over f while moving to p in d.
engine::FiniteTimeAction* FadeInMoveTo(float f, const engine::Vec2& p, float d);

// Named crossing paths of the helper figures (without their end call).
engine::FiniteTimeAction* StrollPath(float x);
engine::FiniteTimeAction* RunPath(float d, float e, float y, float figureWidth);
// Exit of a dash: a move by (788, 10) in t, or a jump by (788, 10) in t with
// height h and n jumps when n > 0.
engine::FiniteTimeAction* DashPath(float x, float y, float wait, float t, float h = 0, int n = 0);
engine::FiniteTimeAction* HopPath();
engine::FiniteTimeAction* ZigzagPath();

// prefix + i + suffix for i = from..to; width pads i with zeros.
std::vector<std::string> FrameRange(const std::string& prefix, int from, int to, const std::string& suffix,
                                    int width = 0);
// Concatenation of frame lists.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts);

}  // namespace events
