/*
 * Describes two tables of saved members, one for the progress record and one for the steps of its
 * rewarded-video list. The list's row in the record's table names the functions that read, write,
 * print and range-check the steps; all four work from StepFields, so a new step member is entered
 * there once. After a load, AfterLoad lays the fixed values of kSteps over the saved steps and
 * leaves their counted time alone.
 */
#include "state/records/GameHelperData.h"

namespace {

FieldTable<VideoRewardItem> StepFields() {
    using V = VideoRewardItem;
    // Of the numbers, only nPastTime carries progress. nNeedTime and nVal have no range because
    // AfterLoad takes them from kSteps again for the ids found there.
    static constexpr RecordField<V> fields[] = {
        {"nVReward_id", &V::nVReward_id, 0, IdWithin(1, 8)}, {"nNeedTime", &V::nNeedTime},
        {"nPastTime", &V::nPastTime, 0, Within(0)},          {"strReward_type", &V::strReward_type},
        RecordField<V>::IntAsDouble("nVal", &V::nVal),
    };
    static_assert(SoundFields(fields));
    return fields;
}

// Prints straight from the items, without the dictionaries that ArrayToDicForVideoRewardItem
// builds; sharing StepFields keeps the members of both forms the same.
void PrintSteps(engine::ObjectArray* items, engine::Json::Writer& w) {
    PrintItems<VideoRewardItem>(items, StepFields(), w);
}
RangeRules StepRules() {
    return RulesOf(StepFields());
}

// Plain numbers, so that the table can be constexpr; the items are reference-counted objects made
// at run time. The reward type has no column because VideoRewardTable gives "gem" to every step.
struct StepRow {
    int id;
    int needTime;
    int pastTime;
    double val;
};

// The first step starts with its whole cool-down counted.
constexpr StepRow kSteps[] = {
    {1, 10, 10, 2}, {2, 20, 0, 4},  {3, 30, 0, 3},  {4, 60, 0, 6},
    {5, 120, 0, 4}, {6, 180, 0, 8}, {7, 300, 0, 5}, {8, 600, 0, 10},
};

}  // namespace

// The item comes autoreleased from the create without arguments, so a caller that keeps it must
// retain it.
VideoRewardItem* VideoRewardItem::create(int id, int needTime, int pastTime, const std::string& type,
                                         double val) {
    VideoRewardItem* item = create();
    item->nVReward_id = id;
    item->nNeedTime = needTime;
    item->nPastTime = pastTime;
    item->strReward_type = type;
    item->nVal = val;
    return item;
}

engine::ObjectArray* GameHelperData::DicToArrayForVideoRewardItem(engine::ObjectArray* dicts) {
    return ItemsFromDicts<VideoRewardItem>(dicts, StepFields());
}

engine::ObjectArray* GameHelperData::ArrayToDicForVideoRewardItem(engine::ObjectArray* items) {
    return ItemsToDicts<VideoRewardItem>(items, StepFields());
}

// Makes new items on each call, so a record can count up nPastTime in its own steps without
// changing another caller's array.
engine::ObjectArray* GameHelperData::VideoRewardTable() {
    engine::ObjectArray* table = engine::ObjectArray::create();
    for (const StepRow& r : kSteps)
        table->addObject(VideoRewardItem::create(r.id, r.needTime, r.pastTime, "gem", r.val));
    return table;
}

FieldTable<GameHelperData> GameHelperData::Fields() {
    using G = GameHelperData;
    // The upper limit of nMineG is another member and moves with it: with nMaxMineG at 1000, 0 to
    // 1000 is valid. nMaxMineG has its own floor of 100, which keeps that range from turning
    // empty. An nNowVRID outside its range goes back to the first step, not to the nearest end, so
    // 9 gives 1 and not 8.
    static constexpr RecordField<G> fields[] = {
        {"nGameCount", &G::nGameCount, 0, Within(0)},
        {"bDailyGift", &G::bDailyGift, false},
        {"nDay", &G::nDay, 0},
        {"bReview", &G::bReview, false},
        {"nDayCount", &G::nDayCount, 0, Within(0)},
        {"nSocialCount", &G::nSocialCount, 0, Within(0)},
        {"nScore", &G::nScore, 0},
        {"bSound", &G::bSound, true},
        {"nDfG", &G::nDfG, 1, Within(1)},
        {"nMineG", &G::nMineG, 0.0, UpTo(0, &G::nMaxMineG)},
        {"nBattleBtnGuideNum", &G::nBattleBtnGuideNum, 0},
        {"S_ATK_G", &G::S_ATK_G, false},
        {"L_ATK_G", &G::L_ATK_G, false},
        {"HEAL_G", &G::HEAL_G, false},
        {"MAGIC_G", &G::MAGIC_G, false},
        {"DIE_G", &G::DIE_G, false},
        {"CLEAR_G", &G::CLEAR_G, false},
        {"INTRO_G", &G::INTRO_G, false},
        {"BATTLE_S_G", &G::BATTLE_S_G, false},
        {"BATTLE_E_G", &G::BATTLE_E_G, false},
        {"UPGRADE_G", &G::UPGRADE_G, 0, Within(0)},
        {"AU_HP", &G::AU_HP, 0, Within(0)},
        {"AU_ATK", &G::AU_ATK, 0, Within(0)},
        {"GET_GOLD_GUIDE", &G::GET_GOLD_GUIDE, 0},
        {"GET_JWERY_GUIDE", &G::GET_JWERY_GUIDE, 0},
        {"nMaxMineG", &G::nMaxMineG, 100.0, Within(100, engine::kMaxWholeDouble)},
        {"MAX_GOLD_GUIDE", &G::MAX_GOLD_GUIDE, 0},
        {"nScoreG", &G::nScoreG, 1000.0},
        {"ScoreCnt", &G::ScoreCnt, 1, Within(0)},
        {"nBF", &G::nBF, 10},
        {"nBFcnt", &G::nBFcnt, 11},
        {"BF_TALK", &G::BF_TALK, 11},
        {"NStoreEvent", &G::NStoreEvent, false},
        {"bLDP", &G::bLDP, false},
        {"bLDF", &G::bLDF, false},
        {"nSF", &G::nSF, 0, Within(0)},
        {"bBug", &G::bBug, false},
        {"CHG", &G::CHG, false},
        {"MPotal", &G::MPotal, 0, Within(0)},
        {"STEvent", &G::STEvent, false},
        {"IAPDD", &G::IAPDD, true},
        {"IAPE", &G::IAPE, false},
        {"PushNo", &G::PushNo, false},
        {"bNE", &G::bNE, false},
        {"nM", &G::nM, 0, Within(0)},
        {"Ms", &G::Ms, 0, Within(0)},
        {"Ws", &G::Ws, 0, Within(0)},
        {"bMD", &G::bMD, false},
        {"bM", &G::bM, false},
        {"MX", &G::MX, false},
        {"arVideoRewardList", &G::arVideoRewardList, &G::DicToArrayForVideoRewardItem,
         &G::ArrayToDicForVideoRewardItem, &PrintSteps, &StepRules},
        {"nNowVRID", &G::nNowVRID, 1, WithinOrReset(1, 8, 1)},
        {"bRewardStart", &G::bRewardStart, false},
        {"strUserId", &G::strUserId, "1"},
        {"strTempUserId", &G::strTempUserId, "1"},
        {"bIdFix", &G::bIdFix, false},
        {"bGDPR_P", &G::bGDPR_P, false},
        {"bData_Ok", &G::bData_Ok, false},
        {"b7E", &G::b7E, false},
        {"bShopF", &G::bShopF, false},
        {"nGapFirst", &G::nGapFirst, false},
        {"nGap", &G::nGap, 0.0},
    };
    // A table that fails SoundFields stops the build instead of showing up at a load.
    static_assert(SoundFields(fields));
    return fields;
}

// Steps are matched by id. A saved step 3 with nNeedTime 25 and nPastTime 12 comes out with 30,
// "gem" and 3 from the table and still 12 seconds counted, so changed numbers in kSteps reach
// existing saves.
void GameHelperData::AfterLoad() {
    MergeTableById(arVideoRewardList, VideoRewardTable(), &VideoRewardItem::nVReward_id,
                   [](const VideoRewardItem& row, VideoRewardItem& saved) {
                       // nPastTime must stay out of this list: copying it would lose the saved
                       // progress and give step 1 its full 10 seconds again at every load.
                       saved.nNeedTime = row.nNeedTime;
                       saved.strReward_type = row.strReward_type;
                       saved.nVal = row.nVal;
                   });
}
