/*
 * Builds the frame-animation, speed and clean-up actions that battle nodes run, with LoopFrames
 * repeating what Frames makes.
 */
#include "battle/BattleActions.h"

#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "platform/visuals/Animation.h"

namespace battle {

engine::ActionInterval* Frames(const std::vector<std::string>& files, float delay) {
    return engine::Animate::create(engine::Animation::createWithFileNames(files, delay));
}

std::vector<std::string> WalkFrameNames(const std::string& prefix) {
    // The middle frame comes back last, so a loop runs 01, 02, 03, 02, 01 and swings back without
    // a jump.
    return {prefix + "_01.png", prefix + "_02.png", prefix + "_03.png", prefix + "_02.png"};
}

engine::Action* LoopFrames(const std::vector<std::string>& files, float delay) {
    engine::ActionInterval* anim = Frames(files, delay);
    // A null animation is passed on to the caller, who must check before running it.
    if (!anim) return nullptr;
    anim->setTag(SpeedActionTag);
    return engine::RepeatForever::create(anim);
}

engine::Action* SpeedWrap(engine::Action* action, float speed) {
    engine::Action* wrapped = engine::Speed::create(action, speed);
    wrapped->setTag(SpeedActionTag);
    return wrapped;
}

engine::FiniteTimeAction* CallObjctMoveFinished(Game* game) {
    // The raw game pointer is captured, so the battle must outlive the action.
    return engine::CallFuncN::create([game](engine::Node* n) { game->ObjctMoveFinished(n); });
}

}  // namespace battle
