// The per-frame battle step: knight-enemy melee, attack-object hits, damage
// numbers, knock-backs, kill payments, the stage clear at the boss's death,
// the retreat when the heroes fall, and the two mini-game passes.

#include <algorithm>
#include <string>
#include <vector>

#include "battle/Game.h"
#include "battle/GameFight.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "platform/core/Saturate.h"
#include "platform/core/Values.h"
#include "platform/scene/Action.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/Constants.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/rules/HeroManager.h"
#include "state/rules/RecordAccess.h"

namespace {

using engine::FiniteTimeAction;
using engine::Vec2;

// Action tag of the return from the left edge: one runs at a time.
constexpr int kReturnActionTag = 41;
// Coins and gems in flight share this tag, so it marks the kind of sprite and does not identify a
// single one.
constexpr int kTagFlyingLoot = 50;
// The height at which walkers stand. Reactions jump to this absolute y, so an enemy hit in mid-air
// comes down to the ground again.
constexpr float kGround = 328;
// The flight targets of coins and gems, in the game's own coordinates.
const Vec2 kCoinCounter(11, 677);
const Vec2 kGemCounter(194, 677);

GameLogicManager* Logic(Game* g) {
    return g->pLogic ? g->pLogic : GameLogicManager::CreateInstance();
}

int HeroStat(HERO_DATA_TYPE t) {
    return HeroManager::CreateInstance()->GetHeroData(t);
}

// An enemy is a record in arUndead and a sprite among the game's children, joined by the tag nID +
// kTagUndeadBase. The result is null when the sprite is gone, so callers must check it.
engine::Sprite* SpriteOf(Game* g, const UndeadItem* e) {
    return g->getChildByTag<engine::Sprite>(e->nID + kTagUndeadBase);
}

// The way back from a sprite to its record. PayKill removes the record while the sprite still
// plays its death, so a null result is normal for a dying enemy and callbacks must accept it.
UndeadItem* RecordOf(Game* g, const engine::Node* sprite) {
    if (!g->arUndead || !sprite) return nullptr;
    for (std::size_t i = 0; i < g->arUndead->count(); ++i) {
        auto* e = g->arUndead->at<UndeadItem>(i);
        if (e && e->nID + kTagUndeadBase == sprite->getTag()) return e;
    }
    return nullptr;
}

// Both kind tests compare ranges, so they depend on the order of the enemy type constants; a new
// type placed inside a range joins that group.
bool IsSmall(int type) {
    return type >= UNDEAD_SMALL1 && type <= UNDEAD_SMALL3;
}
bool IsBigKind(int type) {
    return type >= UNDEAD_BIG && type <= UNDEAD_BLACK_GIRL;
}

// Wraps an enemy sequence in the speed action at the battle's factor.
engine::Action* AtBattleSpeed(Game* g, engine::ActionInterval* inner) {
    // Speed divides the running time by the factor: at 2, a one second walk takes half a second.
    // The tag lets the running action be found on the sprite later.
    engine::Speed* s = engine::Speed::create(inner, Logic(g)->fSpeed);
    s->setTag(SpeedActionTag);
    return s;
}

engine::ActionInterval* Seq(std::vector<FiniteTimeAction*> parts) {
    return engine::Sequence::create(parts);
}
engine::ActionInterval* Both(std::vector<FiniteTimeAction*> parts) {
    return engine::Spawn::create(parts);
}

// Takes twice the given half and ends on white, so no tint stays behind.
engine::ActionInterval* Flash(float half) {
    return Seq({engine::TintTo::create(half, 200, 0, 0), engine::TintTo::create(half, 255, 255, 255)});
}

// The middle frame is used twice, so the loop swings 1, 2, 3, 2 without a jump back.
std::vector<std::string> WalkFrames(const UndeadItem* e) {
    return {e->strName + "_01.png", e->strName + "_02.png", e->strName + "_03.png", e->strName + "_02.png"};
}

void Call(std::vector<FiniteTimeAction*>& parts, Game* g, void (Game::*fn)(engine::Node*)) {
    parts.push_back(engine::CallFuncN::create([g, fn](engine::Node* n) { (g->*fn)(n); }));
}

engine::FiniteTimeAction* CallN(Game* g, void (Game::*fn)(engine::Node*)) {
    return engine::CallFuncN::create([g, fn](engine::Node* n) { (g->*fn)(n); });
}

// --- resume walks ---

struct Walk {
    engine::ActionInterval* action;
    float distance;  // knock-back distance D
};

// Picks one of the walk patterns of a big enemy, with a limit that depends on the floor. On floor
// 23 the stage boss draws with 3 and an ordinary big one with 22 % 10 = 2; on floor 30 the wave
// number is used. The black girl is tested first, so her limit is 10 on whatever floor she
// appears.
int WalkPattern(const UndeadItem* e, int bigWave) {
    const int floor = records::Floor();
    const int d = floor % 10;
    int n;
    if (e->nType == UNDEAD_BLACK_GIRL)
        n = 10;
    else if (d == 0)
        n = bigWave;
    else if (e->nType == UNDEAD_BIG && !e->bStageBoss)
        n = (floor - 1) % 10;
    else
        n = d;
    return fight::R1(n) % 5;
}

// Builds the walk an enemy takes up again after a hit, together with its knock-back distance. The
// big kinds draw a pattern at each call, so call it once per hit and use both results; two calls
// could pair the walk of one pattern with the distance of another.
Walk ResumeWalk(Game* g, const UndeadItem* e) {
    // Relative, 800 to the left; the duration sets the pace. The default 4.6 seconds is about 174
    // per second, the 1.5 seconds of UNDEAD_SMALL2 about 533.
    const Vec2 off(-800, 0);
    switch (e->nType) {
        case UNDEAD_SMALL2:
            return {engine::MoveBy::create(1.5f, off), 50};
        case UNDEAD_SMALL3:
            return {
                Seq({engine::JumpBy::create(0.8f, Vec2(-10, 0), 30, 1), engine::MoveBy::create(1.2f, off)}),
                100};
        case UNDEAD_BIG:
        case UNDEAD_LARGE:
        case UNDEAD_BLACK_GIRL:
            break;
        default:
            return {engine::MoveBy::create(4.6f, off), 50};
    }
    switch (WalkPattern(e, Logic(g)->nBigWave)) {
        case 1:
            return {engine::JumpBy::create(1.5f, off, 20.0f + fight::R1(10), 5), 100};
        case 2:
            return {engine::EaseOut::create(engine::MoveBy::create(1.5f, off), 2), 120};
        case 3:
            return {engine::JumpBy::create(1.5f, off, 50.0f + fight::R1(20), 7), 140};
        case 4:
            return {engine::MoveBy::create(1.0f, off), 130};
        default:
            // Pattern 0: one high hop almost on the spot, then three long eased jumps, with the
            // longest knock-back of the list.
            return {Seq({engine::JumpBy::create(0.8f, Vec2(-10, 0), 50, 1),
                         engine::EaseOut::create(engine::JumpBy::create(1.5f, off, 20.0f + fight::R1(20), 3),
                                                 2)}),
                    150};
    }
}

// --- damage numbers ---

enum class NumberStyle { Knight, Melee, ObjectHit };

// The numbers' font, asked of the host once a frame: a magic that hits the
// whole field makes a number for every enemy in one frame.
const std::string& NumberFontThisFrame() {
    static std::string font;
    static unsigned long frame = 0;
    static bool asked = false;
    const unsigned long now = engine::Director::getInstance()->frameCount();
    // The flag is needed besides the frame number because the very first frame may be 0, which
    // equals the starting value and would leave the font empty.
    if (!asked || now != frame) {
        font = Commons::GetFontName(Commons::FontKey::Second);
        frame = now;
        asked = true;
    }
    return font;
}

// Shows a number that flies off and removes itself through LahelMoveFinished. hold matters for
// ObjectHit alone, where it delays the number.
void DamageNumber(Game* g, engine::Node* target, int value, NumberStyle style, float hold = 0) {
    if (!target) return;
    // Longer numbers get smaller letters: 1000 is drawn at 12, 1001 at 10 and 100001 at 8.
    const float size = value <= 1000 ? 12.0f : value <= 100000 ? 10.0f : 8.0f;
    engine::LabelTTF* label = fight::StrokedLabel(Commons::IntToString(value), NumberFontThisFrame(), size,
                                                  engine::Color3B(250, 0, 0), 0.5f);
    label->setAnchorPoint(Vec2(0, 0));
    const engine::Size& t = target->getContentSize();
    const engine::Size& l = label->getContentSize();
    std::vector<FiniteTimeAction*> parts;
    if (style == NumberStyle::Knight) {
        label->setColor(engine::Color3B(255, 200, 200));
        label->setPosition(t.width / 2 - l.width / 2, t.height / 2 + 10);
        // The knight's number is his child, in his coordinates, and flies to the left. An enemy's
        // number is a child of the game and flies to the right, so it is not lost when the enemy's
        // sprite is removed.
        target->addChild(label, 0);
        const float dx = -(40.0f + fight::R1(20));
        const float height = 40.0f + fight::R1(20);
        parts.push_back(
            engine::EaseOut::create(engine::JumpBy::create(0.8f, Vec2(dx, -t.height / 2), height, 1), 2));
    } else {
        label->setColor(engine::Color3B(255, 240, 240));
        const Vec2& p = target->getPosition();
        label->setPosition(p.x + t.width / 2 - l.width / 2, p.y + t.height / 2 + 10);
        g->addChild(label, 4);
        const float dx = 40.0f + fight::R1(20);
        const float height = 40.0f + fight::R1(20);
        engine::ActionInterval* jump =
            engine::EaseOut::create(engine::JumpBy::create(0.8f, Vec2(dx, -t.height / 2), height, 1), 2);
        if (style == NumberStyle::Melee) {
            // The jump is started last so that it sets the position.
            parts.push_back(
                Both({Seq({engine::FadeIn::create(0.1f), engine::MoveBy::create(0.5f, Vec2(0, -10)),
                           engine::FadeOut::create(0.1f)}),
                      jump}));
        } else {
            // Hidden until the reaction time has passed, so that the number appears with the end
            // of the lift, shake or ice and not at the first touch.
            label->setVisible(false);
            parts.push_back(engine::DelayTime::create(hold));
            parts.push_back(engine::Show::create());
            parts.push_back(jump);
        }
    }
    Call(parts, g, &Game::LahelMoveFinished);
    label->runAction(Seq(parts));
}

void ScaleHpBar(engine::Node* sprite, const UndeadItem* e, float hold) {
    engine::Node* back = sprite->getChildByTag(kTagUndeadHpBack);
    engine::Node* fill = back ? back->getChildByTag(kTagUndeadHpFill) : nullptr;
    if (!fill) return;
    // An enemy with 40 of 160 left gets 0.25 of the bar. The test of nMaxHP keeps a zero maximum
    // from dividing and shows an empty bar.
    const float ratio = e->nMaxHP > 0 ? static_cast<float>(e->nHP) / static_cast<float>(e->nMaxHP) : 0.0f;
    engine::ActionInterval* scale = engine::ScaleTo::create(0.15f, ratio, 1.0f);
    // For an object hit the bar waits the same hold as the number, so both change together.
    fill->runAction(hold > 0 ? Seq({engine::DelayTime::create(hold), scale}) : scale);
}

void Spark(Game* g, const Vec2& at) {
    engine::Sprite* spark = Commons::CreateSprite("fireeffact.png");
    spark->setAnchorPoint(Vec2(0, 0));
    spark->setPosition(at);
    g->addChild(spark, 8);
    spark->runAction(Seq({engine::FadeIn::create(0.1f), engine::DelayTime::create(0.05f),
                          engine::FadeOut::create(0.1f), CallN(g, &Game::ObjctMoveFinished)}));
}

// --- gems ---

// One chance in n of a gem at a kill by an attack button or an object.
bool GemChance() {
    // On the first five floors a poor player is helped: with no gems a kill surely gives one, with
    // 1, 2 or 3 the chance is one in 3, 4 or 6. From 4 gems or floor 6 on it is one in 10. A
    // missing money record counts as no gems.
    int n = 10;
    if (records::Floor() <= 5) {
        MoneyData* m = records::Money();
        const int cash = m ? m->nCash : 0;
        if (cash <= 0) return true;
        n = cash == 1 ? 3 : cash == 2 ? 4 : cash == 3 ? 6 : 10;
    }
    return fight::R0(n) == 0;
}

// A loot sprite (coin or gem) at opacity 0: it fades in when its flight starts.
engine::Sprite* Loot(Game* g, const std::string& image, const Vec2& at) {
    engine::Sprite* s = Commons::CreateSprite(image);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(at);
    s->setOpacity(0);
    g->addChild(s, 8, kTagFlyingLoot);
    return s;
}

// Moves and shrinks at the same time, slow at first because of the EaseIn.
engine::ActionInterval* FlyTo(const Vec2& to, float seconds, float scale) {
    return engine::EaseIn::create(
        Both({engine::MoveTo::create(seconds, to), engine::ScaleTo::create(seconds, scale)}), 2);
}

void GemFlight(Game* g, engine::Sprite* gem, float wait) {
    gem->runAction(Seq({engine::DelayTime::create(wait), engine::FadeIn::create(0.15f),
                        engine::JumpBy::create(0.25f, Vec2(0, 0), 10, 2), FlyTo(kGemCounter, 0.3f, 0.5f),
                        engine::FadeOut::create(0.1f), CallN(g, &Game::ObjctMoveFinished)}));
}

// A mini-game gem centred on a point, flying after 0.3 s.
void MiniGem(Game* g, const Vec2& centre) {
    engine::Sprite* gem = Loot(g, "Diamond.png", centre);
    // Loot sets the lower left corner, so the gem has to be centred on the point afterwards.
    fight::CentreOn(gem, centre);
    GemFlight(g, gem, 0.3f);
    // The gem is credited at once; the flight is only its picture, and losing the sprite loses no
    // money.
    if (MoneyData* m = records::Money()) m->nCash = engine::SaturatingAdd(m->nCash, 1);
}

void ShowMiniScore(Game* g, int score) {
    if (!g->pScoreLabel) return;
    g->pScoreLabel->setString(Commons::IntToString(score));
    // The label is centred around x 197, so the text must be set before its width is read. A label
    // 40 wide starts at 177.
    g->pScoreLabel->setPosition(197 - g->pScoreLabel->getContentSize().width / 2, 600);
}

void MiniScorePoint(Game* g, const Vec2& centre, float burstLife) {
    GameLogicManager* logic = Logic(g);
    logic->nMiniScore += 1;
    ShowMiniScore(g, logic->nMiniScore);
    // The burst and the gem come at 10, 20, 30 and so on; other scores just update the label.
    if (logic->nMiniScore < 10 || logic->nMiniScore % 10 != 0) return;
    if (engine::ParticleSystem* p = fight::Burst("Flower.plist", burstLife, burstLife)) {
        fight::CentreOn(p, centre);
        g->addChild(p, 7);
    }
    MiniGem(g, centre);
}

// The callers set bBattleOver first, which stops updateGame from starting another pass during the
// half second before the game over call.
void MiniGameLoss(Game* g, engine::Node* hero) {
    fight::PlaySound("safe_pung.mp3");
    if (hero) {
        if (engine::ParticleSystem* p = fight::Burst("ExplodingRing.plist", 0, 0)) {
            fight::CentreOn(p, fight::Centre(hero));
            g->addChild(p, 10);
        }
    }
    SocialManager::CreateInstance()->ScreenCapture();
    g->scheduleOnce(&Game::GameOver_Delay_For_Screen, 0.5f);
}

// The enemies of the list when a pass begins, kept alive for the pass.
std::vector<engine::RefPtr<UndeadItem>> Snapshot(Game* g) {
    // The passes remove enemies from arUndead while they walk it. Working on a copy keeps the
    // indexes valid, and the references keep a removed record alive until the pass ends. The copy
    // can be out of date, so each pass checks again that an enemy is still listed.
    std::vector<engine::RefPtr<UndeadItem>> out;
    if (!g->arUndead) return out;
    out.reserve(g->arUndead->count());
    for (std::size_t i = 0; i < g->arUndead->count(); ++i)
        if (auto* e = g->arUndead->at<UndeadItem>(i)) out.emplace_back(e);
    return out;
}

// --- the mini-game passes ---

void JumpPass(Game* g) {
    for (auto& ref : Snapshot(g)) {
        UndeadItem* e = ref.get();
        if (!g->arUndead->containsObject(e) || !e->bActive) continue;
        engine::Sprite* s = SpriteOf(g, e);
        if (!s) continue;
        // Past x 30 the enemy is switched off, so it is counted once. Points go to even ids: enemy
        // 4 scores, enemy 5 does not.
        if (s->getPositionX() < 30) {
            e->bActive = false;
            if (e->nID % 2 == 0 && g->pWizard)
                MiniScorePoint(g, fight::Centre(g->pWizard), 0.5f);
            else if (e->nID % 2 == 0)
                ShowMiniScore(g, ++Logic(g)->nMiniScore);
        }
        if (!g->pWizard || !e->bActive) continue;
        const Vec2& w = g->pWizard->getPosition();
        const engine::Size& ws = g->pWizard->getContentSize();
        // The hit box is smaller than the picture, so a near miss is forgiven: a wizard of 80 by
        // 100 is tested with 65 by 60, raised by 10.
        const engine::Rect body(w.x, w.y + 10, ws.width - 15, ws.height - 40);
        if (body.intersectsRect(s->boundingBox())) {
            e->bActive = false;
            g->bBattleOver = true;
            MiniGameLoss(g, g->pWizard);
            return;
        }
    }
}

// One step of the knight's mini-game. An enemy that reaches the middle ends the game; one that
// touches the knight while he kicks to its side is knocked away.
void KickPass(Game* g) {
    GameLogicManager* logic = Logic(g);
    for (auto& ref : Snapshot(g)) {
        UndeadItem* e = ref.get();
        if (!g->arUndead->containsObject(e) || !e->bActive) continue;
        engine::Sprite* s = SpriteOf(g, e);
        if (!s || !g->pKnight) continue;
        const float x = s->getPositionX();
        const float kw = g->pKnight->getContentSize().width;
        // The limit depends on the side. From the right it is x 197; from the left it is half a
        // knight earlier, so a knight 60 wide gives 167. This is tested before the kick, so a kick
        // in the frame of arrival comes too late.
        if ((!e->bFromLeft && x <= 197) || (e->bFromLeft && x >= 197 - kw / 2)) {
            g->bBattleOver = true;
            MiniGameLoss(g, g->pKnight);
            return;
        }
        const bool kicking = e->bFromLeft ? logic->bLeftKick : logic->bRightKick;
        if (!kicking || !g->pKnight->boundingBox().intersectsRect(s->boundingBox())) continue;
        fight::KickWalker(g, e, s);
    }
}

// --- the battle pass ---

struct Hit {
    // Filled by Melee or HitByObjects, or by BattlePass for an enemy already at zero, and read by
    // PayKill.
    bool dead = false;
    // Tells PayKill to use the object's reaction and to hold the loot back until its time has
    // passed.
    bool byObject = false;
    // The result of GemChance. It pays a gem for small enemies alone, since the big kinds have
    // fixed gems, but it also selects the larger death burst.
    bool gem = false;
    engine::ActionInterval* reaction = nullptr;  // the killing object's reaction
    float hold = 0;                              // its time T
};

struct Marks {
    // Collected over the attack objects for a single enemy; a fresh set is made for each enemy.
    // ObjectDamage and HitReaction read it with different priorities.
    bool blackHole = false;
    bool m12 = false, m13 = false, m14 = false, m15 = false;
};

// Every shake of a hit enemy: its moves, and each move's time (one time
// alone is every move's).
struct Shake {
    std::vector<Vec2> moves;
    std::vector<float> times;
};

// The rows index the table in ShakeOf, so both must keep the same order. kShakeRows is the count
// and sizes the table.
enum ShakeRow {
    kShakeSwallowed,  // into the black hole
    kShakeWiggle,     // the helpers' blows
    kShakeLanding,    // form 2's fall back to the ground
    kShakeForm3,
    kShakeForm5,
    kShakeForm6,  // then the jump back to its walk
    kShakeForm7,
    kShakeForm8,
    kShakeRows
};

const Shake& ShakeOf(ShakeRow row) {
    // Some rows do not return to their start. Form 5 adds up to 70 to the right, forms 7 and 8 to
    // 80, while the wiggle and form 3 drift 20 to the left. The steps of the black hole, the
    // landing and form 6 cancel out.
    static const Shake table[kShakeRows] = {
        {{{0, 5}, {0, -5}, {0, 7}, {0, -7}, {5, 0}, {-5, 0}}, {0.1f}},
        {{{-5, 0}, {5, 0}, {-5, 0}, {5, 0}, {-5, 3}, {-5, -3}, {-5, 0}, {5, 0}, {-5, 3}, {-5, -3}}, {0.1f}},
        {{{0, 5}, {0, -5}, {0, 2}, {0, -2}}, {0.05f}},
        {{{-5, 0}, {5, 0}, {-5, 0}, {5, 0}, {-5, 3}, {-5, -3}, {-5, 0}, {5, 0}, {-5, 3}, {-5, -3}},
         {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
        {{{-5, 0}, {22, 0}, {-5, 0}, {18, 0}, {-5, 3}, {15, -3}, {-5, 0}, {18, 0}, {-5, 3}, {22, -3}},
         {0.1f}},
        {{{-5, 0}, {5, 0}, {-5, 0}, {5, 0}, {-5, 3}, {5, -3}, {-5, 0}, {5, 0}}, {0.2f}},
        {{{-5, 0}, {40, 0}, {-5, 0}, {30, 0}, {-5, 3}, {20, -3}, {-5, 0}, {10, 0}, {-5, 3}, {5, -3}}, {0.1f}},
        {{{-5, 0}, {5, 0}, {-5, 0}, {10, 0}, {-5, 3}, {20, -3}, {-5, 0}, {30, 0}, {-5, 3}, {40, -3}},
         {0.2f, 0.2f, 0.2f, 0.2f, 0.15f, 0.15f, 0.1f, 0.1f, 0.1f, 0.1f}},
    };
    return table[row];
}

// A shake's moves one after the other.
engine::ActionInterval* Steps(ShakeRow row) {
    // A row with a single time uses it for all its moves; otherwise the list must be as long as
    // the moves, because it is read with the same index.
    const Shake& shake = ShakeOf(row);
    std::vector<FiniteTimeAction*> parts;
    for (std::size_t i = 0; i < shake.moves.size(); ++i)
        parts.push_back(engine::MoveBy::create(shake.times[shake.times.size() == 1 ? 0 : i], shake.moves[i]));
    return Seq(parts);
}

engine::ActionInterval* TwoFlashes() {
    return Seq({Flash(0.2f), Flash(0.2f)});
}

// Two red flashes while it shakes.
engine::ActionInterval* Shaken(ShakeRow row) {
    // Both parts start together and the longer one decides the length: the flashes take 0.8
    // seconds, the wiggle 10 x 0.1 = 1.0.
    return Both({TwoFlashes(), Steps(row)});
}

// A flash and a hop back to x on the ground.
engine::ActionInterval* HopBack(float x, int height) {
    return Both({Flash(0.1f), engine::JumpTo::create(0.5f, Vec2(x, kGround), fight::R1(height), 1)});
}

// Form 2 lifts the enemy, turns it over and drops it: the bigger, the lower
// and shorter.
engine::ActionInterval* Lifted(const UndeadItem* e, float* hold) {
    // rise is a height; the other three are seconds.
    struct Lift {
        float rise, up, stay, hold;
    };
    // hold must match the sequence below: 0.1 wait, up, stay, down in the same time as up, and 0.2
    // for the landing. For UNDEAD_BIG that is 0.1 + 0.4 + 0.3 + 0.4 + 0.2 = 1.4. Change the times
    // and hold together.
    const Lift lift = e->nType == UNDEAD_LARGE ? Lift{50, 0.3f, 0.2f, 1.1f}
                      : e->nType == UNDEAD_BIG ? Lift{100, 0.4f, 0.3f, 1.4f}
                                               : Lift{150, 0.5f, 0.4f, 1.7f};
    *hold = lift.hold;
    // The second FlipY puts the picture upright again; without it the enemy would walk on upside
    // down.
    return Both(
        {Flash(0.2f), Seq({engine::DelayTime::create(0.1f),
                           engine::EaseOut::create(engine::MoveBy::create(lift.up, Vec2(0, lift.rise)), 3),
                           engine::DelayTime::create(lift.stay), engine::FlipY::create(true),
                           engine::EaseIn::create(engine::MoveBy::create(lift.up, Vec2(0, -lift.rise)), 3),
                           Steps(kShakeLanding), engine::FlipY::create(false)})});
}

// Form 4 covers the enemy in ice for a moment; it stands still meanwhile.
engine::ActionInterval* Iced(engine::Node* s) {
    engine::Sprite* ice = Commons::CreateSprite("ice.png");
    ice->setAnchorPoint(Vec2(0, 0));
    ice->setPosition(s->getContentSize().width / 2 - ice->getContentSize().width / 2,
                     s->getContentSize().height / 2 - ice->getContentSize().height / 2);
    ice->setOpacity(0);
    s->addChild(ice);
    // The ice is gone after 0.8 seconds and removes itself. The enemy's own pause of 1.0 seconds
    // covers that and equals the hold that HitReaction has set.
    ice->runAction(Seq({engine::FadeIn::create(0.2f), engine::DelayTime::create(0.4f),
                        engine::FadeOut::create(0.2f), engine::RemoveSelf::create()}));
    return engine::DelayTime::create(1.0f);
}

// The reaction of an object hit and its time T, first row that applies:
// the portal marks, then the wizard's form (1 and any unknown form hop back).
engine::ActionInterval* HitReaction(const UndeadItem* e, engine::Node* s, const Marks& mk, float d,
                                    float* hold) {
    // The order of the tests is the priority: black hole, m12, m15, m14, then m13 and the form.
    // ObjectDamage ranks them differently: with m12 and m13 both set, the enemy reacts as for m12
    // but takes the damage of m13.
    const float x = s->getPositionX();
    if (mk.blackHole) {
        *hold = 0.8f;
        // Six steps of 0.1 and a move of 0.2 to a fixed point make up the 0.8 seconds of hold.
        return Seq({Steps(kShakeSwallowed), engine::MoveTo::create(0.2f, Vec2(215, 430))});
    }
    if (mk.m12) {
        *hold = 0.1f;
        return HopBack(x + d + 100, 50);
    }
    if (mk.m15) {
        *hold = 0.6f;
        return Shaken(kShakeWiggle);
    }
    if (mk.m14) {
        *hold = 0.5f;
        // The jump has an absolute target, so enemies hit by this mark are gathered at x 350
        // wherever they stood.
        return Both({TwoFlashes(), Seq({engine::JumpTo::create(0.3f, Vec2(350, kGround), fight::R1(20), 1),
                                        Steps(kShakeWiggle)})});
    }
    const int form = fight::WizardForm();
    if (mk.m13 || form < 2 || form > 8) {
        *hold = 0.1f;
        return HopBack(x + d, 20);
    }
    *hold = 1.0f;
    // The 1.0 second set above serves the forms below, except form 2, where Lifted writes its own
    // time for the enemy's size.
    switch (form) {
        case 2:
            return Lifted(e, hold);
        case 3:
            return Shaken(kShakeForm3);
        case 4:
            return Iced(s);
        case 5:
            return Shaken(kShakeForm5);
        case 6:
            return Both(
                {TwoFlashes(), Seq({Steps(kShakeForm6),
                                    engine::JumpTo::create(0.5f, Vec2(x + d, kGround), fight::R1(20), 1)})});
        case 7:
            return Shaken(kShakeForm7);
        default:
            return Shaken(kShakeForm8);
    }
}

// The damage of an object hit: the wizard's blow, replaced by the rules of
// the portal marks (the later one wins). Never negative.
int ObjectDamage(const UndeadItem* e, const Marks& mk) {
    EnergyData* energy = records::Energy();
    const int m = energy && energy->bFL ? 2 : 1;
    const int w = HeroStat(HERO_DATA_W_ATK);
    // The product is formed in a wider type and brought back with saturation, so a huge attack
    // value stays at the limit instead of turning negative. An attack of 100, doubled, gives 200
    // plus a random part drawn with 41.
    int h = engine::SaturatingAdd(engine::SaturatingToInt(static_cast<long long>(m) * w),
                                  fight::R0(engine::SaturatingToInt(static_cast<double>(w) * m / 5.0 + 1)));
    const int max = e->nMaxHP;
    GameHelperData* d = records::HelperData();
    const bool mild = d && d->MX;
    // For a maximum of 300 the mild rule takes 100, or 150 on a roll of 3. The other rule takes
    // 300 or 299, so an enemy at full health may survive with 1.
    if (mk.m15 || mk.m12) h = mild ? (fight::R0(5) == 3 ? max / 2 : max / 3) : max - fight::R0(2);
    if (mk.m13) h = mild ? max / 4 : max / 2;
    if (mk.m14) {
        if (mild) {
            h = fight::R0(5) == 0 ? max / 2 : max / 3;
        } else {
            // Up to about a quarter of the maximum is spared, and on one roll in three nothing is.
            // The value replaces whatever the wizard's blow or the earlier marks gave.
            int x = fight::R0(max / 4);
            if (fight::R0(3) == 0) x = 0;
            h = max - x;
        }
    }
    return std::max(h, 0);
}

// The enemy against the attack objects, in list order. Marks gathered for
// one object stay for the later ones; once the enemy dies no further object
// tests it.
// The attack objects as the pass finds them before each enemy, and their
// boxes: taken anew only when the list changed (nothing moves during the
// pass: actions step before it).
class AttackObjects {
  public:
    void take(engine::ObjectArray* list) {
        // Compares the length and then each address, so an object swapped for another is noticed
        // even when the count stays the same.
        bool same = list->count() == listed_.size();
        for (std::size_t i = 0; same && i < listed_.size(); ++i)
            same = list->objectAtIndex(i) == listed_[i].get();
        if (same) return;
        listed_.clear();
        objects_.clear();
        boxes_.clear();
        for (std::size_t i = 0; i < list->count(); ++i) {
            listed_.emplace_back(list->objectAtIndex(i));
            // Entries that are not nodes stay in listed_ for the comparison but get no box. The
            // indexes of objects_ and boxes_ therefore match each other, not necessarily those of
            // the list.
            if (auto* n = list->at<engine::Node>(i)) {
                objects_.emplace_back(n);
                boxes_.push_back(n->boundingBox());
            }
        }
    }
    std::size_t size() const { return objects_.size(); }
    engine::Node* at(std::size_t i) const { return objects_[i].get(); }
    const engine::Rect& box(std::size_t i) const { return boxes_[i]; }

  private:
    std::vector<engine::RefPtr<engine::RefObject>> listed_;  // held: no address comes back as another
    std::vector<engine::RefPtr<engine::Node>> objects_;
    std::vector<engine::Rect> boxes_;
};

// Tests one enemy against the attack objects, takes off the damage and starts its reaction. A kill
// is not paid here: it is described in hit for PayKill, and the killing reaction is handed over
// without being run.
void HitByObjects(Game* g, UndeadItem* e, engine::Sprite* s, Hit& hit, AttackObjects& objects) {
    Marks mk;
    objects.take(g->arAttack);
    const engine::Rect box = s->boundingBox();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        engine::Node* obj = objects.at(i);
        // The mark is set before the overlap test, so an object counts for the enemy's later hits
        // even when it does not touch the enemy itself.
        switch (obj->getTag()) {
            case kAttackBlackHole:
                if (IsSmall(e->nType)) mk.blackHole = true;
                break;
            case kAttackBigUndead:
                mk.m12 = true, e->bEventMark = true;
                break;
            case kAttackSmallUndead:
                mk.m13 = true, e->bEventMark = true;
                break;
            case kAttackHelperFigure:
                mk.m14 = true, e->bEventMark = true;
                break;
            case kAttackHelperCreature:
                mk.m15 = true, e->bEventMark = true;
                break;
            default:
                break;
        }
        if (!objects.box(i).intersectsRect(box)) continue;

        // This also ends the enemy's walk, so whatever follows has to give the sprite a new
        // sequence or it would stand still.
        s->stopAllActions();
        // BattlePass reads this flag before calling, so it shuts out later passes. The loop here
        // does not test it: a further object that overlaps can still hit in the same pass.
        e->bObjectReady = false;
        const int h = ObjectDamage(e, mk);
        bool dead = false;
        if (mk.blackHole) {
            // Swallowed, not killed: the hole takes the enemy out without a kill.
            e->nHP = std::max(e->nHP - h, 1);
        } else if (h < e->nHP) {
            e->nHP -= h;
        } else {
            e->nHP = 0;
            dead = true;
        }
        // The walk comes first because its distance sets the knock-back of the reaction.
        const Walk walk = ResumeWalk(g, e);
        float hold = 0;
        engine::ActionInterval* reaction = HitReaction(e, s, mk, walk.distance, &hold);
        DamageNumber(g, s, h, NumberStyle::ObjectHit, hold);
        ScaleHpBar(s, e, hold);
        if (dead) {
            hit.dead = true;
            hit.byObject = true;
            hit.gem = GemChance();
            hit.reaction = reaction;
            hit.hold = hold;
            // The loop must stop at the kill; otherwise the next object would hit a dead enemy and
            // replace the reaction just stored.
            return;
        }
        std::vector<FiniteTimeAction*> parts = {reaction};
        if (mk.blackHole) {
            // The swallowed enemy leaves through this callback, which removes record and sprite
            // without coins, gems or a kill count.
            Call(parts, g, &Game::ObjctDieMoveFinished);
        } else {
            // Melee becomes possible again only after the reaction, just before the walk goes on.
            Call(parts, g, &Game::UndeadEnble);
            parts.push_back(walk.action);
        }
        s->runAction(AtBattleSpeed(g, Seq(parts)));
        fight::PlaySound("me_down.mp3");
    }
}

const std::vector<std::string>& KnightHurtFrames() {
    static const std::vector<std::vector<std::string>> table = {
        {"F1_man_crash_2.png", "F1_man_crash_3.png", "F1_man_crash_1.png"},
        {"F2_man_longatk_1.png", "F2_man_shortatk_2.png"},
        {"F3_man_shortatk_2.png", "F3_man_shortatk_3.png"},
        {"F4_man_longatk_2.png", "F4_man_longatk_3.png"},
        {"F5_man_shortatk_1.png", "F5_man_longatk_3.png"},
        {"F6_man_longatk_2.png", "F6_man_shortatk_3.png"},
        {"F7_man_shortatk_4.png", "F7_man_longatk_2.png"},
        {"F8_man_shortatk_1.png", "F8_man_longatk_2.png"},
    };
    // The form must lie between 1 and 8, since it is used as the row number without a check; form
    // 1 reads row 0.
    return table[static_cast<std::size_t>(fight::KnightForm() - 1)];
}

// The knight's side of a melee: spark, hurt frames, loss of health and now and then a word. Melee
// skips it while an attack button's action is running, so he takes no damage then.
void KnightTakesBlow(Game* g, int blow) {
    engine::Sprite* k = g->pKnight;
    const Vec2& p = k->getPosition();
    const engine::Size& ks = k->getContentSize();
    const float sx = p.x + ks.width - 17 - fight::R1(5);
    Spark(g, Vec2(sx, p.y + ks.height / 2 - 17 - fight::R1(5)));
    k->runAction(engine::Animate::create(engine::Animation::createWithFileNames(KnightHurtFrames(), 0.2f)));
    if (blow > 0) {
        // The shield lets nothing through and shows a 0; in UFO mode a third arrives, so a blow of
        // 100 costs 33.
        const int loss = g->bPuppyShield ? 0 : g->bUFOMode ? blow / 3 : blow;
        if (!g->bPuppyShield) g->UseHP(loss);
        DamageNumber(g, k, loss, NumberStyle::Knight);
        // The hop of 10 to the left and the move of 10 back cancel out, so repeated blows do not
        // push him along.
        k->runAction(Seq({Both({Flash(0.1f), engine::JumpBy::create(0.3f, Vec2(-10, 0), fight::R1(10), 1)}),
                          engine::MoveBy::create(0.2f, Vec2(10, 0))}));
    }
    const int d = records::Floor() % 10;
    // On floor 27 he speaks at every 20th blow, on a tenth floor at every 23rd. The count is
    // tested before it is raised, so a count of 0 speaks too.
    const int every = d == 0 ? 23 : d + 13;
    if (g->nHeroHitCount % every == 0) g->NormalManTalk(0);
    g->nHeroHitCount += 1;
    // Starting again at 0 keeps the counter far from overflow.
    if (g->nHeroHitCount > 99999999) g->nHeroHitCount = 0;
}

// Settles one contact between the knight and an enemy, with damage to both sides. The enemy is
// then thrown back and cannot fight again until UndeadEnble runs at the end of its reaction.
void Melee(Game* g, UndeadItem* e, engine::Sprite* s, Hit& hit) {
    GameLogicManager* logic = Logic(g);
    s->stopAllActions();
    e->bMeleeReady = false;

    // An attack of 100 gives 100 plus a random part drawn with 21, less the knight's defence. The
    // saturating steps keep extreme values from wrapping around.
    int blow = engine::SaturatingSub(engine::SaturatingAdd(e->nATK, fight::R0(e->nATK / 5 + 1)),
                                     HeroStat(HERO_DATA_M_DEF));
    // A defence that absorbs the blow still leaves a small random one, which can be 0.
    if (blow <= 0) blow = fight::R0(2);
    if (!logic->bShortAtk && !logic->bLongAtk) KnightTakesBlow(g, blow);

    const int atk = HeroStat(HERO_DATA_M_ATK);
    int a = engine::SaturatingAdd(atk, fight::R0(atk / 5 + 1));
    // The short attack doubles the blow, random part included: 110 becomes 220.
    if (logic->bShortAtk) a = engine::SaturatingAdd(a, a);
    if (a < e->nHP) {
        e->nHP -= a;
    } else {
        e->nHP = 0;
        hit.dead = true;
        // Without an attack button a melee kill rolls no gem.
        if (logic->bShortAtk || logic->bLongAtk) hit.gem = GemChance();
    }
    ScaleHpBar(s, e, 0);
    DamageNumber(g, s, a, NumberStyle::Melee);
    // A dead enemy gets no new walk; its sprite is left to RunDeath.
    if (hit.dead) return;

    if (e->nType == UNDEAD_BLACK_GIRL)
        s->runAction(gameshared::FramesForever({"BlackGirl_Attack_01.png", "BlackGirl_Attack_02.png"}, 0.1f));
    else
        s->runAction(gameshared::FramesForever(WalkFrames(e), 0.2f));
    // stopAllActions ended the old walk, so a new one is drawn. Its distance is used below unless
    // the long attack is on.
    const Walk walk = ResumeWalk(g, e);
    std::vector<FiniteTimeAction*> parts;
    if (!logic->bLongAtk) {
        parts.push_back(
            Both({Flash(0.1f), engine::JumpTo::create(0.5f, Vec2(s->getPositionX() + walk.distance, kGround),
                                                      fight::R1(20), 1)}));
    } else {
        // The long attack throws the enemy to x 350 wherever it stood and holds it there for four
        // flashes, 4 x 0.4 = 1.6 seconds, before it can fight again.
        parts.push_back(
            Both({Flash(0.1f), engine::JumpTo::create(0.3f, Vec2(350, kGround), fight::R1(20), 1)}));
        parts.push_back(Seq({Flash(0.2f), Flash(0.2f), Flash(0.2f), Flash(0.2f)}));
    }
    Call(parts, g, &Game::UndeadEnble);
    parts.push_back(engine::DelayTime::create(0));
    // Takes off the burn effect, if the sprite carries one, before the walk continues.
    Call(parts, g, &Game::UndeadFireDone);
    parts.push_back(walk.action);
    s->runAction(AtBattleSpeed(g, Seq(parts)));
    fight::PlaySound("me_down.mp3");
}

// What a kill pays: the enemy's coins (three times with the pet), and gems
// by its kind (a boss two, a big enemy one, any other the hit's chance).
struct Payout {
    double coins = 0;
    int gems = 0;
};

Payout PayoutOf(const UndeadItem* e, const Hit& hit, bool pet) {
    Payout pay;
    // Multiplied as double, so large values do not overflow an int. Five coins of type 10 pay 50,
    // or 150 with the pet.
    pay.coins = static_cast<double>(e->nCoinType) * e->nCoinCnt * (pet ? 3 : 1);
    // The big kinds have fixed gems. On a tenth floor the black girl brings 2 and other big
    // enemies 1; elsewhere a stage boss brings 2.
    if (e->nType == UNDEAD_BLACK_GIRL)
        pay.gems = 2;
    else if (e->nType == UNDEAD_BIG || e->nType == UNDEAD_LARGE)
        pay.gems = records::Floor() % 10 == 0 ? 1 : e->bStageBoss ? 2 : 1;
    else
        pay.gems = hit.gem ? 1 : 0;
    return pay;
}

// The kill that ends the stage: the black girl on a tenth floor, the stage
// boss on any other.
bool EndsTheStage(const UndeadItem* e) {
    return records::Floor() % 10 == 0 ? e->nType == UNDEAD_BLACK_GIRL : e->bStageBoss;
}

// The dying enemy's last reaction, its burst and its removal.
void RunDeath(Game* g, UndeadItem* e, engine::Sprite* s, const Hit& hit) {
    // An object's kill plays the reaction that HitByObjects built. A melee kill, or an enemy found
    // at zero, has none and gets a short hop to the right.
    engine::ActionInterval* reaction = hit.byObject && hit.reaction ? hit.reaction : nullptr;
    if (!reaction) {
        const float dx = e->nType == UNDEAD_BLACK_GIRL ? 40.0f : 20.0f;
        reaction = Both({Flash(0.1f), engine::JumpBy::create(0.3f, Vec2(dx, 0), fight::R1(20), 1)});
    }
    if (e->nType == UNDEAD_BLACK_GIRL) {
        s->stopAllActions();
        SocialManager::CreateInstance()->ScreenCapture();
        // The black girl keeps her sprite for 2 seconds after the first callback; RealBossFinished
        // then starts her fade.
        s->runAction(Seq({reaction, CallN(g, &Game::UndeadRealBossFinished), engine::DelayTime::create(2.0f),
                          CallN(g, &Game::RealBossFinished)}));
    } else {
        const bool bigFinish = hit.gem || IsBigKind(e->nType);
        // The burst is a child of the sprite, and the 0.3 seconds give it time to play before the
        // sprite is removed. The record is already gone, so the last callback has just the sprite
        // to remove.
        s->runAction(Seq({reaction, CallN(g, bigFinish ? &Game::UndeadFinished2 : &Game::UndeadFinished),
                          engine::DelayTime::create(0.3f), CallN(g, &Game::ObjctDieMoveFinished)}));
    }
}

// The kill's coins fly from the enemy to the coin counter after hold, or
// through the pet, which drops two small ones more.
void CoinFlights(Game* g, const UndeadItem* e, engine::Sprite* s, float hold, bool pet) {
    const engine::Rect box = s->boundingBox();
    const std::string coin = "coin_" + Commons::IntToString(e->nCoinType) + ".png";
    for (int i = 0; i < e->nCoinCnt; ++i) {
        // The starts are spread over the middle half of the enemy: for a box 80 wide they lie from
        // 20 up to about 60.
        const float x = box.origin.x + box.size.width / 4 + fight::R0(static_cast<int>(box.size.width / 2));
        const float y = box.origin.y + box.size.height / 4 + fight::R0(static_cast<int>(box.size.height / 2));
        engine::Sprite* c = Loot(g, coin, Vec2(x, y));
        // Coins leave 0.02 seconds apart, the sixth one 0.1 seconds after the first.
        const float wait = hold + 0.02f * static_cast<float>(i);
        std::vector<FiniteTimeAction*> parts = {engine::DelayTime::create(wait),
                                                engine::FadeIn::create(0.15f),
                                                engine::JumpBy::create(0.25f, Vec2(0, 0), 10, 2)};
        if (!pet) {
            parts.push_back(FlyTo(kCoinCounter, 0.3f, 0.5f));
            parts.push_back(engine::FadeOut::create(0.1f));
        } else {
            // The caller sets pet only when pPet exists, so it is not tested here. The pet's place
            // is read once, so a coin aims at where the pet stood at the kill.
            const Vec2& pp = g->pPet->getPosition();
            const engine::Size& ps = g->pPet->getContentSize();
            parts.push_back(FlyTo(Vec2(pp.x + ps.width / 2, pp.y), 0.3f, 0.5f));
            parts.push_back(engine::FadeOut::create(0.2f));
            parts.push_back(
                Both({engine::FadeIn::create(0.2f), engine::MoveBy::create(0.2f, Vec2(0, ps.height / 2)),
                      engine::ScaleTo::create(0.2f, 0.8f)}));
            parts.push_back(engine::MoveTo::create(0.2f, kCoinCounter));
            parts.push_back(engine::FadeOut::create(0.1f));
            for (int j = 0; j < 2; ++j) {
                const float tx = pp.x + ps.width / 4 + fight::R0(static_cast<int>(ps.width / 2));
                const float ty = pp.y + ps.height / 4 + fight::R0(static_cast<int>(ps.height / 2));
                engine::Sprite* extra = Loot(g, coin, Vec2(tx, ty));
                extra->setScale(0.6f);
                extra->runAction(
                    Seq({engine::DelayTime::create(wait + 0.9f), engine::FadeIn::create(0.1f),
                         engine::JumpBy::create(0.1f, Vec2(0, 0), 10, 2),
                         engine::MoveTo::create(0.2f, kCoinCounter), CallN(g, &Game::ObjctMoveFinished)}));
            }
        }
        Call(parts, g, &Game::ObjctMoveFinished);
        c->runAction(Seq(parts));
    }
}

// The kill's gems fly to the gem counter after hold, with the screen's flash.
void GemFlights(Game* g, engine::Sprite* s, int gems, float hold) {
    for (int i = 0; i < gems; ++i) GemFlight(g, Loot(g, "Diamond.png", s->getPosition()), hold + 0.02f * i);
    // One flash for the kill, however many gems it brings.
    if (gems > 0 && g->pFlash)
        g->pFlash->runAction(Seq(
            {engine::DelayTime::create(0.1f), engine::FadeIn::create(0.1f), engine::FadeOut::create(0.1f)}));
}

// Pays a kill; false when the pass must stop (the battle ended during it).
bool PayKill(Game* g, engine::RefPtr<UndeadItem> keep, engine::Sprite* s, const Hit& hit) {
    if (g->bBattleOver || g->bRetreat) return false;
    UndeadItem* e = keep.get();
    // Removed before anything else, so later passes do not find the enemy and it cannot be paid
    // twice. The sprite stays on for its death sequence.
    g->arUndead->removeObject(e);
    Logic(g)->nKill += 1;
    // The record is gone, so whatever paused the sprite (a freeze, a battle
    // pause) would never resume it: the death sequence runs now.
    s->resumeSchedulerAndActions();
    RunDeath(g, e, s, hit);

    if (g->bPortalDue) {
        // Cleared before the portal is made, so one request makes one portal, at the place of this
        // kill.
        g->bPortalDue = false;
        g->MakeMPotal(s->getPosition(), s->getContentSize());
    }
    if (e->nType > UNDEAD_SMALL3) {
        if (engine::ParticleSystem* p = fight::Burst("ExplodingRing.plist", 0, 0)) {
            fight::CentreOn(p, fight::Centre(s));
            g->addChild(p, 10);
        }
    }

    EnergyData* energy = records::Energy();
    const bool pet = energy && energy->bHasP && g->pPet;
    const Payout pay = PayoutOf(e, hit, pet);
    // Loot waits for the reaction of an object's kill; after a melee kill it flies at once.
    const float hold = hit.byObject ? hit.hold : 0;
    CoinFlights(g, e, s, hold, pet);
    GemFlights(g, s, pay.gems, hold);
    if (MoneyData* m = records::Money()) {
        // The money is booked here in full, without waiting for the flights, and stops at the
        // limit instead of overflowing.
        m->nCoin = engine::SaturatingAdd(m->nCoin, pay.coins);
        m->nCash = engine::SaturatingAdd(m->nCash, pay.gems);
    }
    g->nBattleGem += pay.gems;

    fight::PlaySound(e->nType > UNDEAD_SMALL3 ? "safe_pung.mp3" : "me_down.mp3");

    // Comes last, so the final kill is counted and paid before GameClear is called.
    if (EndsTheStage(e)) {
        GameHelperData* d = records::HelperData();
        // From floor 100 on a key is made at each stage end; on floors 4 to 99 it depends on bM,
        // and on the first three there is none.
        if (records::Floor() > 99 || (records::Floor() > 3 && d && d->bM)) g->MakeKey(s->getPosition());
        g->removeChildByTag(kTagBossIcon);
        g->bStageClear = true;
        g->GameClear();
    }
    return true;
}

// Whether e is still in the list; the search starts at *from, where the
// enemy after the last one found usually stands (the pass walks the list in
// its order), and moves *from past it.
bool StillListed(engine::ObjectArray* list, UndeadItem* e, std::size_t* from) {
    for (std::size_t i = *from; i < list->count(); ++i) {
        if (list->objectAtIndex(i) == e) {
            *from = i + 1;
            return true;
        }
    }
    // Reached when the enemy is not at or after *from, either because it was removed or because
    // the list has changed. The full search decides, and *from stays where it was.
    return list->containsObject(e);
}

// One frame of battle. Each enemy is tested for the left edge, then melee, then attack objects,
// and a kill is paid at once. The heroes' health is examined after the walk, so the enemies' hits
// of this frame are complete before a retreat starts.
void BattlePass(Game* g) {
    GameLogicManager* logic = Logic(g);
    std::size_t from = 0;
    AttackObjects objects;
    for (auto& ref : Snapshot(g)) {
        // A kill or a blow can end the battle in the middle of the walk, so this is asked again
        // for each enemy.
        if (g->bBattleOver || g->bRetreat) break;
        UndeadItem* e = ref.get();
        if (!StillListed(g->arUndead, e, &from)) continue;
        engine::Sprite* s = SpriteOf(g, e);
        if (!s) continue;

        if (s->getPositionX() < 10 && e->bActive) {
            // The pass runs each frame while the enemy is past the edge; without the tag it would
            // stack a new return action each time. The enemy takes no part in the fight for this
            // pass.
            if (!s->getActionByTag(kReturnActionTag)) {
                engine::Action* back = Seq({engine::MoveTo::create(1.0f, Vec2(394, kGround)),
                                            engine::MoveTo::create(1.0f, Vec2(-394, kGround))});
                back->setTag(kReturnActionTag);
                s->runAction(back);
            }
            continue;
        }

        Hit hit;
        // The health may already be at zero when the pass arrives. The kill is then paid without a
        // stored reaction and without a gem roll.
        if (e->nHP <= 0) {
            e->nHP = 0;
            s->stopAllActions();
            e->bMeleeReady = false;
            e->bObjectReady = false;
            hit.dead = true;
        } else {
            if (e->bMeleeReady && e->bActive && g->pKnight &&
                g->pKnight->boundingBox().intersectsRect(s->boundingBox()))
                Melee(g, e, s, hit);
            // Objects are tried only when the melee did not kill, so an enemy dies of one cause.
            if (!hit.dead && e->bObjectReady && e->bActive && g->arAttack && g->arAttack->count() > 0)
                HitByObjects(g, e, s, hit, objects);
        }
        // The knight may have fallen in this same melee; a kill is then not paid, and the retreat
        // below takes over.
        if (hit.dead && engine::SaturatingToInt(logic->fHP) > 0) {
            e->bMeleeReady = false;
            e->bObjectReady = false;
            if (!PayKill(g, ref, s, hit)) break;
        }
    }

    if (engine::SaturatingToInt(logic->fHP) >= 1) return;
    // updateGame returns while this is set, so the retreat is started once.
    g->bRetreat = true;
    for (engine::MenuItem* b : {g->pShortAtkBtn, g->pLongAtkBtn, g->pHealBtn, g->pMagicBtn})
        if (b) b->setEnabled(false);
    if (g->pWizard) g->pWizard->stopAllActions();
    if (g->pKnight) g->pKnight->stopAllActions();
    GameHelperData* d = records::HelperData();
    // Without the DIE_G mark the battle ends here and a guide is shown; with it the heroes go back
    // through BackBack.
    if (!d || !d->DIE_G) {
        g->bBattleOver = true;
        g->FieldGuide(true, true, fight::Text("first_field_guide7"), 3);
    } else {
        g->BackBack(false);
    }
}

}  // namespace

void Game::updateGame(float) {
    // The flags hold the whole step, so no hit or payment happens during a pause, a retreat or
    // after the end.
    if (bBattleOver || bRetreat || bPause || !arUndead) return;
    GameHelper* helper = records::Helper();
    if (helper->bMiniMan || helper->bMiniWoMan) {
        if (helper->bMiniWoMan) JumpPass(this);
        // The wizard's pass can end the game, so the flag is tested again before the knight's. In
        // a mini-game the battle pass does not run.
        if (helper->bMiniMan && !bBattleOver) KickPass(this);
        return;
    }
    BattlePass(this);
}

// Called at the end of a reaction: allows melee again and restarts the walking frames. A sprite
// whose record is gone is left alone. bObjectReady is not given back here.
void Game::UndeadEnble(engine::Node* node) {
    UndeadItem* e = RecordOf(this, node);
    if (!e) return;
    e->bMeleeReady = true;
    node->runAction(gameshared::FramesForever(WalkFrames(e), 0.2f));
}

void Game::UndeadFireDone(engine::Node* node) {
    if (node) node->removeChildByTag(kTagBurnEffect);
}

static void DestroyBurst(engine::Node* node, const char* first, const char* second) {
    if (!node) return;
    engine::Sprite* fx = Commons::CreateSprite(first);
    fx->setAnchorPoint(Vec2(0, 0));
    fx->setPosition(node->getContentSize().width / 2 - fx->getContentSize().width / 2,
                    node->getContentSize().height / 2 - fx->getContentSize().height / 2);
    node->addChild(fx, 8);
    // Two frames of 0.15 seconds fill the 0.3 seconds that the death sequences wait before
    // removing the sprite. The effect is its child and goes with it.
    fx->runAction(engine::Animate::create(engine::Animation::createWithFileNames({first, second}, 0.15f)));
}

void Game::UndeadFinished(engine::Node* node) {
    DestroyBurst(node, "destroy_ani1.png", "destroy_ani2.png");
}

void Game::UndeadFinished2(engine::Node* node) {
    DestroyBurst(node, "destroy2_ani1.png", "destroy2_ani2.png");
}

void Game::ObjctDieMoveFinished(engine::Node* node) {
    if (!node) return;
    // The record is still listed when the black hole took the enemy; after a paid kill it is
    // already gone. It must be looked up before the sprite goes, since the sprite's tag is the
    // link.
    if (UndeadItem* e = RecordOf(this, node)) arUndead->removeObject(e);
    node->removeFromParent();
}

void Game::RealBossFinished(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->setFlipX(true);
    if (engine::ParticleSystem* p = fight::Burst("Flower.plist", 2.0f, 2.0f)) {
        p->setScale(1.5f);
        const engine::Size& s = node->getContentSize();
        const engine::Size& b = p->getContentSize();
        // Half of the burst's size is multiplied by its scale: on a node 100 wide a burst of 40
        // starts at 50 - 30 = 20.
        p->setPosition(s.width / 2 - 1.5f * b.width / 2, s.height / 2 - 1.5f * b.height / 2);
        node->addChild(p);
    }
    node->runAction(Seq({engine::FadeOut::create(1.0f), CallN(this, &Game::ObjctMoveFinished)}));
}

void Game::LahelMoveFinished(engine::Node* node) {
    if (node) node->removeFromParent();
}

void Game::ShotBowDone(engine::Node*) {}

void fight::KickWalker(Game* g, UndeadItem* e, engine::Sprite* s) {
    GameLogicManager* logic = Logic(g);
    // Switched off first, so KickPass does not count the same enemy again while it flies away.
    e->bActive = false;
    fight::PlaySound("me_down.mp3");
    s->stopAllActions();
    (e->bFromLeft ? logic->bLeftHit : logic->bRightHit) = true;
    if (g->pKnight) {
        const Vec2& k = g->pKnight->getPosition();
        const engine::Size& ks = g->pKnight->getContentSize();
        // The spark lies just outside the knight, on the side from which the enemy came.
        const float sx = e->bFromLeft ? k.x - 17 - fight::R1(5) : k.x + ks.width + 17 + fight::R1(5);
        Spark(g, Vec2(sx, k.y + ks.height / 2 - 17 - fight::R1(5)));
    }
    // The enemy is pushed 50 back towards its own side, bursts, and leaves after another 0.3
    // seconds.
    s->runAction(Seq({engine::MoveBy::create(0.2f, Vec2(e->bFromLeft ? -50.0f : 50.0f, 0)),
                      CallN(g, &Game::UndeadFinished), engine::DelayTime::create(0.3f),
                      CallN(g, &Game::ObjctMoveFinished)}));
    MiniScorePoint(g, fight::Centre(s), 1.5f);
}
