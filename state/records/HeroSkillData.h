#pragma once
// Skill progress and the queue of three learned skills; the skill table is
// built at every load and not saved.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class HeroSkillItem : public engine::RefObject {
  public:
    static HeroSkillItem* create() { return engine::autoreleased(new HeroSkillItem()); }
    static HeroSkillItem* create(int id, double price, int command);

    int id = 0;
    double price = 0;  // coins
    int command = 0;   // direction digits 1..4 as one decimal number
};

class HeroSkillData final : public SavedRecord<HeroSkillData> {
  public:
    explicit HeroSkillData(const std::string& key = DATA_KEY_HERO_SKILL) : SavedRecord(key) {}

    // The eleven skills of the table, new items in id order. The name is
    // not used: the table is built in code.
    static engine::ObjectArray* LoadDataFromXML(const std::string& name);

    ItemList arSkillList;  // of HeroSkillItem; not saved
    // Saved members; keys and defaults are in the table of the .cpp.
    int nNowSkill{};  // skills with id <= nNowSkill are owned
    int nSkill1{};    // queue slots: a skill id, -1 empty
    int nSkill2{};
    int nSkill3{};

  private:
    friend class SavedRecord<HeroSkillData>;
    static const std::vector<RecordField<HeroSkillData>>& Fields();
    void AfterLoad();
};
