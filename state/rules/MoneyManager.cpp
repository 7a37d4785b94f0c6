/*
 * Keeps one shared MoneyManager, made on first request, whose record is replaced through
 * BindRecord and deleted by the destructor.
 */
#include "state/rules/MoneyManager.h"

MoneyManager* MoneyManager::pMoneyManagerInstance_ = nullptr;

MoneyManager* MoneyManager::CreateInstance() {
    if (!pMoneyManagerInstance_) pMoneyManagerInstance_ = new MoneyManager();
    return pMoneyManagerInstance_;
}

MoneyManager::~MoneyManager() {
    delete pMoneyData;
}

void MoneyManager::BindData(MoneyData* data) {
    BindRecord(pMoneyData, data);
}
