/*
 * Keeps which knight forms are owned and which one is chosen. Loading turns the stored
 * dictionaries into items holding id and is_open, then AfterLoad adds the other members from
 * kForms. A changed name, effect or unlock floor in the table therefore reaches existing saves at
 * their next load.
 */
#include "state/records/KnightData.h"

namespace {

FieldTable<KnightItem> FormFields() {
    // An id outside 1..8 is not clamped: an entry with id 9 stays out of arKnightList and is
    // written back as it was.
    static constexpr RecordField<KnightItem> fields[] = {
        {"knight_data_id", &KnightItem::id, 0, IdWithin(1, 8)},
        {"is_open", &KnightItem::is_open},
    };
    static_assert(SoundFields(fields));
    return fields;
}

engine::ObjectArray* FormsFromDicts(engine::ObjectArray* d) {
    return ItemsFromDicts<KnightItem>(d, FormFields());
}
engine::ObjectArray* FormsToDicts(engine::ObjectArray* i) {
    return ItemsToDicts<KnightItem>(i, FormFields());
}
void PrintForms(engine::ObjectArray* i, engine::Json::Writer& w) {
    PrintItems<KnightItem>(i, FormFields(), w);
}
RangeRules FormRules() {
    return RulesOf(FormFields());
}

struct FormRow {
    int id;
    const char* name;
    const char* effect;
    int unlockFloor;
    bool open;
};

// open matters only for a row the save does not have yet, since the merge does not copy it. Form 1
// is open and is also the default of nSelectKnight, so a new record starts with an owned form
// chosen.
constexpr FormRow kForms[] = {
    {1, "nomal", "nothing", 0, true},     {2, "fire", "damage", 20, false},
    {3, "axe", "hp_recover", 70, false},  {4, "trident", "dev_up", 150, false},
    {5, "blades", "atk_up", 250, false},  {6, "sickle", "hp_dev", 400, false},
    {7, "ancient", "hp_atk", 700, false}, {8, "nuckle", "hp_atk_dev", 1500, false},
};

}  // namespace

KnightItem* KnightItem::create(int id, const std::string& name, const std::string& effect, int unlockFloor,
                               bool open) {
    KnightItem* item = create();
    item->id = id;
    item->name = name;
    item->effect = effect;
    item->unlock_floor = unlockFloor;
    item->is_open = open;
    return item;
}

engine::ObjectArray* KnightData::LoadDataFromXML(const std::string& /*name*/) {
    engine::ObjectArray* table = engine::ObjectArray::create();
    for (const FormRow& r : kForms)
        table->addObject(KnightItem::create(r.id, r.name, r.effect, r.unlockFloor, r.open));
    return table;
}

FieldTable<KnightData> KnightData::Fields() {
    static constexpr RecordField<KnightData> fields[] = {
        {"arKnightList", &KnightData::arKnightList, &FormsFromDicts, &FormsToDicts, &PrintForms, &FormRules},
        {"nSelectKnight", &KnightData::nSelectKnight, 1, Within(1, 8)},
    };
    static_assert(SoundFields(fields));
    return fields;
}

void KnightData::AfterLoad() {
    // Copying is_open as well would lock the forms gained in play again at the next load. With
    // forms 1 to 7 saved, row 8 is appended with is_open false and the other seven keep their own.
    MergeTableById(arKnightList, LoadDataFromXML("knight"), &KnightItem::id,
                   [](const KnightItem& row, KnightItem& saved) {
                       saved.unlock_floor = row.unlock_floor;
                       saved.name = row.name;
                       saved.effect = row.effect;
                   });
}
