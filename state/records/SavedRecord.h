#pragma once
// The shared machinery of the saved records.
//
// A record lists its saved members once, as a table of RecordField entries
// (key, field, default); SavedRecord<R> runs the seven operations of
// DataInterface over that table. The same descriptors describe the members of
// item records inside saved lists (their defaults unused).
//
//   class MoneyData final : public SavedRecord<MoneyData> {
//       friend class SavedRecord<MoneyData>;
//       static const std::vector<RecordField<MoneyData>>& Fields();  // {"nKey", &MoneyData::nKey, 3}, ...
//       void AfterDicToData();                                       // optional hooks, see below
//   };
//
// Hooks a record may declare (they hide the empty ones here):
//   PutDefaultExtras(dict)  after the table's defaults of a new record
//   AfterDicToData()        after the table was read (repairs)
//   AfterDataToDic()        after the table was written
//   BeforeStore(now)        in SaveData, after "TIME_FLAG" was stamped
//   AfterLoad()             last step of LoadData (fixed tables, merges)
//
// SaveData writes the record's JSON text straight from the table (the
// dictionary's members in their order, each table field from the record, the
// rest as stored), the same bytes as printing the dictionary after
// DataToDic; the dictionary then catches up on the next DataToDic (or
// DicToData, GetDataDic). A hook that writes a table field into the
// dictionary must set the field alike, so that both agree. A record whose
// dictionary lacks a table field, or whose list is null, saves through
// DataToDic as before.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/JsonWriter.h"
#include "platform/core/Ref.h"
#include "platform/core/Values.h"
#include "state/Commons.h"
#include "state/records/DataInterface.h"
#include "state/records/GameData.h"

// A saved list field: the items are kept in a retained array.
using ItemList = engine::RefPtr<engine::ObjectArray>;

template <class R>
struct RecordField {
    enum class Kind { Int, Double, Bool, Text, List, IntAsDouble };
    // Converters of a list member: saved array of dictionaries <-> items.
    // Both return a new autoreleased array, or nullptr for nullptr.
    using ListIn = engine::ObjectArray* (*)(engine::ObjectArray* dicts);
    using ListOut = engine::ObjectArray* (*)(engine::ObjectArray* items);
    // Writes what ListOut makes, as JSON (PrintItems). Without one the list
    // is made by ListOut and written from it.
    using ListPrint = void (*)(engine::ObjectArray* items, engine::Json::Writer& w);

    RecordField(const char* k, int R::*m, int def = 0)
        : key(k), kind(Kind::Int), intMember(m), intDefault(def) {}
    RecordField(const char* k, double R::*m, double def = 0)
        : key(k), kind(Kind::Double), doubleMember(m), doubleDefault(def) {}
    RecordField(const char* k, bool R::*m, bool def = false)
        : key(k), kind(Kind::Bool), boolMember(m), boolDefault(def) {}
    RecordField(const char* k, std::string R::*m, const char* def = "")
        : key(k), kind(Kind::Text), textMember(m), textDefault(def) {}
    // Default: an empty array.
    RecordField(const char* k, ItemList R::*m, ListIn in, ListOut out, ListPrint print = nullptr)
        : key(k), kind(Kind::List), listMember(m), listIn(in), listOut(out), listPrint(print) {}
    // A double member that is read as an int (its fraction dropped) and
    // written as a double.
    static RecordField IntAsDouble(const char* k, double R::*m, double def = 0) {
        RecordField f(k, m, def);
        f.kind = Kind::IntAsDouble;
        return f;
    }

    void Read(R& r, const engine::ObjectDict* dict) const {
        switch (kind) {
            case Kind::Int:
                r.*intMember = Commons::GetIntFromDictionary(key, dict);
                break;
            case Kind::Double:
                r.*doubleMember = Commons::GetDoubleFromDictionary(key, dict);
                break;
            case Kind::Bool:
                r.*boolMember = Commons::GetBoolFromDictionary(key, dict);
                break;
            case Kind::Text:
                r.*textMember = Commons::GetStringFromDictionary(key, dict);
                break;
            case Kind::List:
                r.*listMember = listIn(Commons::GetArrayFromDictionary(key, dict));
                break;
            case Kind::IntAsDouble:
                r.*doubleMember = Commons::GetIntFromDictionary(key, dict);
                break;
        }
    }

    void Write(const R& r, engine::ObjectDict* dict) const {
        switch (kind) {
            case Kind::Int:
                Commons::SetIntForDictionary(key, r.*intMember, dict);
                break;
            case Kind::Double:
            case Kind::IntAsDouble:
                Commons::SetDoubleForDictionary(key, r.*doubleMember, dict);
                break;
            case Kind::Bool:
                Commons::SetBoolForDictionary(key, r.*boolMember, dict);
                break;
            case Kind::Text:
                Commons::SetStringForDictionary(key, r.*textMember, dict);
                break;
            case Kind::List:
                Commons::SetArrayForDictionary(key, listOut((r.*listMember).get()), dict);
                break;
        }
    }

    // The value Write puts in a dictionary, as JSON. (A null list writes no
    // member: savers check ListPresent first.)
    void Print(const R& r, engine::Json::Writer& w) const {
        switch (kind) {
            case Kind::Int:
                w.Int(r.*intMember);
                break;
            case Kind::Double:
            case Kind::IntAsDouble:
                w.Number(r.*doubleMember);
                break;
            case Kind::Bool:
                w.Bool(r.*boolMember);
                break;
            case Kind::Text:
                w.String(r.*textMember);
                break;
            case Kind::List:
                if (listPrint) {
                    listPrint((r.*listMember).get(), w);
                } else {
                    engine::RefPtr<engine::ObjectArray> dicts(listOut((r.*listMember).get()));
                    w.Value(dicts.get(), 2);
                }
                break;
        }
    }
    bool ListPresent(const R& r) const { return kind != Kind::List || (r.*listMember).get() != nullptr; }

    void PutDefault(engine::ObjectDict* dict) const {
        switch (kind) {
            case Kind::Int:
                Commons::SetIntForDictionary(key, intDefault, dict);
                break;
            case Kind::Double:
            case Kind::IntAsDouble:
                Commons::SetDoubleForDictionary(key, doubleDefault, dict);
                break;
            case Kind::Bool:
                Commons::SetBoolForDictionary(key, boolDefault, dict);
                break;
            case Kind::Text:
                Commons::SetStringForDictionary(key, textDefault, dict);
                break;
            case Kind::List:
                Commons::SetArrayForDictionary(key, engine::ObjectArray::create(), dict);
                break;
        }
    }

    const char* key;
    Kind kind;
    int R::*intMember = nullptr;
    double R::*doubleMember = nullptr;
    bool R::*boolMember = nullptr;
    std::string R::*textMember = nullptr;
    ItemList R::*listMember = nullptr;
    int intDefault = 0;
    double doubleDefault = 0;
    bool boolDefault = false;
    const char* textDefault = "";
    ListIn listIn = nullptr;
    ListOut listOut = nullptr;
    ListPrint listPrint = nullptr;
};

// Items from a saved array of dictionaries, in order; entries that are not
// dictionaries are skipped. Item must have a static create() (autoreleased).
template <class Item>
engine::ObjectArray* ItemsFromDicts(engine::ObjectArray* dicts,
                                    const std::vector<RecordField<Item>>& fields) {
    if (!dicts) return nullptr;
    engine::ObjectArray* list = engine::ObjectArray::create();
    for (engine::RefObject* obj : dicts->items()) {
        auto* dict = dynamic_cast<engine::ObjectDict*>(obj);
        if (!dict) continue;
        Item* item = Item::create();
        for (const auto& f : fields) f.Read(*item, dict);
        list->addObject(item);
    }
    return list;
}

// A new array with one new dictionary per item, in order.
template <class Item>
engine::ObjectArray* ItemsToDicts(engine::ObjectArray* items, const std::vector<RecordField<Item>>& fields) {
    if (!items) return nullptr;
    engine::ObjectArray* dicts = engine::ObjectArray::create();
    for (engine::RefObject* obj : items->items()) {
        auto* item = dynamic_cast<Item*>(obj);
        if (!item) continue;
        engine::ObjectDict* dict = engine::ObjectDict::create();
        for (const auto& f : fields) f.Write(*item, dict);
        dicts->addObject(dict);
    }
    return dicts;
}

// What ItemsToDicts makes of ITEMS, written as JSON without making it: an
// array of one object per item (entries that are not Items skipped), its
// members the item fields in table order.
template <class Item>
void PrintItems(engine::ObjectArray* items, const std::vector<RecordField<Item>>& fields,
                engine::Json::Writer& w) {
    w.BeginArray();
    for (engine::RefObject* obj : items->items()) {
        auto* item = dynamic_cast<Item*>(obj);
        if (!item) continue;
        w.BeginObject();
        for (const auto& f : fields) {
            w.Key(f.key);
            f.Print(*item, w);
        }
        w.EndObject();
    }
    w.EndArray();
}

// Merges a fixed table into a saved list by id: the first saved item with a
// row's id takes the row's design fields (copyDesign(row, saved)); a row that
// no saved item matches is appended itself. Saved items keep their order and
// are never removed. An absent list starts empty.
template <class Item, class CopyDesign>
void MergeTableById(ItemList& list, engine::ObjectArray* table, int Item::*id, CopyDesign copyDesign) {
    if (!list) list = engine::ObjectArray::create();
    if (!table) return;
    for (engine::RefObject* obj : table->items()) {
        auto* row = dynamic_cast<Item*>(obj);
        if (!row) continue;
        Item* saved = nullptr;
        for (engine::RefObject* s : list->items()) {
            auto* candidate = dynamic_cast<Item*>(s);
            if (candidate && candidate->*id == row->*id) {
                saved = candidate;
                break;
            }
        }
        if (saved)
            copyDesign(*row, *saved);
        else
            list->addObject(row);
    }
}

template <class R>
class SavedRecord : public DataInterface {
  public:
    void LoadData() override {
        LoadOrCreateDic([this](engine::ObjectDict* dict) {
            for (const auto& f : R::Fields()) f.PutDefault(dict);
            self().PutDefaultExtras(dict);
        });
        DicToData();
        self().AfterLoad();
    }

    void SaveData() override {
        if (!pDataDic || HasForeign() || !FieldsInPlace()) {
            // A table field to add to the dictionary: the dictionary's way.
            DataToDic();
            if (!pDataDic) return;
            double now = StampTimeFlag();
            self().BeforeStore(now);
            StoreDic();
            return;
        }
        double now = StampTimeFlag();
        self().BeforeStore(now);
        std::string& text = SaveScratch();
        text.clear();
        WriteText(text);
        StoreText(text);
        dicBehind_ = true;
    }

    // The text SaveData stores (the record as it is now, "TIME_FLAG" as the
    // dictionary holds it).
    std::string SavedText() {
        std::string text;
        if (pDataDic && !HasForeign() && FieldsInPlace()) WriteText(text);
        return text;
    }

    void SetData(const std::string& json, bool force) override {
        if (!CheckLoaded("SetData")) return;
        if (AdoptDic(json, force)) DicToData();
    }

    void ClearData() override { GameData::getInstance()->ClearData(strDataKey); }

    std::string DataToString() override { return GameData::getInstance()->GetDataStr(strDataKey); }

    // A saved list's entries that this game does not know (RecordCheck: an
    // unknown or missing id, not a dictionary) stay out of the items and are
    // written back unchanged at their places.
    void DicToData() override {
        if (!CheckLoaded("DicToData")) return;
        if (dicBehind_) DataToDic();
        for (const auto& f : R::Fields()) {
            if (f.kind == RecordField<R>::Kind::List)
                self().*f.listMember = f.listIn(SetForeignAside(f.key));
            else
                f.Read(self(), pDataDic);
        }
        self().AfterDicToData();
    }

    void DataToDic() override {
        if (!CheckLoaded("DataToDic")) return;
        dicBehind_ = false;
        for (const auto& f : R::Fields()) {
            f.Write(self(), pDataDic);
            if (f.kind == RecordField<R>::Kind::List) PutForeignBack(f.key);
        }
        self().AfterDataToDic();
    }

  protected:
    explicit SavedRecord(const std::string& key) : DataInterface(key) {}
    ~SavedRecord() = default;

    void PutDefaultExtras(engine::ObjectDict*) {}
    void AfterDicToData() {}
    void AfterDataToDic() {}
    void BeforeStore(double /*now*/) {}
    void AfterLoad() {}

  private:
    R& self() { return static_cast<R&>(*this); }

    // The table field of each dictionary member (-1: not one), found with
    // the members in table order first; true when every table field is a
    // member and no list is null.
    bool FieldsInPlace() {
        const auto& fields = R::Fields();
        const auto& entries = pDataDic->entries();
        fieldOf_.assign(entries.size(), -1);
        std::size_t found = 0, next = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string& key = entries[i].first;
            int f = -1;
            if (next < fields.size() && key == fields[next].key) {
                f = static_cast<int>(next++);
            } else {
                auto it = FieldIndex().find(key);
                if (it != FieldIndex().end()) {
                    f = static_cast<int>(it->second);
                    next = it->second + 1;
                }
            }
            if (f < 0) continue;
            fieldOf_[i] = f;
            ++found;
            if (!fields[static_cast<std::size_t>(f)].ListPresent(self())) return false;
        }
        return found == fields.size();
    }

    // Member order of the dictionary, table fields from the record. Needs
    // FieldsInPlace() first (for the same members).
    void WriteText(std::string& out) {
        const auto& fields = R::Fields();
        const auto& entries = pDataDic->entries();
        if (entries.size() != fieldOf_.size()) FieldsInPlace();
        engine::Json::Writer w(out);
        w.BeginObject();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            w.Key(entries[i].first);
            if (fieldOf_[i] >= 0)
                fields[static_cast<std::size_t>(fieldOf_[i])].Print(self(), w);
            else
                w.Value(entries[i].second, 2);
        }
        w.EndObject();
    }

    static const std::unordered_map<std::string_view, std::size_t>& FieldIndex() {
        static const std::unordered_map<std::string_view, std::size_t> index = [] {
            std::unordered_map<std::string_view, std::size_t> m;
            const auto& fields = R::Fields();
            for (std::size_t i = 0; i < fields.size(); ++i) m.emplace(fields[i].key, i);
            return m;
        }();
        return index;
    }

    std::vector<int> fieldOf_;
};
