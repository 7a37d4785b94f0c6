// The wizard's magic: the eight kinds played as attack objects, the ice
// freeze, the weather effects and the wizard effects nothing starts.
#include <array>
#include <functional>

#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "events/EventSupport.h"
#include "platform/core/Audio.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/Commons.h"

using namespace engine;
using namespace events;

namespace {

// R(0..n-1).
float R0(int n) {
    return static_cast<float>(Commons::GetRandom(true, n));
}

// A magic sprite: opacity 0, tag 10, on the layer, in the attack list, with
// an endless frame loop when frames are given.
Sprite* MagicSprite(Game* g, const std::string& image, const Vec2& pos, int z,
                    const std::vector<std::string>& frames, float delay, bool transparent = true) {
    Sprite* s = Commons::CreateSprite(image);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(pos);
    if (transparent) s->setOpacity(0);
    g->addChild(s, z, kAttackMagic);
    // The sprite counts as an attack object from here on, even while a delay or fade still hides
    // it. The casts end its sequence with Remove.
    g->arAttack->addObject(s);
    if (!frames.empty()) s->runAction(FramesForever(frames, delay));
    return s;
}

// A decoration that is not an attack object.
Sprite* Decoration(Game* g, const std::string& image, const Vec2& pos, int z, int tag = kInvalidTag) {
    Sprite* s = Commons::CreateSprite(image);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(pos);
    // Starts invisible: the caller has to fade it in or, as for the dragon, set the opacity
    // itself.
    s->setOpacity(0);
    g->addChild(s, z, tag);
    return s;
}

// The last step of a cast's sequence. It passes on the node the action runs on, and decorations
// end through it too, although they were never put in the attack list.
CallFuncN* Remove(Game* g) {
    return CallFuncN::create([g](Node* n) { g->ObjctMoveFinished(n); });
}

// A particle burst as a child, centred on it.
void ChildBurst(Node* parent, const std::string& file, float scale) {
    // A child is placed in its parent's unscaled space, so half the content size is the middle
    // whatever scale the parent has. The life of 0 keeps the times set in the particle file.
    const Size ps = parent->getContentSize();
    Puff(parent, Vec2(ps.width / 2, ps.height / 2), 0, 1, file, scale);
}

float WizardY(Game* g) {
    // Without a wizard on the layer the casts are aimed at height 328.
    return g->pWizard ? g->pWizard->getPositionY() : 328.0f;
}

// The sweeping hit box of the ice and dragon kinds; the dragon's starts
// faster. onEnd runs when its sweep ends, before it is removed.
Sprite* SweepBox(Game* g, bool fastStart, std::function<void(Node*)> onEnd) {
    Sprite* box = MagicSprite(g, "Iceangel_blank_btn.png", Vec2(20, 380), 6, {}, 0, false);
    const float wy = WizardY(g), w = box->getContentSize().width;
    // The first four steps bring the box into place, 1.2 s in all or 0.4 s with the fast start.
    // The four crossings then take 3 s, so the end comes after 4.2 s or 3.4 s. The right turning
    // point puts the unscaled box's right edge at 394.
    std::vector<FiniteTimeAction*> steps = {
        FadeIn::create(fastStart ? 0.1f : 0.3f),
        NudgeBy::create(fastStart ? 0.1f : 0.2f, Vec2(0, 50)),
        HopTo::create(fastStart ? 0.1f : 0.4f, Vec2(120, wy - 10), R0(30) + 20, 1),
        ScaleTo::create(fastStart ? 0.1f : 0.3f, 1.1f),
        NudgeTo::create(1.0f, Vec2(394 - w, wy)),
        NudgeTo::create(1.0f, Vec2(120, wy)),
        NudgeTo::create(0.5f, Vec2(394 - w, wy)),
        NudgeTo::create(0.5f, Vec2(120, wy))};
    // The dragon passes nullptr, which makes an empty function, so its sweep has no such step.
    if (onEnd) steps.push_back(CallFuncN::create(onEnd));
    steps.push_back(Remove(g));
    box->runAction(Sequence::create(steps));
    return box;
}

}  // namespace

namespace {

// The flower burst over the wizard as the magic starts.
void WizardSparkle(Game* g) {
    if (g->pWizard) {
        if (ParticleSystem* p = ParticleSystem::create("Flower.plist")) {
            p->setAnchorPoint(Vec2(0, 0));
            p->setScale(1.5f);
            p->setLife(0.5f);
            p->setDuration(0.5f);
            p->setAutoRemoveOnFinish(true);
            const Size ws = g->pWizard->getContentSize();
            // The burst is a child of the wizard and moves with it. For a wizard 100 wide and 160
            // high and a burst 40 wide, x is 50 - 30 + 20 = 40 and y is 180.
            p->setPosition(Vec2(ws.width / 2 - 1.5f * p->getContentSize().width / 2 + 20, ws.height + 20));
            g->pWizard->addChild(p);
        }
    }
}

// Fire ball: one ball thrown over the field.
void CastFireBall(Game* g, float wy) {
    PlayEffect("fireball.mp3");
    Sprite* s = MagicSprite(g, "FireBall1.png", Vec2(29, 396), 6, {"FireBall1.png", "FireBall2.png"}, 0.1f);
    ChildBurst(s, "SmallSun.plist", 1);
    ChildBurst(s, "GroundBoiling.plist", 1);
    // The last spawn lasts for its fade of 1 s although the flight takes 0.8 s, so the ball is
    // removed 2.3 s after the cast.
    s->runAction(Sequence::create(
        {FadeIn::create(0.2f), NudgeBy::create(0.2f, Vec2(0, 50)),
         HopTo::create(0.6f, Vec2(170, wy), R0(30) + 20, 1), ScaleTo::create(0.3f, 1.1f),
         Spawn::create({NudgeTo::create(0.8f, Vec2(394, wy + 10)), FadeOut::create(1.0f)}), Remove(g)}));
}

// Wind: three gusts, each larger and later.
void CastWind(Game* g, float wy) {
    PlayEffect("wind.wav");
    for (int i = 0; i < 3; ++i) {
        const float fi = static_cast<float>(i);
        Sprite* s = MagicSprite(g, "wind1.png", Vec2(70 + 10 * fi, wy), 6,
                                {"wind1.png", "wind2.png", "wind3.png", "wind2.png"}, 0.15f);
        s->setScale(0.2f);
        // Delay and flight balance out: the gusts start 0.1 s apart but fly 1.5, 1.4 and 1.3 s, so
        // all three arrive 1.7 s after the cast. They grow to scales 0.4, 0.7 and 1.0 and end at x
        // 394, 444 and 494.
        s->runAction(Sequence::create(
            {DelayTime::create(0.1f * fi),
             Spawn::create({FadeIn::create(0.1f), ScaleTo::create(0.2f, 0.1f + 0.3f * (fi + 1))}),
             EaseIn::create(NudgeTo::create(1.5f - 0.1f * fi, Vec2(394 + 50 * fi, wy - 5)), 2.0f),
             Remove(g)}));
    }
}

// Thunder: the cloud crosses the field and a bolt falls on every enemy.
void CastThunder(Game* g, float wy) {
    PlayEffect("thunder.wav");
    Sprite* s = MagicSprite(g, "thunder1.png", Vec2(120, wy), 6,
                            {"thunder1.png", "thunder2.png", "thunder3.png", "thunder2.png"}, 0.15f);
    s->setScale(0.8f);
    // The cloud stays hidden for its first 0.7 s. The bolts below have no such delay and reach
    // their enemies after 0.4 s, before the cloud shows.
    s->runAction(Sequence::create({DelayTime::create(0.7f), FadeIn::create(0.2f),
                                   NudgeTo::create(1.2f, Vec2(394 - s->getContentSize().width + 50, wy)),
                                   FadeOut::create(0.3f), Remove(g)}));
    for (UndeadItem* u : Enemies(g)) {
        Sprite* e = EnemySprite(g, u);
        // An enemy whose sprite is not on the layer gets no bolt.
        if (!e) continue;
        Sprite* b = MagicSprite(g, "s_thunder1.png", Vec2(29, 396), 7, {}, 0);
        // This count stands in for an endless loop: one round takes 0.6 s, while the bolt's own
        // sequence is over after 2.2 s.
        b->runAction(Repeat::create(Animate::create(Animation::createWithFileNames(
                                        {"s_thunder1.png", "s_thunder2.png", "s_thunder3.png"}, 0.2f)),
                                    9000000));
        // The shake sums to zero every 0.8 s and adds its steps to the fall, so both run together
        // without cancelling each other.
        b->runAction(RepeatForever::create(
            Sequence::create({NudgeBy::create(0.2f, Vec2(5, 0)), NudgeBy::create(0.2f, Vec2(0, -5)),
                              NudgeBy::create(0.2f, Vec2(-5, 0)), NudgeBy::create(0.2f, Vec2(0, 5))})));
        // The aim is fixed at the moment of the cast; an enemy that walks on is not followed.
        const Vec2 to(e->getPositionX() + e->getContentSize().width / 2, e->getPositionY());
        // The fall takes 0.2 s but the fade 2 s, so the bolt lingers at its landing point and
        // stays in the attack list until the fade is over.
        b->runAction(
            Sequence::create({Spawn::create({FadeIn::create(0.1f), NudgeBy::create(0.1f, Vec2(0, 50))}),
                              ScaleTo::create(0.1f, 1.1f),
                              Spawn::create({NudgeTo::create(0.2f, to), FadeOut::create(2.0f)}), Remove(g)}));
    }
}

// Ice: the freeze, its overlays and the snow, then the sweep.
void CastIce(Game* g, float /*wy*/) {
    gameshared::PlayEffectFull("ice.wav");
    g->IceFreeze();
    g->IceOverlays();
    g->SnowEffect();
    // The thaw hangs on this sweep: IceMagicDone runs when it ends, 4.2 s after the cast. Without
    // that call the enemies would stay held and the overlays would stay up.
    SweepBox(g, false, [g](Node* n) { g->IceMagicDone(n); });
}

// Dragon: its fire and the dragon crossing in, then the fast sweep.
void CastDragon(Game* g, float /*wy*/) {
    PlayEffect("dragon.mp3");
    Sprite* fire = Decoration(g, "dragon_fire1.png", Vec2(90, 310), 6);
    fire->runAction(FramesForever({"dragon_fire1.png", "dragon_fire2.png"}, 0.15f));
    // The ease covers the whole inner sequence: early steps are stretched and late ones squeezed,
    // while the total stays 2.9 s. The sideways steps cancel out, so the fire ends where it began.
    fire->runAction(Sequence::create(
        {EaseIn::create(
             Sequence::create({FadeIn::create(0.1f), NudgeBy::create(0.1f, Vec2(5, 0)),
                               NudgeBy::create(0.5f, Vec2(-5, 0)), NudgeBy::create(0.5f, Vec2(5, 0)),
                               NudgeBy::create(0.5f, Vec2(-5, 0)), NudgeBy::create(0.5f, Vec2(5, 0)),
                               NudgeBy::create(0.5f, Vec2(-5, 0)), FadeOut::create(0.2f)}),
             3.0f),
         Remove(g)}));
    Sprite* dragon = Decoration(g, "dragon_01.png", Vec2(0, 340), 6);
    const float dw = dragon->getContentSize().width;
    // The width is known only once the sprite exists, so it is moved out of the field afterwards.
    // A dragon 200 wide starts at x -200 and comes in to -25, with part of it still outside.
    dragon->setPosition(Vec2(-dw, 340));
    dragon->setOpacity(255);
    dragon->runAction(FramesForever({"dragon_01.png", "dragon_02.png"}, 0.4f));
    dragon->runAction(Sequence::create({NudgeBy::create(0.2f, Vec2(dw - 25, 8)), DelayTime::create(2.5f),
                                        NudgeBy::create(0.5f, Vec2(-100, 0)), Remove(g)}));
    // Fire and dragon are decorations; this box is the one object of the cast that enters the
    // attack list.
    SweepBox(g, true, nullptr);
}

// Comets: twelve, three at a time.
void CastComets(Game* g, float /*wy*/) {
    PlayEffect("fire.wav");
    for (int j = 0; j < 12; ++j) {
        Sprite* s =
            MagicSprite(g, "comet1.png", Vec2(0, 0), 6, {"comet1.png", "comet2.png", "comet3.png"}, 0.15f);
        const float w = s->getContentSize().width;
        // Starts left of the field: with a width of 40 and a random part of 0 to 99, x lies
        // between -140 and -41.
        s->setPosition(Vec2(R0(100) - w - 100, R0(200) + 380));
        s->runAction(Bob(5, 0.2f));
        ChildBurst(s, "SmallSun.plist", 0.6f);
        // The integer division makes waves of three: j 0 to 2 wait 0 s, 3 to 5 wait 0.3 s, and the
        // last three 0.9 s. Each comet stops three to five of its own widths into the field, at
        // 120, 160 or 200 for a width of 40, then flies on.
        s->runAction(
            Sequence::create({DelayTime::create(static_cast<float>(j / 3) * 0.3f), FadeIn::create(0.1f),
                              NudgeTo::create(0.5f, Vec2(w * (R0(3) + 3), R0(100) + 290)),
                              DelayTime::create(1.5f), NudgeBy::create(0.5f, Vec2(394, 9)), Remove(g)}));
    }
}

// Swords: the big sword across the field and twelve small ones, three at a time.
void CastSwords(Game* g, float wy) {
    PlayEffect("bigsword.wav");
    Sprite* big = MagicSprite(g, "Big_sword.png", Vec2(0, wy), 6, {}, 0);
    const float bw = big->getContentSize().width, bh = big->getContentSize().height;
    big->setPosition(Vec2(-bw, wy));
    if (ParticleSystem* p = ParticleSystem::create("GroundBoiling.plist")) {
        p->setAnchorPoint(Vec2(0, 0));
        p->setAutoRemoveOnFinish(true);
        const Size ps = p->getContentSize();
        // Puts the burst at the right end of the blade, halfway up. As a child it travels with the
        // sword.
        p->setPosition(Vec2(bw - ps.width, bh / 2 - ps.height / 2));
        big->addChild(p);
    }
    // The first leg stops with the right end 50 past x 394, the second carries the whole blade
    // beyond it. A sword 300 wide goes from -300 to 144 and then to 394.
    big->runAction(Sequence::create(
        {DelayTime::create(0.1f), FadeIn::create(0.2f), NudgeTo::create(1.0f, Vec2(394 - bw + 50, wy)),
         NudgeTo::create(1.0f, Vec2(394, wy)), FadeOut::create(0.3f), Remove(g)}));
    // There are nine small sword pictures for twelve swords, so the first three are used twice.
    const int names[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3};
    for (int k = 0; k < 12; ++k) {
        Sprite* s = MagicSprite(g, "Sword" + Commons::IntToString(names[k]) + ".png", Vec2(0, 0), 6, {}, 0);
        const float w = s->getContentSize().width;
        s->setPosition(Vec2(R0(100) - w - 100, R0(200) + 380));
        s->runAction(Bob(5, 0.2f));
        // Waves of three as with the comets, but each sword takes 1 s to reach its stop and flies
        // on without a pause.
        s->runAction(
            Sequence::create({DelayTime::create(static_cast<float>(k / 3) * 0.3f), FadeIn::create(0.1f),
                              NudgeTo::create(1.0f, Vec2(w * (R0(3) + 3), R0(100) + 290)),
                              NudgeBy::create(1.0f, Vec2(394, 9)), Remove(g)}));
    }
}

// Black hole: the devil star over the hole that pulls the enemies in.
void CastBlackHole(Game* g, float /*wy*/) {
    PlayEffect("blackhole.wav");
    Sprite* star =
        MagicSprite(g, "devil_star1.png", Vec2(0, 425), 7,
                    {"devil_star1.png", "devil_star2.png", "devil_star3.png", "devil_star2.png"}, 0.15f);
    // MagicSprite anchors at the corner; the middle is needed here so that the star swells and
    // shrinks in place.
    star->setAnchorPoint(Vec2(0.5f, 0.5f));
    star->setScale(0.2f);
    const float sw = star->getContentSize().width;
    star->setPosition(Vec2(197 - sw / 2 + 160, 425));
    if (ParticleSystem* p = ParticleSystem::create("Phoenix.plist")) {
        p->setAnchorPoint(Vec2(0, 0));
        p->setStartColor(Color4F(255, 0, 0, 1));
        p->setStartColorVar(Color4F(0, 0, 0, 0));
        p->setScale(1.5f);
        p->setAutoRemoveOnFinish(true);
        const Size ps = p->getContentSize(), ss = star->getContentSize();
        p->setPosition(Vec2(ss.width / 2 - ps.width * 1.5f / 2, ss.height / 2 - ps.height * 1.5f / 2));
        star->addChild(p);
    }
    // The star has faded out 0.7 s into the inner sequence of 3.1 s. The closing delay keeps it,
    // invisible, in the attack list for the rest.
    star->runAction(Sequence::create(
        {EaseIn::create(
             Sequence::create({Spawn::create({FadeIn::create(0.1f), ScaleTo::create(0.1f, 1.0f)}),
                               DelayTime::create(0.1f), ScaleTo::create(0.1f, 1.5f),
                               ScaleTo::create(0.2f, 0.5f), FadeOut::create(0.2f), DelayTime::create(2.4f)}),
             3.0f),
         Remove(g)}));
    Sprite* hole = MagicSprite(g, "blackholl1.png", Vec2(197 - sw / 2 + 100, 290), 6,
                               {"blackholl1.png", "blackholl2.png"}, 0.1f);
    // IceEnable comes a third of the way through the inner 3 s, and the ease delays it to later
    // than 1 s of real time. It marks the enemies listed at that moment, including those that
    // joined after MakeMagic marked them.
    hole->runAction(Sequence::create(
        {EaseIn::create(Sequence::create({FadeIn::create(0.5f), DelayTime::create(0.5f),
                                          CallFuncN::create([g](Node* n) { g->IceEnable(n); }),
                                          DelayTime::create(1.0f), FadeOut::create(1.0f)}),
                        2.0f),
         Remove(g)}));
}

}  // namespace

// The lists are kept by hand, so a cast that gains a picture needs it added here as well. Frames
// shown twice in a loop are listed once.
std::vector<std::string> Game::MagicImages(int kind) {
    // By kind, as the casts above show them (their sprites and frames).
    static const std::array<std::vector<std::string>, 8> kImages = {{
        {"FireBall1.png", "FireBall2.png"},
        {"wind1.png", "wind2.png", "wind3.png"},
        {"thunder1.png", "thunder2.png", "thunder3.png", "s_thunder1.png", "s_thunder2.png",
         "s_thunder3.png"},
        {"ice_1.png", "ice_2.png", "ice_3.png", "ice_Bright1.png", "ice_Bright2.png", "snow.png",
         "Iceangel_blank_btn.png"},
        {"dragon_fire1.png", "dragon_fire2.png", "dragon_01.png", "dragon_02.png", "Iceangel_blank_btn.png"},
        {"comet1.png", "comet2.png", "comet3.png"},
        {"Big_sword.png", "Sword1.png", "Sword2.png", "Sword3.png", "Sword4.png", "Sword5.png", "Sword6.png",
         "Sword7.png", "Sword8.png", "Sword9.png"},
        {"devil_star1.png", "devil_star2.png", "devil_star3.png", "blackholl1.png", "blackholl2.png"},
    }};
    // Kinds count from 1 and the table from 0: kind 3 reads entry 2. Another number gives an empty
    // list.
    if (kind < 1 || kind > 8) return {};
    return kImages[static_cast<std::size_t>(kind - 1)];
}

void Game::MakeMagic() {
    // This happens before the kind is checked, so the enemies are marked even when nothing is
    // cast.
    for (UndeadItem* u : Enemies(this)) u->bObjectReady = true;
    WizardSparkle(this);
    // The eight kinds, by WizardData "nSelectMagic"; any other casts nothing.
    static const std::array<void (*)(Game*, float), 8> kCasts = {
        CastFireBall, CastWind, CastThunder, CastIce, CastDragon, CastComets, CastSwords, CastBlackHole};
    // The table above and the one in MagicImages share one order. A new kind needs the same place
    // in both, and both range checks have to grow with it.
    const int kind = SelectedMagic();
    if (kind >= 1 && kind <= 8) kCasts[kind - 1](this, WizardY(this));
}

void Game::IceEnable(Node*) {
    for (UndeadItem* u : Enemies(this)) u->bObjectReady = true;
}

// The counterpart is IceMagicDone, which has to follow to restore the speeds and release the
// sprites.
void Game::IceFreeze() {
    pLogic->fSpeed = 0.7f;
    for (UndeadItem* u : Enemies(this)) {
        // Set before the sprite is looked up, so a record without a sprite is marked too.
        u->bObjectReady = true;
        Sprite* s = EnemySprite(this, u);
        if (!s) continue;
        // The sprite stands still once paused; the lower speed shows only if something resumes it
        // before the thaw.
        if (auto* sp = dynamic_cast<Speed*>(s->getActionByTag(SpeedActionTag))) sp->setSpeed(0.7f);
        s->pauseSchedulerAndActions();
        // Remembers that the ice paused this sprite. An enemy that joins during the freeze has no
        // such mark, and the thaw does not resume it.
        u->bIceHeld = true;
    }
}

void Game::IceOverlays() {
    // The layers build up in turn: the first fades in at once, the second and the bright one after
    // 0.5 s, the third after 1 s, so the ice is complete after 1.5 s. The tags let IceMagicDone
    // find them again.
    Sprite* i1 = Decoration(this, "ice_1.png", Vec2(140, 324), 5, kTagIce1);
    Sprite* i2 = Decoration(this, "ice_2.png", Vec2(140, 324), 5, kTagIce2);
    Sprite* i3 = Decoration(this, "ice_3.png", Vec2(140, 324), 5, kTagIce3);
    Sprite* ib = Decoration(this, "ice_Bright1.png", Vec2(140, 324), 5, kTagIceBright);
    i1->runAction(FadeIn::create(0.5f));
    i2->runAction(Sequence::create({DelayTime::create(0.5f), FadeIn::create(0.5f)}));
    ib->runAction(Sequence::create({DelayTime::create(0.5f), FadeIn::create(0.5f)}));
    i3->runAction(Sequence::create({DelayTime::create(1.0f), FadeIn::create(0.5f)}));
    ib->runAction(FramesForever({"ice_Bright1.png", "ice_Bright2.png"}, 0.15f));
}

// The node is not used, so IceAngelDone can pass null.
void Game::IceMagicDone(Node*) {
    pLogic->fSpeed = 1.0f;
    for (UndeadItem* u : Enemies(this)) {
        Sprite* s = EnemySprite(this, u);
        if (!s) continue;
        if (auto* sp = dynamic_cast<Speed*>(s->getActionByTag(SpeedActionTag))) sp->setSpeed(1.0f);
        // A pause that is still on (a banner, a popup, the pause screen)
        // keeps it paused; its own resume lets it go.
        if (u->bIceHeld && !bPause) s->resumeSchedulerAndActions();
        // Cleared even when bPause kept the sprite paused. From here on the hold belongs to that
        // pause, and a later thaw must not end it.
        u->bIceHeld = false;
    }
    // Each overlay removes itself after its own fade, and one that is not on the layer is skipped.
    const std::pair<int, float> fades[] = {{kTagIce3, 0.4f}, {kTagIce2, 0.7f}, {kTagIce1, 0.1f}};
    for (const auto& f : fades) {
        if (Node* n = getChildByTag(f.first))
            n->runAction(Sequence::create({FadeOut::create(f.second), RemoveSelf::create()}));
    }
    removeChildByTag(kTagIceBright, true);
    // The tag is shared by snow, flowers and rain, so the thaw takes away whichever weather is
    // showing, at once and without a fade.
    removeChildByTag(kTagWeather, true);
}

namespace {

void PlaceWeather(Game* g, ParticleSystem* p, unsigned total, float life, const std::string& texture) {
    p->setTotalParticles(total);
    p->setLife(life);
    // At this rate the system fills up in just one lifetime: 200 particles living 5 s means 40 a
    // second, and 5000 living 40 s means 125. The life must not be 0.
    p->setEmissionRate(static_cast<float>(total) / life);
    // If the picture cannot be loaded, the system keeps the texture it already has.
    if (Texture2D* t = TextureCache::instance().addImage(texture)) p->setTexture(t);
    const Size win = Director::getInstance()->getWinSize();
    p->setPosition(Vec2(win.width / 2, win.height - 120));
    g->addChild(p, 1, kTagWeather);
}

}  // namespace

void Game::SnowEffect() {
    // The old weather goes first because all kinds share one tag; this keeps a single system on
    // the layer. The other two effects do the same.
    removeChildByTag(kTagWeather, true);
    ParticleSnow* p = ParticleSnow::create();
    p->setLifeVar(1);
    p->setGravity(Vec2(10, 0));
    p->setSpeed(200);
    p->setSpeedVar(30);
    Color4F c = p->getStartColor();
    // Red, green and blue are replaced, while the alpha stays as the system came with it.
    p->setStartColor(Color4F(0.9f, 0.9f, 0.9f, c.a));
    Color4F v = p->getStartColorVar();
    p->setStartColorVar(Color4F(v.r, v.g, 0.1f, v.a));
    PlaceWeather(this, p, 200, 5, "snow.png");
}

void Game::FlowerEffect() {
    removeChildByTag(kTagWeather, true);
    ParticleSnow* p = ParticleSnow::create();
    p->setLifeVar(1);
    p->setGravity(Vec2(5, 5));
    p->setSpeed(50);
    p->setSpeedVar(30);
    // The particles start almost unturned, at 1 give or take 20 degrees, and turn towards 270 give
    // or take 180 over their life.
    p->setStartSpin(1);
    p->setStartSpinVar(20);
    p->setEndSpin(270);
    p->setEndSpinVar(180);
    Color4F c = p->getStartColor();
    p->setStartColor(Color4F(0.9f, 0.9f, 0.9f, c.a));
    Color4F v = p->getStartColorVar();
    p->setStartColorVar(Color4F(v.r, v.g, 0.1f, v.a));
    PlaceWeather(this, p, 50, 5, "flower.png");
}

void Game::RainEffect() {
    removeChildByTag(kTagWeather, true);
    ParticleRain* p = ParticleRain::create();
    p->setSpeed(300);
    // With no vertical part in the gravity the drops fall by their speed alone, while the pull of
    // -10 bends them to the left.
    p->setGravity(Vec2(-10, 0));
    PlaceWeather(this, p, 5000, 40, "fire.png");
}

void Game::HealEffectGo(float) {
    ParticleSystem* p = ParticleSystem::create("Phoenix.plist");
    if (!p) return;
    p->setAnchorPoint(Vec2(0, 0));
    p->setScale(1.2f);
    p->setEndColor(Color4F(0, 1, 0, 1));
    p->setAutoRemoveOnFinish(true);
    // Centres the scaled glow on x 197: a system 100 wide is 120 wide at scale 1.2 and gets x 137.
    p->setPosition(Vec2(197 - 1.2f * p->getContentSize().width / 2, 210));
    addChild(p, 0, kTagHealGlow);
}

void Game::GoIceAngel(RefObject*) {
    // Without the angel there is no freeze either, so nothing is left waiting for a thaw.
    if (!pIceAngel) return;
    // Scale serves as the switch for this child: 1 shows it here, 0 hides it in IceAngelDone.
    if (Node* c = pIceAngel->getChildByTag(80)) c->setScale(1.0f);
    BezierConfig curve;
    curve.controlPoint_1 = Vec2(120, 300);
    curve.controlPoint_2 = Vec2(200, 500);
    curve.endPosition = Vec2(250, 400);
    // The flight in takes 1 s and the wait 3 s, so the angel leaves at 4 s, shortly before the
    // sweep below ends at 4.2 s and thaws the enemies.
    pIceAngel->runAction(
        Sequence::create({EaseIn::create(BezierTo::create(1.0f, curve), 2.0f), DelayTime::create(3.0f),
                          EaseOut::create(NudgeTo::create(1.0f, Vec2(950, 450)), 2.0f)}));
    gameshared::PlayEffectFull("ice.wav");
    IceFreeze();
    IceOverlays();
    SnowEffect();
    // The same steps as CastIce, but the sweep ends in IceAngelDone, which also puts the angel's
    // children away before the thaw.
    SweepBox(this, false, [this](Node* n) { IceAngelDone(n); });
    ShowMiddleTalk(
        pIceAngel,
        Commons::GetStringFromKey("ice_angel" + Commons::IntToString(Commons::GetRandom(false, 4)), "!!"), 11,
        1.0f);
}

void Game::IceAngelDone(Node*) {
    PlayEffect("change_flight.wav", true);
    // The thaw below stays outside this check, so the enemies are released even if the angel is
    // gone by then.
    if (pIceAngel) {
        if (Node* c = pIceAngel->getChildByTag(80)) c->setScale(0.0f);
        if (Node* c = pIceAngel->getChildByTag(100)) c->setScale(0.0f);
    }
    IceMagicDone(nullptr);
}
