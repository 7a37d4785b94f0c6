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
    if (!data) data = new InvestData();
    if (data != pInvestData) {
        delete pInvestData;
        pInvestData = data;
    }
    if (!pInvestData->IsLoaded()) pInvestData->LoadData();
}
