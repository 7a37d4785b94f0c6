// The floor stories of floors 11 to 81 and the ending on floor 1001: one
// machine over script tables, one 0.1 s check per script.

#include "lobby/Intro.h"
#include "lobby/IntroStoryScripts.h"
#include "lobby/StoryLayer.h"
#include "lobby/TalkBalloon.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameHelper.h"

using namespace engine;

namespace {

constexpr int kKnightTag = LOBBY_TAG_KNIGHT;
constexpr int kWizardTag = LOBBY_TAG_WIZARD;
constexpr int kGirlTag = LOBBY_TAG_STORY_GIRL;

}  // namespace

// Places the burst by its lower left corner so that its middle falls on the middle of the node.
// The node must be a child of this layer, as its position is used unconverted. A null node or a
// particle file that fails to load means no burst.
void Intro::StoryFlowerBurst(Node* around) {
    if (!around) return;
    ParticleSystem* burst = ParticleSystem::create("Flower.plist");
    if (!burst) return;
    burst->setAnchorPoint(Vec2(0, 0));
    burst->setScale(1.5f);
    burst->setLife(2);
    burst->setDuration(2);
    // The burst removes itself when it ends, so no tag or pointer to it is kept.
    burst->setAutoRemoveOnFinish(true);
    const Vec2& p = around->getPosition();
    const Size& s = around->getContentSize();
    const Size& b = burst->getContentSize();
    // The burst's size is multiplied by its scale of 1.5. For a node at x 20 and 60 wide with a
    // burst 40 wide, that is 20 + 30 - 30 = 20.
    burst->setPosition(p.x + s.width / 2 - b.width * 1.5f / 2, p.y + s.height / 2 - b.height * 1.5f / 2);
    addChild(burst, 4);
}

void Intro::StoryGirlEnter() {
    Sprite* girl = Commons::CreateSprite("BlackGirl_01.png");
    girl->setFlipX(true);
    girl->setAnchorPoint(Vec2(0, 0));
    girl->setPosition(20, 230);
    // Starts invisible, and the fade at the end brings her in over a second while the burst plays.
    girl->setOpacity(0);
    addChild(girl, 5, kGirlTag);
    pStoryGirl = girl;
    // The second frame is used again on the way back, so the 0.8 s loop swings to and fro without
    // a jump.
    Animation* frames = Animation::createWithFileNames(
        {"BlackGirl_01.png", "BlackGirl_02.png", "BlackGirl_03.png", "BlackGirl_02.png"}, 0.2f);
    girl->runAction(RepeatForever::create(Animate::create(frames)));
    StoryFlowerBurst(girl);
    girl->runAction(FadeIn::create(1.0f));
}

// The burst comes first because it needs her position and size. The pointer is cleared with the
// removal so that it does not outlive the sprite.
void Intro::StoryGirlLeave() {
    StoryFlowerBurst(getChildByTag(kGirlTag));
    removeChildByTag(kGirlTag, true);
    pStoryGirl = nullptr;
}

// The actions are bits, so one line can turn both figures and bring the girl in. If a figure has
// both its plain and mirror bits set, mirror wins because it is applied last. A figure that is not
// on the layer is skipped.
void Intro::DoStoryActions(int actions) {
    Node* knight = getChildByTag(kKnightTag);
    Node* wizard = getChildByTag(kWizardTag);
    if (knight && (actions & StoryScripts::KNIGHT_PLAIN)) knight->setFlipX(false);
    if (knight && (actions & StoryScripts::KNIGHT_MIRROR)) knight->setFlipX(true);
    if (wizard && (actions & StoryScripts::WIZARD_PLAIN)) wizard->setFlipX(false);
    if (wizard && (actions & StoryScripts::WIZARD_MIRROR)) wizard->setFlipX(true);
    if (actions & StoryScripts::GIRL_ENTER) StoryGirlEnter();
    if (actions & StoryScripts::GIRL_LEAVE) StoryGirlLeave();
}

// Returns true while the script still needs its check, and false once it has ended, which tells
// the caller to unschedule. It reads nStoryStep but does not advance it, so the step must have
// moved on by the time bBigTalkOpen clears, or the same line is shown again.
bool Intro::RunStoryTick(const StoryScripts::Script& script) {
    // A popup is answered before the story talks over it.
    if (bBigTalkOpen || records::Helper()->bPopupOpen || PopupShown()) return true;
    // A script of five lines talks at steps 0 to 4 and ends at step 5. A negative step also goes
    // to the ending.
    if (nStoryStep >= 0 && static_cast<std::size_t>(nStoryStep) < script.lines.size()) {
        const StoryScripts::Line& line = script.lines[static_cast<std::size_t>(nStoryStep)];
        // The key doubles as the fallback, so a missing text shows up as its key.
        ShowBigTalk(Commons::GetStringFromKey(line.key, line.key), line.speaker);
        DoStoryActions(line.actions);
        return true;
    }
    if (script.mirrorKnightAtEnd) DoStoryActions(StoryScripts::KNIGHT_MIRROR);
    FieldGuide(false, Commons::GetStringFromKey(script.guideKey, script.guideKey),
               static_cast<int>(script.guideSeconds), 0);
    // Hands the lobby back to its timed remarks. The false that follows stops the check, so this
    // ending runs once per script.
    schedule(&Intro::Field_ments, 4.4f);
    return false;
}

// Each script has a check method of its own because a timer is stopped by naming its method. The
// floor number passed must match the method that is unscheduled.
void Intro::Story11Check(float) {
    if (!RunStoryTick(StoryScripts::Floor(11))) unschedule(&Intro::Story11Check);
}
void Intro::Story21Check(float) {
    if (!RunStoryTick(StoryScripts::Floor(21))) unschedule(&Intro::Story21Check);
}
void Intro::Story31Check(float) {
    if (!RunStoryTick(StoryScripts::Floor(31))) unschedule(&Intro::Story31Check);
}
void Intro::Story41Check(float) {
    if (!RunStoryTick(StoryScripts::Floor(41))) unschedule(&Intro::Story41Check);
}
void Intro::Story51Check(float) {
    if (!RunStoryTick(StoryScripts::Floor(51))) unschedule(&Intro::Story51Check);
}
void Intro::Story61Check(float) {
    if (!RunStoryTick(StoryScripts::Floor(61))) unschedule(&Intro::Story61Check);
}
void Intro::Story71Check(float) {
    if (!RunStoryTick(StoryScripts::Floor(71))) unschedule(&Intro::Story71Check);
}
void Intro::Story81Check(float) {
    if (!RunStoryTick(StoryScripts::Floor(81))) unschedule(&Intro::Story81Check);
}
// The ending runs through the same steps as the floor stories, with the script filed under 1001.
void Intro::EndingCheck(float) {
    if (!RunStoryTick(StoryScripts::Floor(1001))) unschedule(&Intro::EndingCheck);
}

// Without a story layer the request is dropped.
void Intro::CreateStory(const std::string& type, int page) {
    if (pStoryLayer) pStoryLayer->CreateStory(type, page);
}
