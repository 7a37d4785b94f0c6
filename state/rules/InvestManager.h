#pragma once
// Access point of the weapon record.

#include "platform/core/Ref.h"
#include "state/records/InvestData.h"

class InvestManager : public engine::RefObject {
  public:
    static InvestManager* pInvestManagerInstance_;
    static InvestManager* CreateInstance();

    ~InvestManager() override;

    // Takes ownership (the previous record is deleted); nullptr makes a new
    // record bound to "Invest". Loads it when it is not loaded.
    void BindData(InvestData* data);

    InvestData* pInvestData = nullptr;  // owned
    float fHitPoint = 0;                // not read by the game
    int nHealCount = 0;                 // not read by the game

  private:
    InvestManager() = default;
};
