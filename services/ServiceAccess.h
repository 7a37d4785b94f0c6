#pragma once
// The records and managers of the game state that the online services read
// and change, reached through one place. Every accessor answers nullptr when
// the manager or its record has not been set up yet.

#include <string>

class AdData;
class CrossPromoteData;
class EnergyData;
class GameHelper;
class GameHelperData;
class HeroData;
class MoneyData;
class SocialData;
class StageData;
class DataInterface;

namespace ServiceAccess {

MoneyData* Money();
StageData* Stage();
EnergyData* Energy();
GameHelper* Helper();  // the game helper singleton (created on first use)
GameHelperData* HelperData();
SocialData* Social();
AdData* Ad();

// The record saved under one of the thirteen save keys, as its manager
// holds it; nullptr for another key or a record not set up.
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
