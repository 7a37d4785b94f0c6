// The battle layer is not built yet: without it there is nothing to pause,
// tell or count, and no battle has started.

#include "progression/PanelBattle.h"

namespace panel::battle {

void PauseAll(const MainBtnLayer*) {}
void ResumeAll(const MainBtnLayer*) {}
void ShowPopup(const MainBtnLayer*, const std::string&) {}
void OpenPause(const MainBtnLayer*) {}
void UpdateCounter(const MainBtnLayer*) {}
void MakeHPMP(const MainBtnLayer*) {}
void CreateStory(const MainBtnLayer*, const std::string&, int) {}
bool Started(const MainBtnLayer*) { return false; }
bool Paused(const MainBtnLayer*) { return false; }
bool EnemiesHere(const MainBtnLayer*) { return false; }

}  // namespace panel::battle
