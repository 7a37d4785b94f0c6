#pragma once
// Progress that is not money, floor, heroes or unlocks: counters, switches,
// guide and story marks, the mine, achievements, mini-game scores, the
// rewarded-video cycle, user ids, the data-consent answer and the server
// clock gap.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

// One step of the rewarded-video cycle.
class VideoRewardItem : public engine::RefObject {
  public:
    static VideoRewardItem* create() { return engine::autoreleased(new VideoRewardItem()); }
    static VideoRewardItem* create(int id, int needTime, int pastTime, const std::string& type, double val);

    int nVReward_id = 0;
    int nNeedTime = 0;  // cool-down in seconds
    int nPastTime = 0;  // seconds counted so far
    std::string strReward_type;
    double nVal = 0;  // reward amount
};

class GameHelperData final : public SavedRecord<GameHelperData> {
  public:
    explicit GameHelperData(const std::string& key = DATA_KEY_GAME_HELPER) : SavedRecord(key) {}

    // Items from a saved array of step dictionaries ("nVal" read as an int);
    // nullptr for nullptr. Autoreleased: the record retains it.
    static engine::ObjectArray* DicToArrayForVideoRewardItem(engine::ObjectArray* dicts);
    // A new autoreleased array of dictionaries, one per step; nullptr for nullptr.
    static engine::ObjectArray* ArrayToDicForVideoRewardItem(engine::ObjectArray* items);
    // The eight fixed steps, new items in id order.
    static engine::ObjectArray* VideoRewardTable();

    // Saved members; keys and defaults are in the table of the .cpp.
    int nGameCount{};
    bool bDailyGift{};
    int nDay{};
    bool bReview{};
    int nDayCount{};
    int nSocialCount{};
    int nScore{};
    bool bSound{};
    int nDfG{};
    double nMineG{};
    int nBattleBtnGuideNum{};
    bool S_ATK_G{};
    bool L_ATK_G{};
    bool HEAL_G{};
    bool MAGIC_G{};
    bool DIE_G{};
    bool CLEAR_G{};
    bool INTRO_G{};
    bool BATTLE_S_G{};
    bool BATTLE_E_G{};
    int UPGRADE_G{};
    int AU_HP{};
    int AU_ATK{};
    int GET_GOLD_GUIDE{};
    int GET_JWERY_GUIDE{};
    double nMaxMineG{};
    int MAX_GOLD_GUIDE{};
    double nScoreG{};
    int ScoreCnt{};
    int nBF{};
    int nBFcnt{};
    int BF_TALK{};
    bool NStoreEvent{};
    bool bLDP{};
    bool bLDF{};
    int nSF{};
    bool bBug{};
    bool CHG{};
    int MPotal{};
    bool STEvent{};
    bool IAPDD{};
    bool IAPE{};
    bool PushNo{};
    bool bNE{};
    int nM{};
    int Ms{};
    int Ws{};
    bool bMD{};
    bool bM{};
    bool MX{};
    ItemList arVideoRewardList;  // of VideoRewardItem
    int nNowVRID{};
    bool bRewardStart{};
    std::string strUserId;
    std::string strTempUserId;
    bool bIdFix{};
    bool bGDPR_P{};
    bool bData_Ok{};
    bool b7E{};
    bool bShopF{};
    bool nGapFirst{};
    double nGap{};

  private:
    friend class SavedRecord<GameHelperData>;
    static const std::vector<RecordField<GameHelperData>>& Fields();
    void AfterLoad();
};
