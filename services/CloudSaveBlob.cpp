// The cloud-save text: building and checking.

#include "services/CloudSaveBlob.h"

#include "platform/core/Json.h"
#include "state/Constants.h"

namespace CloudSaveBlob {

// Packs the stored records into one JSON object and checks the shape of such a text when it is
// read back. Keys is the shared list: Build writes one member for each key and Parse demands every
// one, so adding a key makes Parse refuse blobs built without it. Both stop at the first failure
// and put the reason in why when the caller passes a string for it.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = {
        DATA_KEY_ENERGY,        DATA_KEY_MONEY,  DATA_KEY_LEVEL,      DATA_KEY_GAME_HELPER, DATA_KEY_AD,
        DATA_KEY_CROSS_PROMOTE, DATA_KEY_HERO,   DATA_KEY_HERO_SKILL, DATA_KEY_INVEST,      DATA_KEY_STAGE,
        DATA_KEY_WIZARD,        DATA_KEY_KNIGHT, DATA_KEY_SOCIAL,
    };
    return keys;
}

bool Build(const std::function<std::string(const std::string& key)>& storedText, std::string* blob,
           std::string* why) {
    // Collected in a local string and handed over at the end, so a record that fails to parse
    // leaves blob untouched. Each text is parsed and printed again rather than copied, so a broken
    // one cannot spoil the whole object.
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
    // Members outside Keys are not looked at, so extra ones pass. Contents are checked only after
    // every record has proved to be an object.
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
    if (!CheckOwnedCounters(dict, why)) return nullptr;
    return dict;
}

namespace {

// A counter the player owns is present and a number; its range is the
// records' own check, as at a load.
bool Counter(const engine::ObjectDict* record, const std::string& name, const std::string& where,
             std::string* why) {
    // A null record fails like a missing counter, so callers can pass the result of a lookup
    // straight in.
    auto* n = record ? record->get<engine::NumberObject>(name) : nullptr;
    if (n) return true;
    if (why) *why = "blob member " + where + " has no valid " + name;
    return false;
}

}  // namespace

bool CheckOwnedCounters(const engine::ObjectDict* members, std::string* why) {
    if (!members) return false;
    struct Owned {
        const char* key;
        const char* name;
    };
    static const Owned owned[] = {
        {DATA_KEY_MONEY, "nCoin"}, {DATA_KEY_MONEY, "nCash"},     {DATA_KEY_MONEY, "nKey"},
        {DATA_KEY_STAGE, "nNowB"}, {DATA_KEY_LEVEL, "nNowLevel"},
    };
    for (const Owned& o : owned)
        if (!Counter(members->get<engine::ObjectDict>(o.key), o.name, o.key, why)) return false;
    // Hero levels: the list is there and every entry has its level.
    auto* hero = members->get<engine::ObjectDict>(DATA_KEY_HERO);
    auto* list = hero ? hero->get<engine::ObjectArray>("arHeroList") : nullptr;
    // An empty list is refused here because the loop below would pass it without checking a single
    // level.
    if (!list || list->count() == 0) {
        if (why) *why = std::string("blob member ") + DATA_KEY_HERO + " has no hero list";
        return false;
    }
    for (std::size_t i = 0; i < list->count(); ++i)
        if (!Counter(list->at<engine::ObjectDict>(i), "Level", std::string(DATA_KEY_HERO) + " list", why))
            return false;
    return true;
}

}  // namespace CloudSaveBlob
