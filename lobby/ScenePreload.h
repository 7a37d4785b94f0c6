#pragma once
// What each scene will show, decoded on the loader threads before it shows:
// the lobby's list, the panels and popups both scenes open, and the frames
// of the heroes' selected forms. Each scene asks again at its set-up, so what
// both scenes show stays decoded across the switches.

#include <string>
#include <vector>

namespace scenepreload {

// The walk, attack, hit and heal frames and effects of the selected knight
// and wizard forms (names without art are skipped by the loaders).
std::vector<std::string> HeroFrames();
// The panels, popups and the pause panel both scenes show.
void Shared();
// The lobby's images, Shared() and the heroes' frames.
void Lobby();

}  // namespace scenepreload
