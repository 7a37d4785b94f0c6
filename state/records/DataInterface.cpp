/*
 * Looks after the dictionary behind a saved record: loading it or making defaults, stamping it
 * with the time, storing it, and replacing it with an incoming copy. LoadOrCreateDic comes first,
 * since the later steps work on the dictionary it leaves. List entries that RecordCheck calls
 * foreign are set aside with their positions and can be put back into the list later.
 */
#include "state/records/DataInterface.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "state/Commons.h"
#include "state/Constants.h"
#include "state/records/GameData.h"
#include "state/records/RecordCheck.h"

DataInterface::~DataInterface() {
    if (pDataDic) pDataDic->release();
}

bool DataInterface::CheckLoaded(const char* operation) const {
    if (pDataDic) return true;
    engine::MessageBox(std::string("Call LoadData before call ") + operation, "Error");
    return false;
}

void DataInterface::LoadOrCreateDic(const std::function<void(engine::ObjectDict*)>& fillDefaults) {
    GameData* store = GameData::getInstance();
    engine::ObjectDict* dict = nullptr;
    // Read and decoded once: an entry other than the no-data mark is parsed.
    if (std::optional<std::string> text = store->StoredText(strDataKey); text && *text != NO_DATA_MARK) {
        std::string error;
        dict = engine::Json::ParseDict(*text, &error);
        // The unreadable text is handed over before the defaults below are saved under the same
        // key.
        if (!dict) store->KeepBadEntry(strDataKey, error);
        RecordCheck::Repair(strDataKey, dict);
    }
    if (!dict) {
        dict = engine::ObjectDict::create();
        fillDefaults(dict);
        // Stamp 0 makes a fresh record the oldest possible, so AdoptDic accepts an incoming copy
        // stamped 1 or later without force.
        Commons::SetDoubleForDictionary(TIME_FLAG_KEY, 0.0, dict);
        store->SaveData(strDataKey, dict);
    }
    // The record holds its own reference, released on the next load, on adoption or in the
    // destructor.
    dict->retain();
    if (pDataDic) pDataDic->release();
    pDataDic = dict;
    dicBehind_ = false;
}

double DataInterface::StampTimeFlag() {
    double now = static_cast<double>(engine::WallClock::now());
    // The stamp the dictionary alone holds is set in place (no new number a
    // save); one held elsewhere too is replaced.
    static const std::string kKey = TIME_FLAG_KEY;
    auto* stamp = pDataDic ? dynamic_cast<engine::NumberObject*>(pDataDic->objectForKey(kKey)) : nullptr;
    if (stamp && stamp->getReferenceCount() == 1)
        stamp->setValue(now);
    else
        Commons::SetDoubleForDictionary(kKey, now, pDataDic);
    return now;
}

void DataInterface::StoreDic() {
    GameData::getInstance()->SaveData(strDataKey, pDataDic);
}

// Splits a list into entries the game knows and foreign ones, noting each foreign entry's index in
// the full list. From [A, x, B, y] with x and y foreign, it returns [A, B] and keeps x at 1 and y
// at 3.
engine::ObjectArray* DataInterface::SetForeignAside(const char* member) {
    Foreign& aside = foreign_[member];
    // Entries from an earlier load must go, or PutForeignBack would insert them again.
    aside.clear();
    engine::ObjectArray* all = Commons::GetArrayFromDictionary(member, pDataDic);
    if (!all) return nullptr;
    engine::ObjectArray* known = engine::ObjectArray::create();
    for (std::size_t i = 0; i < all->count(); ++i) {
        engine::RefObject* entry = all->items()[i];
        if (RecordCheck::IsForeignItem(strDataKey, member, entry))
            aside.emplace_back(i, engine::RefPtr<engine::RefObject>(entry));
        else
            known->addObject(entry);
    }
    return known;
}

void DataInterface::PutForeignBack(const char* member) {
    auto it = foreign_.find(member);
    if (it == foreign_.end() || it->second.empty()) return;
    engine::ObjectArray* list = Commons::GetArrayFromDictionary(member, pDataDic);
    if (!list) {
        list = engine::ObjectArray::create();
        Commons::SetArrayForDictionary(member, list, pDataDic);
    }
    // Ascending order matters, as each index counts the foreign entries before it: [A, B] takes x
    // at 1, then y at 3. If the list shrank to [A], y is clamped to the end. The entries stay set
    // aside, so run this once per freshly written list.
    for (const auto& [at, entry] : it->second) list->insertObject(entry.get(), std::min(at, list->count()));
}

bool DataInterface::HasForeign() const {
    // A cleared list keeps its map key, so the map's own size proves nothing.
    for (const auto& [member, aside] : foreign_)
        if (!aside.empty()) return true;
    return false;
}

void DataInterface::StoreText(const std::string& json) {
    GameData::getInstance()->SaveText(strDataKey, json);
}

std::string& DataInterface::SaveScratch() {
    // One string shared by every caller, so its text lasts only until the next use. It is never
    // destroyed, which keeps it usable during program exit.
    static std::string* text = new std::string();
    return *text;
}

bool DataInterface::AdoptDic(const std::string& json, bool force) {
    std::string error;
    engine::ObjectDict* incoming = engine::Json::ParseDict(json, &error);
    // Force does not help here: text that fails to parse leaves the current dictionary untouched.
    if (!incoming) {
        engine::Log("SetData %s: %s; the current data is kept", strDataKey.c_str(), error.c_str());
        return false;
    }
    int incomingStamp =
        engine::NumberObject::SaturatingInt(Commons::GetDoubleFromDictionary(TIME_FLAG_KEY, incoming));
    int currentStamp =
        engine::NumberObject::SaturatingInt(Commons::GetDoubleFromDictionary(TIME_FLAG_KEY, pDataDic));
    // Against a current stamp of 100, an incoming 100 is refused and 101 is taken; force skips
    // this comparison.
    if (!force && incomingStamp <= currentStamp) return false;
    RecordCheck::Repair(strDataKey, incoming);
    // Needs a loaded dictionary. Only the dictionary is swapped: nothing is stored, and the
    // record's typed members are not refreshed here.
    pDataDic->removeAllObjects();
    pDataDic->release();
    incoming->retain();
    pDataDic = incoming;
    dicBehind_ = false;
    return true;
}
