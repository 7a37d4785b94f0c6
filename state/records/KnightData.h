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

    int id = 0;            // saved as "knight_data_id": the form, 1..8 (others: another version's)
    std::string name;      // the form's short name
    std::string effect;    // the form's effect name; not read by the game
    int unlock_floor = 0;  // granted once the current floor is above it
    bool is_open = false;  // saved: owned and selectable; set by the shop or the lobby's grant, never cleared
};

class KnightData final : public SavedRecord<KnightData> {
  public:
    explicit KnightData(const std::string& key = DATA_KEY_KNIGHT) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<KnightData> Fields();

    // The eight knights of the table, new items in id order. The name is not
    // used: the table is built in code.
    static engine::ObjectArray* LoadDataFromXML(const std::string& name);

    // Saved members (each under its own name); defaults and ranges are in
    // Fields() of the .cpp.
    ItemList arKnightList;  // of KnightItem: the eight forms, merged with the table at load
    int nSelectKnight{};    // the chosen form, 1..8: the knight's costume and his attacks

  private:
    friend class SavedRecord<KnightData>;
    void AfterLoad();
};
