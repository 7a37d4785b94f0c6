/*
 * Supplies the fixed skill table and describes the saved skill progress. Fields() covers the four
 * saved numbers; once they are read, AfterLoad fills arSkillList from kSkills.
 */
#include "state/records/HeroSkillData.h"

namespace {

struct SkillRow {
    int id;
    double price;
    int command;
};

// The last id, 10, is also the upper bound in Fields(), so a new row needs both changed. A command
// such as 13134 reads as the directions 1, 3, 1, 3, 4.
constexpr SkillRow kSkills[] = {
    {0, 0, 24},           {1, 100, 13},          {2, 1000, 143},          {3, 5000, 123},
    {4, 10000, 1313},     {5, 50000, 1432},      {6, 100000, 1331},       {7, 1000000, 2424},
    {8, 10000000, 13134}, {9, 100000000, 21344}, {10, 500000000, 132431},
};

}  // namespace

HeroSkillItem* HeroSkillItem::create(int id, double price, int command) {
    HeroSkillItem* item = create();
    item->id = id;
    item->price = price;
    item->command = command;
    return item;
}

engine::ObjectArray* HeroSkillData::LoadDataFromXML(const std::string& /*name*/) {
    engine::ObjectArray* table = engine::ObjectArray::create();
    for (const SkillRow& r : kSkills) table->addObject(HeroSkillItem::create(r.id, r.price, r.command));
    return table;
}

FieldTable<HeroSkillData> HeroSkillData::Fields() {
    using H = HeroSkillData;
    // A slot missing from the dictionary reads as -1, which is in range, so it stays empty without
    // a repair.
    static constexpr RecordField<H> fields[] = {
        {"nNowSkill", &H::nNowSkill, 0, Within(0, 10)},
        {"nSkill1", &H::nSkill1, -1, Within(-1, 10)},
        {"nSkill2", &H::nSkill2, -1, Within(-1, 10)},
        {"nSkill3", &H::nSkill3, -1, Within(-1, 10)},
    };
    static_assert(SoundFields(fields));
    return fields;
}

void HeroSkillData::AfterLoad() {
    arSkillList = LoadDataFromXML("Skill");
}
