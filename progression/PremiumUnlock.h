#pragma once
// One-time unlocks paid in gems: each sets a flag of EnergyData for good
// (double speed also switches fast mode on), saved with EnergyData before
// MoneyData, then the panel it was bought from is built again.

#include "progression/ButtonPanel.h"

class EnergyData;
class MainBtnLayer;

struct PremiumUnlock {
    enum class Step { None, RefreshButton, RefreshHero };
    const char* flag;    // the EnergyData flag
    int gems;            // price
    int floor;           // "nNowB" must be above it; -1 for no condition
    Step step;           // the lobby's step after the success sound
    const char* guide1;  // guide banner keys (null for none), joined by a line break
    const char* guide2;

    // The PanelPurchase of this member; rebuild is the panel to build again.
    bool Buy(MainBtnLayer* layer, PanelHandler rebuild) const;
    void SetFlag(EnergyData& energy) const;

    static const PremiumUnlock kMana;
    static const PremiumUnlock kDouble;
    static const PremiumUnlock kPet;
    static const PremiumUnlock kFireSword;
    static const PremiumUnlock kIceAngel;
    static const PremiumUnlock kFireLoad;
};
