#pragma once
// The current floor and the bought floor buff.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class StageData final : public SavedRecord<StageData> {
  public:
    explicit StageData(const std::string& key = DATA_KEY_STAGE) : SavedRecord(key) {}

    int nNowB{};  // current floor, from 1
    int nB1Story_Num{};
    int nBuffB{};   // floor at which the floor buff was bought
    bool bBuffB{};  // floor buff active

  private:
    friend class SavedRecord<StageData>;
    static const std::vector<RecordField<StageData>>& Fields();
};
