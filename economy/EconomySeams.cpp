// Stand-ins for economy operations that are not built yet. Each does only
// what it can; the real body replaces it.

#include "lobby/GameHelper.h"
#include "progression/MainBtnLayer.h"
#include "state/records/GameHelperData.h"

// Reward-video countdown: counts the second; the shop's label is not built yet.
void MainBtnLayer::UpdateTimerForReward() {
    GameHelper* helper = GameHelper::CreateInstance();
    GameHelperData* data = helper->pGameHelperData;
    if (!data || !data->bRewardStart) return;
    if (VideoRewardItem* item = helper->GetNowRewardVideoItem(data->nNowVRID)) item->nPastTime += 1;
}
