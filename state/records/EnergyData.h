#pragma once
// The treasure chest's charge and clock, and the one-time unlocks bought with gems.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class EnergyData final : public SavedRecord<EnergyData> {
  public:
    explicit EnergyData(const std::string& key = DATA_KEY_ENERGY) : SavedRecord(key) {}

    // Saved members; keys and defaults are in the table of the .cpp.
    int nEnergyMAX{};
    int nNowEnergy{};
    int nDelayTime{};
    int nNowTimeSec{};
    double nLastPrevTime{};  // time of the last save; stamped by every save
    int nLastPrevTimeSec{};  // nNowTimeSec at the last save
    bool bIapDouble{};
    bool bRich1{};
    bool bRich2{};
    bool bRich3{};
    bool bHealTimeOne{};
    int nMinusDelaySkill{};
    bool bDDworf{};
    int version{};
    bool bFS{};
    bool bFL{};
    bool bICE{};
    bool bIGuide{};
    bool bHasDouble{};
    bool bIsDouble{};
    bool bHasMana{};
    bool bChestUpgrade{};
    bool bHasP{};

  private:
    friend class SavedRecord<EnergyData>;
    static const std::vector<RecordField<EnergyData>>& Fields();
    void PutDefaultExtras(engine::ObjectDict* dict);
    void AfterDataToDic();
    void BeforeStore(double now);
};
