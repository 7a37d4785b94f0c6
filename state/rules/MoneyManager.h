#pragma once
// Access point of the player's coins, gems and keys. Screens change them in place and save the record
// themselves.

#include "platform/core/Ref.h"
#include "state/records/MoneyData.h"

class MoneyManager : public engine::RefObject {
  public:
    static MoneyManager* pMoneyManagerInstance_;
    // The singleton, made on first use and never destroyed.
    static MoneyManager* CreateInstance();

    ~MoneyManager() override;

    // Takes ownership of the record (the previous one is deleted); nullptr
    // makes a new record bound to its save key. Loads it when it is not
    // loaded.
    void BindData(MoneyData* data);

    MoneyData* pMoneyData = nullptr;  // owned

  private:
    MoneyManager() = default;
};
