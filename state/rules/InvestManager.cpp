/*
 * Keeps one shared InvestManager, made by the first CreateInstance call; it owns the bound record
 * and deletes it when destroyed.
 */
#include "state/rules/InvestManager.h"

InvestManager* InvestManager::pInvestManagerInstance_ = nullptr;

InvestManager* InvestManager::CreateInstance() {
    if (!pInvestManagerInstance_) pInvestManagerInstance_ = new InvestManager();
    return pInvestManagerInstance_;
}

InvestManager::~InvestManager() {
    delete pInvestData;
}

void InvestManager::BindData(InvestData* data) {
    BindRecord(pInvestData, data);
}
