#pragma once
// Flags and counters of the ad bridge.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class AdData final : public SavedRecord<AdData> {
  public:
    explicit AdData(const std::string& key = DATA_KEY_AD) : SavedRecord(key) {}

    // Saved members; keys and defaults are in the table of the .cpp.
    bool lunar{};
    bool lunar_dia{};
    int nKorAd{};
    int nFull{};
    int nVideo{};
    bool MissionComplete{};
    int nAdCnt{};  // after-battle ad cadence counter
    bool zipline_install{};
    bool bEqualReq{};

  private:
    friend class SavedRecord<AdData>;
    static const std::vector<RecordField<AdData>>& Fields();
};
