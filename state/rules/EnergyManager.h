#pragma once
// The treasure chest's clock: one point of energy every "nDelayTime" seconds
// while the chest is not full. The catch-up credits the time the app was
// closed, the one-second tick the time it runs. Nothing here saves the
// record; a stored "nDelayTime" of 0 or below counts as 10800.
//
// Every second is credited once: the manager remembers the wall time up to
// which seconds were counted (the catch-up counts up to now, each tick one
// second more), and a catch-up that runs again counts only from there. A
// freshly bound record counts from its save stamp.

#include <cstdint>
#include <string>

#include "platform/core/Ref.h"
#include "state/records/EnergyData.h"

inline constexpr int DEFAULT_ENERGY_DELAY = 10800;

class EnergyManager : public engine::RefObject {
  public:
    static EnergyManager* pEnergyManagerInstance_;
    static EnergyManager* CreateInstance();

    ~EnergyManager() override;

    // Takes ownership (the previous record is deleted); nullptr makes a new
    // record bound to "Energy". Loads it when it is not loaded.
    void BindData(EnergyData* data);

    // Catch-up for the seconds not counted yet (since the save stamp, or since
    // the last catch-up or tick).
    void AdjustEnergy();
    // One second of the chest clock; true when a point was earned.
    bool ControllEnergy(float interval);
    // "MAX", "+" and the surplus, or the time to the next point as mm:ss
    // (minutes not limited to 59).
    std::string GetRemainTime();
    // Takes n points when there are that many.
    bool UseEnergy(int n);
    // The skill shop's delay line: host text "skill_delay" filled with
    // (24 - n) / 2 and (24 - n) / 2 - 2, n = "nMinusDelaySkill" (below 0 set to 0).
    std::string GetNowNextSkillTime();

    // Seconds per point: "nDelayTime", or the default when it is 0 or below.
    int GetDelayTime() const;

    EnergyData* pEnergyData = nullptr;  // owned

  private:
    EnergyManager() = default;

    bool bCounted = false;           // nCountedUntil is valid
    std::int64_t nCountedUntil = 0;  // wall time up to which seconds are counted
};
