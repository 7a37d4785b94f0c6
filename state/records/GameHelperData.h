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

    // Saved, each under its own name; the table gives nNeedTime,
    // strReward_type and nVal at every load.
    int nVReward_id = 0;         // step id, 1..8 (others: another version's, kept as stored)
    int nNeedTime = 0;           // cool-down in seconds
    int nPastTime = 0;           // seconds counted so far
    std::string strReward_type;  // kind of reward: "gem"; not read by the game
    double nVal = 0;             // reward amount (gems); read as an int
};

class GameHelperData final : public SavedRecord<GameHelperData> {
  public:
    explicit GameHelperData(const std::string& key = DATA_KEY_GAME_HELPER) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<GameHelperData> Fields();

    // Items from a saved array of step dictionaries ("nVal" read as an int);
    // nullptr for nullptr. Autoreleased: the record retains it.
    static engine::ObjectArray* DicToArrayForVideoRewardItem(engine::ObjectArray* dicts);
    // A new autoreleased array of dictionaries, one per step; nullptr for nullptr.
    static engine::ObjectArray* ArrayToDicForVideoRewardItem(engine::ObjectArray* items);
    // The eight fixed steps, new items in id order.
    static engine::ObjectArray* VideoRewardTable();

    // Saved members (each under its own name); defaults and ranges are in
    // Fields() of the .cpp.
    int nGameCount{};          // battles started (+1 at each set-up); times the lobby's offers and ads
    bool bDailyGift{};         // cleared on every new day; nothing sets it
    int nDay{};                // date (month * 100 + day) of the last day counted
    bool bReview{};            // the store review was given or declined; not offered again
    int nDayCount{};           // days played (+1 on each new day); sets the mine's tick, the notices
    int nSocialCount{};        // shares and invitations sent; reported to analytics
    int nScore{};              // not read by the game; kept for saved data
    bool bSound{};             // sound effects and music on (true for a new record); pause-panel switch
    int nDfG{};                // dwarf-gold step: mine gold per tick and floor; raised by the mine's ladder
    double nMineG{};           // mine gold waiting to be collected (at most nMaxMineG)
    int nBattleBtnGuideNum{};  // battle-button guides shown; 4 = all four, 10 = closed
    bool S_ATK_G{};            // the short-attack button guide has run (it also sets MX)
    bool L_ATK_G{};            // the long-attack button guide has run
    bool HEAL_G{};             // the heal button guide has run
    bool MAGIC_G{};            // the magic button guide has run
    bool DIE_G{};              // the first-defeat guide has run
    bool CLEAR_G{};            // the first clear's ending story has run
    bool INTRO_G{};            // the first-play intro is done; the deck's panels need it
    bool BATTLE_S_G{};         // the battle's start story has run
    bool BATTLE_E_G{};         // the lobby's "check_dworf" guide (after the first clear) has run
    int UPGRADE_G{};           // times the lobby's upgrade guide was shown, up to 2
    int AU_HP{};               // enemy hit-point adjustment kept from the last battle
    int AU_ATK{};              // enemy attack adjustment kept from the last battle
    int GET_GOLD_GUIDE{};      // times the get-gold guide was shown (up to 3)
    int GET_JWERY_GUIDE{};     // times the need-gems guide was shown (up to 4)
    double nMaxMineG{};        // capacity of the mine's gold box, from 100; x10 per upgrade
    int MAX_GOLD_GUIDE{};      // times the full-mine guide was shown (up to 3)
    double nScoreG{};          // coin total that earns the next coin achievement; x10 after each
    int ScoreCnt{};            // id of the next coin achievement
    int nBF{};                 // floor that earns the next floor achievement; +10 after each
    int nBFcnt{};              // id of the next floor achievement
    int BF_TALK{};             // floor of the next floor story: 11, 21 ... 81, then 1001 (the ending)
    bool NStoreEvent{};        // not read by the game; kept for saved data
    bool bLDP{};               // the battle pause's "main_lost_dia" notice was shown
    bool bLDF{};               // the "lost_dia" guide of leaving from the pause was shown
    int nSF{};                 // floor of the next show-off popup; 0 or less: set from the floor
    bool bBug{};               // not read by the game; kept for saved data
    bool CHG{};                // the lobby's one-time item change (refund of bFS, bFL, bICE) was made
    int MPotal{};              // mystery-portal taps; the count picks the special event
    bool STEvent{};            // the lobby's event popup (from floor 41) was shown
    bool IAPDD{};              // not read by the game; kept for saved data (true for a new record)
    bool IAPE{};               // the event of STEvent is over: from floor 51, or a server gem gift during it
    bool PushNo{};             // notifications off: no chest notification is scheduled
    bool bNE{};                // not read by the game; kept for saved data
    int nM{};                  // rotation step of the portal events drawn after the tenth tap
    int Ms{};                  // best score of the kick mini-game (leaderboard "M")
    int Ws{};                  // best score of the jump mini-game (leaderboard "W")
    bool bMD{};                // the veteran test below has been made (once, by the lobby)
    bool bM{};                 // veteran (floor 3 or more at that test): mini-games, boss keys from floor 4
    // Set by the first short-attack guide and when the button guides close:
    // milder portal damage; an active floor buff alone shows no buff row.
    bool MX{};
    ItemList arVideoRewardList;  // of VideoRewardItem: the rewarded-video steps, table-merged at load
    int nNowVRID{};              // id of the current rewarded-video step, 1..8 (outside: 1)
    bool bRewardStart{};         // the current step's cool-down is counting
    std::string strUserId;       // the OS account id, once the host gave one ("1" before)
    std::string strTempUserId;   // the lobby's made-up user id, made while "1" or empty
    bool bIdFix{};               // strUserId holds the account id: the id in use is it, else strTempUserId
    bool bGDPR_P{};              // the data-consent question was answered
    bool bData_Ok{};             // the player agreed to data use; told to the host
    bool b7E{};                  // the seven-day gift (300 gems) was taken
    bool bShopF{};               // the shop's first-visit guide was shown
    bool nGapFirst{};            // a server clock gap has been stored
    double nGap{};               // device clock minus server clock, seconds, from the last server reply

  private:
    friend class SavedRecord<GameHelperData>;
    void AfterLoad();
};
