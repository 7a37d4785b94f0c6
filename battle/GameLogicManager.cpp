/*
 * Keeps the shared battle state and creates the enemies for the current floor. GetUndead is the
 * centre: it turns a request into a concrete kind, then picks variant, sprite name and level, and
 * derives HP, attack and coins from kind and level. The floor's last digit shapes most of these
 * choices, and for small enemies the quarter of the battle time from GetPhase can count as well.
 * Floor, nTick and nBigWave therefore have to be up to date before an enemy is requested.
 */
#include "battle/GameLogicManager.h"

#include <climits>
#include <cstdint>

#include "battle/BattleAccess.h"
#include "state/Commons.h"
#include "state/GameHelper.h"

GameLogicManager* GameLogicManager::pGameLogicManagerInstance_ = nullptr;

// The object is created on the first call and kept; the battle code falls back on it when it holds
// no pointer of its own.
GameLogicManager* GameLogicManager::CreateInstance() {
    if (!pGameLogicManagerInstance_) pGameLogicManagerInstance_ = new GameLogicManager();
    return pGameLogicManagerInstance_;
}

namespace {

using Wide = __int128;

// The formulas below grow with the square of the level. For a level near INT_MAX, 120 * L * L / 6
// doesn't even fit into 64 bits, so they are worked out in 128 bits and cut to the int range here.
int ClampToInt(Wide v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int Rnd1(int n) {
    return Commons::GetRandom(false, n);
}

// Higher v opens up more variants. UNDEAD_SMALL1 has variant 1 at v = 1, a draw from 1 to 2 at v =
// 2 and from 1 to 3 above that. UNDEAD_SMALL3 stops at two variants.
int SmallVariant(int kind, int v) {
    switch (kind) {
        case UNDEAD_SMALL1:
            return v <= 1 ? 1 : (v == 2 ? Rnd1(2) : Rnd1(3));
        case UNDEAD_SMALL2:
            return v <= 2 ? 1 : (v <= 4 ? Rnd1(2) : Rnd1(3));
        case UNDEAD_SMALL3:
            return v <= 4 ? 1 : Rnd1(2);
        default:
            return 1;
    }
}

}  // namespace

int GameLogicManager::GetPhase() {
    // The division drops the remainder, which falls to phase 4. With 122, q is 30: phases end at
    // ticks 30, 60 and 90, and the rest is phase 4. A negative tick counts as 0.
    const int q = battle::Stages()->ClearConditionTime() / 4;
    const int t = nTick < 0 ? 0 : nTick;
    if (t <= q) return 1;
    if (t <= 2 * q) return 2;
    if (t <= 3 * q) return 3;
    return 4;
}

int GameLogicManager::GetSmallUndead() {
    // A plain remainder is used here, so every tenth floor gives 0 and lands in the default branch
    // with a free draw.
    const int d = records::Floor() % 10;
    const int phase = GetPhase();
    int fixed = 0;  // 0: any kind
    switch (d) {
        case 1:
        case 6:
            // On digits 1 and 6 the phase number is itself the kind: 1, 2, 3, then a free draw in
            // phase 4.
            fixed = phase < 4 ? phase : 0;
            break;
        case 2:
        case 7:
            fixed = phase == 1 ? 1 : 0;
            break;
        case 3:
        case 8:
            fixed = phase == 1 ? 2 : 0;
            break;
        case 4:
        case 9:
            fixed = phase == 1 ? 3 : (phase == 3 ? 1 : 0);
            break;
        case 5:
            fixed = phase == 2 ? 1 : 0;
            break;
        default:
            break;
    }
    return fixed != 0 ? fixed : Rnd1(3);
}

// This table is separate from the fixed kinds in GetSmallUndead. For k = 2 it is true in phase 3,
// although the kind is drawn there, so a caller can't rely on repeated draws to give the same
// kind.
bool GameLogicManager::isSameUndeadAll(int k) {
    const int phase = GetPhase();
    switch (k) {
        case 1:
        case 6:
            return true;
        case 2:
        case 7:
            return phase == 1 || phase == 3;
        case 3:
        case 8:
            return phase == 1 || phase == 4;
        case 4:
        case 9:
            return phase == 2 || phase == 4;
        case 5:
            return phase == 2 || phase == 3;
        default:
            return false;
    }
}

// Whole-number division: floor 30 gives levels 10 to 16 with GetMaxLevel, while floors 1 and 2
// give a minimum of 0.
int GameLogicManager::GetMinLevel() {
    return records::Floor() / 3;
}

int GameLogicManager::GetMaxLevel() {
    return records::Floor() / 2 + 1;
}

int GameLogicManager::GetHPFromLevel(int kind, int level) {
    const Wide L = level;
    // The factor grows by 1 every five or six levels, which makes HP jump. For kind 1, level 5
    // gives 11 * 5 * 1 + 15 = 70 and level 6 gives 11 * 6 * 2 + 15 = 147. Level 0 works too: -1 /
    // 5 is cut to 0, leaving the constant.
    const Wide c5 = (L - 1) / 5, c6 = (L - 1) / 6;
    Wide hp = 0;
    switch (kind) {
        case 1:
            hp = 11 * L * (c5 + 1) + 15;
            break;
        case 2:
            hp = 16 * L * (c5 + 1) + 20;
            break;
        case 3:
            hp = 8 * L * (c5 + 1) + 10;
            break;
        case 4:
            hp = 85 * L * (c5 + 1) + 85;
            break;
        case 5:
            hp = 110 * L * (c5 + 1) + 110;
            break;
        case 6:
            hp = 120 * L * (c6 + 1) + 120;
            break;
        case 9:
            // Kind 9 ignores the level and scales with the hero: HP is a hundred times the attack
            // value, and in GetATKFromLevel the attack is half the maximum HP.
            hp = static_cast<Wide>(battle::HeroStat(HERO_DATA_M_ATK)) * 100;
            break;
        default:
            hp = 0;
            break;
    }
    const int adjust = records::HelperData()->AU_HP;
    // Only a positive adjustment counts; zero or a negative value changes nothing.
    if (adjust > 0) hp += adjust;
    return ClampToInt(hp);
}

int GameLogicManager::GetATKFromLevel(int kind, int level) {
    const Wide L = level;
    // Attack steps up every six levels for all level-based kinds: kind 1 has 3 * 6 * 1 + 3 = 21 at
    // level 6 and 3 * 7 * 2 + 3 = 45 at level 7.
    const Wide c6 = (L - 1) / 6;
    Wide atk = 0;
    switch (kind) {
        case 1:
            atk = 3 * L * (c6 + 1) + 3;
            break;
        case 2:
            atk = 4 * L * (c6 + 1) + 4;
            break;
        case 3:
            atk = 5 * L * (c6 + 1) + 5;
            break;
        case 4:
            atk = 9 * L * (c6 + 1) + 10;
            break;
        case 5:
            atk = 11 * L * (c6 + 1) + 12;
            break;
        case 6:
            atk = 12 * L * (c6 + 1) + 14;
            break;
        case 9:
            atk = battle::HeroStat(HERO_DATA_M_HP) / 2;
            break;
        default:
            atk = 0;
            break;
    }
    const int adjust = records::HelperData()->AU_ATK;
    if (adjust > 0) atk += adjust;
    return ClampToInt(atk);
}

int GameLogicManager::GetCoinTypeFromLevel(int, int level) {
    // The bounds are inclusive, so level 10 gives 5 and level 11 gives 10. Level 0 falls into the
    // first step.
    if (level <= 5) return 1;
    if (level <= 10) return 5;
    if (level <= 15) return 10;
    if (level <= 20) return 20;
    if (level <= 25) return 30;
    if (level <= 35) return 50;
    if (level <= 50) return 100;
    if (level <= 70) return 500;
    if (level <= 140) return 1000;
    if (level <= 200) return 5000;
    if (level <= 300) return 10000;
    if (level <= 500) return 50000;
    if (level <= 600) return 100000;
    return 500000;
}

// The zero-based draw excludes its upper end: kind 1 gives 1 or 2 coins, kind 4 gives 10 to 14,
// kinds 6 and 9 give 30 to 39.
int GameLogicManager::GetCoinCntFromLevel(int kind, int) {
    switch (kind) {
        case 1:
            return 1 + Commons::GetRandom(true, 2);
        case 2:
            return 2 + Commons::GetRandom(true, 2);
        case 3:
            return 3 + Commons::GetRandom(true, 2);
        case 4:
            return 10 + Commons::GetRandom(true, 5);
        case 5:
            return 20 + Commons::GetRandom(true, 5);
        case 6:
        case 9:
            return 30 + Commons::GetRandom(true, 10);
        default:
            return 1;
    }
}

UndeadItem* GameLogicManager::GetUndead(int requested, bool stageBoss) {
    // The item is autoreleased, so a caller that wants to keep it must retain it or put it into a
    // container that does.
    UndeadItem* item = engine::autoreleased(new UndeadItem());
    int id = nUndeadID + 1;
    // Ids wrap from 9999 to 0. They also serve as offsets for sprite tags, so two living enemies
    // must not share one.
    if (id > 9999) id = 0;
    nUndeadID = id;
    item->nID = id;

    const int S = records::Floor();
    const int d = battle::LastDigit(S);
    const int W = battle::World(S);

    // A concrete kind passes through unchanged. The three placeholder requests are resolved here,
    // and everything below works with the resolved kind.
    int kind = requested;
    if (requested == UNDEAD_PHASE_SMALL)
        kind = GetSmallUndead();
    else if (requested == UNDEAD_BIG_OR_LARGE)
        kind = 3 + Rnd1(2);
    else if (requested == UNDEAD_ANY)
        kind = Rnd1(5);
    item->nType = kind;

    // Variant.
    int variant = 1;
    if (kind != UNDEAD_FIREBALL && kind != UNDEAD_BLACK_GIRL) {
        // On tenth floors the wave number takes the place of the digit. A big enemy that isn't the
        // stage boss uses the digit before: 4 gives variant 3, and 1 gives 0, which is raised to
        // 1. A value above 8 draws from 1 to 8.
        int v;
        if (d == 10)
            v = nBigWave;
        else
            v = (kind == UNDEAD_BIG && !stageBoss) ? d - 1 : d;
        if (kind >= UNDEAD_SMALL1 && kind <= UNDEAD_SMALL3)
            variant = SmallVariant(kind, v);
        else if (kind == UNDEAD_BIG)
            variant = v > 8 ? Rnd1(8) : (v < 1 ? 1 : v);
        else
            variant = 1;
    }

    // Sprite name prefix.
    const std::string w = Commons::IntToString(W);
    switch (kind) {
        case UNDEAD_SMALL1:
        case UNDEAD_SMALL2:
        case UNDEAD_SMALL3:
            item->strName =
                "Undead" + w + "_" + Commons::IntToString(kind) + "_" + Commons::IntToString(variant);
            break;
        case UNDEAD_BIG: {
            // The variants are named by row and column in threes: variant 5 is row 2, column 2,
            // and variant 8 is row 3, column 2.
            const int row = (variant - 1) / 3 + 1, col = (variant - 1) % 3 + 1;
            item->strName =
                "Big_Undead" + w + "_" + Commons::IntToString(row) + "_" + Commons::IntToString(col);
            break;
        }
        case UNDEAD_LARGE:
            item->strName = "Large_Undead" + w + "_1";
            break;
        case UNDEAD_BLACK_GIRL:
            item->strName = "BlackGirl";
            break;
        case UNDEAD_FIREBALL:
            item->strName = "FireBall1";
            break;
        default:
            break;
    }

    // Level.
    const int minL = GetMinLevel(), maxL = GetMaxLevel();
    int level;
    if (kind >= UNDEAD_SMALL1 && kind <= UNDEAD_SMALL3) {
        int lo = minL, hi = maxL;
        if (d == 10 || d == 7 || d == 8) {
            lo += 1;
            hi += 1;
        } else if (d == 9) {
            lo += 1;
            hi += 2;
        }
        // The upper end is excluded. Floor 30 has lo = 11 and hi = 17, so levels 11 to 16 come up.
        // On floor 1 the range is a single value and the level is 0.
        level = lo + Commons::GetRandom(true, hi - lo);
    } else if (d == 10) {
        // On floor 30 the maximum is 16: UNDEAD_BLACK_GIRL gets 15, the others 13 or 14.
        level = kind == UNDEAD_BLACK_GIRL ? maxL - 1 : maxL - 1 - Rnd1(2);
    } else if (kind == UNDEAD_BIG && !stageBoss) {
        level = minL - 1 < 0 ? 0 : minL - 1;
    } else {
        // Floor 14 still uses the minimum, 4, while floor 15 already uses the maximum, 8.
        level = d < 5 ? minL : maxL;
    }

    item->nLevel = level;
    // HP, attack and coins depend on kind and level, so they come after both are settled. The
    // enemy starts with full HP.
    item->nMaxHP = item->nHP = GetHPFromLevel(kind, level);
    item->nATK = GetATKFromLevel(kind, level);
    item->nCoinType = GetCoinTypeFromLevel(kind, level);
    item->nCoinCnt = GetCoinCntFromLevel(kind, level);

    item->bMeleeReady = item->bObjectReady = item->bActive = true;
    item->bEventMark = false;
    item->bStageBoss = stageBoss;
    item->bFromLeft = false;
    return item;
}

void GameLogicManager::GetBossUndead() {}

int GameLogicManager::GetScore() {
    return static_cast<int>(nKill);
}

int GameLogicManager::GetCoin() {
    return static_cast<int>(nKill);
}
