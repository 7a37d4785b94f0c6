#include "battle/GameLogicManager.h"

GameLogicManager* GameLogicManager::pGameLogicManagerInstance_ = nullptr;

GameLogicManager* GameLogicManager::CreateInstance() {
    if (!pGameLogicManagerInstance_) pGameLogicManagerInstance_ = new GameLogicManager();
    return pGameLogicManagerInstance_;
}

UndeadItem* GameLogicManager::GetUndead(int, bool) { return nullptr; }
int GameLogicManager::GetMinLevel() { return 0; }
int GameLogicManager::GetMaxLevel() { return 0; }
int GameLogicManager::GetHPFromLevel(int, int) { return 0; }
int GameLogicManager::GetATKFromLevel(int, int) { return 0; }
int GameLogicManager::GetCoinTypeFromLevel(int, int) { return 0; }
int GameLogicManager::GetCoinCntFromLevel(int, int) { return 0; }
int GameLogicManager::GetSmallUndead() { return 1; }
bool GameLogicManager::isSameUndeadAll(int) { return false; }
void GameLogicManager::GetBossUndead() {}
int GameLogicManager::GetScore() { return static_cast<int>(nKill); }
int GameLogicManager::GetCoin() { return static_cast<int>(nKill); }
int GameLogicManager::GetPhase() { return 1; }
