#pragma once
// The top bar of both scenes: coin and gem counters, the energy bar and the
// one-second control tick.

#include "platform/scene/Layer.h"

class TopLayer : public engine::Layer {
  public:
    // A new top bar after InitLayer; nullptr when the set-up fails.
    static TopLayer* create();
    bool InitLayer();

    // Re-formats the coin counter from MoneyData "nCoin".
    void UpdateCoin();
    // Posts the gem count to leaderboard "C" and re-draws the gem counter
    // from MoneyData "nCash".
    void UpdateCash();

    const char* kindName() const override { return "TopLayer"; }

  protected:
    TopLayer() = default;
};
