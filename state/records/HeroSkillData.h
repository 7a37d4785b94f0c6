#pragma once
// Skill progress and the queue of three learned skills; the skill table is
// built at every load and not saved.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class HeroSkillItem : public engine::RefObject {
  public:
    static HeroSkillItem* create() { return engine::autoreleased(new HeroSkillItem()); }
    static HeroSkillItem* create(int id, double price, int command);

    int id = 0;        // skill id, 0..10
    double price = 0;  // coins
    int command = 0;   // direction digits 1..4 as one decimal number
};

class HeroSkillData final : public SavedRecord<HeroSkillData> {
  public:
    explicit HeroSkillData(const std::string& key = DATA_KEY_HERO_SKILL) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<HeroSkillData> Fields();

    // The eleven skills of the table, new items in id order. The name is
    // not used: the table is built in code.
    static engine::ObjectArray* LoadDataFromXML(const std::string& name);

    ItemList arSkillList;  // of HeroSkillItem; not saved
    // Saved members (each under its own name); defaults and ranges are in
    // Fields() of the .cpp.
    int nNowSkill{};  // skills with id <= nNowSkill are owned; raised by the skill shop
    int nSkill1{};    // first slot of the learned-skill queue: a skill id, -1 empty
    int nSkill2{};    // second slot, the same
    int nSkill3{};    // third slot, the same

  private:
    friend class SavedRecord<HeroSkillData>;
    void AfterLoad();
};
