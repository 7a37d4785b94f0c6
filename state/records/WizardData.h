#pragma once
// The wizard's eight magics, which are owned, and the chosen one.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

// One magic. Only id and is_open are saved; name and unlock_floor come from
// the fixed table at every load.
class WizardItem : public engine::RefObject {
  public:
    static WizardItem* create() { return engine::autoreleased(new WizardItem()); }
    static WizardItem* create(int id, const std::string& name, int unlockFloor, bool open);

    int id = 0;
    std::string name;
    int unlock_floor = 0;  // granted once the current floor is above it
    bool is_open = false;
};

class WizardData final : public SavedRecord<WizardData> {
  public:
    explicit WizardData(const std::string& key = DATA_KEY_WIZARD) : SavedRecord(key) {}

    // The eight magics of the table, new items in id order. The name is not
    // used: the table is built in code.
    static engine::ObjectArray* LoadDataFromXML(const std::string& name);

    // Saved members; keys and defaults are in the table of the .cpp.
    ItemList arMagicList;  // of WizardItem
    int nSelectMagic{};    // 1..8

  private:
    friend class SavedRecord<WizardData>;
    static const std::vector<RecordField<WizardData>>& Fields();
    void AfterLoad();
};
