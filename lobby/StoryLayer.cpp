#include "lobby/StoryLayer.h"

#include "lobby/GameHelper.h"

StoryLayer* StoryLayer::create() {
    StoryLayer* layer = engine::autoreleased(new StoryLayer());
    return layer->InitLayer() ? layer : nullptr;
}

bool StoryLayer::InitLayer() {
    return true;
}

void StoryLayer::GoPause(int mode) {
    GameHelper* helper = GameHelper::CreateInstance();
    if (helper->bPausePanelOpen) return;
    // Only the mark and the mode: the panel itself, its pause of the director
    // and its ad calls are not built yet.
    helper->bPausePanelOpen = true;
    nPauseMode = mode;
}
