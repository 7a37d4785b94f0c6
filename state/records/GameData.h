#pragma once
// The keyed save store beneath the records: a dictionary is printed as JSON,
// encoded by the host and kept in the settings store under its save key.
//
// Guards against losing data when the host's encoding fails:
// - a save whose encoding comes back empty for a non-empty text writes
//   nothing (the stored entry stays) and logs it;
// - KeepBadEntry copies an entry that cannot be read to key + ".bad" before
//   the record starts again from its defaults;
// - a save logs the key and the sizes, never the text.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Values.h"

class GameData {
  public:
    static GameData* pGameDataInstance_;
    // Created on first use, never destroyed.
    static GameData* getInstance();

    // True when the entry holds a record: false when it is absent or holds
    // the no-data mark.
    bool IsInitData(const std::string& key);
    // Prints, encodes, writes and flushes.
    void SaveData(const std::string& key, engine::ObjectDict* dict);
    // The same for a record's JSON text.
    void SaveText(const std::string& key, const std::string& json);
    // The stored record as a new autoreleased dictionary; nullptr when the
    // decoded text is empty or not a JSON object (then *error says why).
    engine::ObjectDict* LoadData(const std::string& key, std::string* error = nullptr);
    // The stored text decoded; "" when nothing is stored under the key.
    std::string GetDataStr(const std::string& key);
    // The same, nullopt when nothing is stored under the key.
    std::optional<std::string> StoredText(const std::string& key);
    // Stores the no-data mark and flushes.
    void ClearData(const std::string& key);
    // Copies the entry's stored (encoded) text to key + ".bad" (".bad2",
    // ".bad3", ... when that is taken: no copy is replaced), and logs why.
    void KeepBadEntry(const std::string& key, const std::string& why);
    // What the player is told at launch about data that was reset: the
    // records kept aside since the last call and a settings store moved aside
    // as damaged; "" when nothing was. Each is told once.
    std::string TakeDamageNotice();

  private:
    GameData() = default;
    std::vector<std::pair<std::string, std::string>> keptAside_;  // key, copy's key
    // Writes encoded text unless the encoding failed.
    void Store(const std::string& key, const std::string& plain, std::string&& encoded);
};
