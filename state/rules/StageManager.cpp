/*
 * Keeps one shared StageManager with its floor record and derives the stage time from the current
 * floor.
 */
#include "state/rules/StageManager.h"

StageManager* StageManager::pStageManagerInstance_ = nullptr;

StageManager* StageManager::CreateInstance() {
    if (!pStageManagerInstance_) pStageManagerInstance_ = new StageManager();
    return pStageManagerInstance_;
}

StageManager::~StageManager() {
    delete pStageData;
}

void StageManager::BindData(StageData* data) {
    BindRecord(pStageData, data);
}

// Floor 40 gives 2 + 10 + 40 = 52 and floor 41 gives 2 + 1 + 40 = 43; without a record floor 1 is
// assumed, giving 41.
int StageManager::ClearConditionTime() {
    const int n = pStageData ? pStageData->nNowB : 1;
    const int r = n % 10 == 0 ? 10 : n % 10;
    return n / 20 + r + 40;
}
