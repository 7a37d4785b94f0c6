/*
 * Looks up skills in one bound record, collects a typed command and runs a queue of three skills.
 * A command goes through InitCommand, then MakeCommand for each digit, then GetSkillCommandRight,
 * which compares the number with the owned skills. MakeSkill fills the queue from the front and
 * UseSkill takes from the front, so the slots stay in order without gaps. The queue lives in the
 * record, while the command state lives in the manager.
 */
#include "state/rules/HeroSkillManager.h"

#include <limits>
#include <string>

#include "platform/core/Saturate.h"
#include "state/Commons.h"

HeroSkillManager* HeroSkillManager::pHeroSkillManagerInstance_ = nullptr;

HeroSkillManager* HeroSkillManager::CreateInstance() {
    if (!pHeroSkillManagerInstance_) pHeroSkillManagerInstance_ = new HeroSkillManager();
    return pHeroSkillManagerInstance_;
}

HeroSkillManager::~HeroSkillManager() {
    delete pHeroSkillData;
}

void HeroSkillManager::BindData(HeroSkillData* data) {
    BindRecord(pHeroSkillData, data);
}

engine::ObjectArray* HeroSkillManager::GetHeroSkillList() {
    return pHeroSkillData ? pHeroSkillData->arSkillList.get() : nullptr;
}

HeroSkillItem* HeroSkillManager::FindSkill(int id) {
    engine::ObjectArray* list = GetHeroSkillList();
    if (!list) return nullptr;
    for (engine::RefObject* obj : list->items()) {
        auto* item = dynamic_cast<HeroSkillItem*>(obj);
        if (item && item->id == id) return item;
    }
    return nullptr;
}

// File numbers start at 1, so id 0 gives "Magic_Skill_1.png"; the sum is widened so the largest id
// does not overflow.
std::string HeroSkillManager::GetHeroSkillBookImg(int id) {
    return "Magic_Skill_" + std::to_string(static_cast<long long>(id) + 1) + ".png";
}

std::string HeroSkillManager::GetHeroSkillName(int id) {
    const std::string key = "skill" + Commons::IntToString(id);
    return Commons::GetStringFromKey(key, key);
}

// Without a record "nNowSkill" counts as 0. With "nNowSkill" 4, id 4 gives 0, id 5 gives 1 and id
// 6 gives 2.
int HeroSkillManager::GetSkillStatus(int id) {
    return engine::SaturatingSub(id, pHeroSkillData ? pHeroSkillData->nNowSkill : 0);
}

int HeroSkillManager::GetSkillCommand(int id) {
    HeroSkillItem* item = FindSkill(id);
    return item ? item->command : 0;
}

double HeroSkillManager::GetSkillPrice(double id) {
    // Converting a double outside the int range is undefined, so the range is checked first; the
    // negated form also turns away NaN. Fractions are cut, so 2.9 looks up id 2.
    if (!(id >= -2147483648.0 && id < 2147483648.0)) return 0;
    HeroSkillItem* item = FindSkill(static_cast<int>(id));
    return item ? item->price : 0;
}

void HeroSkillManager::InitCommand() {
    // A repeated call keeps the digits entered so far. The methods here never clear bRecording, so
    // it must be set to false elsewhere before a new command can start.
    if (bRecording) return;
    nCommand = 0;
    bRecording = true;
}

void HeroSkillManager::MakeCommand(int digit) {
    if (!bRecording) return;
    // No command is that long: once another digit would not fit, the
    // command stays as it is (and matches no skill).
    const long long next = static_cast<long long>(nCommand) * 10 + digit;
    if (next > std::numeric_limits<int>::max() || next < std::numeric_limits<int>::min()) return;
    nCommand = static_cast<int>(next);
}

// Only compares; nCommand and bRecording stay as they are.
int HeroSkillManager::GetSkillCommandRight() {
    engine::ObjectArray* list = GetHeroSkillList();
    if (!list || !pHeroSkillData) return -1;
    for (engine::RefObject* obj : list->items()) {
        auto* item = dynamic_cast<HeroSkillItem*>(obj);
        if (item && item->id <= pHeroSkillData->nNowSkill && item->command == nCommand) return item->id;
    }
    return -1;
}

// With 1, 2, 3 queued, adding 7 leaves 1, 2, 7: the newest entry is lost and the next one to be
// used is kept.
void HeroSkillManager::MakeSkill(int id) {
    if (!pHeroSkillData) return;
    HeroSkillData& d = *pHeroSkillData;
    if (d.nSkill1 == -1)
        d.nSkill1 = id;
    else if (d.nSkill2 == -1)
        d.nSkill2 = id;
    else
        d.nSkill3 = id;
}

int HeroSkillManager::UseSkill() {
    if (!pHeroSkillData) return -1;
    HeroSkillData& d = *pHeroSkillData;
    const int used = d.nSkill1;
    // An empty second slot means nothing waits behind the first, so the whole queue is cleared.
    // Otherwise 4, 7, 9 returns 4 and leaves 7, 9, -1.
    if (d.nSkill2 == -1) {
        d.nSkill1 = d.nSkill2 = d.nSkill3 = -1;
    } else {
        d.nSkill1 = d.nSkill2;
        d.nSkill2 = d.nSkill3;
        d.nSkill3 = -1;
    }
    return used;
}

bool HeroSkillManager::IsFullSkill() {
    return pHeroSkillData && pHeroSkillData->nSkill1 != -1 && pHeroSkillData->nSkill2 != -1 &&
           pHeroSkillData->nSkill3 != -1;
}

// A missing record counts as empty here and as not full in IsFullSkill.
bool HeroSkillManager::IsEmptySkill() {
    return !pHeroSkillData ||
           (pHeroSkillData->nSkill1 == -1 && pHeroSkillData->nSkill2 == -1 && pHeroSkillData->nSkill3 == -1);
}

std::string HeroSkillManager::GetSkillBallImg(int slot) {
    if (!pHeroSkillData || slot < 1 || slot > 3) return "blank.png";
    const int id = slot == 1   ? pHeroSkillData->nSkill1
                   : slot == 2 ? pHeroSkillData->nSkill2
                               : pHeroSkillData->nSkill3;
    if (id == -1) return "blank.png";
    return "Magic_Ball_" + std::to_string(static_cast<long long>(id) + 1) + ".png";
}
