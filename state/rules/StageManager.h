#pragma once
// Access point of the floor record and the stage time of the current floor.

#include "platform/core/Ref.h"
#include "state/records/StageData.h"

class StageManager : public engine::RefObject {
  public:
    static StageManager* pStageManagerInstance_;
    static StageManager* CreateInstance();

    ~StageManager() override;

    // Takes ownership (the previous record is deleted); nullptr makes a new
    // record bound to "Stage". Loads it when it is not loaded.
    void BindData(StageData* data);

    // Seconds of the battle's stage clock for floor n = "nNowB":
    // n / 20 + (n % 10, or 10 when that is 0) + 40.
    int ClearConditionTime();

    StageData* pStageData = nullptr;  // owned

  private:
    StageManager() = default;
};
