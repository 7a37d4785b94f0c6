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

    int id = 0;            // saved as "wizard_data_id": the magic, 1..8 (others: another version's)
    std::string name;      // the magic's short name
    int unlock_floor = 0;  // granted once the current floor is above it
    bool is_open = false;  // saved: owned and selectable; set by the shop or the lobby's grant, never cleared
};

class WizardData final : public SavedRecord<WizardData> {
  public:
    explicit WizardData(const std::string& key = DATA_KEY_WIZARD) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<WizardData> Fields();

    // The eight magics of the table, new items in id order. The name is not
    // used: the table is built in code.
    static engine::ObjectArray* LoadDataFromXML(const std::string& name);

    // Saved members (each under its own name); defaults and ranges are in
    // Fields() of the .cpp.
    ItemList arMagicList;  // of WizardItem: the eight magics, merged with the table at load
    int nSelectMagic{};    // the chosen magic, 1..8: the wizard's costume and her magic attack

  private:
    friend class SavedRecord<WizardData>;
    void AfterLoad();
};
