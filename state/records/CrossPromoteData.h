#pragma once
// Promoted titles with their show and click counts.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class CrossPromoteItem : public engine::RefObject {
  public:
    static CrossPromoteItem* create() { return engine::autoreleased(new CrossPromoteItem()); }

    // Saved, each under its own name.
    std::string cross_id;  // the promoted title; its image is cross_id + ".png"
    std::string url;       // the title's store link
    bool enable = false;   // the title may be promoted
    int show_count = 0;    // times the title was shown
    int click_count = 0;   // times it was tapped
};

class CrossPromoteData final : public SavedRecord<CrossPromoteData> {
  public:
    explicit CrossPromoteData(const std::string& key = DATA_KEY_CROSS_PROMOTE) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<CrossPromoteData> Fields();

    // Items from a saved array of dictionaries, in order; nullptr for nullptr.
    // Autoreleased: the record retains it.
    static engine::ObjectArray* DicToArrayForCrossPromoteItem(engine::ObjectArray* dicts);
    // A new autoreleased array of dictionaries, one per item.
    static engine::ObjectArray* ArrayToDicForCrossPromoteItem(engine::ObjectArray* items);

    // Saved member (under its own name); see Fields() of the .cpp.
    ItemList arCrossList;  // of CrossPromoteItem: the titles the promotion check gave

  private:
    friend class SavedRecord<CrossPromoteData>;
};
