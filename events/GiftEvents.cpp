// Events that act from the portal's spot or on the heroes: free diamonds,
// bubbles, the guard dog and the eggs.
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "events/EventSupport.h"
#include "platform/core/Saturate.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/records/MoneyData.h"

using namespace engine;
using namespace events;

namespace {

// Plays the portal gifts: diamonds that credit money, bubbles that carry small enemies off, a
// guard dog, and eggs flung at the enemies. Each event tests its own flag first and hands over to
// another event if it is set, so a repeated MRice tries MPuppy, then MBubble, then MCallUndead.
// Otherwise it sets the flag, builds sprites whose action sequences end in a finish callback on
// the Game, and shows a banner. Only the dog's flag is cleared again here, by a timer.
Vec2 SpotCentre(const Vec2& point, const Size& size) {
    return Vec2(point.x + size.width / 2, point.y + size.height / 2);
}

// Places a node (anchor (0, 0)) so that it is centred on c.
void CentreAt(Node* n, const Vec2& c) {
    const Size s = n->getContentSize();
    n->setPosition(Vec2(c.x - s.width / 2, c.y - s.height / 2));
}

}  // namespace

void Game::MGetDia(const Vec2& point, const Size& size) {
    if (bUsedGetDia) return MCallUndead(true);
    bUsedGetDia = true;
    const Vec2 c = SpotCentre(point, size);
    Puff(this, c, 1.5f, 7);
    const int n = Commons::GetRandom(false, 2) + 1;
    for (int i = 0; i < n; ++i) {
        Sprite* d = Commons::CreateSprite("Diamond.png");
        d->setAnchorPoint(Vec2(0, 0));
        CentreAt(d, c);
        d->setOpacity(0);
        addChild(d, 8, kEventGemTag);
        // Diamond i waits 0.3 + 0.2 * i seconds, so they leave one after another, and its own
        // moves then take 0.8 s. The sprite starts at opacity 0 so that it stays hidden during
        // that wait.
        d->runAction(Sequence::create(
            {DelayTime::create(0.3f + 0.2f * static_cast<float>(i)), FadeIn::create(0.15f),
             HopBy::create(0.25f, Vec2(0, 10), 10, 2),
             Spawn::create(
                 {EaseIn::create(NudgeTo::create(0.3f, Vec2(194, 677)), 2.0f), ScaleTo::create(0.3f, 0.5f)}),
             FadeOut::create(0.1f), CallFuncN::create([this](Node* node) { ObjctMoveFinished(node); })}));
    }
    // The credit is given at once and does not depend on the animation finishing. The addition
    // saturates, so a balance near the limit stops there instead of wrapping round. Without a
    // money record the credit is skipped and the show still plays.
    if (MoneyData* m = records::Money()) m->nCash = engine::SaturatingAdd(m->nCash, n);
    // Fires 0.3 s after the last diamond has faded: with n = 2 that one starts at 0.5 s and ends
    // at 1.3 s, and this runs at 1.6 s. Keep it in step with the sequence above.
    scheduleOnce(&Game::MUpdateDia, 0.3f + 0.2f * static_cast<float>(n) + 0.9f);
    ShowEventGuide(this, KeyText("m_free_dia"));
}

void Game::MBubble() {
    if (bUsedBubble) return MCallUndead(false);
    bUsedBubble = true;
    for (UndeadItem* u : Enemies(this)) {
        Sprite* s = EnemySprite(this, u);
        // The range test needs the UNDEAD_SMALL values to stay consecutive. Other enemies are left
        // alone, and the flag stays spent even if no enemy qualifies.
        if (!s || u->nType < UNDEAD_SMALL1 || u->nType > UNDEAD_SMALL3) continue;
        u->bActive = false;
        // The old walk has to go first, or it would keep pulling the sprite along while the bubble
        // lifts it. This also drops the walk frames, so they are started again below.
        s->stopAllActions();

        Sprite* bubble = Commons::CreateSprite("m_circle_01.png");
        bubble->setAnchorPoint(Vec2(0, 0));
        const Size es = s->getContentSize(), bs = bubble->getContentSize();
        // The bubble is a child of the enemy sprite, so this position is relative to the enemy,
        // and the bubble travels with it.
        bubble->setPosition(Vec2(es.width / 2 - bs.width / 2, es.height / 2 - bs.height / 2));
        s->addChild(bubble, 6);
        bubble->runAction(FramesForever({"m_circle_01.png", "m_circle_02.png", "m_circle_03.png"}, 0.1f));

        const std::string& p = u->strName;
        Action* walk = FramesForever({p + "_01.png", p + "_02.png", p + "_03.png", p + "_02.png"}, 0.1f);
        walk->setTag(SpeedActionTag);
        s->runAction(walk);

        const float wait = 0.1f * static_cast<float>(1 + Commons::GetRandom(false, 2));
        const Vec2 to(static_cast<float>(200 + Commons::GetRandom(false, 100)),
                      static_cast<float>(490 + Commons::GetRandom(false, 10)));
        // The enemy floats up to the drawn spot, then drifts 494 to the left over 10 s. From x =
        // 200 it ends at -294, and only then does the die callback run.
        s->runAction(Sequence::create({DelayTime::create(wait), NudgeTo::create(0.5f, to),
                                       NudgeBy::create(10.0f, Vec2(-494, 0)),
                                       CallFuncN::create([this](Node* n) { ObjctDieMoveFinished(n); })}));
        s->runAction(Bob(-10, 1.0f));
        const bool flipped = s->isFlipX();
        // The two waits are drawn once per enemy, when the sequence is built, so every repeat uses
        // the same pair. The original facing is read beforehand, which lets the loop switch
        // between it and its opposite.
        s->runAction(RepeatForever::create(Sequence::create(
            {DelayTime::create(static_cast<float>(Commons::GetRandom(false, 2))), FlipX::create(!flipped),
             DelayTime::create(static_cast<float>(Commons::GetRandom(false, 3))), FlipX::create(flipped)})));
    }
    ShowEventGuide(this, KeyText("m_bubble"));
}

void Game::MPuppy() {
    // This flag marks a running dog, not a spent event: Release_MPuppy clears it, after which the
    // dog can come again.
    if (bPuppyShield) return MBubble();
    bPuppyShield = true;
    const std::string k = Commons::IntToString(Commons::GetRandom(false, 2));
    Sprite* dog = Commons::CreateSprite("Dog0" + k + "_1.png");
    dog->setAnchorPoint(Vec2(0, 0));
    const float wy = pWizard ? pWizard->getPositionY() : 328;
    // The dog appears 80 above the wizard's height and drops 83 while fading in. At the default
    // height of 328 it goes from 408 to 325.
    dog->setPosition(Vec2(70, wy + 80));
    dog->setOpacity(0);
    addChild(dog, 6, kAttackHelperFigure);
    Puff(this, CentreOf(dog), 0.8f, 7);
    dog->runAction(Sequence::create(
        {Spawn::create({FadeIn::create(0.5f), NudgeBy::create(0.7f, Vec2(0, -83))}), DelayTime::create(6.0f),
         CallFuncN::create([this](Node* n) { ObjctMoveFinished(n); })}));
    // One draw of k serves both the still image and the frames, so the dog keeps one look. Frame 5
    // is shown again after frame 7, before the loop restarts.
    std::vector<std::string> frames = FrameRange("Dog0" + k + "_", 1, 7, ".png");
    frames.push_back("Dog0" + k + "_5.png");
    Action* run = FramesForever(frames, 0.2f);
    run->setTag(SpeedActionTag);
    dog->runAction(run);

    Sprite* ring = Commons::CreateSprite("Dog_circle_01.png");
    ring->setAnchorPoint(Vec2(0, 0));
    ring->setPosition(Vec2(dog->getContentSize().width / 2 - ring->getContentSize().width / 2, -20));
    dog->addChild(ring, 8);
    ring->runAction(RepeatForever::create(
        Sequence::create({FadeOut::create(0.5f), FadeIn::create(0.5f), DelayTime::create(1.0f)})));
    ring->runAction(FramesForever(FrameRange("Dog_circle_0", 1, 3, ".png"), 0.18f));
    Sprite* sign = Commons::CreateSprite("defence.png");
    sign->setAnchorPoint(Vec2(0, 0));
    sign->setPosition(Vec2(ring->getContentSize().width / 2 - sign->getContentSize().width / 2, 80));
    ring->addChild(sign, 6);

    // The flag is released 5 s after the start, while the dog's own sequence lasts 0.7 + 6.0 = 6.7
    // s. The two times are set separately.
    scheduleOnce(&Game::Release_MPuppy, 5.0f);
    ShowEventGuide(this, KeyText("m_mystery_dog"));
}

void Game::Release_MPuppy(float) {
    // The flowers are optional: if the particle file gives no system, the flag below is still
    // cleared. The system removes itself when it finishes.
    if (ParticleSystem* p = ParticleSystem::create("Flower.plist")) {
        p->setAnchorPoint(Vec2(0, 0));
        p->setPosition(Vec2(100, 358));
        p->setLife(2.0f);
        p->setDuration(2.0f);
        p->setAutoRemoveOnFinish(true);
        addChild(p, 7);
    }
    bPuppyShield = false;
}

void Game::MRice(const Vec2& point, const Size& size) {
    if (bUsedRice) return MPuppy();
    bUsedRice = true;
    const Vec2 c = SpotCentre(point, size);
    float stagger = 0;
    int k = 1;
    for (UndeadItem* u : Enemies(this)) {
        Sprite* target = EnemySprite(this, u);
        if (!target) continue;
        Sprite* egg = Commons::CreateSprite("rice_0" + Commons::IntToString(k) + ".png");
        // The egg pictures run from 1 to 8 and start over, so a ninth target gets picture 1 again.
        k = k >= 8 ? 1 : k + 1;
        egg->setAnchorPoint(Vec2(0, 0));
        CentreAt(egg, c);
        egg->setOpacity(0);
        addChild(egg, 7, kAttackHelperCreature);
        egg->runAction(Wobble());
        // The aim is the middle of the enemy's lower edge as it stands now. The egg does not
        // follow an enemy that walks on during the flight.
        const Vec2 to(target->getPositionX() + target->getContentSize().width / 2, target->getPositionY());
        // The second turn undoes the first, so the egg lands upright. The stagger grows by 0.02 s
        // per egg: the third one waits 0.04 s between its spin and its throw.
        egg->runAction(Sequence::create(
            {Spawn::create({FadeIn::create(0.2f), RotateBy::create(0.5f, 360)}), DelayTime::create(stagger),
             Spawn::create({RotateBy::create(0.2f, -360), NudgeTo::create(0.3f, to)}),
             DelayTime::create(2.0f), FadeOut::create(1.5f),
             CallFuncN::create([this](Node* n) { ObjctMoveFinished(n); })}));
        arAttack->addObject(egg);
        stagger += 0.02f;
    }
    Puff(this, c, 0.8f, 7);
    ShowEventGuide(this, KeyText("m_mystery_egg"));
}
