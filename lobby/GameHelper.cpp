/*
 * Holds the single run-wide helper, created on first use, and rolls its daily record over to a new
 * day.
 */
#include "lobby/GameHelper.h"

#include "state/Commons.h"
#include "state/records/GameHelperData.h"

GameHelper* GameHelper::pGameHelperInstance_ = nullptr;

GameHelper* GameHelper::CreateInstance() {
    if (!pGameHelperInstance_) pGameHelperInstance_ = new GameHelper();
    return pGameHelperInstance_;
}

void GameHelper::SetDailyGiftFlag() {
    if (!pGameHelperData) return;
    const int today = Commons::getDayMMdd();
    // Any difference counts as a new day, even a clock set back; a second call on the same day
    // changes nothing.
    if (pGameHelperData->nDay == today) return;
    pGameHelperData->nDay = Commons::getDayMMdd();
    pGameHelperData->bDailyGift = false;
    pGameHelperData->nDayCount += 1;
}
