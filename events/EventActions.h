#pragma once
// Action builders shared by the magic and the portal events: endless frame
// loops, bobs and wobbles, the named crossing paths, and frame-name lists.

#include <string>
#include <vector>

#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"

namespace events {

// A move by delta over d that adds its steps to wherever the node is, so it
// stacks on other moves instead of pulling the node back to its start.
class NudgeBy : public engine::ActionInterval {
  public:
    static NudgeBy* create(float d, const engine::Vec2& delta);
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

  private:
    NudgeBy(float d, const engine::Vec2& delta) : ActionInterval(d), delta_(delta) {}
    engine::Vec2 delta_, applied_;
};

// An endless frame loop of the files at delay seconds a frame.
engine::Action* FramesForever(const std::vector<std::string>& files, float delay);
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
