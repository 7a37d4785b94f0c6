#pragma once
// The shared machinery of the saved records.
//
// A record lists its saved members once, as a table of RecordField entries
// (key, field, default, valid range); SavedRecord<R> runs the seven
// operations of DataInterface over that table, and RecordCheck applies its
// ranges to the record as stored. The same descriptors describe the members
// of item records inside saved lists (their defaults unused).
//
//   class MoneyData final : public SavedRecord<MoneyData> {
//     public:
//       static FieldTable<MoneyData> Fields();  // {"nKey", &MoneyData::nKey, 3, Within(0)}, ...
//     private:
//       friend class SavedRecord<MoneyData>;
//       void AfterDicToData();                  // optional hooks, see below
//   };
//
// A table is a static constexpr array checked at compile time
// (static_assert(SoundFields(fields))): keys and members are distinct, a
// range is on a number, and a bound named by UpTo is a member of the table.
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

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/JsonWriter.h"
#include "platform/core/Ref.h"
#include "platform/core/Saturate.h"
#include "platform/core/Values.h"
#include "state/Commons.h"
#include "state/records/DataInterface.h"
#include "state/records/GameData.h"

// A saved list field: the items are kept in a retained array.
using ItemList = engine::RefPtr<engine::ObjectArray>;

constexpr double kIntTop = 2147483647.0;  // INT_MAX

// The valid values of a saved number, applied to a record as stored
// (RecordCheck). A value outside becomes the nearest bound, or `reset` when
// that is given. An item's id range tells this game's items from others
// (another version's): an item whose id is missing or outside is left as it
// is and kept out of the record's list.
struct NumberRange {
    enum class Outside { Nearest, Reset, Foreign };
    bool set = false;
    double lo = 0;
    double hi = 0;
    Outside outside = Outside::Nearest;
    double reset = 0;
};

// From lo to hi.
constexpr NumberRange Within(double lo, double hi = kIntTop) {
    return {true, lo, hi, NumberRange::Outside::Nearest, 0};
}
// From lo to hi; a value outside becomes reset.
constexpr NumberRange WithinOrReset(double lo, double hi, double reset) {
    return {true, lo, hi, NumberRange::Outside::Reset, reset};
}
// An item's id, from lo to hi (whole numbers).
constexpr NumberRange IdWithin(double lo, double hi) {
    return {true, lo, hi, NumberRange::Outside::Foreign, 0};
}

// From lo up to the value of another member of the same table (repaired
// before it); at most the type's top (kIntTop, or the largest whole double).
template <class R, class T>
struct BoundRange {
    double lo;
    T R::*bound;
};
template <class R, class T>
constexpr BoundRange<R, T> UpTo(double lo, T R::*bound) {
    return {lo, bound};
}

struct RangeRules;

namespace fieldcheck {
// No byte of the text needs an escape in JSON.
constexpr bool PlainText(const char* text) {
    for (; *text; ++text) {
        const auto c = static_cast<unsigned char>(*text);
        if (c < 0x20 || c == '"' || c == '\\' || c == 0xF4) return false;
    }
    return true;
}
}  // namespace fieldcheck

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

    // The ranges of a list's items (RulesOf over the item table).
    using ListRules = RangeRules (*)();

    constexpr RecordField(const char* k, int R::*m, int def = 0, NumberRange r = {})
        : key(k), kind(Kind::Int), intMember(m), intDefault(def), range(r) {}
    constexpr RecordField(const char* k, int R::*m, int def, BoundRange<R, int> r)
        : key(k), kind(Kind::Int), intMember(m), intDefault(def), range(Within(r.lo)), intBound(r.bound) {}
    constexpr RecordField(const char* k, double R::*m, double def = 0, NumberRange r = {})
        : key(k), kind(Kind::Double), doubleMember(m), doubleDefault(def), range(r) {}
    constexpr RecordField(const char* k, double R::*m, double def, BoundRange<R, double> r)
        : key(k),
          kind(Kind::Double),
          doubleMember(m),
          doubleDefault(def),
          range(Within(r.lo, engine::kMaxWholeDouble)),
          doubleBound(r.bound) {}
    constexpr RecordField(const char* k, bool R::*m, bool def = false)
        : key(k), kind(Kind::Bool), boolMember(m), boolDefault(def) {}
    constexpr RecordField(const char* k, std::string R::*m, const char* def = "")
        : key(k), kind(Kind::Text), textMember(m), textDefault(def) {}
    // Default: an empty array.
    constexpr RecordField(const char* k, ItemList R::*m, ListIn in, ListOut out, ListPrint print = nullptr,
                          ListRules items = nullptr)
        : key(k),
          kind(Kind::List),
          listMember(m),
          listIn(in),
          listOut(out),
          listPrint(print),
          itemRules(items) {}
    // A double member that is read as an int (its fraction dropped) and
    // written as a double.
    static constexpr RecordField IntAsDouble(const char* k, double R::*m, double def = 0) {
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
    std::size_t keyLength = std::char_traits<char>::length(key);
    bool keyPlain = fieldcheck::PlainText(key);  // no byte JSON must escape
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
    ListRules itemRules = nullptr;
    NumberRange range;                 // of an Int or Double member
    int R::*intBound = nullptr;        // UpTo: the member bounding an Int
    double R::*doubleBound = nullptr;  // UpTo: the member bounding a Double
};

// A record's or an item's table: a view of its static array.
template <class R>
class FieldTable {
  public:
    template <std::size_t N>
    constexpr FieldTable(const RecordField<R> (&fields)[N]) : fields_(fields), size_(N) {}
    constexpr const RecordField<R>* begin() const { return fields_; }
    constexpr const RecordField<R>* end() const { return fields_ + size_; }
    constexpr std::size_t size() const { return size_; }
    constexpr const RecordField<R>& operator[](std::size_t i) const { return fields_[i]; }

  private:
    const RecordField<R>* fields_;
    std::size_t size_;
};

namespace fieldcheck {
constexpr bool SameText(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
template <class R>
constexpr bool SameMember(const RecordField<R>& a, const RecordField<R>& b) {
    return (a.intMember && a.intMember == b.intMember) ||
           (a.doubleMember && a.doubleMember == b.doubleMember) ||
           (a.boolMember && a.boolMember == b.boolMember) || (a.textMember && a.textMember == b.textMember) ||
           (a.listMember && a.listMember == b.listMember);
}
template <class R>
constexpr bool IsNumber(const RecordField<R>& f) {
    using K = typename RecordField<R>::Kind;
    return f.kind == K::Int || f.kind == K::Double;
}
template <class R>
constexpr bool HasBound(const RecordField<R>& f) {
    return f.intBound || f.doubleBound;
}
template <class R>
constexpr bool IsBoundOf(const RecordField<R>& bound, const RecordField<R>& f) {
    return (f.intBound && bound.intMember == f.intBound) ||
           (f.doubleBound && bound.doubleMember == f.doubleBound);
}
}  // namespace fieldcheck

// True for a sound table; otherwise the throw stops the compile at the fault
// (used in static_assert). A range names its own member by its place in the
// table and an UpTo bound by a pointer to a member of R, so a misspelt
// member does not compile; the bound must also be a field of this table.
template <class R, std::size_t N>
constexpr bool SoundFields(const RecordField<R> (&fields)[N]) {
    using namespace fieldcheck;
    int ids = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const RecordField<R>& f = fields[i];
        for (std::size_t j = 0; j < i; ++j) {
            if (SameText(f.key, fields[j].key)) throw "two fields with one key";
            if (SameMember(f, fields[j])) throw "two fields of one member";
        }
        if (f.range.set) {
            if (!IsNumber(f)) throw "a range on a field that is not an Int or Double";
            if (f.range.lo > f.range.hi) throw "a range whose low end is above its high end";
            if (f.range.outside == NumberRange::Outside::Reset &&
                (f.range.reset < f.range.lo || f.range.reset > f.range.hi))
                throw "a reset value outside its range";
            if (f.range.outside == NumberRange::Outside::Foreign) {
                if (std::is_base_of<DataInterface, R>::value)
                    throw "an item id range in a record's own table";
                if (f.kind != RecordField<R>::Kind::Int) throw "an item id that is not an Int";
                if (++ids > 1) throw "two item id ranges in one table";
            }
        }
        if (HasBound(f)) {
            bool found = false;
            for (std::size_t j = 0; j < N; ++j) {
                if (!IsBoundOf(fields[j], f)) continue;
                if (HasBound(fields[j])) throw "an UpTo bound that has a bound of its own";
                if (fields[j].range.outside == NumberRange::Outside::Foreign)
                    throw "an UpTo bound that is an item id";
                found = true;
            }
            if (!found) throw "an UpTo bound that is not a field of the table";
        }
    }
    return true;
}

// The ranges of a table as RecordCheck applies them to a stored dictionary.
struct StoredRange {
    const char* key;
    bool isInt;
    NumberRange range;
    const char* boundKey;  // upper bound: this member's value (nullptr: range.hi)
};
struct ListRange;
struct RangeRules {
    std::vector<StoredRange> numbers;  // those without a bound first, then in table order
    const char* idKey = nullptr;       // of an item table: its id member
    NumberRange id;
    std::vector<ListRange> lists;
};
struct ListRange {
    const char* key;
    RangeRules items;
};

template <class R>
RangeRules RulesOf(FieldTable<R> fields) {
    RangeRules rules;
    std::vector<StoredRange> bounded;
    for (const RecordField<R>& f : fields) {
        if (f.kind == RecordField<R>::Kind::List) {
            rules.lists.push_back({f.key, f.itemRules ? f.itemRules() : RangeRules{}});
            continue;
        }
        if (!f.range.set) continue;
        if (f.range.outside == NumberRange::Outside::Foreign) {
            rules.idKey = f.key;
            rules.id = f.range;
            continue;
        }
        const char* boundKey = nullptr;
        for (const RecordField<R>& b : fields)
            if (fieldcheck::IsBoundOf(b, f)) boundKey = b.key;
        StoredRange r{f.key, f.kind == RecordField<R>::Kind::Int, f.range, boundKey};
        (boundKey ? bounded : rules.numbers).push_back(r);
    }
    rules.numbers.insert(rules.numbers.end(), bounded.begin(), bounded.end());
    return rules;
}

// Items from a saved array of dictionaries, in order; entries that are not
// dictionaries are skipped. Item must have a static create() (autoreleased).
template <class Item>
engine::ObjectArray* ItemsFromDicts(engine::ObjectArray* dicts, FieldTable<Item> fields) {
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
engine::ObjectArray* ItemsToDicts(engine::ObjectArray* items, FieldTable<Item> fields) {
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
void PrintItems(engine::ObjectArray* items, FieldTable<Item> fields, engine::Json::Writer& w) {
    w.BeginArray();
    for (engine::RefObject* obj : items->items()) {
        // The item class itself by a type compare; only something else is cast.
        Item* item = obj && typeid(*obj) == typeid(Item) ? static_cast<Item*>(obj) : dynamic_cast<Item*>(obj);
        if (!item) continue;
        w.BeginObject();
        for (const auto& f : fields) {
            if (f.keyPlain)
                w.PlainKey({f.key, f.keyLength});
            else
                w.Key({f.key, f.keyLength});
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
            if (next < fields.size() &&
                std::string_view(key) == std::string_view(fields[next].key, fields[next].keyLength)) {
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
            if (fieldOf_[i] >= 0) {
                // The member's key is the field's.
                const auto& f = fields[static_cast<std::size_t>(fieldOf_[i])];
                if (f.keyPlain)
                    w.PlainKey(entries[i].first);
                else
                    w.Key(entries[i].first);
                f.Print(self(), w);
            } else {
                w.Key(entries[i].first);
                w.Value(entries[i].second, 2);
            }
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
