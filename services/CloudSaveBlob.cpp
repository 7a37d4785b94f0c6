// The cloud-save text: building and checking.

#include "services/CloudSaveBlob.h"

#include "platform/core/Json.h"
#include "state/Constants.h"

namespace CloudSaveBlob {

const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = {
        DATA_KEY_ENERGY, DATA_KEY_MONEY,  DATA_KEY_LEVEL,  DATA_KEY_GAME_HELPER, DATA_KEY_AD,
        DATA_KEY_CROSS_PROMOTE, DATA_KEY_HERO, DATA_KEY_HERO_SKILL, DATA_KEY_INVEST, DATA_KEY_STAGE,
        DATA_KEY_WIZARD, DATA_KEY_KNIGHT, DATA_KEY_SOCIAL,
    };
    return keys;
}

bool Build(const std::function<std::string(const std::string& key)>& storedText, std::string* blob,
           std::string* why) {
    std::string out = "{";
    bool first = true;
    for (const std::string& key : Keys()) {
        std::string error;
        engine::ObjectDict* dict = engine::Json::ParseDict(storedText(key), &error);
        if (!dict) {
            if (why) *why = key + ": " + error;
            return false;
        }
        if (!first) out += ", ";
        first = false;
        // The keys are plain words: no escaping needed.
        out += "\"" + key + "\":" + engine::Json::PrintDictCompact(dict);
    }
    out += "}";
    if (blob) *blob = out;
    return true;
}

engine::ObjectDict* Parse(const std::string& blob, std::string* why) {
    std::string error;
    engine::ObjectDict* dict = engine::Json::ParseDict(blob, &error);
    if (!dict) {
        if (why) *why = "blob: " + error;
        return nullptr;
    }
    for (const std::string& key : Keys()) {
        engine::RefObject* member = dict->objectForKey(key);
        if (!member) {
            if (why) *why = "blob lacks " + key;
            return nullptr;
        }
        if (!dynamic_cast<engine::ObjectDict*>(member)) {
            if (why) *why = "blob member " + key + " is not an object";
            return nullptr;
        }
    }
    return dict;
}

}  // namespace CloudSaveBlob
