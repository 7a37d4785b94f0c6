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

    int id = 0;  // a HERO_DATA_TYPE
    std::string name;
    int Level = 0;
    int base = 0;
    int Data = 0;
    int kind = 0;  // the step from L to L + 1 costs gems when (L + 1) % 3 == kind
    int step = 0;
};

class HeroData final : public SavedRecord<HeroData> {
  public:
    explicit HeroData(const std::string& key = DATA_KEY_HERO) : SavedRecord(key) {}

    // The six rows of the stat table as new items (Level 0), in id order.
    static engine::ObjectArray* HeroTable();

    // Saved members; keys and defaults are in the table of the .cpp.
    ItemList arHeroList;  // of HeroItem
    int nSelectedHero{};

  private:
    friend class SavedRecord<HeroData>;
    static const std::vector<RecordField<HeroData>>& Fields();
    void AfterLoad();
};
