#pragma once
// What the main button layer's panels share: the records they read and pay
// from, the sounds, the host texts and fonts, and the calls into the scene
// that holds the layer (the lobby or the battle).

#include <string>

#include "lobby/GameShared.h"

class EnergyData;
class GameHelper;
class GameHelperData;
class HeroManager;
class HeroSkillManager;
class InvestData;
class Intro;
class KnightData;
class MainBtnLayer;
class MoneyData;
class StageData;
class WizardData;

namespace panel {

// The records in use, each through its accessor (records::, made and loaded
// on first use).
struct Records {
    MoneyData* money = nullptr;
    StageData* stage = nullptr;
    EnergyData* energy = nullptr;
    GameHelperData* helper = nullptr;
    KnightData* knight = nullptr;
    WizardData* wizard = nullptr;
    HeroManager* heroes = nullptr;
    HeroSkillManager* skills = nullptr;
    InvestData* invest = nullptr;
    // Money, floor, energy and the helper record are there.
    bool ok() const { return money && stage && energy && helper; }
    static Records Get();
};

bool InLobby();

using gameshared::SoundOn;
// Plays the effect when "bSound" is set.
inline void Sound(const char* file) {
    gameshared::PlayEffect(file);
}
// Plays the effect whatever "bSound" says.
void SoundAlways(const char* file);

using gameshared::Text;

// "%.0lf" with a comma before every group of three digits.
std::string Commas(double value);

// A price as the player sees it and pays it: the whole number "%.0lf" shows
// (to the nearest, halves to even), so the check and the charge use what the
// label says.
double WholePrice(double price);

// The scene holding the layer.
Intro* Lobby(const MainBtnLayer* layer);

// Scene calls, each to the lobby or the battle by GameHelper::nSceneId.
void PauseScene(const MainBtnLayer* layer);
void ResumeScene(const MainBtnLayer* layer);
void Notice(const MainBtnLayer* layer, const std::string& text);
// Short of gems: the not-enough-gems popup, then the jewel guide (lobby).
void NeedGems(const MainBtnLayer* layer);
// The top bar's counters.
void RefreshCash();
void RefreshCoin();

}  // namespace panel
