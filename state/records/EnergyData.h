#pragma once
// The treasure chest's charge and clock, and the one-time unlocks bought with gems.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class EnergyData final : public SavedRecord<EnergyData> {
  public:
    explicit EnergyData(const std::string& key = DATA_KEY_ENERGY) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<EnergyData> Fields();

    // Saved members (each under its own name); defaults and ranges are in
    // Fields() of the .cpp.
    int nEnergyMAX{};        // charge at which the chest is full; the top bar draws one star per point
    int nNowEnergy{};        // current charge: up with the chest clock, down by 1 when the chest is opened
    int nDelayTime{};        // seconds per point of charge (10800); 0 or less reads as the default
    int nNowTimeSec{};       // seconds counted toward the next point
    double nLastPrevTime{};  // time of the last save; stamped by every save; the catch-up counts from it
    int nLastPrevTimeSec{};  // nNowTimeSec at the last save
    bool bIapDouble{};       // ad-free: no ads requested, mana x 1.5 (true for a new record)
    bool bRich1{};           // the 9e7-coin hard-core item was bought; set, not read by the game
    bool bRich2{};           // the same for the 9e8-coin item
    bool bRich3{};           // the same for the 9e9- and 9e11-coin items
    bool bHealTimeOne{};     // not read by the game; kept for saved data
    int nMinusDelaySkill{};  // skill-gauge ticks taken off the 24 of a full gauge (skill shop, +4 a step)
    bool bDDworf{};          // golden dwarves bought: the mine ticks faster, the workers are golden
    int version{};           // saved-game version (6); another value: the lobby sets 6, shows "new_dungeon"
    bool bFS{};              // fire-sword unlock; refunded (300 gems) by the one-time item change
    bool bFL{};              // fire buff bought: magic damage doubled; refunded (500 gems) by the item change
    bool bICE{};             // ice-angel unlock; refunded (400 gems and magic 4) by the item change
    bool bIGuide{};          // not read by the game; kept for saved data
    bool bHasDouble{};       // double speed bought: the speed toggles are shown
    bool bIsDouble{};        // double speed switched on: battles run fast
    bool bHasMana{};         // mana unlock bought: the battle shows the mana button
    bool bChestUpgrade{};    // bigger chest bought: the chest pays five times as much
    bool bHasP{};            // pet bought: it walks with the heroes in the lobby and the battle

  private:
    friend class SavedRecord<EnergyData>;
    void PutDefaultExtras(engine::ObjectDict* dict);
    void AfterDataToDic();
    void BeforeStore(double now);
};
