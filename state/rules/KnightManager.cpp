/*
 * Keeps one shared KnightManager, made on first request, which hands binding to BindRecord and
 * deletes its record when destroyed.
 */
#include "state/rules/KnightManager.h"

KnightManager* KnightManager::pKnightManagerInstance_ = nullptr;

KnightManager* KnightManager::CreateInstance() {
    if (!pKnightManagerInstance_) pKnightManagerInstance_ = new KnightManager();
    return pKnightManagerInstance_;
}

KnightManager::~KnightManager() {
    delete pKnightData;
}

void KnightManager::BindData(KnightData* data) {
    BindRecord(pKnightData, data);
}
