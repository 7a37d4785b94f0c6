#pragma once
// The top bar of both scenes: coin and gem counters, the energy bar (built
// beyond the design width once a chest point is earned), the one-second
// control tick and the mine-gold timer.

#include <string>

#include "platform/scene/Layer.h"

namespace engine {
class LabelTTF;
}

// Node tags on the top bar.
enum TopLayerTag {
    TOP_TAG_ENERGY_BAR = 10,
    TOP_TAG_COIN_BAR = 20,
    TOP_TAG_CASH_BAR = 30,
};

class TopLayer : public engine::Layer {
  public:
    // A new top bar after InitLayer; nullptr when the set-up fails.
    static TopLayer* create();
    // Forgets itself in GameHelper::pTopLayer.
    ~TopLayer() override;

    // Builds the coin and gem bars and starts controll_time (1 s) and
    // AutoMineGold (every MineTickInterval seconds).
    virtual bool InitLayer();
    // Runs when the layer leaves the screen: children, touch registration
    // and unused caches go; then the engine's own exit step.
    virtual void ExitLayer();
    void onExit() override { ExitLayer(); }

    // Rebuilds the energy bar.
    void UpdateEnergy();
    // Does nothing (the countdown text changes when the bar is rebuilt).
    void UpdateTime();
    // Re-formats the coin counter from MoneyData "nCoin" (the font size stays
    // the one chosen when the bar was built) and unlocks at most one coin
    // achievement.
    void UpdateCoin();
    // Posts the gem count to leaderboard "C" and re-draws the gem counter
    // from MoneyData "nCash".
    void UpdateCash();
    // The "Flower.plist" burst centred on the coin counter.
    void Get_Gold_From_Mine();
    // Re-arms AutoMineGold at the current MineTickInterval.
    void ReSetAutoMine();

    // Timers (the elapsed time is not used).
    // Once a second: chest clock, UFO shrink in battle, reward-video
    // countdown, cloud poll, video poll, offer wall.
    void controll_time(float dt);
    // "nMineG" += "nDfG" x (floor - 1), kept within 0 .. "nMaxMineG".
    void AutoMineGold(float dt);

    // Bar builders.
    void CreateCoinDeck();
    void CreateCashDeck();
    void CreateEnergyDeck();

    // Counter texts with thousands commas ("%.0lf" coins, "%d" gems).
    static std::string CoinText(double coins);
    static std::string CashText(int gems);
    // The coin label's font size for the coins at bar build time.
    static float CoinFontSize(double coins);
    // Seconds between two mine ticks for the current records.
    static double CurrentMineInterval();

    engine::LabelTTF* pEnergyTimeLabel = nullptr;  // countdown inside the energy bar
    engine::LabelTTF* pCoinLabel = nullptr;        // inside the coin bar
    engine::LabelTTF* pCashLabel = nullptr;        // inside the gem bar

    const char* kindName() const override { return "TopLayer"; }

  protected:
    TopLayer() = default;
    // The tick's battle step: Game::ChangeEnemySize(0.6) on the parent battle
    // layer while Game::IsUFO_Mode answers true.
    void TickBattle();
};
