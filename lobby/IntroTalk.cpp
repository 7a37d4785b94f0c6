// The lobby's talk balloons and the ambient chatter.

#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "lobby/TalkBalloon.h"
#include "platform/core/Audio.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"

using namespace engine;

using gameshared::SoundOn;

// Hangs a balloon on the sprite as a child, so it moves along with a walking figure, and returns
// at once while the actions play out. With a delay the nodes exist from the start but stay
// transparent until it has passed. A null sprite shows nothing.
void Intro::ShowTimedTalk(const std::string& image, Sprite* sprite, const std::string& text, int fontSize,
                          float delay) {
    if (!sprite) return;
    Sprite* balloon = Commons::CreateSprite(image);
    balloon->setAnchorPoint(Vec2(0, 0));
    const Size& owner = sprite->getContentSize();
    const Size& size = balloon->getContentSize();
    // Centres the balloon over the owner with its bottom edge at the owner's top. For an owner 40
    // wide and a balloon 100 wide, x is 20 - 50 = -30 in the owner's space.
    balloon->setPosition(owner.width / 2 - size.width / 2, owner.height);
    sprite->addChild(balloon, 5);

    const std::string font = Commons::GetFontName(Commons::FontKey::Second);
    LabelTTF* label = Commons::CreateTextLabel(text, font, static_cast<float>(fontSize));
    label->setAnchorPoint(Vec2(0, 0));
    const Size& textSize = label->getContentSize();
    label->setPosition(size.width / 2 - textSize.width / 2, size.height / 2 - textSize.height / 2 + 5);
    label->setColor(Color3B(0, 0, 0));
    balloon->addChild(label, 0);

    // Both start transparent; otherwise they would be visible during the delay and FadeIn would
    // make them flash.
    balloon->setOpacity(0);
    label->setOpacity(0);
    // Opacity does not cascade: balloon and text fade on their own timelines.
    // A faded balloon leaves the tree with its text.
    balloon->runAction(Sequence::create(
        {DelayTime::create(delay), FadeIn::create(TalkBalloon::kFadeIn),
         DelayTime::create(TalkBalloon::kHold), FadeOut::create(TalkBalloon::kBalloonFadeOut),
         CallFuncN::create([this](Node* n) { ObjctMoveFinished(n); }), RemoveSelf::create()}));
    // Runs in step with the balloon up to the fade-out. A text fade longer than the balloon's
    // would be cut off, because RemoveSelf takes the label along.
    label->runAction(Sequence::create({DelayTime::create(delay), FadeIn::create(TalkBalloon::kFadeIn),
                                       DelayTime::create(TalkBalloon::kHold),
                                       FadeOut::create(TalkBalloon::kTextFadeOut)}));
}

void Intro::ShowSmallTalk(Sprite* sprite, const std::string& text, int fontSize, float delay) {
    ShowTimedTalk(TalkBalloon::kSmallImage, sprite, text, fontSize, delay);
}

void Intro::ShowMiddleTalk(Sprite* sprite, const std::string& text, int fontSize, float delay) {
    ShowTimedTalk(TalkBalloon::kMiddleImage, sprite, text, fontSize, delay);
}

// Opens a balloon that stays until its Next button calls CloseBigTalk. Everything hangs under the
// tagged backdrop, so removing that one node clears it all. Check bBigTalkOpen before calling, as
// a second call would stack another backdrop under the same tag.
void Intro::ShowBigTalk(const std::string& text, int talkType) {
    bBigTalkOpen = true;

    Sprite* backdrop = Commons::CreateSprite(TalkBalloon::kBackdropImage);
    backdrop->setAnchorPoint(Vec2(0, 0));
    backdrop->setPosition(0, 0);
    addChild(backdrop, TalkBalloon::kBigTalkZ, TalkBalloon::kBigTalkTag);

    Sprite* balloon = Commons::CreateSprite(TalkBalloon::kBigImage);
    balloon->setAnchorPoint(Vec2(0, 0));
    balloon->setPosition(backdrop->getContentSize().width / 2 - balloon->getContentSize().width / 2, 360);
    backdrop->addChild(balloon, 5);

    Sprite* portrait = Commons::CreateSprite(TalkBalloon::PortraitImage(talkType));
    portrait->setAnchorPoint(Vec2(0, 0));
    portrait->setPosition(13, 118);
    balloon->addChild(portrait, 5);

    const std::string font = Commons::GetFontName();
    // The fixed 256 by 93 box lets the alignment centre the text, so no measuring is needed as in
    // ShowTimedTalk.
    LabelTTF* label = Commons::CreateTextLabel(text, font, 15, Size(256, 93), TextHAlignment::CENTER,
                                               TextVAlignment::CENTER);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(61, 68);
    label->setColor(Color3B(0, 0, 0));
    balloon->addChild(label, 0);

    MenuItemImage* next = Commons::CreateImageMenuItem(
        TalkBalloon::kNextImage, TalkBalloon::kNextPressedImage, this, &Intro::CloseBigTalk);
    next->setAnchorPoint(Vec2(0, 0));
    next->setPosition(0, 0);
    Menu* menu = Menu::create({next});
    menu->setAnchorPoint(Vec2(0, 0));
    menu->setPosition(245, 18);
    balloon->addChild(menu, 6);
    // One blink cycle lasts a second: 0.1 out, 0.1 in, 0.8 steady.
    next->runAction(RepeatForever::create(
        Sequence::create({FadeOut::create(0.1f), FadeIn::create(0.1f), DelayTime::create(0.8f)})));
}

// Moves the story on: with the flag cleared and the step raised, the next IntroStoryCheck tick
// opens the following line. Closing step 0 leads to step 1, "talk0_2".
void Intro::CloseBigTalk(RefObject* /*sender*/) {
    bBigTalkOpen = false;
    if (SoundOn()) AudioEngine::instance().playEffect("btn2.mp3");
    // The removed tree includes the Next button being handled, so the code after this must not use
    // the sender.
    removeChildByTag(TalkBalloon::kBigTalkTag, true);
    nStoryStep += 1;
}

// One draw picks who speaks: 8 and up the knight, 5 to 7 the wizard, 3 or 4 a short exchange
// between them, and below 3 the dwarf.
void Intro::Field_ments(float /*seconds*/) {
    const int r = Commons::GetRandom(false, 10);
    auto line = [](const std::string& key) { return Commons::GetStringFromKey(key, "!!"); };
    if (r >= 8) {
        const int n = Commons::GetRandom(false, 3);
        // A missing knight yields a null sprite, which ShowTimedTalk ignores. A draw of 2 builds
        // the key "main_man_talk2".
        ShowMiddleTalk(getChildByTag<Sprite>(LOBBY_TAG_KNIGHT),
                       line("main_man_talk" + Commons::IntToString(n)), 9, 0);
    } else if (r >= 5) {
        const int n = Commons::GetRandom(false, 3);
        ShowMiddleTalk(getChildByTag<Sprite>(LOBBY_TAG_WIZARD),
                       line("main_woman_talk" + Commons::IntToString(n)), 9, 0);
    } else if (r >= 3) {
        ShowMiddleTalk(getChildByTag<Sprite>(LOBBY_TAG_KNIGHT), line("gloomvt"), 9, 0);
        // The delay of one second makes the wizard's line come after the knight's.
        ShowMiddleTalk(getChildByTag<Sprite>(LOBBY_TAG_WIZARD), line("dungeon"), 9, 1);
    } else {
        // Without a dwarf this round stays silent instead of passing to another speaker.
        if (!pDwarf) return;
        const int n = Commons::GetRandom(false, 4);
        ShowMiddleTalk(pDwarf, line("dworf_talk" + Commons::IntToString(n)), 9, 0);
    }
}
