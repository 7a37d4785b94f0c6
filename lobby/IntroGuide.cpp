// Intro: the guide banner (one at a time, tag 80) and the named guides.

#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "lobby/IntroRecords.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameHelper.h"

namespace {

using gameshared::Text;

// Shows short texts on a banner that fades in, stays and fades out on its own. FieldGuide builds
// it, and the named guides choose the text and the seconds; two of them also keep a count in the
// record and fall silent after a few showings. A new banner removes the one before it, so the
// latest call wins. FadeInStayOut gives the timing: with no delay and 3 seconds of stay, a banner
// takes 3.6 seconds.
engine::FiniteTimeAction* FadeInStayOut(int delaySeconds, int showSeconds) {
    return engine::Sequence::create(
        {engine::DelayTime::create(static_cast<float>(delaySeconds)), engine::FadeIn::create(0.3f),
         engine::DelayTime::create(static_cast<float>(showSeconds)), engine::FadeOut::create(0.3f)});
}

}  // namespace

// The unnamed first argument has no effect. The old banner goes at once, even when the new one
// starts with a delay.
void Intro::FieldGuide(bool, const std::string& text, int showSeconds, int delaySeconds) {
    // Never modal in the lobby: the banner takes no touches and pauses nothing.
    removeChildByTag(LOBBY_TAG_GUIDE_BANNER, true);

    engine::Sprite* banner = Commons::CreateSprite("Warning_bg.png");
    banner->setAnchorPoint({0, 0});
    const engine::Size bs = banner->getContentSize();
    banner->setPosition(197 - bs.width / 2, 440);
    // Z-order 11 puts the banner above the notice popup and its dimmed background, which are added
    // at 10.
    addChild(banner, 11, LOBBY_TAG_GUIDE_BANNER);

    engine::LabelTTF* label =
        Commons::CreateTextLabel(text, Commons::GetFontName(), 12, engine::Size(320, 80),
                                 engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setAnchorPoint({0, 0});
    const engine::Size ls = label->getContentSize();
    label->setPosition(bs.width / 2 - ls.width / 2, bs.height / 2 - ls.height / 2);
    label->setColor({250, 250, 255});
    banner->addChild(label);

    // The callback receives the banner once the fade-out has ended.
    banner->runAction(engine::Sequence::create(
        {FadeInStayOut(delaySeconds, showSeconds),
         engine::CallFuncN::create([this](engine::Node* node) { ObjctMoveFinished(node); })}));
    // The label runs its own sequence with the same times, so it fades in step with the banner.
    label->runAction(FadeInStayOut(delaySeconds, showSeconds));
}

void Intro::CloseTip() {
    removeChildByTag(LOBBY_TAG_GUIDE_BANNER, true);
}

void Intro::ShowTip() {
    const std::string key = "tip" + Commons::IntToString(Commons::GetRandom(false, 6));
    FieldGuide(false, Text(key), 3, 0);
}

void Intro::DworfNot() {
    FieldGuide(false, Text("not_dworf"), 3, 0);
}

void Intro::MiniGameNot() {
    FieldGuide(false, Text("not_game"), 3, 0);
}

void Intro::MaxGoldGuide() {
    FieldGuide(false, Text("max_guide"), 5, 0);
}

void Intro::GoldGetGuide() {
    GameHelperData* data = records::HelperData();
    // Counting from 0, the guide appears three times, at counts 0, 1 and 2; without a record it
    // does not appear.
    if (!data || data->GET_GOLD_GUIDE > 2) return;
    data->GET_GOLD_GUIDE += 1;
    FieldGuide(false, Text("get_gold_guide"), 2, 0);
}

void Intro::NeedJweryGuide() {
    GameHelperData* data = records::HelperData();
    // The limit is one higher than for the gold guide: four showings, at counts 0 to 3.
    if (!data || data->GET_JWERY_GUIDE > 3) return;
    data->GET_JWERY_GUIDE += 1;
    FieldGuide(false, Text("need_jwery"), 3, 0);
}

void Intro::NeedKey() {
    const std::string first = Text("need_key");
    const std::string joined = first + "\n" + Text("get_key");
    FieldGuide(false, Commons::GetStringFromKey(joined, joined), 3, 0);
}

void Intro::Open_Game_Guide(float) {
    FieldGuide(false, Text("open_game"), 3, 0);

    // The spent burst stays on the layer until the lobby is left.
    engine::ParticleSystem* flowers = engine::ParticleSystem::create("Flower.plist");
    // The banner is already up here, so a particle file that fails to load costs just the flowers.
    if (!flowers) return;
    flowers->setAnchorPoint({0, 0});
    flowers->setScale(2);
    flowers->setPosition(287, 530);
    flowers->setLife(3);
    // Particles are emitted for 3 seconds and live about 3 more, so the burst is over after some 6
    // seconds.
    flowers->setDuration(3);
    addChild(flowers, 4);
}
