/*
 * Keeps one lazily made helper and works on the record bound to it. HelperData binds a missing
 * record before returning it, while the methods read the pointer as it is and fall back or return
 * early when it is null. Changes stay in memory here: none of these methods writes the record to
 * the store.
 */
#include "state/GameHelper.h"

#include "platform/core/Saturate.h"
#include "platform/visuals/Animation.h"
#include "state/Commons.h"
#include "state/records/DataInterface.h"
#include "state/records/GameHelperData.h"
#include "state/records/WizardData.h"
#include "state/rules/WizardManager.h"

GameHelper* GameHelper::pGameHelperInstance_ = nullptr;

GameHelper* GameHelper::CreateInstance() {
    if (!pGameHelperInstance_) pGameHelperInstance_ = new GameHelper();
    return pGameHelperInstance_;
}

namespace records {

GameHelper* Helper() {
    return GameHelper::CreateInstance();
}

GameHelperData* HelperData() {
    GameHelper* h = Helper();
    // A record already given by the launch set-up is kept, because binding runs only while the
    // pointer is null.
    if (!h->pGameHelperData) BindRecord(h->pGameHelperData, static_cast<GameHelperData*>(nullptr));
    return h->pGameHelperData;
}

}  // namespace records

int GameHelper::GetNextRewardVideoId() {
    GameHelperData* data = pGameHelperData;
    if (!data) return 1;
    const int count = data->arVideoRewardList ? static_cast<int>(data->arVideoRewardList->count()) : 0;
    const int id = data->nNowVRID;
    // With five items, 3 gives 4 and 5 wraps to 1. The stored id is not advanced here, so repeated
    // calls give the same answer until other code changes it.
    if (id > 0) return count >= id + 1 ? id + 1 : 1;
    data->nNowVRID = 1;
    return count >= 2 ? 2 : 1;
}

VideoRewardItem* GameHelper::GetNowRewardVideoItem(int id) {
    GameHelperData* data = pGameHelperData;
    if (!data || !data->arVideoRewardList) return nullptr;
    const auto& items = data->arVideoRewardList->items();
    // With duplicate ids the later item wins. Entries of another type fail the cast and are
    // skipped.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<VideoRewardItem*>(*it);
        if (item && item->nVReward_id == id) return item;
    }
    return nullptr;
}

int GameHelper::IncreaseGamePlayCount() {
    // The run count goes up even without a record, when the answer is 0.
    nRunPlayCount += 1;
    if (!pGameHelperData) return 0;
    pGameHelperData->nGameCount = engine::SaturatingAdd(pGameHelperData->nGameCount, 1);
    return pGameHelperData->nGameCount;
}

void GameHelper::SetDailyGiftFlag() {
    if (!pGameHelperData) return;
    const int today = Commons::getDayMMdd();
    // Any difference counts, not just a later day, so a date set back also advances the counter. A
    // second call on the same day changes nothing.
    if (pGameHelperData->nDay == today) return;
    pGameHelperData->nDay = Commons::getDayMMdd();
    pGameHelperData->bDailyGift = false;
    pGameHelperData->nDayCount = engine::SaturatingAdd(pGameHelperData->nDayCount, 1);
}

void GameHelper::SetUserIdForPushAnalysis() {
    if (!pGameHelperData) return;
    const std::string& id =
        pGameHelperData->bIdFix ? pGameHelperData->strUserId : pGameHelperData->strTempUserId;
    // The signature means one Java string in and nothing returned, so exactly one argument goes
    // with it.
    Commons::CallHostVoid("SetUserId", "(Ljava/lang/String;)V", {id});
}

void GameHelper::SetDataOk() {
    if (!pGameHelperData) return;
    Commons::CallHostVoid("Data_OK", "(Ljava/lang/String;)V", {pGameHelperData->bData_Ok ? "1" : "0"});
}

void GameHelper::WizardAniWalk(engine::Animation* animation) {
    if (!animation) return;
    WizardManager* wizards = WizardManager::pWizardManagerInstance_;
    // Reads the instance without creating it; form 1 stands in when there is no manager or record.
    const int form = wizards && wizards->pWizardData ? wizards->pWizardData->nSelectMagic : 1;
    // A form without art gives blank frames (the frame cache answers none).
    const std::string base = "F" + Commons::IntToString(form) + "_woman_walk_";
    // Frame 2 comes again after 3, so a looping walk swings back instead of jumping from 3 to 1.
    for (int n : {1, 2, 3, 2}) animation->addSpriteFrameWithFileName(base + Commons::IntToString(n) + ".png");
}
