#pragma once
// The lobby scene's layer.

#include "platform/scene/Layer.h"

class Intro : public engine::Layer {
  public:
    // A new scene holding a new lobby layer, set up at once; callers run it or
    // replace the running scene with it (no transition).
    static engine::Scene* CreateScene();
    // A new lobby layer after InitLayer; nullptr when the set-up fails.
    static Intro* create();

    // The lobby set-up.
    bool InitLayer();

    const char* kindName() const override { return "Intro"; }

  protected:
    Intro() = default;
};
