#pragma once
// The state of the battle in progress (HP, mana, the stage clock, the enemy
// speed factor, kills, mini-game flags) and the enemy generator.

#include "battle/UndeadItem.h"
#include "platform/core/Ref.h"

// Action tag of the speed wrapper around every enemy walk, knock-back and
// charge and every background scroll.
constexpr int SpeedActionTag = 40;

class GameLogicManager : public engine::RefObject {
  public:
    ~GameLogicManager() override = default;

    // The run's singleton, made on first use and never destroyed.
    static GameLogicManager* CreateInstance();
    static GameLogicManager* pGameLogicManagerInstance_;

    // A new enemy record (autoreleased) for the current floor and stage phase.
    UndeadItem* GetUndead(int requested, bool stageBoss);
    int GetMinLevel();
    int GetMaxLevel();
    int GetHPFromLevel(int kind, int level);
    int GetATKFromLevel(int kind, int level);
    int GetCoinTypeFromLevel(int kind, int level);
    int GetCoinCntFromLevel(int kind, int level);
    // A small kind 1 to 3 by the floor's last digit and the stage quarter.
    int GetSmallUndead();
    // Whether the wave spawner gives a whole wave one small kind.
    bool isSameUndeadAll(int lastDigit);
    // No flow calls these three: the boss comes from GetUndead; the score
    // and the coins are nKill truncated to an int.
    void GetBossUndead();  // does nothing
    int GetScore();
    int GetCoin();

    // Stage quarter 1 to 4 of the current tick.
    int GetPhase();

    int nUndeadID = 0;
    float fHP = 0;
    float fMP = 0;
    bool bShortAtk = false;
    bool bLongAtk = false;
    bool bHealing = false;
    bool bMagicAtk = false;
    int nBigWave = 0;
    double nKill = 0;
    int nBossArt = 1;
    bool bJumpReady = true;
    bool bNewBest = false;
    bool bMiniLock = false;
    int nTick = 0;
    float fSpeed = 1.0f;
    bool bMagicOK = true;
    bool bNewWorker = false;
    bool bLeftKick = false;
    bool bRightKick = false;
    bool bLeftHit = false;
    bool bRightHit = false;
    int nMiniScore = 0;

  protected:
    GameLogicManager() = default;
};
