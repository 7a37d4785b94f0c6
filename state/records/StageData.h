#pragma once
// The current floor and the bought floor buff.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class StageData final : public SavedRecord<StageData> {
  public:
    explicit StageData(const std::string& key = DATA_KEY_STAGE) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<StageData> Fields();

    // Saved members (each under its own name); defaults and ranges are in
    // Fields() of the .cpp.
    int nNowB{};         // current floor, from 1; +1 for each cleared floor
    int nB1Story_Num{};  // not read by the game; kept for saved data
    int nBuffB{};        // floor at which the floor buff was bought (at most nNowB)
    bool bBuffB{};       // floor buff active: hero stats up; ends when floor nBuffB + 9 is cleared

  private:
    friend class SavedRecord<StageData>;
};
