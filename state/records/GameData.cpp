#include "state/records/GameData.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "state/Commons.h"
#include "state/Constants.h"

GameData* GameData::pGameDataInstance_ = nullptr;

GameData* GameData::getInstance() {
    if (!pGameDataInstance_) pGameDataInstance_ = new GameData();
    return pGameDataInstance_;
}

bool GameData::IsInitData(const std::string& key) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    if (!store.hasKey(key)) return false;
    return Commons::Decode_data(store.getStringForKey(key)) != NO_DATA_MARK;
}

void GameData::Store(const std::string& key, const std::string& plain, const std::string& encoded) {
    if (encoded.empty() && !plain.empty()) {
        engine::Log("SaveData %s: the encoding came back empty; the stored entry is kept", key.c_str());
        return;
    }
    engine::SettingsStore& store = engine::SettingsStore::instance();
    store.setStringForKey(key, encoded);
    store.flush();
}


void GameData::SaveData(const std::string& key, engine::ObjectDict* dict) {
    std::string json = engine::Json::PrintDict(dict);
    // The size only: the text holds the account ids and costs a second print.
    engine::Log("SaveData B=>%s, %zu bytes of JSON", key.c_str(), json.size());
    std::string encoded = Commons::Encode_data(json);
    // The encoding is reversible: its text would give the ids away.
    engine::Log("SaveData A=>%zu encoded bytes", encoded.size());
    Store(key, json, encoded);
}

std::string GameData::GetDataStr(const std::string& key) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    if (!store.hasKey(key)) return "";
    return Commons::Decode_data(store.getStringForKey(key));
}

engine::ObjectDict* GameData::LoadData(const std::string& key, std::string* error) {
    return engine::Json::ParseDict(GetDataStr(key), error);
}

void GameData::ClearData(const std::string& key) {
    Store(key, NO_DATA_MARK, Commons::Encode_data(NO_DATA_MARK));
}

void GameData::KeepBadEntry(const std::string& key, const std::string& why) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    std::string badKey = key + BAD_ENTRY_SUFFIX;
    store.setStringForKey(badKey, store.getStringForKey(key));
    store.flush();
    engine::Log("LoadData %s: stored entry cannot be read (%s); kept under %s, starting from defaults",
                key.c_str(), why.c_str(), badKey.c_str());
}
