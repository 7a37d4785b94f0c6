/*
 * Passes requests from the button layer up to the Game that holds it, so callers need not know the
 * battle type. Each function looks the Game up afresh through one shared helper and keeps no
 * pointer between calls. Without a battle, commands do nothing and questions are answered with
 * false.
 */
#include "progression/PanelBattle.h"

#include "battle/Game.h"
#include "progression/MainBtnLayer.h"
#include "state/GameHelper.h"

namespace panel::battle {

namespace {

// The scene id is checked before the parent is cast. dynamic_cast also yields null for a missing
// parent or one of another type, so callers need a single null test.
Game* Battle(const MainBtnLayer* layer) {
    if (!layer || records::Helper()->nSceneId != SCENE_BATTLE) return nullptr;
    return dynamic_cast<Game*>(layer->getParent());
}

}  // namespace

void PauseAll(const MainBtnLayer* layer) {
    if (Game* g = Battle(layer)) g->GamePauseAll();
}
void ResumeAll(const MainBtnLayer* layer) {
    if (Game* g = Battle(layer)) g->GameResumeAll();
}
void ShowPopup(const MainBtnLayer* layer, const std::string& text) {
    if (Game* g = Battle(layer)) g->ShowPopup(text);
}
void OpenPause(const MainBtnLayer* layer) {
    if (Game* g = Battle(layer)) g->OpenPause();
}
void UpdateCounter(const MainBtnLayer* layer) {
    if (Game* g = Battle(layer)) g->UpdateCounter();
}
void MakeHPMP(const MainBtnLayer* layer) {
    if (Game* g = Battle(layer)) g->MakeHPMP();
}
void CreateStory(const MainBtnLayer* layer, const std::string& type, int page) {
    if (Game* g = Battle(layer)) g->CreateStory(type, page);
}
bool Started(const MainBtnLayer* layer) {
    Game* g = Battle(layer);
    return g && g->GetStartGameFlag();
}
// False can mean either a running battle or no battle at all, so it does not prove that play is
// going on.
bool Paused(const MainBtnLayer* layer) {
    Game* g = Battle(layer);
    return g && g->bPause;
}
bool EnemiesHere(const MainBtnLayer* layer) {
    Game* g = Battle(layer);
    return g && g->IsZmobieHere();
}

}  // namespace panel::battle
