/*
 * Works out battle values, upgrade prices and upgrades for the hero stats kept in one bound
 * record. The stat methods look up their item through GetHeroDataItem, which gives nullptr when no
 * record is bound or no type matches, and they then return 0 or false or do nothing. Bonuses are
 * read from the energy and stage singletons and from a registered callback. An upgrade writes the
 * new level and value into the shared item, so later reads and prices follow from it.
 */
#include "state/rules/HeroManager.h"

#include "platform/core/Saturate.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/StageManager.h"

HeroManager* HeroManager::pHeroManagerInstance_ = nullptr;

HeroManager* HeroManager::CreateInstance() {
    if (!pHeroManagerInstance_) pHeroManagerInstance_ = new HeroManager();
    return pHeroManagerInstance_;
}

HeroManager::~HeroManager() {
    delete pHeroData;
}

void HeroManager::BindData(HeroData* data) {
    BindRecord(pHeroData, data);
}

namespace {

// Reads the instance pointer rather than calling CreateInstance, so asking for a bonus never makes
// a manager; a missing manager or record counts as no bonus.
bool IapDouble() {
    EnergyManager* m = EnergyManager::pEnergyManagerInstance_;
    return m && m->pEnergyData && m->pEnergyData->bIapDouble;
}

bool FloorBuff() {
    StageManager* m = StageManager::pStageManagerInstance_;
    return m && m->pStageData && m->pStageData->bBuffB;
}

bool (*gVideoBoost)() = nullptr;

bool VideoBoost() {
    return gVideoBoost && gVideoBoost();
}

bool IsEvenType(int type) {
    return type == HERO_DATA_M_HP || type == HERO_DATA_M_DEF || type == HERO_DATA_W_HEAL;
}

}  // namespace

// One query serves the whole process: a later call replaces it, and nullptr switches the boost
// off.
void HeroManager::SetVideoBoostQuery(bool (*query)()) {
    gVideoBoost = query;
}

engine::ObjectArray* HeroManager::GetHeroDataList() {
    return pHeroData ? pHeroData->arHeroList.get() : nullptr;
}

HeroItem* HeroManager::GetHeroDataItem(HERO_DATA_TYPE type) {
    engine::ObjectArray* list = GetHeroDataList();
    if (!list) return nullptr;
    for (engine::RefObject* obj : list->items()) {
        auto* item = dynamic_cast<HeroItem*>(obj);
        if (item && item->id == type) return item;
    }
    return nullptr;
}

namespace {
// The product is formed in float, so values above 16777216 can lose their last digits.
int OneAndAHalf(int v) {
    return engine::SaturatingToInt(static_cast<double>(static_cast<float>(v) * 1.5f));
}
}  // namespace

// Only mana changes here, and the order is fixed: 100 becomes 150, then 300.
int HeroManager::BaseValue(const HeroItem& item) const {
    int v = item.Data;
    if (item.id == HERO_DATA_MP && IapDouble()) v = OneAndAHalf(item.Data);
    if (item.id == HERO_DATA_MP && VideoBoost()) v = engine::SaturatingMul(v, 2);
    return v;
}

int HeroManager::GetHeroData(HERO_DATA_TYPE type) {
    HeroItem* item = GetHeroDataItem(type);
    if (!item) return 0;
    int v = item->Data;
    if (type == HERO_DATA_MP && IapDouble()) v = OneAndAHalf(item->Data);
    if (FloorBuff()) {
        // The bonus is 30 percent cut to a whole number, plus 1 while that is 10 or less, so small
        // stats gain too: 3 gives 4, 25 gives 25 + 7 + 1 = 33, 100 gives 130.
        const int c = static_cast<int>(static_cast<float>(v) * 0.3f);
        if (c <= 0)
            v = engine::SaturatingAdd(v, 1);
        else if (c <= 10)
            v = engine::SaturatingAdd(v, c + 1);
        else
            v = engine::SaturatingAdd(v, c);
    }
    // Doubling comes last, so it also doubles the floor bonus: mana 100 with all three goes 150,
    // 195, 390.
    if (type == HERO_DATA_MP && VideoBoost()) v = engine::SaturatingMul(v, 2);
    return v;
}

int HeroManager::GetHeroDataForAdjust(HERO_DATA_TYPE type) {
    HeroItem* item = GetHeroDataItem(type);
    return item ? BaseValue(*item) : 0;
}

// Level is widened before adding 1, so the top int level does not overflow. With kind 0, level 5
// is a gem upgrade because 6 % 3 is 0.
bool HeroManager::IsUpgradeJwery(HERO_DATA_TYPE type) {
    HeroItem* item = GetHeroDataItem(type);
    return item && (static_cast<long long>(item->Level) + 1) % 3 == item->kind;
}

double HeroManager::GetUpgradeHeroDataPrice(HERO_DATA_TYPE type) {
    HeroItem* item = GetHeroDataItem(type);
    if (!item) return 0;
    const long long a = static_cast<long long>(item->Level) + 1;
    // Same test as IsUpgradeJwery; the result does not carry its currency, so a caller needs that
    // method to tell gems from coins.
    if (a % 3 == item->kind) {
        switch (a % 3) {
            case 0:
                return 2;
            case 1:
                return 3;
            default:
                return 4;
        }
    }
    // Level 5 paid in coins: a = 6, ratio = 1, price 6 x 40 x 2 = 480, or about 384 for the even
    // types.
    const double ratio = static_cast<double>(a) / 6.0;
    double price = static_cast<double>(a) * 40.0 * (1.0 + ratio * ratio);
    if (IsEvenType(type)) price *= static_cast<double>(0.8f);
    return price;
}

void HeroManager::UpgradeHeroData(HERO_DATA_TYPE type) {
    HeroItem* item = GetHeroDataItem(type);
    if (!item) return;
    // Levels and values from a saved record hold at the int range.
    const int old = item->Level;
    item->Level = engine::SaturatingAdd(old, 1);
    const double next = static_cast<double>(old) + 1;
    // Rebuilt from base and step, not from the previous value. The last factor is an integer
    // division and rises every six levels: with base 100 and step 10, going from level 5 gives 100
    // + 10 x 6 x 1 = 160, from level 6 gives 100 + 10 x 7 x 2 = 240.
    item->Data = engine::SaturatingToInt(static_cast<double>(item->base) +
                                         static_cast<double>(item->step) * next * (old / 6 + 1));
    pHeroData->SaveData();
}

namespace {

const char* const kBlockColours[5] = {"Energy_Yellow.png", "Energy_Green.png", "Energy_Blue.png",
                                      "Energy_Red.png", "Energy_Black.png"};

}  // namespace

// The colour changes every six levels and repeats after 30: level 13 gives index 2, level 30 gives
// index 0 again. Negative levels count as 0.
std::string HeroManager::GetLevelBlock(int level) {
    const int q = level > 0 ? level / 6 : 0;
    return kBlockColours[q % 5];
}

std::string HeroManager::GetLevelBackBlock(int level) {
    const int q = level > 0 ? level / 6 : 0;
    if (q == 0) return "Energy_Empty.png";
    // Adding 4 modulo 5 steps back one colour without going below 0, so the background shows the
    // colour just completed: level 13 gives index 1, level 30 gives index 4.
    return kBlockColours[(q + 4) % 5];
}
