/*
 * Corrects the numbers of a stored record in its dictionary. Rules() collects the ranges from the
 * records' field tables; Repair finds those of one key, corrects the record's own numbers and then
 * those of its list items. IsForeignItem judges list entries by the same rules, so the entries it
 * calls foreign are the ones the repair passes over.
 */
#include "state/records/RecordCheck.h"

#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "state/Commons.h"
#include "state/Constants.h"
#include "state/records/Records.h"

namespace RecordCheck {
namespace {

struct RecordRules {
    const char* key;
    RangeRules rules;
};

// Each record's ranges, from its field table.
const std::vector<RecordRules>& Rules() {
    // Built once, at the first call. FindRules and FindItemRules hand out pointers into it, so it
    // must not change afterwards.
    static const std::vector<RecordRules> rules = {
        {DATA_KEY_MONEY, RulesOf(MoneyData::Fields())},
        {DATA_KEY_STAGE, RulesOf(StageData::Fields())},
        {DATA_KEY_LEVEL, RulesOf(LevelData::Fields())},
        {DATA_KEY_HERO, RulesOf(HeroData::Fields())},
        {DATA_KEY_HERO_SKILL, RulesOf(HeroSkillData::Fields())},
        {DATA_KEY_INVEST, RulesOf(InvestData::Fields())},
        {DATA_KEY_WIZARD, RulesOf(WizardData::Fields())},
        {DATA_KEY_KNIGHT, RulesOf(KnightData::Fields())},
        {DATA_KEY_GAME_HELPER, RulesOf(GameHelperData::Fields())},
        {DATA_KEY_ENERGY, RulesOf(EnergyData::Fields())},
        {DATA_KEY_AD, RulesOf(AdData::Fields())},
        {DATA_KEY_SOCIAL, RulesOf(SocialData::Fields())},
        {DATA_KEY_CROSS_PROMOTE, RulesOf(CrossPromoteData::Fields())},
    };
    return rules;
}

const RangeRules* FindRules(const std::string& key) {
    for (const RecordRules& r : Rules())
        if (key == r.key) return &r.rules;
    return nullptr;
}

// 17 significant digits tell any two doubles apart, so a value just outside its range is not
// logged as if it were the bound.
std::string Number(double v) {
    return Commons::FormatText("%.17g", v);
}

// An int member is judged as the record reads it (an absent one reads -1); a
// double member as a double (absent: 0). For list items (keepMinusOne) an int
// read as -1 is the item's own and kept.
int RepairRanges(const std::string& where, const std::vector<StoredRange>& ranges, engine::ObjectDict* dict,
                 bool keepMinusOne = false) {
    int repairs = 0;
    for (const StoredRange& r : ranges) {
        if (keepMinusOne && r.isInt && Commons::GetIntFromDictionary(r.key, dict) == -1) continue;
        double hi = r.range.hi;
        // The bound is the other member's stored value. RulesOf puts bounded ranges last, so that
        // member has already been repaired here.
        if (r.boundKey)
            hi = std::fmin(hi, r.isInt ? Commons::GetIntFromDictionary(r.boundKey, dict)
                                       : Commons::GetDoubleFromDictionary(r.boundKey, dict));
        const double lo = r.range.lo;
        // A bound below lo leaves lo as the one valid value: lo 0 with a bound of -1 gives 0..0.
        if (hi < lo) hi = lo;
        auto* stored = dict->get<engine::NumberObject>(r.key);
        double value = r.isInt ? Commons::GetIntFromDictionary(r.key, dict)
                               : Commons::GetDoubleFromDictionary(r.key, dict);
        if (std::isnan(value)) value = lo;
        // With nNowSkill's range 0..10, a stored 12 becomes 10, and an absent member, read as -1,
        // becomes 0.
        double fixed = value < lo ? lo : value > hi ? hi : value;
        if (fixed != value && r.range.outside == NumberRange::Outside::Reset) fixed = r.range.reset;
        // An int member beyond the int range reads saturated: store that.
        bool beyond = r.isInt && stored && stored->getDoubleValue() != value;
        // For an int member with Within(0), a stored 3000000000 reads as 2147483647. That is in
        // range, but it differs from the stored number, so it is still written back.
        if (fixed == value && !beyond) continue;
        // Logged before the write, while stored still holds the old number.
        engine::Log("LoadData %s.%s: %s is out of range; now %s", where.c_str(), r.key,
                    stored ? Number(stored->getDoubleValue()).c_str() : "(absent)", Number(fixed).c_str());
        if (r.isInt)
            Commons::SetIntForDictionary(r.key, static_cast<int>(fixed), dict);
        else
            Commons::SetDoubleForDictionary(r.key, fixed, dict);
        ++repairs;
    }
    return repairs;
}

bool KnownItem(const RangeRules& items, const engine::RefObject* entry) {
    auto* item = dynamic_cast<const engine::ObjectDict*>(entry);
    if (!item) return false;
    // Without an id range, being a dictionary is enough.
    if (!items.idKey) return true;
    auto* id = item->get<engine::NumberObject>(items.idKey);
    // A missing id becomes NAN, which fails the comparisons below. For ids 1..8, 2.5 passes both
    // bounds but fails the whole-number test.
    double v = id ? id->getDoubleValue() : NAN;
    return v >= items.id.lo && v <= items.id.hi && v == std::trunc(v);
}

const RangeRules* FindItemRules(const std::string& key, const std::string& member) {
    const RangeRules* rules = FindRules(key);
    if (!rules) return nullptr;
    for (const ListRange& list : rules->lists)
        if (member == list.key) return &list.items;
    return nullptr;
}

int RepairList(const std::string& key, const ListRange& list, engine::ObjectDict* dict) {
    auto* items = dict->get<engine::ObjectArray>(list.key);
    if (!items) return 0;
    int repairs = 0;
    for (std::size_t i = 0; i < items->count(); ++i) {
        engine::RefObject* obj = items->items()[i];
        if (!KnownItem(list.items, obj)) continue;
        // i counts foreign entries too, so the logged position is the one in the stored list.
        std::string where = key + "." + list.key + "." + std::to_string(i);
        repairs += RepairRanges(where, list.items.numbers, static_cast<engine::ObjectDict*>(obj), true);
    }
    return repairs;
}

}  // namespace

bool IsForeignItem(const std::string& key, const std::string& member, const engine::RefObject* entry) {
    if (!dynamic_cast<const engine::ObjectDict*>(entry)) return true;
    const RangeRules* items = FindItemRules(key, member);
    // A list without rules has no unknown ids, so each dictionary in it counts as this game's.
    return items && !KnownItem(*items, entry);
}

int Repair(const std::string& key, engine::ObjectDict* dict) {
    if (!dict) return 0;
    const RangeRules* rules = FindRules(key);
    if (!rules) return 0;
    // Numbers of the record itself come first, then its lists; the result is the sum of both.
    int repairs = RepairRanges(key, rules->numbers, dict);
    for (const ListRange& list : rules->lists) repairs += RepairList(key, list, dict);
    return repairs;
}

}  // namespace RecordCheck
