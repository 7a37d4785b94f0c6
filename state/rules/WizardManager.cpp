/*
 * Keeps one shared WizardManager, made on first request, which hands binding to BindRecord and
 * deletes its record when destroyed.
 */
#include "state/rules/WizardManager.h"

WizardManager* WizardManager::pWizardManagerInstance_ = nullptr;

WizardManager* WizardManager::CreateInstance() {
    if (!pWizardManagerInstance_) pWizardManagerInstance_ = new WizardManager();
    return pWizardManagerInstance_;
}

WizardManager::~WizardManager() {
    delete pWizardData;
}

void WizardManager::BindData(WizardData* data) {
    BindRecord(pWizardData, data);
}
