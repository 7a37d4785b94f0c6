#pragma once
// The six hero stats with their upgrade levels and values, and the portrait number.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

// One hero stat. Only id, Level and Data are saved; the rest comes from the
// fixed stat table at every load.
class HeroItem : public engine::RefObject {
  public:
    static HeroItem* create() { return engine::autoreleased(new HeroItem()); }
    static HeroItem* create(int id, const std::string& name, int base, int data, int kind, int step);

    int id = 0;        // saved as "hero_data_id": a HERO_DATA_TYPE, 1..6 (others: another version's)
    std::string name;  // the stat's short name
    int Level = 0;     // saved: upgrade level, 0 for a new stat (a stored -1 is kept)
    int base = 0;      // value at level 0 in the upgrade formula
    int Data = 0;      // saved: the stat's current value
    int kind = 0;      // the step from L to L + 1 costs gems when (L + 1) % 3 == kind
    int step = 0;      // increment per upgrade in the upgrade formula
};

class HeroData final : public SavedRecord<HeroData> {
  public:
    explicit HeroData(const std::string& key = DATA_KEY_HERO) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<HeroData> Fields();

    // The six rows of the stat table as new items (Level 0), in id order.
    static engine::ObjectArray* HeroTable();

    // Saved members (each under its own name); defaults and ranges are in
    // Fields() of the .cpp.
    ItemList arHeroList;  // of HeroItem: the six stats, merged with the table at load
    int nSelectedHero{};  // portrait of the battle's notices ("God0" + n + "_stand01.png"); never changed

  private:
    friend class SavedRecord<HeroData>;
    void AfterLoad();
};
