#pragma once
// The records of the online services' managers, reached as every record is
// (state/rules/RecordAccess.h: made and loaded on first use), and the rules
// of the game state and the screen calls the services use.

#include <string>

class AdData;
class CrossPromoteData;
class SocialData;
class DataInterface;

namespace records {

SocialData* Social();
AdData* Ad();
CrossPromoteData* CrossPromote();

}  // namespace records

namespace ServiceAccess {

// The record saved under one of the thirteen save keys; nullptr for another
// key.
DataInterface* RecordForKey(const std::string& key);

// The "Level" of the hero's melee-attack stat; 0 when absent.
int HeroAttackLevel();

// Rules of the game state used by the services.
void AdjustEnergy();
void SetDailyGiftFlag();
// Every manager set up again (launch set-up) and every record saved.
void InitMangerAll();
void SaveDataAll();

// The running scene's top bar redraws its gem counter.
void RefreshGemCounter();
// A fresh lobby (GameApp::NewLobbyScene) replaces the running scene.
void OpenFreshLobby();
// The lobby's notice popup with the text; the engine's message box when no
// lobby is showing.
void ShowNotice(const std::string& text);

// The screens register what the services ask of them (the top bar its gem
// counter, the lobby its notice popup, which answers false when no lobby is
// running); the services never include a screen.
void SetGemCounterRefresh(void (*refresh)());
void SetLobbyNotice(bool (*notice)(const std::string& text));

// Sound effects play only while GameHelperData "bSound" is set.
bool SoundOn();

}  // namespace ServiceAccess
