#pragma once
// The rule book of the six hero stats: values in battle with their bonuses,
// upgrade prices and the upgrade itself, and the gauge images.

#include <string>

#include "platform/core/Ref.h"
#include "state/records/HeroData.h"

class HeroManager : public engine::RefObject {
  public:
    static HeroManager* pHeroManagerInstance_;
    static HeroManager* CreateInstance();

    ~HeroManager() override;

    // Takes ownership (the previous record is deleted); nullptr makes a new
    // record bound to "Hero". Loads it when it is not loaded.
    void BindData(HeroData* data);

    // The record's own list of HeroItem.
    engine::ObjectArray* GetHeroDataList();
    // The first item of that type; nullptr when there is none.
    HeroItem* GetHeroDataItem(HERO_DATA_TYPE type);
    // Value in battle: mana x 1.5 with EnergyData "bIapDouble", the floor buff
    // of StageData "bBuffB", mana x 2 while the run's video boost is on
    // (GameHelper::bVideoBoost, asked through SetVideoBoostQuery). 0 for a
    // type not in the list.
    int GetHeroData(HERO_DATA_TYPE type);
    // The same without the floor buff.
    int GetHeroDataForAdjust(HERO_DATA_TYPE type);
    // The next upgrade is paid in gems: (Level + 1) % 3 == kind.
    bool IsUpgradeJwery(HERO_DATA_TYPE type);
    // Gems (2, 3 or 4) or coins a x 40 x (1 + (a / 6)^2), a = Level + 1;
    // coins x 0.8f for the even types. Not rounded.
    double GetUpgradeHeroDataPrice(HERO_DATA_TYPE type);
    // One level up; the value is recomputed and HeroData saved. The caller
    // has taken the price.
    void UpgradeHeroData(HERO_DATA_TYPE type);
    // Gauge images of an upgrade level: the filled blocks and the background.
    static std::string GetLevelBlock(int level);
    static std::string GetLevelBackBlock(int level);
    // Whether the run's video boost is on: the screens register the query
    // (lobby/ScreenHooks.cpp); off while none is registered.
    static void SetVideoBoostQuery(bool (*query)());

    HeroData* pHeroData = nullptr;  // owned

  private:
    HeroManager() = default;
    // The value in battle without the floor buff: mana x 1.5 with
    // "bIapDouble", then x 2 while the video boost is on.
    int BaseValue(const HeroItem& item) const;
};
