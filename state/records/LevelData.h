#pragma once
// The hero level and the level table read from "data/level.xml" at every load.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class LevelItem : public engine::RefObject {
  public:
    static LevelItem* create() { return engine::autoreleased(new LevelItem()); }

    int level_id = 0;
    int price = 0;
    int hp = 0;
};

class LevelData final : public SavedRecord<LevelData> {
  public:
    explicit LevelData(const std::string& key = DATA_KEY_LEVEL) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<LevelData> Fields();

    // Items of "data/" + name + ".xml" (root "greywhisk", its first "items",
    // the "item" children in order), read through the resource search paths.
    // A file that is missing or not well-formed XML logs the parser's error
    // and its offset and shows "Can't load xml data"; the items read before
    // the error are kept. Autoreleased.
    static engine::ObjectArray* LoadDataFromXML(const std::string& name);
    // Starts reading and parsing that file on a worker thread (found through
    // the search paths of now); the next LoadDataFromXML of the name takes
    // what it read when the file is still found at the same place. One at a
    // time: a call while one waits to be taken does nothing.
    static void ReadTableAhead(const std::string& name);

    ItemList arLevelList;  // of LevelItem; not saved
    // Saved member (under its own name); default and range are in Fields()
    // of the .cpp.
    int nNowLevel{};  // the hero level, from 1; carried by the cloud save, never raised

  private:
    friend class SavedRecord<LevelData>;
    void AfterLoad();
};
