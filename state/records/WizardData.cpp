/*
 * Combines a fixed table of magics with the saved list of which ones are open. The list helpers
 * all go through MagicFields(), so reading, writing, printing and range rules share the same keys,
 * and WizardData::Fields() hands them to the record. AfterLoad() then matches the saved items by
 * id with fresh ones from the table and refills what is not saved.
 */
#include "state/records/WizardData.h"

namespace {

FieldTable<WizardItem> MagicFields() {
    static constexpr RecordField<WizardItem> fields[] = {
        {"wizard_data_id", &WizardItem::id, 0, IdWithin(1, 8)},
        {"is_open", &WizardItem::is_open},
    };
    static_assert(SoundFields(fields));
    return fields;
}

engine::ObjectArray* MagicsFromDicts(engine::ObjectArray* d) {
    return ItemsFromDicts<WizardItem>(d, MagicFields());
}
engine::ObjectArray* MagicsToDicts(engine::ObjectArray* i) {
    return ItemsToDicts<WizardItem>(i, MagicFields());
}
void PrintMagics(engine::ObjectArray* i, engine::Json::Writer& w) {
    PrintItems<WizardItem>(i, MagicFields(), w);
}
RangeRules MagicRules() {
    return RulesOf(MagicFields());
}

struct MagicRow {
    int id;
    const char* name;
    int unlockFloor;
    bool open;
};

// The ids must stay within the 1 to 8 of MagicFields() and nSelectMagic, so a ninth row needs both
// ranges widened. Only id 1 starts open, which fits the default choice of 1.
constexpr MagicRow kMagics[] = {
    {1, "fire", 0, true},      {2, "wind", 10, false},   {3, "thunder", 50, false}, {4, "ice", 100, false},
    {5, "dragon", 200, false}, {6, "comet", 300, false}, {7, "sword", 500, false},  {8, "devil", 1000, false},
};

}  // namespace

WizardItem* WizardItem::create(int id, const std::string& name, int unlockFloor, bool open) {
    WizardItem* item = create();
    item->id = id;
    item->name = name;
    item->unlock_floor = unlockFloor;
    item->is_open = open;
    return item;
}

engine::ObjectArray* WizardData::LoadDataFromXML(const std::string& /*name*/) {
    engine::ObjectArray* table = engine::ObjectArray::create();
    for (const MagicRow& r : kMagics)
        table->addObject(WizardItem::create(r.id, r.name, r.unlockFloor, r.open));
    return table;
}

FieldTable<WizardData> WizardData::Fields() {
    static constexpr RecordField<WizardData> fields[] = {
        {"arMagicList", &WizardData::arMagicList, &MagicsFromDicts, &MagicsToDicts, &PrintMagics,
         &MagicRules},
        {"nSelectMagic", &WizardData::nSelectMagic, 1, Within(1, 8)},
    };
    static_assert(SoundFields(fields));
    return fields;
}

void WizardData::AfterLoad() {
    MergeTableById(arMagicList, LoadDataFromXML("magic"), &WizardItem::id,
                   [](const WizardItem& row, WizardItem& saved) {
                       // is_open is left out on purpose of the copy: a saved magic 2 that is open
                       // stays open although its row says false, while its floor becomes 10 again.
                       saved.unlock_floor = row.unlock_floor;
                       saved.name = row.name;
                   });
}
