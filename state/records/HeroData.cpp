/*
 * Describes how the hero's stats are saved and restores their fixed values on load. SavedRecord
 * reads the list through Fields(), turning each stored dictionary into an item with just id, Level
 * and Data; AfterLoad then fills in the rest from kStats. A new record starts with an empty list,
 * so the same merge also creates the six stats.
 */
#include "state/records/HeroData.h"

namespace {

FieldTable<HeroItem> StatFields() {
    // The returned FieldTable only points at this array, so the array has to be static.
    static constexpr RecordField<HeroItem> fields[] = {
        {"hero_data_id", &HeroItem::id, 0, IdWithin(HERO_DATA_MP, HERO_DATA_W_HEAL)},
        {"Level", &HeroItem::Level, 0, Within(0)},
        {"Data", &HeroItem::Data},
    };
    static_assert(SoundFields(fields));
    return fields;
}

engine::ObjectArray* StatsFromDicts(engine::ObjectArray* dicts) {
    return ItemsFromDicts<HeroItem>(dicts, StatFields());
}
engine::ObjectArray* StatsToDicts(engine::ObjectArray* items) {
    return ItemsToDicts<HeroItem>(items, StatFields());
}
void PrintStats(engine::ObjectArray* items, engine::Json::Writer& w) {
    PrintItems<HeroItem>(items, StatFields(), w);
}
RangeRules StatRules() {
    return RulesOf(StatFields());
}

struct StatRow {
    HERO_DATA_TYPE id;
    const char* name;
    int base;
    int data;  // starting value
    int kind;
    int step;
};

// base and data differ in two rows: m_def starts at 3 with base 2, w_atk at 10 with base 8.
constexpr StatRow kStats[] = {
    {HERO_DATA_MP, "mp", 100, 100, 0, 10},   {HERO_DATA_M_HP, "m_hp", 100, 100, 1, 15},
    {HERO_DATA_M_ATK, "m_atk", 5, 5, 2, 4},  {HERO_DATA_M_DEF, "m_def", 2, 3, 0, 2},
    {HERO_DATA_W_ATK, "w_atk", 8, 10, 1, 4}, {HERO_DATA_W_HEAL, "w_heal", 20, 20, 2, 3},
};

}  // namespace

HeroItem* HeroItem::create(int id, const std::string& name, int base, int data, int kind, int step) {
    HeroItem* item = create();
    item->id = id;
    item->name = name;
    item->base = base;
    item->Data = data;
    item->kind = kind;
    item->step = step;
    return item;
}

engine::ObjectArray* HeroData::HeroTable() {
    engine::ObjectArray* table = engine::ObjectArray::create();
    for (const StatRow& r : kStats)
        table->addObject(HeroItem::create(r.id, r.name, r.base, r.data, r.kind, r.step));
    return table;
}

FieldTable<HeroData> HeroData::Fields() {
    static constexpr RecordField<HeroData> fields[] = {
        {"arHeroList", &HeroData::arHeroList, &StatsFromDicts, &StatsToDicts, &PrintStats, &StatRules},
        {"nSelectedHero", &HeroData::nSelectedHero, 1},
    };
    static_assert(SoundFields(fields));
    return fields;
}

void HeroData::AfterLoad() {
    // Level and Data are left out of the copy because they hold the player's progress. A row with
    // no saved match is appended itself, with Level 0 and its starting Data.
    MergeTableById(arHeroList, HeroTable(), &HeroItem::id, [](const HeroItem& row, HeroItem& saved) {
        saved.name = row.name;
        saved.base = row.base;
        saved.kind = row.kind;
        saved.step = row.step;
    });
}
