// StoryLayer: the overlay itself (creation, set-up and clean-up). The pause
// panel and the story pages live in files of their own.

#include "lobby/StoryLayer.h"

#include "platform/scene/Director.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Resources.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/GameHelper.h"

StoryLayer::~StoryLayer() {
    if (GameHelper* helper = GameHelper::pGameHelperInstance_; helper && helper->pStoryLayer == this)
        helper->pStoryLayer = nullptr;
}

StoryLayer* StoryLayer::create() {
    StoryLayer* layer = engine::autoreleased(new StoryLayer());
    return layer->InitLayer() ? layer : nullptr;
}

bool StoryLayer::InitLayer() {
    if (!engine::Layer::init()) return false;
    nPauseMode = PAUSE_MODE_BATTLE;
    return true;
}

void StoryLayer::ExitLayer() {
    removeAllChildrenWithCleanup(true);
    unregisterWithTouchDispatcher();
    engine::PurgeUnusedCaches();
    engine::Layer::onExit();
}
