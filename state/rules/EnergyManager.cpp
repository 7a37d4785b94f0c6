#include "state/rules/EnergyManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Saturate.h"
#include "state/Commons.h"

EnergyManager* EnergyManager::pEnergyManagerInstance_ = nullptr;

EnergyManager* EnergyManager::CreateInstance() {
    if (!pEnergyManagerInstance_) pEnergyManagerInstance_ = new EnergyManager();
    return pEnergyManagerInstance_;
}

EnergyManager::~EnergyManager() {
    delete pEnergyData;
}

void EnergyManager::BindData(EnergyData* data) {
    BindRecord(pEnergyData, data);
    bCounted = false;  // a new record counts from its save stamp
}

int EnergyManager::GetDelayTime() const {
    if (!pEnergyData || pEnergyData->nDelayTime <= 0) return DEFAULT_ENERGY_DELAY;
    return pEnergyData->nDelayTime;
}

void EnergyManager::AdjustEnergy() {
    if (!pEnergyData) return;
    EnergyData& e = *pEnergyData;
    const std::int64_t now = engine::WallClock::now();

    // Counted so far: up to the save stamp (counter at the save), or up to
    // the last catch-up or tick (counter in memory).
    // Saved numbers are read saturated: a far-past stamp fills the chest.
    const std::int64_t from = bCounted ? nCountedUntil : engine::SaturatingInt64(std::trunc(e.nLastPrevTime));
    int counted = bCounted ? e.nNowTimeSec : e.nLastPrevTimeSec;
    const std::int64_t elapsed = engine::SaturatingSub(now, from);
    engine::Log("PrevSec Energy : %ld", static_cast<long>(elapsed));
    engine::Log("this1 %ld", static_cast<long>(elapsed));
    if (elapsed < 0) return;  // the clock went back: change nothing

    bCounted = true;
    nCountedUntil = now;
    if (e.nNowEnergy >= e.nEnergyMAX) {
        e.nNowTimeSec = 0;
        return;
    }
    const int delay = GetDelayTime();
    // A counter at rest on the delay has already earned its point.
    if (counted < 0 || counted >= delay) counted = 0;
    const std::int64_t total = engine::SaturatingAdd(static_cast<std::int64_t>(counted), elapsed);
    const std::int64_t gained = total / delay;
    e.nNowTimeSec = static_cast<int>(total % delay);
    if (gained == 0) return;
    if (gained <= static_cast<std::int64_t>(e.nEnergyMAX) - e.nNowEnergy) {
        e.nNowEnergy += static_cast<int>(gained);
    } else {
        e.nNowEnergy = e.nEnergyMAX;
        e.nNowTimeSec = 0;
    }
}

bool EnergyManager::ControllEnergy(float /*interval*/) {
    if (!pEnergyData) return false;
    EnergyData& e = *pEnergyData;
    // A tick counts one second; a later catch-up credits the wall time the
    // ticks did not count (a paused director, a long frame). A full chest
    // counts nothing, so there is nothing to credit up to now.
    const std::int64_t now = engine::WallClock::now();
    const bool full = e.nNowEnergy >= e.nEnergyMAX;
    nCountedUntil = (!bCounted || full) ? now : std::min(nCountedUntil + 1, now);
    bCounted = true;
    if (full) return false;
    const int delay = GetDelayTime();
    e.nNowTimeSec = e.nNowTimeSec < delay ? e.nNowTimeSec + 1 : 1;
    if (e.nNowTimeSec == delay) {
        e.nNowEnergy = std::min(e.nNowEnergy + 1, e.nEnergyMAX);
        return true;
    }
    return false;
}

std::string EnergyManager::GetRemainTime() {
    if (!pEnergyData) return "MAX";
    const EnergyData& e = *pEnergyData;
    if (e.nNowEnergy == e.nEnergyMAX) return "MAX";
    if (e.nNowEnergy > e.nEnergyMAX)
        return "+" + Commons::IntToString(engine::SaturatingSub(e.nNowEnergy, e.nEnergyMAX));
    const int delay = GetDelayTime();
    // A counter at rest on the delay (or beyond it) restarts with the next tick.
    const int remaining = e.nNowTimeSec >= delay ? delay : delay - e.nNowTimeSec;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", remaining / 60, remaining % 60);
    return text;
}

bool EnergyManager::UseEnergy(int n) {
    if (!pEnergyData || pEnergyData->nNowEnergy < n) return false;
    pEnergyData->nNowEnergy -= n;
    return true;
}

std::string EnergyManager::GetNowNextSkillTime() {
    int n = 0;
    if (pEnergyData) {
        if (pEnergyData->nMinusDelaySkill < 0) pEnergyData->nMinusDelaySkill = 0;
        n = pEnergyData->nMinusDelaySkill;
    }
    const int now = (24 - n) / 2;
    return Commons::FormatText(Commons::GetStringFromKey("skill_delay", "skill_delay"), {now, now - 2});
}
