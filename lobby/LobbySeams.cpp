// Stand-ins for lobby operations that are not built yet: each does only what
// it can without its screen.

#include "lobby/GameHelper.h"
#include "lobby/Intro.h"
#include "lobby/StoryLayer.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Label.h"
#include "progression/MainBtnLayer.h"
#include "state/GameApp.h"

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

// Story page: nothing is shown yet.
void StoryLayer::CreateStory(const std::string&, int) {}

// No story page is ever open yet.
bool StoryLayer::StoryPopupShow() { return false; }

// No page to close yet.
void StoryLayer::GameBack() {}

// Story page close: the popup mark only.
void StoryLayer::PopupClose(engine::RefObject*) { GameHelper::CreateInstance()->bPopupOpen = false; }

// Skill page close: the popup mark only.
void StoryLayer::ShowCmdPopupClose(engine::RefObject*) { GameHelper::CreateInstance()->bPopupOpen = false; }

// Game-over page close: the popup mark only.
void StoryLayer::GameOverClose(engine::RefObject*) { GameHelper::CreateInstance()->bPopupOpen = false; }

// ---- Lobby layer operations the main button layer calls ----

// Lobby pause: the layer's own timers and actions.
void Intro::GamePauseAll() { pauseSchedulerAndActions(); }

// Lobby resume: the layer's own timers and actions.
void Intro::GameResumeAll() { resumeSchedulerAndActions(); }

// Memory clean-up: every record saved.
void Intro::ClearMemory() { GameApp::SaveDataAll(); }

// Notice popup: a bare panel (tag 70) holding the text.
void Intro::ShowPopup(const std::string& text) {
    removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    engine::Node* panel = engine::Node::create();
    panel->addChild(engine::LabelTTF::create(text, "Thonburi", 14));
    addChild(panel, 10, LOBBY_TAG_NOTICE_POPUP);
}

// Not-enough-gems popup: a bare panel (tag 30).
void Intro::NeedDiaPopup() {
    if (!getChildByTag(LOBBY_TAG_CHOICE_POPUP)) addChild(engine::Node::create(), 10, LOBBY_TAG_CHOICE_POPUP);
}

// Guide banners: a bare banner (tag 80) holding the text.
static void PutBanner(Intro* lobby, const std::string& text) {
    lobby->removeChildByTag(LOBBY_TAG_GUIDE_BANNER, true);
    engine::Node* banner = engine::Node::create();
    banner->addChild(engine::LabelTTF::create(text, "Thonburi", 14));
    lobby->addChild(banner, 11, LOBBY_TAG_GUIDE_BANNER);
}

// Jewel guide banner.
void Intro::NeedJweryGuide() { PutBanner(this, "need_jwery_guide"); }

// Need-key banner.
void Intro::NeedKey() { PutBanner(this, "need_key"); }

// Mini-games locked banner.
void Intro::MiniGameNot() { PutBanner(this, "not_game"); }

// Guide banner with its text.
void Intro::FieldGuide(bool, const std::string& text, int, int) { PutBanner(this, text); }

// Tip: the banner goes.
void Intro::CloseTip() { removeChildByTag(LOBBY_TAG_GUIDE_BANNER, true); }

// Random tip: nothing shown yet.
void Intro::ShowTip() {}

// Settings panel: the overlay's pause panel in settings mode.
void Intro::PauseDoing() {
    if (StoryLayer* story = GameHelper::CreateInstance()->pStoryLayer) story->GoPause(PAUSE_MODE_SETTINGS);
}

// Speed toggles: forwarded to the main button layer.
void Intro::RefreshButton() {
    if (MainBtnLayer* layer = GameHelper::CreateInstance()->pMainBtnLayer) layer->RefreshButton();
}

// Lobby heroes: nothing drawn yet.
void Intro::RefreshHero() {}

// Battle start: a new, empty scene stands in for the battle.
void Intro::GoGameSceneReal(engine::Node*) { engine::Director::getInstance()->replaceScene(engine::Scene::create()); }

// Game-services popup: nothing shown yet.
void Intro::AndroidGamePopup() {}

// Cloud-save popup: nothing shown yet.
void Intro::CloudPopup() {}

// Sign-in: nothing yet.
void Intro::GoGoogleLogInOut(engine::RefObject*) {}

// Reward list popup: nothing shown yet.
void Intro::ShowRewardPopup() {}
