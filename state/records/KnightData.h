#pragma once
// The knight's eight forms, which are owned, and the chosen one.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

// One knight form. Only id and is_open are saved; name, effect and
// unlock_floor come from the fixed table at every load.
class KnightItem : public engine::RefObject {
  public:
    static KnightItem* create() { return engine::autoreleased(new KnightItem()); }
    static KnightItem* create(int id, const std::string& name, const std::string& effect, int unlockFloor,
                              bool open);

    int id = 0;
    std::string name;
    std::string effect;
    int unlock_floor = 0;  // granted once the current floor is above it
    bool is_open = false;
};

class KnightData final : public SavedRecord<KnightData> {
  public:
    explicit KnightData(const std::string& key = DATA_KEY_KNIGHT) : SavedRecord(key) {}

    // The eight knights of the table, new items in id order. The name is not
    // used: the table is built in code.
    static engine::ObjectArray* LoadDataFromXML(const std::string& name);

    // Saved members; keys and defaults are in the table of the .cpp.
    ItemList arKnightList;  // of KnightItem
    int nSelectKnight{};    // 1..8

  private:
    friend class SavedRecord<KnightData>;
    static const std::vector<RecordField<KnightData>>& Fields();
    void AfterLoad();
};
