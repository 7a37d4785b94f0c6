#pragma once
// Access point of the wizard forms.

#include "platform/core/Ref.h"
#include "state/records/WizardData.h"

class WizardManager : public engine::RefObject {
  public:
    static WizardManager* pWizardManagerInstance_;
    // The singleton, made on first use and never destroyed.
    static WizardManager* CreateInstance();

    ~WizardManager() override;

    // Takes ownership of the record (the previous one is deleted); nullptr
    // makes a new record bound to its save key. Loads it when it is not
    // loaded.
    void BindData(WizardData* data);

    WizardData* pWizardData = nullptr;  // owned

  private:
    WizardManager() = default;
};
