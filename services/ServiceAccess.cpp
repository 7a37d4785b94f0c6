// The game-state records, rules and lobby calls used by the online services.

#include "services/ServiceAccess.h"

#include "platform/core/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "services/AdManager.h"
#include "services/CrossPromoteManager.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/Constants.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"
#include "state/rules/HeroSkillManager.h"
#include "state/rules/InvestManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/LevelManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace records {

// Gives the online services one place to reach the game's records, rules and lobby. Records are
// fetched through their managers, by type or by save key, and the other calls pass on to the
// managers or to GameApp. The lobby is reached the other way round: it registers two function
// pointers here, and the services call through them without depending on lobby code.
SocialData* Social() {
    return Loaded(&SocialManager::pSocialData);
}
AdData* Ad() {
    return Loaded(&AdManager::pAdData);
}
CrossPromoteData* CrossPromote() {
    return Loaded(&CrossPromoteManager::pCrossPromoteData);
}

}  // namespace records

namespace ServiceAccess {

// Maps each of the thirteen save keys to its record. An unknown key gives nullptr, so callers must
// check, and a new record needs a line here to be found by key.
DataInterface* RecordForKey(const std::string& key) {
    if (key == DATA_KEY_ENERGY) return records::Energy();
    if (key == DATA_KEY_MONEY) return records::Money();
    if (key == DATA_KEY_SOCIAL) return records::Social();
    if (key == DATA_KEY_LEVEL) return records::Level();
    if (key == DATA_KEY_GAME_HELPER) return records::HelperData();
    if (key == DATA_KEY_AD) return records::Ad();
    if (key == DATA_KEY_CROSS_PROMOTE) return records::CrossPromote();
    if (key == DATA_KEY_HERO) return records::Hero();
    if (key == DATA_KEY_HERO_SKILL) return records::HeroSkill();
    if (key == DATA_KEY_INVEST) return records::Invest();
    if (key == DATA_KEY_STAGE) return records::Stage();
    if (key == DATA_KEY_WIZARD) return records::Wizard();
    if (key == DATA_KEY_KNIGHT) return records::Knight();
    return nullptr;
}

// Gives 0 when the hero record or the item is absent, and the progress upload then sends level=0.
int HeroAttackLevel() {
    HeroManager* heroes = HeroManager::CreateInstance();
    if (!heroes->pHeroData) return 0;
    HeroItem* item = heroes->GetHeroDataItem(HERO_DATA_M_ATK);
    return item ? item->Level : 0;
}

void AdjustEnergy() {
    EnergyManager* energy = EnergyManager::CreateInstance();
    if (energy->pEnergyData) energy->AdjustEnergy();
}

void SetDailyGiftFlag() {
    records::Helper()->SetDailyGiftFlag();
}

void InitMangerAll() {
    GameApp::InitMangerAll();
}
void SaveDataAll() {
    GameApp::SaveDataAll();
}

namespace {
// Both pointers stay null until they are set, and setting nullptr removes a hook again.
void (*gGemCounterRefresh)() = nullptr;
bool (*gLobbyNotice)(const std::string&) = nullptr;
}  // namespace

void SetGemCounterRefresh(void (*refresh)()) {
    gGemCounterRefresh = refresh;
}
void SetLobbyNotice(bool (*notice)(const std::string& text)) {
    gLobbyNotice = notice;
}

void RefreshGemCounter() {
    if (gGemCounterRefresh) gGemCounterRefresh();
}

void OpenFreshLobby() {
    engine::Scene* lobby = GameApp::NewLobbyScene();
    // When no lobby scene could be made, the current scene stays.
    if (lobby) engine::Director::getInstance()->replaceScene(lobby);
}

void ShowNotice(const std::string& text) {
    // The hook returns true when it has taken the notice. With no hook, or on false, the text goes
    // to a message box, so it is not lost outside the lobby.
    if (gLobbyNotice && gLobbyNotice(text)) return;
    engine::MessageBox(text, Commons::GetStringFromKey("notice", "notice"));
}

bool SoundOn() {
    return records::HelperData()->bSound;
}

}  // namespace ServiceAccess
