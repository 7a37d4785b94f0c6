// The confused enemy and the crossing helpers (soccer, flyer, spear), and the
// two curses that nothing starts.
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "events/EventSupport.h"
#include "events/PortalRules.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"

using namespace engine;
using namespace events;

// Has no once-only flag, so other events can use it as their last fallback. Third-kind enemies
// draw their variant from a smaller range. A big one of world 5 with draws 2 and 1 loads the
// images starting with Big_Undead5_2_1.
void Game::MCallUndead(bool big) {
    const int t = Commons::GetRandom(false, 3);
    const int v = t == 3 ? Commons::GetRandom(false, 2) : Commons::GetRandom(false, 3);
    const int w = ConfusedWorld(FloorWorld(records::Floor()), Commons::GetRandom(false, 10));
    const std::string prefix = std::string(big ? "Big_" : "") + "Undead" + Commons::IntToString(w) + "_" +
                               Commons::IntToString(t) + "_" + Commons::IntToString(v);

    Sprite* s = Commons::CreateSprite(prefix + "_01.png");
    s->setFlipX(true);
    s->setAnchorPoint(Vec2(0, 0));
    // The enemy appears 80 above the wizard's line and sinks onto it: from 408 to 328 when there
    // is no wizard to measure from.
    const float wy = pWizard ? pWizard->getPositionY() : 328;
    s->setPosition(Vec2(big ? -10.0f : 25.0f, wy + 80));
    s->setOpacity(0);
    // The tag tells big from small once the sprite is in arAttack.
    addChild(s, 6, big ? kAttackBigUndead : kAttackSmallUndead);

    Sprite* mark = Commons::CreateSprite("confuse1.png");
    mark->setAnchorPoint(Vec2(0, 0));
    mark->setPosition(
        Vec2(s->getContentSize().width / 2 - mark->getContentSize().width / 2, s->getContentSize().height));
    s->addChild(mark, 6);
    mark->runAction(Bob(5, 0.2f));
    mark->runAction(FramesForever(
        {"confuse2.png", "confuse3.png", "confuse4.png", "confuse3.png", "confuse2.png", "confuse1.png"},
        0.2f));

    Puff(this, CentreOf(s), 0.8f, 7);
    // The fade and the drop run together, so the entry takes the longer 0.7 s. With the pause and
    // the run, the enemy is handed to ObjctMoveFinished after 4.2 s.
    s->runAction(
        Sequence::create({Spawn::create({FadeIn::create(0.5f), NudgeBy::create(0.7f, Vec2(0, -80))}),
                          DelayTime::create(1.5f), EaseOut::create(NudgeBy::create(2.0f, Vec2(788, 0)), 2.5f),
                          CallFuncN::create([this](Node* n) { ObjctMoveFinished(n); })}));
    Action* walk =
        FramesForever({prefix + "_01.png", prefix + "_02.png", prefix + "_03.png", prefix + "_02.png"}, 0.2f);
    walk->setTag(SpeedActionTag);
    s->runAction(walk);
    arAttack->addObject(s);
    ShowEventGuide(this, KeyText(big ? "m_big_undead" : "m_small_undead"));
}

// The crossing helpers form a chain: a used MSpear starts MPlain, a used MPlain starts MSoccer,
// and a used MSoccer calls the big confused enemy, which can always come.
void Game::MSoccer() {
    if (bUsedSoccer) return MCallUndead(true);
    bUsedSoccer = true;
    const std::string k = Commons::IntToString(Commons::GetRandom(false, 2));
    HelperFigure fig;
    fig.image = "defanceman_0" + k + "_1.png";
    fig.frames = FrameRange("defanceman_0" + k + "_", 1, 5, ".png");
    fig.start = Vec2(40, 320);
    fig.frameTag = SpeedActionTag;
    Sprite* s = MakeHelperSprite(this, fig);

    Sprite* ball = Commons::CreateSprite("ball_01.png");
    ball->setAnchorPoint(Vec2(0, 0));
    ball->setPosition(Vec2(s->getContentSize().width - 15, 0));
    // As a child of the player the ball crosses with him, and carries the helper tag itself. Its
    // own motion is a roll of 20 ahead and back every 0.8 s.
    s->addChild(ball, 7, kAttackHelperFigure);
    ball->runAction(FramesForever(FrameRange("ball_0", 1, 4, ".png"), 0.2f));
    ball->runAction(RepeatForever::create(
        Sequence::create({NudgeBy::create(0.4f, Vec2(20, 0)), NudgeBy::create(0.4f, Vec2(-20, 0))})));

    // The path starts last, after the ball is attached, and crosses the field in 3.7 s.
    StartHelperPath(this, s,
                    Sequence::create({NudgeTo::create(0.5f, Vec2(50, 320)), DelayTime::create(0.2f),
                                      NudgeBy::create(3.0f, Vec2(788, 0))}));
    ShowEventGuide(this, KeyText("m_soccer"));
}

void Game::MPlain() {
    if (bUsedPlain) return MSoccer();
    bUsedPlain = true;
    HelperFigure fig;
    fig.image = "m_plain_basic.png";
    fig.start = Vec2(20, 398);
    // Starts transparent because the path below opens with a fade-in, and the usual puff is turned
    // off.
    fig.transparent = true;
    fig.puff = false;
    Sprite* s = MakeHelperSprite(this, fig);

    // The glow is decoration: if its particle file cannot be loaded, the flyer goes without it.
    if (ParticleSystem* glow = ParticleSystem::create("SmallSun.plist")) {
        glow->setAnchorPoint(Vec2(0, 0));
        glow->setScale(0.5f);
        const Size ps = glow->getContentSize();
        // A quarter, not a half, because the glow is drawn at half scale. On a flyer 100 wide, a
        // glow 40 wide is drawn 20 wide and starts at 50 - 10 = 40, so it covers 40 to 60.
        glow->setPosition(Vec2(s->getContentSize().width / 2 - ps.width / 4,
                               s->getContentSize().height / 2 - ps.height / 4));
        s->addChild(glow, 2);
    }
    Sprite* pilot =
        Commons::CreateSprite("m_plain" + Commons::IntToString(Commons::GetRandom(false, 5)) + ".png");
    pilot->setAnchorPoint(Vec2(0, 0));
    pilot->setPosition(Vec2(0, 0));
    s->addChild(pilot, 7);

    StartHelperPath(this, s,
                    Sequence::create({FadeInMoveTo(0.2f, Vec2(50, 328), 0.5f), DelayTime::create(0.5f),
                                      EaseOut::create(NudgeBy::create(1.0f, Vec2(788, 100)), 1.0f)}));
    ShowEventGuide(this, KeyText("m_plain"));
}

void Game::MSpear() {
    if (bUsedSpear) return MPlain();
    bUsedSpear = true;
    HelperFigure fig;
    fig.image = "spear_man1.png";
    fig.frames = {"spear_man1.png", "spear_man2.png", "spear_man3.png", "spear_man2.png"};
    fig.frameDelay = 0.3f;
    fig.start = Vec2(40, 320);
    AddHelperFigure(this, fig, [](Sprite*) {
        std::vector<FiniteTimeAction*> steps = {FadeInMoveTo(0.1f, Vec2(50, 320), 0.5f),
                                                DelayTime::create(0.2f)};
        // Each thrust goes 100 forward and 50 back, a net gain of 50 in 0.6 s. Seven of them take
        // the figure from x 50 to 400 in 4.2 s before the final run of 788 to 1188.
        for (int i = 0; i < 7; ++i) {
            steps.push_back(NudgeBy::create(0.3f, Vec2(100, 0)));
            steps.push_back(NudgeBy::create(0.3f, Vec2(-50, 0)));
        }
        steps.push_back(NudgeBy::create(0.3f, Vec2(788, 10)));
        return Sequence::create(steps);
    });
    ShowEventGuide(this, KeyText("m_indian"));
}

namespace {

// The curse icon over a hero: three frames once, a fall along the hero, a fade.
void CurseIcon(Sprite* hero, const std::vector<std::string>& frames) {
    // Without the hero there is no icon, but the callers still schedule their crash. The frames
    // must not be empty, as the first one is read to make the icon.
    if (!hero) return;
    Sprite* icon = Commons::CreateSprite(frames.front());
    icon->setAnchorPoint(Vec2(0, 0));
    const Size hs = hero->getContentSize();
    icon->setPosition(Vec2(hs.width / 2 - icon->getContentSize().width / 2, hs.height));
    hero->addChild(icon, 6, kTagCurseIcon);
    icon->runAction(FramesOnce(frames, 0.5f));
    // The icon waits 1 s above the head and falls by the hero's full height in 0.5 s, reaching the
    // feet at 1.5 s, when both callers let the loss happen.
    icon->runAction(Sequence::create(
        {DelayTime::create(1.0f), NudgeBy::create(0.5f, Vec2(0, -hs.height)), FadeOut::create(0.2f)}));
}

}  // namespace

void Game::MCurseHP() {
    if (bUsedCurseHP) return MCallUndead(true);
    bUsedCurseHP = true;
    CurseIcon(pKnight, {"die_icon1.png", "die_icon2.png", "die_icon2.png"});
    // Timed to the landing of the icon; change it together with the path in CurseIcon.
    scheduleOnce(&Game::MKnightHPCrash, 1.5f);
    ShowEventGuide(this, KeyText("m_curse_hp"));
}

void Game::MCurseMP() {
    // Falls back to the flyer, unlike MCurseHP, which calls the big confused enemy.
    if (bUsedCurseMP) return MPlain();
    bUsedCurseMP = true;
    CurseIcon(pWizard, {"die_m_icon1.png", "die_m_icon2.png", "die_m_icon2.png"});
    scheduleOnce(&Game::MMPCrash, 1.5f);
    ShowEventGuide(this, KeyText("m_curse_mp"));
}
