#pragma once
// The topmost overlay of both scenes (z 12 in the lobby, above its z-11 talk
// balloon and banners; z 11 in the battle): carries the pause and settings
// panel and the story pages. The overlay base is StoryLayer.cpp; the pause
// panel StoryLayerPause.cpp; the story pages StoryLayerStory.cpp.

#include <string>

#include "platform/scene/Layer.h"

namespace engine {
class MenuItemImage;
}

// Modes of the pause panel.
constexpr int PAUSE_MODE_BATTLE = 0;
constexpr int PAUSE_MODE_SETTINGS = 1;
constexpr int PAUSE_MODE_QUIT = 2;

// Node tags on and under the overlay.
enum StoryLayerTag {
    STORY_TAG_PAUSE_PANEL = 100,  // the pause panel's background, on the overlay
    STORY_TAG_OFF_MARK = 40,      // the "off" marker on a switch button
    STORY_TAG_STORY_PAGE = 200,   // an open story page, on the overlay
    STORY_TAG_STORY_DIM = 201,    // its dim backdrop
};

class StoryLayer : public engine::Layer {
  public:
    // A new overlay after InitLayer; nullptr when the set-up fails.
    static StoryLayer* create();
    // Forgets itself in GameHelper::pStoryLayer.
    ~StoryLayer() override;

    // The engine layer's set-up, then nPauseMode 0.
    virtual bool InitLayer();
    // Runs when the scene is replaced: children (an open panel with them),
    // touch registration and unused caches go; then the engine's exit step.
    // bPausePanelOpen is left alone.
    virtual void ExitLayer();
    void onExit() override { ExitLayer(); }

    // Pause and settings panel.
    // Opens the panel in the mode and sets GameHelper::bPausePanelOpen;
    // refused while that mark is set.
    void GoPause(int mode);
    // The left button: leaves the battle, or the app.
    void PauseLeft(engine::RefObject* sender);
    // Resume; the back keys call it with no sender (no click then).
    void PauseRight(engine::RefObject* sender);
    void SoundOnOff(engine::RefObject* sender);
    void PushOnOff(engine::RefObject* sender);
    void GoReview(engine::RefObject* sender);
    void GoCrossGame(engine::RefObject* sender);

    // Story pages.
    // Opens that story page and pauses the scene under it.
    void CreateStory(const std::string& type, int page);
    // Whether a story page is open.
    bool StoryPopupShow();
    // Runs the open page's own close.
    void GameBack();
    // The plain close of a story page.
    void PopupClose(engine::RefObject* sender);
    // The close of a "skill" story page.
    void ShowCmdPopupClose(engine::RefObject* sender);
    // The close of the game-over story page.
    void GameOverClose(engine::RefObject* sender);

    engine::MenuItemImage* pSoundBtn = nullptr;  // the shown panel's sound switch (its menu owns it)
    engine::MenuItemImage* pPushBtn = nullptr;   // the third upper-row button (notifications or more games)
    int nPauseMode = PAUSE_MODE_BATTLE;          // mode of the panel built last
    std::string strStoryType;                    // type of the story page shown last
    int nStoryPage = 0;                          // its page

    const char* kindName() const override { return "StoryLayer"; }

  protected:
    StoryLayer() = default;
};
