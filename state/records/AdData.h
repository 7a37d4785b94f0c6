#pragma once
// Flags and counters of the ad bridge.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class AdData final : public SavedRecord<AdData> {
  public:
    explicit AdData(const std::string& key = DATA_KEY_AD) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<AdData> Fields();

    // Saved members (each under its own name); defaults and ranges are in
    // Fields() of the .cpp.
    bool lunar{};            // not read by the game; kept for saved data
    bool lunar_dia{};        // the New Year gift (50 gems) was taken
    int nKorAd{};            // banner kind shown on Korean-language devices; the lobby sets 0
    int nFull{};             // not read by the game; kept for saved data
    int nVideo{};            // rewarded videos offered unless 0
    bool MissionComplete{};  // not read by the game; kept for saved data
    int nAdCnt{};            // after-battle ad cadence: +1 per run, its value mod 4 picks the offer
    bool zipline_install{};  // the host reported the promoted app installed; never cleared
    bool bEqualReq{};        // sent with each rewarded-video request; set by the server's ad settings

  private:
    friend class SavedRecord<AdData>;
};
