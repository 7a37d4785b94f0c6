/*
 * Moves record text between memory and the settings store, encoding on the way in and decoding on
 * the way out. SaveData prints a dictionary and hands the text to SaveText; that and ClearData end
 * in Store, which writes under the record's own key. KeepBadEntry copies an unreadable entry aside
 * and notes it in keptAside_, which TakeDamageNotice later turns into the player's message and
 * empties.
 */
#include "state/records/GameData.h"

#include <charconv>
#include <utility>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "state/Commons.h"
#include "state/Constants.h"

GameData* GameData::pGameDataInstance_ = nullptr;

namespace {
void AppendCount(std::string& out, std::size_t n) {
    // Room for the 20 digits of the largest 64-bit count; to_chars adds no terminator, so the end
    // pointer bounds the append.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}
}  // namespace

GameData* GameData::getInstance() {
    if (!pGameDataInstance_) pGameDataInstance_ = new GameData();
    return pGameDataInstance_;
}

// Text that is damaged or empty after decoding still gives true, so LoadData can fail even after
// this has said yes.
bool GameData::IsInitData(const std::string& key) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    if (!store.hasKey(key)) return false;
    return Commons::Decode_data(store.getStringForKey(key)) != NO_DATA_MARK;
}

void GameData::Store(const std::string& key, const std::string& plain, std::string&& encoded) {
    if (encoded.empty() && !plain.empty()) {
        engine::Log("SaveData %s: the encoding came back empty; the stored entry is kept", key.c_str());
        return;
    }
    engine::SettingsStore& store = engine::SettingsStore::instance();
    store.setStringForKey(key, std::move(encoded));
    store.flush();
}

void GameData::SaveData(const std::string& key, engine::ObjectDict* dict) {
    SaveText(key, engine::Json::PrintDict(dict));
}

void GameData::SaveText(const std::string& key, const std::string& json) {
    std::string encoded = Commons::Encode_data(json);
    // Key and sizes only: the text can be large and holds the account ids.
    // ("SaveData %s: %zu bytes, %zu encoded", put together without printf:
    // thirteen of them a save-all.)
    std::string line = "SaveData ";
    line.reserve(64 + key.size());
    line += key;
    line += ": ";
    AppendCount(line, json.size());
    line += " bytes, ";
    // Read before encoded is moved into Store, which leaves its content unspecified; a failed
    // encoding shows here as 0.
    AppendCount(line, encoded.size());
    line += " encoded";
    engine::LogCapture::instance().add(std::move(line));
    Store(key, json, std::move(encoded));
}

std::optional<std::string> GameData::StoredText(const std::string& key) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    if (!store.hasKey(key)) return std::nullopt;
    return Commons::Decode_data(store.getStringForKey(key));
}

std::string GameData::GetDataStr(const std::string& key) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    if (!store.hasKey(key)) return "";
    return Commons::Decode_data(store.getStringForKey(key));
}

// A missing entry reaches the parser as empty text and ends as nullptr just like a damaged one;
// StoredText tells the two apart.
engine::ObjectDict* GameData::LoadData(const std::string& key, std::string* error) {
    return engine::Json::ParseDict(GetDataStr(key), error);
}

// Goes through Store, so when the mark cannot be encoded the old record stays in place.
void GameData::ClearData(const std::string& key) {
    Store(key, NO_DATA_MARK, Commons::Encode_data(NO_DATA_MARK));
}

void GameData::KeepBadEntry(const std::string& key, const std::string& why) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    // A copy set aside before is never replaced: the next one is numbered.
    std::string badKey = key + BAD_ENTRY_SUFFIX;
    // With key.bad and key.bad2 taken, the loop stops at key.bad3.
    for (int n = 2; store.hasKey(badKey); ++n) badKey = key + BAD_ENTRY_SUFFIX + std::to_string(n);
    // Copied still encoded; the entry under key itself stays until something is saved over it.
    store.setStringForKey(badKey, store.getStringForKey(key));
    store.flush();
    keptAside_.push_back({key, badKey});
    engine::Log("LoadData %s: stored entry cannot be read (%s); kept under %s, starting from defaults",
                key.c_str(), why.c_str(), badKey.c_str());
}

std::string GameData::TakeDamageNotice() {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    std::string text;
    if (!store.movedAsidePath().empty()) {
        text = "The saved game could not be read and a new one was started. The old file is kept as " +
               store.movedAsidePath() + ".";
        store.clearMovedAside();
    }
    if (!keptAside_.empty()) {
        std::string keys, copies;
        for (const auto& [key, copy] : keptAside_) {
            // Both lists grow in step, so keys a and b give "a, b" and "a.bad, b.bad", the first
            // copy belonging to the first key.
            keys += (keys.empty() ? "" : ", ") + key;
            copies += (copies.empty() ? "" : ", ") + copy;
        }
        if (!text.empty()) text += "\n";
        text += "Saved data could not be read and was reset: " + keys +
                ". A copy is kept in the settings store as " + copies + ".";
        keptAside_.clear();
    }
    return text;
}
