#pragma once
// Promoted titles with their show and click counts.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class CrossPromoteItem : public engine::RefObject {
  public:
    static CrossPromoteItem* create() { return engine::autoreleased(new CrossPromoteItem()); }

    std::string cross_id;  // its image is cross_id + ".png"
    std::string url;
    bool enable = false;
    int show_count = 0;
    int click_count = 0;
};

class CrossPromoteData final : public SavedRecord<CrossPromoteData> {
  public:
    explicit CrossPromoteData(const std::string& key = DATA_KEY_CROSS_PROMOTE) : SavedRecord(key) {}

    // Items from a saved array of dictionaries, in order; nullptr for nullptr.
    // Autoreleased: the record retains it.
    static engine::ObjectArray* DicToArrayForCrossPromoteItem(engine::ObjectArray* dicts);
    // A new autoreleased array of dictionaries, one per item.
    static engine::ObjectArray* ArrayToDicForCrossPromoteItem(engine::ObjectArray* items);

    // Saved member; key and default are in the table of the .cpp.
    ItemList arCrossList;  // of CrossPromoteItem

  private:
    friend class SavedRecord<CrossPromoteData>;
    static const std::vector<RecordField<CrossPromoteData>>& Fields();
};
