// Stand-ins for lobby operations that are not built yet: each does only what
// it can without its screen.

#include "lobby/GameHelper.h"
#include "lobby/Intro.h"
#include "lobby/StoryLayer.h"

// Pause panel: only the mark and the mode.
void StoryLayer::GoPause(int mode) {
    GameHelper* helper = GameHelper::CreateInstance();
    if (helper->bPausePanelOpen) return;
    helper->bPausePanelOpen = true;
    nPauseMode = mode;
}

// Pause panel left button: closes the mark only.
void StoryLayer::PauseLeft(engine::RefObject*) { GameHelper::CreateInstance()->bPausePanelOpen = false; }

// Pause panel resume: closes the mark only.
void StoryLayer::PauseRight(engine::RefObject*) { GameHelper::CreateInstance()->bPausePanelOpen = false; }

// Sound switch: nothing yet.
void StoryLayer::SoundOnOff(engine::RefObject*) {}

// Notification switch: nothing yet.
void StoryLayer::PushOnOff(engine::RefObject*) {}

// Review button: nothing yet.
void StoryLayer::GoReview(engine::RefObject*) {}

// More-games button: nothing yet.
void StoryLayer::GoCrossGame(engine::RefObject*) {}
