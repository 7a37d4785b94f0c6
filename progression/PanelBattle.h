#pragma once
// The main button layer's calls into the battle layer that holds it (its
// parent when GameHelper::nSceneId is SCENE_BATTLE). Each does nothing when
// the layer has no battle parent.

#include <string>

class MainBtnLayer;

namespace panel::battle {

void PauseAll(const MainBtnLayer* layer);
void ResumeAll(const MainBtnLayer* layer);
void ShowPopup(const MainBtnLayer* layer, const std::string& text);
void OpenPause(const MainBtnLayer* layer);
void UpdateCounter(const MainBtnLayer* layer);
void MakeHPMP(const MainBtnLayer* layer);
void CreateStory(const MainBtnLayer* layer, const std::string& type, int page);
// The battle's timers have started.
bool Started(const MainBtnLayer* layer);
bool Paused(const MainBtnLayer* layer);
// Enough enemies on the field for a skill cast.
bool EnemiesHere(const MainBtnLayer* layer);

}  // namespace panel::battle
