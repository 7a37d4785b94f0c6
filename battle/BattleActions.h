#pragma once
// Action builders shared by the battle's theme files.

#include <string>
#include <vector>

#include "platform/scene/Action.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class Game;

namespace battle {

// A frame animation of the files at the given frame time, once.
engine::ActionInterval* Frames(const std::vector<std::string>& files, float delay);
// prefix + "_01.png", "_02.png", "_03.png", "_02.png".
std::vector<std::string> WalkFrameNames(const std::string& prefix);
// Loops the frames forever; the inner animation carries SpeedActionTag, the
// loop none.
engine::Action* LoopFrames(const std::vector<std::string>& files, float delay);
// Wraps an action in a Speed at the factor, tagged SpeedActionTag.
engine::Action* SpeedWrap(engine::Action* action, float speed);
// A call of Game::ObjctMoveFinished on the running node.
engine::FiniteTimeAction* CallObjctMoveFinished(Game* game);

}  // namespace battle
