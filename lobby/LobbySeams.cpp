// Stand-ins for lobby operations that are not built yet: each does only what
// it can without its screen.

#include "lobby/GameHelper.h"
#include "lobby/Intro.h"
#include "lobby/IntroRecords.h"
#include "lobby/StoryLayer.h"
#include "platform/core/Audio.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Label.h"
#include "progression/MainBtnLayer.h"
#include "state/GameApp.h"

namespace {

void SeamClick() {
    if (lobby::SoundOn()) engine::AudioEngine::instance().playEffect("btn1.wav");
}

}  // namespace

// Seam: the title screen is not built; its start goes straight to the floor view.
void Intro::CreateMain(float) {
    removeChildByTag(LOBBY_TAG_LOGO, true);
    MakeDungeonReal();
}

// Seam: the third-day data notice is not built; the title follows at once.
void Intro::CreateNotice(float) { CreateMain(0); }

// Seam: the consent popup is not built; nothing is stored and the title follows.
void Intro::MakeGDPRPopup(float) { CreateMain(0); }

// Seam: the first-play walk-in is not built.
void Intro::IntroMove1() {}

// Seam: the intro dialogue is not built; the check stops.
void Intro::IntroStoryCheck(float) { unschedule(&Intro::IntroStoryCheck); }

// Seam: the floor stories are not built; each check ends its story at once.
#define LOBBY_STORY_SEAM(name)                  \
    void Intro::name(float) {                   \
        unschedule(&Intro::name);               \
        schedule(&Intro::Field_ments, 4.4f);    \
    }
LOBBY_STORY_SEAM(Story11Check)
LOBBY_STORY_SEAM(Story21Check)
LOBBY_STORY_SEAM(Story31Check)
LOBBY_STORY_SEAM(Story41Check)
LOBBY_STORY_SEAM(Story51Check)
LOBBY_STORY_SEAM(Story61Check)
LOBBY_STORY_SEAM(Story71Check)
LOBBY_STORY_SEAM(Story81Check)
LOBBY_STORY_SEAM(EndingCheck)
#undef LOBBY_STORY_SEAM

// Seam: the chatter balloons are not built.
void Intro::Field_ments(float) {}

// Seam: the show-off popup is not built.
void Intro::GoShowOff() {}

// Seam: the review popup is not built.
void Intro::ReviewPopup() {}

// Seam: the start-event popup is not built.
void Intro::EventPopup() {}

// Seam: the video-boost offer is not built; the tap walks on as after SKIP.
void Intro::VideoMPPopup() {
    bPotalPressed = 0;
    GoRealGameStart();
}

// Seam: the change notice is not built; with nothing to refund it is done.
void Intro::ChangeNotice() {
    GameHelperData* data = lobby::HelperData();
    EnergyData* energy = lobby::Energy();
    if (data && energy && !energy->bFS && !energy->bFL && !energy->bICE) data->CHG = true;
}

// Seam: the notice's OK; marks and nodes only.
void Intro::PopupClose(engine::RefObject*) {
    bLobbyPopupOpen = 0;
    lobby::Helper()->bPopupOpen = false;
    SeamClick();
    removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    removeChildByTag(LOBBY_TAG_NOTICE_DIM, true);
    if (bWalkAfterNotice) GoRealGameStart();
}

// Seam: the game-services popup's close; marks and nodes only.
void Intro::AndroidGameClose2(engine::RefObject*) {
    lobby::Helper()->bPopupOpen = false;
    SeamClick();
    removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    removeChildByTag(LOBBY_TAG_NOTICE_DIM, true);
}

// Seam: the reward list's OK; marks and nodes only.
void Intro::RewardPopupClose(engine::RefObject*) {
    bLobbyPopupOpen = 0;
    lobby::Helper()->bPopupOpen = false;
    SeamClick();
    removeChildByTag(LOBBY_TAG_REWARD_LIST, true);
    removeChildByTag(LOBBY_TAG_REWARD_DIM, true);
}

namespace {

void CloseChoice(Intro* layer) {
    lobby::Helper()->bPopupOpen = false;
    SeamClick();
    layer->removeChildByTag(LOBBY_TAG_CHOICE_POPUP, true);
    layer->bChoicePopupOpen = 0;
}

}  // namespace

// Seam: the not-enough-gems popup's close; the panel under it keeps the lobby paused.
void Intro::NeedDiaPopupClose(engine::RefObject*) { CloseChoice(this); }

// Seam: the start-event popup's close.
void Intro::EventClose(engine::RefObject*) {
    CloseChoice(this);
    GameResumeAll();
}

// Seam: the video-boost offer's SKIP.
void Intro::VideoMPClose(engine::RefObject*) {
    bPotalPressed = 0;
    CloseChoice(this);
    GameResumeAll();
    GoRealGameStart();
}

// Seam: the review popup's cancel.
void Intro::ReviewClose(engine::RefObject*) {
    lobby::Helper()->bReviewShowing = false;
    if (GameHelperData* data = lobby::HelperData()) data->bReview = true;
    CloseChoice(this);
    GameResumeAll();
}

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

// Game-services popup: nothing shown yet.
void Intro::AndroidGamePopup() {}

// Cloud-save popup: nothing shown yet.
void Intro::CloudPopup() {}

// Sign-in: nothing yet.
void Intro::GoGoogleLogInOut(engine::RefObject*) {}

// Reward list popup: nothing shown yet.
void Intro::ShowRewardPopup() {}
