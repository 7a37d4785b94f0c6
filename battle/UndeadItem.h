#pragma once
// One enemy of a battle, made by GameLogicManager::GetUndead and held by the
// battle layer's enemy list. Its sprite is the battle layer's child tagged
// nID + 100.

#include <string>

#include "platform/core/Ref.h"

// Enemy kinds asked of GameLogicManager::GetUndead (0, 7 and 8 are requests
// only: they resolve to one of the real kinds).
enum UNDEAD_TYPE {
    UNDEAD_ANY = 0,
    UNDEAD_SMALL1 = 1,
    UNDEAD_SMALL2 = 2,
    UNDEAD_SMALL3 = 3,
    UNDEAD_BIG = 4,
    UNDEAD_LARGE = 5,
    UNDEAD_BLACK_GIRL = 6,
    UNDEAD_PHASE_SMALL = 7,
    UNDEAD_BIG_OR_LARGE = 8,
    UNDEAD_FIREBALL = 9,
};

class UndeadItem : public engine::RefObject {
  public:
    UndeadItem() = default;
    ~UndeadItem() override = default;

    int nID = 0;          // sprite tag is nID + 100
    std::string strName;  // frame image prefix: strName + "_0" + n + ".png"
    int nLevel = 0;
    int nMaxHP = 0;
    int nATK = 0;
    int nType = 0;      // resolved UNDEAD_TYPE: 1 to 6 or 9
    int nCoinType = 0;  // coin denomination
    int nCoinCnt = 0;   // coins dropped
    int nHP = 0;        // 0 means dead
    bool bMeleeReady = true;
    bool bObjectReady = true;
    bool bStageBoss = false;
    bool bEventMark = false;
    bool bActive = true;
    bool bFromLeft = false;
    bool bIceHeld = false;  // paused by the ice freeze until its end
};
