// The overlay layer itself: its set-up and what leaving the scene removes.

#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "lobby/StoryLayer.h"

namespace lobbytest {
namespace {

class OverlayLayerTest : public LobbyFixture {};

TEST_F(OverlayLayerTest, SetUpAndLeavingTheScene) {
    InitManagers();
    engine::Scene* scene = engine::Scene::create();
    StoryLayer* overlay = StoryLayer::create();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->nPauseMode, PAUSE_MODE_BATTLE);
    EXPECT_FALSE(overlay->isTouchEnabled()) << "the overlay takes no touches of its own";
    EXPECT_FALSE(overlay->isKeypadEnabled());
    scene->addChild(overlay, 11);
    engine::Director::getInstance()->runWithScene(scene);
    StepOnce(0);

    // A panel is open when the scene is replaced: it goes with the overlay's
    // children; the panel mark is its buttons' business.
    overlay->addChild(SizedSprite("panel", 10, 10), 0, STORY_TAG_PAUSE_PANEL);
    Helper()->bPausePanelOpen = true;
    engine::RefPtr<StoryLayer> keep(overlay);
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    StepOnce(0);
    EXPECT_FALSE(keep->isRunning());
    EXPECT_EQ(keep->getChildByTag(STORY_TAG_PAUSE_PANEL), nullptr);
    EXPECT_TRUE(Helper()->bPausePanelOpen);
    Helper()->bPausePanelOpen = false;
}

}  // namespace
}  // namespace lobbytest
