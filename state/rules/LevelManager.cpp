/*
 * Keeps one shared LevelManager, made on first request, whose record is set through BindRecord and
 * deleted by the destructor.
 */
#include "state/rules/LevelManager.h"

LevelManager* LevelManager::pLevelManagerInstance_ = nullptr;

LevelManager* LevelManager::CreateInstance() {
    if (!pLevelManagerInstance_) pLevelManagerInstance_ = new LevelManager();
    return pLevelManagerInstance_;
}

LevelManager::~LevelManager() {
    delete pLevelData;
}

void LevelManager::BindData(LevelData* data) {
    BindRecord(pLevelData, data);
}
