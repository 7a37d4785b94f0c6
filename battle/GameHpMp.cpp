// The heroes' shared hit points and mana: the two HUD bars, spends, heals,
// the mana tick, the one-time mana button and the two portal curses.

#include <algorithm>
#include <string>

#include "battle/Game.h"
#include "battle/GameFight.h"
#include "battle/GameLogicManager.h"
#include "platform/core/Saturate.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/Constants.h"
#include "state/rules/HeroManager.h"

namespace {

// BuildBar gives these tags to the children of a bar's group, and RefreshBar and FlashLabel find
// them by the same tags. Both bars can share the numbers because each lookup starts from its own
// group.
constexpr int kTagBarFill = 30;
constexpr int kTagBarLabel = 40;
// This is the price taken by UseMP and also the limit below which UpdateMP tints the mana bar.
constexpr int kActionCost = 25;

// Falls back to the shared instance when the layer has no pointer of its own.
GameLogicManager* Logic(GameLogicManager* p) {
    return p ? p : GameLogicManager::CreateInstance();
}

// The maximum is asked for on each use and not kept here, so a changed hero value shows at the
// next refresh.
int MaxHP() {
    return HeroManager::CreateInstance()->GetHeroData(HERO_DATA_M_HP);
}
int MaxMP() {
    return HeroManager::CreateInstance()->GetHeroData(HERO_DATA_MP);
}
// Half the heal value plus 1: 25 gives 12 + 1 = 13, and 0 still gives 1.
int HealStep() {
    return HeroManager::CreateInstance()->GetHeroData(HERO_DATA_W_HEAL) / 2 + 1;
}

float Clamp(float v, int max) {
    // The upper bound is raised to at least 0 because std::clamp is undefined when the upper bound
    // lies below the lower one. With a negative maximum the result is 0.
    return std::clamp(v, 0.0f, static_cast<float>(std::max(max, 0)));
}

// Fill ratio of a bar: 0 for a maximum of 0 or less.
float Ratio(float value, int max) {
    return max > 0 ? value / static_cast<float>(max) : 0.0f;
}

// A plain cast of a float outside the int range is undefined, hence the saturating conversion.
std::string BarText(float value, int max) {
    return Commons::IntToString(engine::SaturatingToInt(value)) + "/" + Commons::IntToString(max);
}

// The first 26 units of the bar are left out, and the fill starts at that same x in BuildBar. For
// a bar 126 wide and a label 40 wide, x is 50 + 26 - 20 = 56. The label is anchored at the bottom
// left, so this must be repeated whenever its text changes width.
void CentreLabel(engine::Node* bar, engine::Node* label) {
    const engine::Size& b = bar->getContentSize();
    const engine::Size& l = label->getContentSize();
    label->setPosition((b.width - 26) / 2 + 26 - l.width / 2, b.height / 2 - l.height / 2);
}

// The label goes to the given colour and then to white, not back to the colour set in BuildBar.
void FlashLabel(engine::Node* group, const engine::Color3B& c) {
    engine::Node* label = group ? group->getChildByTag(kTagBarLabel) : nullptr;
    if (!label) return;
    label->runAction(engine::Sequence::create(
        {engine::TintTo::create(0.1f, c.r, c.g, c.b), engine::TintTo::create(0.1f, 255, 255, 255)}));
}

void BuildBar(Game* layer, const char* bar, const char* fill, int tag, float x, float value, int max,
              const engine::Color3B& colour) {
    engine::Sprite* group = Commons::CreateSprite(bar);
    group->setAnchorPoint(engine::Vec2(0, 0));
    group->setPosition(x, 250);
    layer->addChild(group, 5, tag);

    engine::Sprite* f = Commons::CreateSprite(fill);
    // With the anchor on the left edge, scaling in x shortens the fill from the right and its left
    // end stays put.
    f->setAnchorPoint(engine::Vec2(0, 0));
    f->setPosition(26, group->getContentSize().height / 2 - f->getContentSize().height / 2);
    group->addChild(f, 0, kTagBarFill);

    engine::LabelTTF* label =
        fight::StrokedLabel(BarText(value, max), Commons::GetFontName(Commons::FontKey::Second), 10,
                            engine::Color3B(255, 255, 255), 0.5f);
    label->setAnchorPoint(engine::Vec2(0, 0));
    // StrokedLabel can return a used label with its colour reset to white, so the colour has to be
    // set after that call.
    label->setColor(colour);
    CentreLabel(group, label);
    group->addChild(label, 0, kTagBarLabel);

    // The first fill level is set at once; later changes in RefreshBar glide for 0.2 s.
    f->setScaleX(Ratio(value, max));
}

// Brings a bar in line with its value: the fill's scale, its tint and the text.
void RefreshBar(engine::Node* group, float value, int max, bool warn, const engine::Color3B& warnColour) {
    // Without a group there is nothing to draw, so values may change before MakeHPMP has built the
    // bars.
    if (!group) return;
    if (engine::Node* f = group->getChildByTag(kTagBarFill)) {
        f->runAction(engine::ScaleTo::create(0.2f, Ratio(value, max), 1.0f));
        f->setColor(warn ? warnColour : engine::Color3B(255, 255, 255));
    }
    if (auto* label = group->getChildByTag<engine::LabelTTF>(kTagBarLabel)) {
        label->setString(BarText(value, max));
        CentreLabel(group, label);
    }
}

}  // namespace

// A floating number on a hero: child at z 0, anchored bottom left; after its
// motion it fades out over 0.4 s and is removed.
static void FloatNumber(Game* layer, engine::Node* hero, const std::string& text,
                        const engine::Color3B& colour, const engine::Color3B& stroke, bool heal,
                        float seconds) {
    // Without a hero there is no number, but the caller's change to HP or mana stands.
    if (!hero) return;
    engine::LabelTTF* label =
        fight::StrokedLabel(text, Commons::GetFontName(Commons::FontKey::Second), 12, stroke, 0.5f);
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setColor(colour);
    const engine::Size& h = hero->getContentSize();
    const engine::Size& l = label->getContentSize();
    engine::ActionInterval* motion;
    if (heal) {
        // A heal number starts 10 above the hero's middle and rises by 31 to 50. The random part
        // keeps numbers that follow each other closely from lying exactly on top of one another.
        // Other numbers start near the feet and sink by 30.
        label->setPosition(h.width / 2 - l.width / 2, h.height / 2 + 10);
        motion = engine::MoveBy::create(seconds, engine::Vec2(0, 30.0f + fight::R1(20)));
    } else {
        label->setPosition(h.width / 2 - l.width / 2, 5);
        motion = engine::MoveBy::create(seconds, engine::Vec2(0, -30));
    }
    // As a child of the hero the number moves along with him, and its position is counted from his
    // bottom-left corner.
    hero->addChild(label, 0);
    // The last step hands the label to the layer. StrokedLabel can give it out again once it has
    // left its parent, so this step must stay at the end.
    label->runAction(engine::Sequence::create(
        {engine::EaseOut::create(motion, 2), engine::FadeOut::create(0.4f),
         engine::CallFuncN::create([layer](engine::Node* n) { layer->LahelMoveFinished(n); })}));
}

static void RingBurst(Game* layer, engine::Node* hero) {
    if (!hero) return;
    engine::ParticleSystem* p = fight::Burst("ExplodingRing.plist", 0, 0);
    if (!p) return;
    // The hero's centre is in the layer's coordinates, so the burst is added to the layer and not
    // to the hero.
    fight::CentreOn(p, fight::Centre(hero));
    layer->addChild(p, 10);
}

void Game::MakeHPMP() {
    GameLogicManager* logic = Logic(pLogic);
    BuildBar(this, "Hp_Bar.png", "Hp_Bar_Energy.png", kTagHpGroup, 15, logic->fHP, MaxHP(),
             engine::Color3B(250, 230, 230));
    BuildBar(this, "Mp_Bar.png", "Mp_Bar_Energy.png", kTagMpGroup, 208, logic->fMP, MaxMP(),
             engine::Color3B(230, 230, 250));
}

void Game::UpdateHP() {
    // After the battle the bar is frozen. ChargeHP and UseHP still change fHP, as they do so
    // before calling this.
    if (bBattleOver) return;
    const float hp = Logic(pLogic)->fHP;
    const int max = MaxHP();
    // The bar turns red below a fifth of the maximum, in whole numbers: with 104 the limit is 20,
    // so 19 is red and 20 is not.
    RefreshBar(getChildByTag(kTagHpGroup), hp, max, engine::SaturatingToInt(hp) < max / 5,
               engine::Color3B(255, 0, 0));
}

void Game::UpdateMP() {
    if (bBattleOver) return;
    const float mp = Logic(pLogic)->fMP;
    // Exactly 25 is still enough for one action, so the bar keeps its normal colour there and
    // turns black from 24 down.
    RefreshBar(getChildByTag(kTagMpGroup), mp, MaxMP(), engine::SaturatingToInt(mp) < kActionCost,
               engine::Color3B(0, 0, 0));
}

// Each call adds 1 and stops at the maximum; the pace depends on how the call is scheduled.
void Game::ChargeMP(float) {
    GameLogicManager* logic = Logic(pLogic);
    logic->fMP = Clamp(logic->fMP + 1, MaxMP());
    UpdateMP();
}

void Game::ManaRecoverCallBack(engine::RefObject* sender) {
    // A press during a retreat, a pause or after the battle is ignored before anything is used up,
    // so the button remains available.
    if (bRetreat || bPause || bBattleOver) return;
    GameLogicManager* logic = Logic(pLogic);
    // Mana beyond the maximum is lost: 120 of 200 becomes 200, not 270.
    logic->fMP = Clamp(logic->fMP + 150, MaxMP());
    UpdateMP();
    FlashLabel(getChildByTag(kTagMpGroup), engine::Color3B(0, 0, 200));
    fight::PlaySound("change_flight.wav");
    auto* button = dynamic_cast<engine::MenuItem*>(sender);
    if (!button) return;
    // Hiding and disabling the button is what makes it work once. The item itself stays in its
    // menu.
    button->setVisible(false);
    button->setEnabled(false);
    if (engine::ParticleSystem* p = fight::Burst("Flower.plist", 1.0f, 1.0f)) {
        // The button sits inside a menu, so its corner is converted to world coordinates before
        // the burst is placed on the layer.
        const engine::Vec2 at = button->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Size& s = button->getContentSize();
        fight::CentreOn(p, engine::Vec2(at.x + s.width / 2, at.y + s.height / 2));
        addChild(p, 7);
    }
}

// There is no check for enough mana here: 10 drops to 0 and the label still says -25. Callers have
// to compare with the cost first.
void Game::UseMP(bool onKnight) {
    GameLogicManager* logic = Logic(pLogic);
    logic->fMP = Clamp(logic->fMP - kActionCost, MaxMP());
    UpdateMP();
    FlashLabel(getChildByTag(kTagMpGroup), engine::Color3B(0, 0, 200));
    FloatNumber(this, onKnight ? static_cast<engine::Node*>(pKnight) : pWizard,
                "-" + Commons::IntToString(kActionCost), engine::Color3B(200, 200, 255),
                engine::Color3B(0, 0, 250), false, 0.5f);
}

void Game::ChargeHP(int amount) {
    GameLogicManager* logic = Logic(pLogic);
    logic->fHP = Clamp(logic->fHP + static_cast<float>(amount), MaxHP());
    UpdateHP();
    FlashLabel(getChildByTag(kTagHpGroup), engine::Color3B(0, 200, 0));
}

// HP stops at 0, and nothing here reacts to reaching it; ending the battle is up to other code.
void Game::UseHP(int amount) {
    GameLogicManager* logic = Logic(pLogic);
    logic->fHP = Clamp(logic->fHP - static_cast<float>(amount), MaxHP());
    UpdateHP();
    FlashLabel(getChildByTag(kTagHpGroup), engine::Color3B(200, 0, 0));
}

void Game::HealMagicReal(engine::Node*) {
    // The step is read once so that the heal and the number shown agree. Near the maximum the
    // number is larger than the gain: 95 of 100 with a step of 13 becomes 100 and shows +13.
    const int step = HealStep();
    ChargeHP(step);
    if (pKnight) {
        if (engine::ParticleSystem* p = fight::Burst("Flower.plist", 0.2f, 0.2f)) {
            p->setScale(0.8f);
            p->setEndColor(engine::Color4F(0, 1, 0, 1));
            const engine::Size& k = pKnight->getContentSize();
            const engine::Size& s = p->getContentSize();
            p->setPosition(k.width / 2 - s.width / 4, k.height / 2 - s.height / 4);
            pKnight->addChild(p);
        }
    }
    fight::PlaySoundFull("change_flight.wav");
    FloatNumber(this, pKnight, "+" + Commons::IntToString(step), engine::Color3B(200, 255, 200),
                engine::Color3B(0, 250, 0), true, 0.8f);
}

void Game::MMPCrash(float) {
    GameLogicManager* logic = Logic(pLogic);
    const int max = MaxMP();
    // Taking off the whole maximum empties the bar whatever it held. The number shown is that
    // maximum, not the mana actually lost.
    logic->fMP = Clamp(logic->fMP - static_cast<float>(max), max);
    UpdateMP();
    FlashLabel(getChildByTag(kTagMpGroup), engine::Color3B(0, 0, 200));
    fight::PlaySoundFull("safe_pung.mp3");
    FloatNumber(this, pWizard, "-" + Commons::IntToString(max), engine::Color3B(200, 200, 255),
                engine::Color3B(0, 0, 250), false, 0.5f);
    RingBurst(this, pWizard);
}

void Game::MKnightHPCrash(float) {
    GameLogicManager* logic = Logic(pLogic);
    const int max = MaxHP();
    // A quarter of the maximum, at least 1 so that the draw has a range.
    const int q = std::max(max / 4, 1);
    // With a maximum of 400, q is 100 and r is 1 to 100. With 300 HP and r = 80, HP becomes 80.
    // With 50 HP and r = 80, r turns into -20 and the floor of 10 applies. That holds for each
    // case where HP is below the draw, as r - q is at most 0.
    int r = fight::R1(q);
    if (engine::SaturatingToInt(logic->fHP) < r) r -= q;
    // Never above the maximum (a knight with a maximum below 10).
    const int hp = std::min(r < 10 ? 10 : r, std::max(max, 0));
    logic->fHP = static_cast<float>(hp);
    UpdateHP();
    FlashLabel(getChildByTag(kTagHpGroup), engine::Color3B(200, 0, 0));
    fight::PlaySoundFull("safe_pung.mp3");
    // The number is the distance from the maximum to the new HP: a maximum of 400 and 80 left show
    // -320.
    FloatNumber(this, pKnight, "-" + Commons::IntToString(max - hp), engine::Color3B(255, 200, 200),
                engine::Color3B(0, 250, 0), false, 0.8f);
    RingBurst(this, pKnight);
}

void Game::ShowWarningNeedMP() {
    FieldGuide(false, false, fight::Text("need_mp", "Need MP"), 1);
}

void Game::SetUseMPLabel(engine::MenuItem*) {}
