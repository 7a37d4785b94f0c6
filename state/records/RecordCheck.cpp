#include "state/records/RecordCheck.h"

#include <climits>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Saturate.h"
#include "state/Commons.h"
#include "state/Constants.h"

namespace RecordCheck {
namespace {

constexpr double kIntMax = INT_MAX;

// One ranged number. An int member is judged as the record reads it (an
// absent one reads -1); a double member as a double (absent: 0). The upper
// bound is hi, or the value of hiMember when that is set (repaired first).
// A value outside becomes the nearest bound, or reset when that is set.
struct Range {
    const char* member;
    bool isInt;
    double lo;
    double hi;
    const char* hiMember = nullptr;
    double reset = NAN;
};

Range Int(const char* m, double lo = 0, double hi = kIntMax) {
    return {m, true, lo, hi};
}
Range IntOrReset(const char* m, double lo, double hi, double reset) {
    return {m, true, lo, hi, nullptr, reset};
}
Range IntUpTo(const char* m, double lo, const char* hiMember) {
    return {m, true, lo, kIntMax, hiMember};
}
Range Dbl(const char* m, double lo, double hi) {
    return {m, false, lo, hi};
}
Range DblUpTo(const char* m, double lo, const char* hiMember) {
    return {m, false, lo, engine::kMaxWholeDouble, hiMember};
}

// A saved list: items whose idMember is outside [idLo, idHi] (when idMember
// is set) are not this game's and are left as they are; the others have
// their ranges repaired, except a member read as -1 (absent), which the
// item keeps.
struct ListRule {
    const char* member;
    const char* idMember;
    int idLo;
    int idHi;
    std::vector<Range> ranges;
};

struct RecordRules {
    const char* key;
    std::vector<Range> ranges;
    std::vector<ListRule> lists;
};

const std::vector<RecordRules>& Rules() {
    static const std::vector<RecordRules> rules = {
        {DATA_KEY_MONEY, {Dbl("nCoin", 0, engine::kMaxWholeDouble), Int("nCash"), Int("nKey")}, {}},
        {DATA_KEY_STAGE, {Int("nNowB", 1), IntUpTo("nBuffB", 0, "nNowB")}, {}},
        {DATA_KEY_LEVEL, {Int("nNowLevel", 1)}, {}},
        {DATA_KEY_HERO, {}, {{"arHeroList", "hero_data_id", HERO_DATA_MP, HERO_DATA_W_HEAL, {Int("Level")}}}},
        {DATA_KEY_HERO_SKILL,
         {Int("nNowSkill", 0, 10), Int("nSkill1", -1, 10), Int("nSkill2", -1, 10), Int("nSkill3", -1, 10)},
         {}},
        {DATA_KEY_INVEST, {Int("nNowInvest", 1, 7)}, {}},
        {DATA_KEY_WIZARD, {Int("nSelectMagic", 1, 8)}, {{"arMagicList", "wizard_data_id", 1, 8, {}}}},
        {DATA_KEY_KNIGHT, {Int("nSelectKnight", 1, 8)}, {{"arKnightList", "knight_data_id", 1, 8, {}}}},
        {DATA_KEY_GAME_HELPER,
         {Dbl("nMaxMineG", 100, engine::kMaxWholeDouble), DblUpTo("nMineG", 0, "nMaxMineG"), Int("nDfG", 1),
          Int("nGameCount"), Int("nDayCount"), Int("nSocialCount"), Int("UPGRADE_G"), Int("AU_HP"),
          Int("AU_ATK"), Int("ScoreCnt"), Int("MPotal"), Int("nM"), Int("Ms"), Int("Ws"), Int("nSF"),
          // A rewarded-video step outside the ladder starts it again.
          IntOrReset("nNowVRID", 1, 8, 1)},
         {{"arVideoRewardList", "nVReward_id", 1, 8, {Int("nPastTime")}}}},
        {DATA_KEY_ENERGY,
         {Int("nEnergyMAX", 1), Int("nNowEnergy"), Int("nDelayTime"), Int("nNowTimeSec"),
          Int("nMinusDelaySkill")},
         {}},
        {DATA_KEY_AD, {Int("nKorAd"), Int("nFull"), Int("nVideo"), Int("nAdCnt")}, {}},
        {DATA_KEY_SOCIAL,
         {Int("nTwitterInvite"), Int("nTwitterPost"), Int("nEmailInvite"), Int("nEmailPost"),
          Int("nFacebookInvite"), Int("nFacebookPost"), Int("nKaKaoInvite"), Int("nKaKaoPost")},
         {}},
        {DATA_KEY_CROSS_PROMOTE,
         {},
         {{"arCrossList", nullptr, 0, 0, {Int("show_count"), Int("click_count")}}}},
    };
    return rules;
}

std::string Number(double v) {
    return Commons::FormatText("%.17g", v);
}

int RepairRanges(const std::string& where, const std::vector<Range>& ranges, engine::ObjectDict* dict,
                 bool keepMinusOne = false) {
    int repairs = 0;
    for (const Range& r : ranges) {
        if (keepMinusOne && r.isInt && Commons::GetIntFromDictionary(r.member, dict) == -1) continue;
        double hi = r.hi;
        if (r.hiMember)
            hi = std::fmin(hi, r.isInt ? Commons::GetIntFromDictionary(r.hiMember, dict)
                                       : Commons::GetDoubleFromDictionary(r.hiMember, dict));
        if (hi < r.lo) hi = r.lo;
        auto* stored = dict->get<engine::NumberObject>(r.member);
        double value = r.isInt ? Commons::GetIntFromDictionary(r.member, dict)
                               : Commons::GetDoubleFromDictionary(r.member, dict);
        if (std::isnan(value)) value = r.lo;
        double fixed = value < r.lo ? r.lo : value > hi ? hi : value;
        if (fixed != value && !std::isnan(r.reset)) fixed = r.reset;
        // An int member beyond the int range reads saturated: store that.
        bool beyond = r.isInt && stored && stored->getDoubleValue() != value;
        if (fixed == value && !beyond) continue;
        engine::Log("LoadData %s.%s: %s is out of range; now %s", where.c_str(), r.member,
                    stored ? Number(stored->getDoubleValue()).c_str() : "(absent)", Number(fixed).c_str());
        if (r.isInt)
            Commons::SetIntForDictionary(r.member, static_cast<int>(fixed), dict);
        else
            Commons::SetDoubleForDictionary(r.member, fixed, dict);
        ++repairs;
    }
    return repairs;
}

bool KnownItem(const ListRule& rule, const engine::RefObject* entry) {
    auto* item = dynamic_cast<const engine::ObjectDict*>(entry);
    if (!item) return false;
    if (!rule.idMember) return true;
    auto* id = item->get<engine::NumberObject>(rule.idMember);
    double v = id ? id->getDoubleValue() : NAN;
    return v >= rule.idLo && v <= rule.idHi && v == std::trunc(v);
}

const ListRule* FindListRule(const std::string& key, const std::string& member) {
    for (const RecordRules& rules : Rules()) {
        if (key != rules.key) continue;
        for (const ListRule& list : rules.lists)
            if (member == list.member) return &list;
    }
    return nullptr;
}

int RepairList(const std::string& key, const ListRule& rule, engine::ObjectDict* dict) {
    auto* list = dict->get<engine::ObjectArray>(rule.member);
    if (!list) return 0;
    int repairs = 0;
    for (std::size_t i = 0; i < list->count(); ++i) {
        engine::RefObject* obj = list->items()[i];
        if (!KnownItem(rule, obj)) continue;
        std::string where = key + "." + rule.member + "." + std::to_string(i);
        repairs += RepairRanges(where, rule.ranges, static_cast<engine::ObjectDict*>(obj), true);
    }
    return repairs;
}

}  // namespace

bool IsForeignItem(const std::string& key, const std::string& member, const engine::RefObject* entry) {
    if (!dynamic_cast<const engine::ObjectDict*>(entry)) return true;
    const ListRule* rule = FindListRule(key, member);
    return rule && !KnownItem(*rule, entry);
}

int Repair(const std::string& key, engine::ObjectDict* dict) {
    if (!dict) return 0;
    for (const RecordRules& rules : Rules()) {
        if (key != rules.key) continue;
        int repairs = RepairRanges(key, rules.ranges, dict);
        for (const ListRule& list : rules.lists) repairs += RepairList(key, list, dict);
        return repairs;
    }
    return 0;
}

}  // namespace RecordCheck
