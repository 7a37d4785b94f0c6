// TopLayer: the one-second control tick and the mine-gold timer.

#include "battle/Game.h"
#include "economy/MineRules.h"
#include "lobby/GameShared.h"
#include "lobby/TopLayer.h"
#include "platform/core/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Saturate.h"
#include "progression/MainBtnLayer.h"
#include "services/AdManager.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"
#include "state/rules/StageManager.h"

namespace {

using records::HelperData;

// One tick of the offer wall: a result fetched on the last tick is granted,
// else the host is asked for a new one.
void OfferWallTick() {
    SocialManager* social = SocialManager::CreateInstance();
    if (!social->bQuestResultPending) {
        std::string answer = Commons::CallHostText("GetQuestResult", "()Ljava/lang/String;", {}, "");
        if (answer != NOTHING_DATA) {
            social->bQuestResultPending = true;
            social->strQuestResult = answer;
        }
        return;
    }
    const int gems = Commons::StringToInt(social->strQuestResult);
    MoneyData* money = records::Money();
    if (gems >= 1 && money) {
        money->nCash = engine::SaturatingAdd(money->nCash, gems);
        // Stored before the host is told the result was taken, so the gems
        // outlive a crash between the two.
        money->SaveData();
        gameshared::PlayEffectFull("area_pass.mp3");
        GameHelper* helper = records::Helper();
        if (helper->pTopLayer) helper->pTopLayer->UpdateCash();
        engine::MessageBox(Commons::FormatText(Commons::GetStringFromKey("get_metaps", "get_metaps"), gems),
                           Commons::GetStringFromKey("notice", "notice"));
    }
    Commons::CallHostVoid("DoneQuestResult", "()V", {});
    social->bQuestResultPending = false;
    social->strQuestResult = NOTHING_DATA;
}

}  // namespace

void TopLayer::controll_time(float) {
    // 1. Chest clock.
    EnergyManager* energy = EnergyManager::pEnergyManagerInstance_;
    if (energy && energy->ControllEnergy(1.0f))
        UpdateEnergy();
    else
        UpdateTime();

    GameHelper* helper = records::Helper();
    // 2. In battle: the UFO event shrinks the enemies not yet shrunk.
    if (helper->nSceneId == SCENE_BATTLE) TickBattle();

    // 3. Reward-video countdown.
    if (helper->pMainBtnLayer) helper->pMainBtnLayer->UpdateTimerForReward();
    // 4. Cloud download, 5. rewarded video.
    SocialManager::CreateInstance()->CheckLoadDataForCloud();
    AdManager::CreateInstance()->CheckVideoReward();
    // 6. Offer wall.
    OfferWallTick();
}

void TopLayer::TickBattle() {
    Game* game = dynamic_cast<Game*>(getParent());
    if (game && game->IsUFO_Mode()) game->ChangeEnemySize(0.6f);
}

void TopLayer::AutoMineGold(float) {
    GameHelperData* data = HelperData();
    StageManager* stages = StageManager::pStageManagerInstance_;
    StageData* stage = stages ? stages->pStageData : nullptr;
    if (!data || !stage) return;
    data->nMineG = MineAfterTick(data->nMineG, MineYield(data->nDfG, stage->nNowB), data->nMaxMineG);
}
