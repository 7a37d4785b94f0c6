#pragma once
// Access point of the knight forms.

#include "platform/core/Ref.h"
#include "state/records/KnightData.h"

class KnightManager : public engine::RefObject {
  public:
    static KnightManager* pKnightManagerInstance_;
    // The singleton, made on first use and never destroyed.
    static KnightManager* CreateInstance();

    ~KnightManager() override;

    // Takes ownership of the record (the previous one is deleted); nullptr
    // makes a new record bound to its save key. Loads it when it is not
    // loaded.
    void BindData(KnightData* data);

    KnightData* pKnightData = nullptr;  // owned

  private:
    KnightManager() = default;
};
