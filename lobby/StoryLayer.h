#pragma once
// The topmost overlay of both scenes (z 11): carries the pause and settings
// panel.

#include "platform/scene/Layer.h"

// Modes of the pause panel.
constexpr int PAUSE_MODE_BATTLE = 0;
constexpr int PAUSE_MODE_SETTINGS = 1;
constexpr int PAUSE_MODE_QUIT = 2;

class StoryLayer : public engine::Layer {
  public:
    // A new overlay after InitLayer; nullptr when the set-up fails.
    static StoryLayer* create();
    bool InitLayer();

    // Opens the pause panel in the given mode and sets
    // GameHelper::bPausePanelOpen; refused while that mark is set.
    void GoPause(int mode);

    // Mode of the panel opened last; -1 before any.
    int nPauseMode = -1;

    const char* kindName() const override { return "StoryLayer"; }

  protected:
    StoryLayer() = default;
};
