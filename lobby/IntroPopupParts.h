#pragma once
// Parts shared by the lobby's popups: the click, the dwarf portrait, the
// pink (confirm, tag 1) and yellow (cancel) buttons with their labels, and
// the centred place every popup ends in.

#include <string>

#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "platform/scene/Geometry.h"

namespace engine {
class Node;
class Sprite;
class MenuItemImage;
}  // namespace engine

namespace IntroPopupParts {

using gameshared::SoundOn;
// "btn1.wav" while the sound is on.
void Click();
using gameshared::Text;
// "Dworf_Front.png", anchor (0, 0), at the scale.
engine::Sprite* Portrait(float scale);
// Label in the main font, colour (100, 50, 10), centred on the button.
engine::MenuItemImage* Button(bool confirm, const std::string& label, float size, Intro* target,
                              void (Intro::*fn)(engine::RefObject*));
// Lower-left corner that centres the node at (197, 350).
engine::Vec2 Centred(const engine::Node* panel);
// Moves the node to its centred place in 0.3 s, eased in at rate 2.
void SlideIn(engine::Node* panel);

}  // namespace IntroPopupParts
