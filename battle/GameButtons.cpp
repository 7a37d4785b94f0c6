// The four battle buttons (short attack, long attack, heal, magic attack),
// the one-time mana button, their cool-down covers and the ends of the
// actions with their first-use guides.

#include <string>
#include <vector>

#include "battle/Game.h"
#include "battle/GameFight.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "platform/core/Saturate.h"
#include "platform/core/Values.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/rules/RecordAccess.h"

namespace {

// The least mana with which Refused lets an action start. The deduction itself is left to UseMP.
constexpr int kActionCost = 25;
// Shared by the short and long attack effects, which never run together, so either end can find
// its effect on the knight by this tag.
constexpr int kTagStrikeEffect = 100;
// An end that falls while the battle is paused tries again this much later.
constexpr float kEndRetry = 0.1f;

// Falls back to the shared manager when the scene has no pLogic yet, so the callbacks can use the
// result without a check of their own.
GameLogicManager* Logic(Game* g) {
    return g->pLogic ? g->pLogic : GameLogicManager::CreateInstance();
}

// The lower left anchor makes the positions in CreateBattleBtn corner positions, which RightOf
// relies on.
engine::MenuItem* Button(const std::string& normal, const std::string& pressed, Game* target,
                         void (Game::*fn)(engine::RefObject*)) {
    engine::MenuItemImage* item = Commons::CreateImageMenuItem(normal, pressed, target, fn);
    item->setAnchorPoint(engine::Vec2(0, 0));
    return item;
}

// The x for the next button, 10 past the right edge of n. With x 12 and a width of 60 it gives 82.
// It holds only for a node anchored at its left edge and not scaled.
float RightOf(const engine::Node* n) {
    return n->getPositionX() + n->getContentSize().width + 10;
}

// Marks every listed enemy as ready for a melee hit. Both knight attacks and the magic attack call
// it at their start; healing does not.
void ArmAllForMelee(Game* g) {
    if (!g->arUndead) return;
    for (std::size_t i = 0; i < g->arUndead->count(); ++i)
        if (auto* e = g->arUndead->at<UndeadItem>(i)) e->bMeleeReady = true;
}

// Switches the two buttons of one hero together, since both actions of a hero exclude each other.
// Either pointer may be null.
void Enable(engine::MenuItem* a, engine::MenuItem* b, bool on) {
    if (a) a->setEnabled(on);
    if (b) b->setEnabled(on);
}

// Over the acting hero, font 9 for Korean, else 8.
void Chatter(Game* g, engine::Node* hero, const std::string& key) {
    if (!hero) return;
    const std::string lang = Commons::GetLanguage();
    const int size = lang == "ko" || lang == "ko-KR" ? 9 : 8;
    g->ShowMiddleTalk(hero, Commons::GetStringFromKey(key, "!!"), size, 0);
}

// Adds the extension, because the long attack table lists bare names while the short effect table
// holds full file names.
std::vector<std::string> Png(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& n : names) out.push_back(n + ".png");
    return out;
}

// The sprite is created from first, then loops through cycle with delay seconds for each frame.
// The cycle may begin with another frame than first.
struct ShortEffect {
    const char* first;
    std::vector<std::string> cycle;
    float delay;
};

// form counts from 1 to 8 and is not range-checked. The table is static, so the reference outlives
// the call.
const ShortEffect& ShortEffectOf(int form) {
    static const std::vector<ShortEffect> table = {
        {"F1_ShortEffect_1.png", {"F1_ShortEffect_2.png", "F1_ShortEffect_1.png"}, 0.5f},
        {"F2_ShortEffect_1.png",
         {"F2_ShortEffect_1.png", "F2_ShortEffect_2.png", "F2_ShortEffect_3.png"},
         0.17f},
        {"F3_ShortEffect_1.png", {"F3_ShortEffect_2.png", "F3_ShortEffect_1.png"}, 0.5f},
        {"F4_ShortEffect_1.png", {"F4_ShortEffect_1.png", "F4_ShortEffect_2.png"}, 0.5f},
        {"F5_ShortEffect_1.png", {"F5_ShortEffect_1.png", "F5_ShortEffect_2.png"}, 0.5f},
        {"F6_ShortEffect_1.png", {"F6_ShortEffect_1.png", "F6_ShortEffect_2.png"}, 0.5f},
        {"F7_ShortEffect_1.png", {"F7_ShortEffect_1.png", "F7_ShortEffect_2.png"}, 0.5f},
        {"F8_Effect5.png",
         {"F8_Effect5.png", "F8_Effect4.png", "F8_Effect3.png", "F8_Effect2.png", "F8_Effect1.png"},
         0.1f},
    };
    return table[static_cast<std::size_t>(form - 1)];
}

// One knight form's long attack: the knight's own frames, and the effect hung on him with its
// start image, scale, offset and looping frames. All names come without an extension.
struct LongAttack {
    std::vector<std::string> knight;
    const char* effect;
    float scale;
    float dx, dy;  // offsets of the effect from the knight's centre
    std::vector<std::string> cycle;
};

// Indexed like ShortEffectOf, with form 1 at index 0 and form 8 last. A new knight form needs a
// row in both tables.
const LongAttack& LongAttackOf(int form) {
    static const std::vector<LongAttack> table = {
        {{"F1_man_longatk_1", "F1_man_longatk_3"},
         "F1_LongEffect_1",
         0.7f,
         50,
         0,
         {"F1_LongEffect_2", "F1_LongEffect_3", "F1_LongEffect_2", "F1_LongEffect_1"}},
        {{"F2_man_longatk_1", "F2_man_longatk_2", "F2_man_longatk_3"},
         "F2_LongEffect_1",
         0.7f,
         50,
         0,
         {"F2_LongEffect_2", "F2_LongEffect_1"}},
        {{"F3_man_longatk_1", "F3_man_longatk_2", "F3_man_longatk_3", "F3_man_longatk_4"},
         "F3_LongEffect_1",
         1,
         40,
         10,
         {"F3_LongEffect_1", "F3_LongEffect_2"}},
        {{"F4_man_longatk_1", "F4_man_longatk_2", "F4_man_longatk_3"},
         "F4_LongEffect_1",
         1,
         45,
         -11,
         {"F4_LongEffect_1", "F4_LongEffect_2"}},
        {{"F5_man_longatk_1", "F5_man_longatk_2", "F5_man_longatk_3"},
         "F5_LongEffect_1",
         1,
         45,
         -11,
         {"F5_LongEffect_1", "F5_LongEffect_2"}},
        {{"F6_man_longatk_1", "F6_man_longatk_2"},
         "F6_LongEffect_1",
         1,
         45,
         -11,
         {"F6_LongEffect_1", "F6_LongEffect_2"}},
        {{"F7_man_longatk_1", "F7_man_longatk_2"},
         "F7_LongEffect_1",
         1,
         50,
         -11,
         {"F7_LongEffect_1", "F7_LongEffect_2"}},
        {{"F8_man_longatk_1", "F8_man_longatk_2"},
         "F8_Effect2",
         1,
         50,
         -11,
         {"F8_Effect2", "F8_Effect3", "F8_Effect4"}},
    };
    return table[static_cast<std::size_t>(form - 1)];
}

// The first use of a button: its mark, the guide count and the pausing guide.
void FirstUseGuide(Game* g, bool GameHelperData::*mark, const char* key, int seconds) {
    // mark is a pointer to a member, which lets one function serve the four flags. Without a
    // helper record, or once the flag is set, nothing happens.
    GameHelperData* d = records::HelperData();
    if (!d || d->*mark) return;
    // Set before the guide is shown, so a later end of the same action finds it and returns early.
    d->*mark = true;
    // Only the short attack's first use sets this second flag as well.
    if (mark == &GameHelperData::S_ATK_G) d->MX = true;
    d->nBattleBtnGuideNum += 1;
    g->FieldGuide(true, true, fight::Text(key), seconds);
}

}  // namespace

// From left to right the buttons are short attack, heal, long attack and magic. Each x comes from
// the button before it, so a button must be positioned before RightOf is asked about it.
void Game::CreateBattleBtn() {
    engine::Menu* menu = engine::Menu::create();
    const std::string magic = "Attack" + std::to_string(fight::WizardForm());
    engine::MenuItem* shortBtn =
        Button("Short_Atk_Bt.png", "Short_Atk_Bt_t.png", this, &Game::ShortATKCallBack);
    shortBtn->setPosition(12, 124);
    engine::MenuItem* healBtn = Button("Heal_Bt.png", "Heal_Bt_t.png", this, &Game::HealCallBack);
    healBtn->setPosition(RightOf(shortBtn), 124);
    engine::MenuItem* longBtn = Button("Long_Atk_Bt.png", "Long_Atk_Bt_t.png", this, &Game::LongATKCallBack);
    longBtn->setPosition(RightOf(healBtn), 124);
    engine::MenuItem* magicBtn = Button(magic + "_Bt.png", magic + "_Bt_t.png", this, &Game::AttackCallBack);
    magicBtn->setPosition(RightOf(longBtn), 124);
    SetUseMPLabel(shortBtn);
    SetUseMPLabel(longBtn);
    SetUseMPLabel(healBtn);
    SetUseMPLabel(magicBtn);

    // Kept in fields so that the callbacks, their ends and EnableBtn can cover, disable and enable
    // the buttons later.
    pShortAtkBtn = shortBtn;
    pLongAtkBtn = longBtn;
    pHealBtn = healBtn;
    pMagicBtn = magicBtn;
    menu->addChild(shortBtn);
    menu->addChild(longBtn);
    menu->addChild(healBtn);
    menu->addChild(magicBtn);

    EnergyData* energy = records::Energy();
    // The mana button exists only if the energy record grants it when the menu is built. It is not
    // kept in a field, so the code that switches the four buttons leaves it alone.
    if (energy && energy->bHasMana) {
        engine::MenuItem* mana = Button("mana_btn.png", "mana_btn_t.png", this, &Game::ManaRecoverCallBack);
        // Sits 2 above the magic button, its right edge 10 past that button's. With magic at x 240
        // and 70 wide and a mana button 50 wide, x is 240 + 70 - 50 + 10 = 270, ending at 320.
        mana->setPosition(
            magicBtn->getPositionX() + magicBtn->getContentSize().width - mana->getContentSize().width + 10,
            magicBtn->getPositionY() + magicBtn->getContentSize().height + 2);
        menu->addChild(mana);
    }
    menu->setAnchorPoint(engine::Vec2(0, 0));
    menu->setPosition(0, 0);
    addChild(menu, 8);

    engine::Sprite* bottom = Commons::CreateSprite("Bg_Bottom.png");
    bottom->setAnchorPoint(engine::Vec2(0, 0));
    bottom->setPosition(0, 0);
    addChild(bottom, 3);
}

// Enables the four buttons whatever their earlier state, then checks the floor achievements.
void Game::EnableBtn(float) {
    for (engine::MenuItem* b : {pShortAtkBtn, pLongAtkBtn, pHealBtn, pMagicBtn})
        if (b) b->setEnabled(true);
    GameHelperData* d = records::HelperData();
    // nBF is the next floor to reach and nBFcnt the number of its achievement. With nBF at 20 on
    // floor 23, the current number is reported, nBF becomes 30 and the number rises by one. Each
    // call moves one step at most, and the steps end when nBF passes 100.
    if (d && d->nBF <= 100 && records::Floor() >= d->nBF) {
        SocialManager::CreateInstance()->AchievementsClear(Commons::IntToString(d->nBFcnt));
        d->nBF = engine::SaturatingAdd(d->nBF, 10);
        d->nBFcnt = engine::SaturatingAdd(d->nBFcnt, 1);
    }
}

// Only the visible part of a cool-down. The button is really blocked by the caller, so seconds
// should equal the delay of the matching end method.
void Game::MakeCoolTimeCover(engine::MenuItem* item, float seconds) {
    if (!item) return;
    engine::Sprite* cover = Commons::CreateSprite("CooTime_Cover.png");
    // The anchor at the top edge keeps that edge fixed while the height scales to 0, so the button
    // is uncovered from the bottom upwards.
    cover->setAnchorPoint(engine::Vec2(0, 1));
    cover->setPosition(0, cover->getContentSize().height);
    item->addChild(cover);
    cover->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(seconds, 1.0f, 0.0f),
         engine::CallFuncN::create([this](engine::Node* n) { ObjctMoveFinished(n); })}));
}

// Refusal common to the four buttons: a paused, lost or ended battle, a busy
// group, or less than one action of mana (with the banner).
static bool Refused(Game* g, bool busy) {
    // Tested before the mana, so the banner does not appear for a press that would be refused
    // anyway. busy is worked out by the caller, as each hero has a pair of actions of their own.
    if (g->bRetreat || g->bPause || g->bBattleOver || busy) return true;
    if (engine::SaturatingToInt(Logic(g)->fMP) < kActionCost) {
        g->ShowWarningNeedMP();
        return true;
    }
    return false;
}

// Starts the effect, blocks both knight buttons and leaves the rest to ShortATKDone one second
// later. The flag, the covers and the disabled buttons all belong to that same second. Without a
// knight sprite the attack still counts, only its animation is left out.
void Game::ShortATKCallBack(engine::RefObject*) {
    GameLogicManager* logic = Logic(this);
    if (Refused(this, logic->bShortAtk || logic->bLongAtk)) return;
    // Cleared only after the refusal test, so a refused press leaves it as it was.
    bNoKnightBtn = false;
    fight::PlaySound("short_atk.mp3");

    if (pKnight) {
        if (engine::ParticleSystem* p = fight::Burst("GroundBoiling.plist", 0.8f, 0.8f)) {
            fight::CentreOn(p, fight::Centre(pKnight));
            addChild(p, 3);
        }
        // An interrupted movement could leave the knight off his place. Stopping it and resetting
        // his location first gives the relative moves below a fixed start.
        pKnight->stopAllActions();
        HeroSetDefaultLocation();
        engine::Animation* ani = engine::Animation::create();
        records::Helper()->KnightAniShortAtk(ani);
        ani->setDelayPerUnit(0.125f);
        pKnight->runAction(engine::RepeatForever::create(engine::Animate::create(ani)));
        // The two moves cancel out, so after 0.6 seconds the knight is back where he began, well
        // before the attack ends.
        pKnight->runAction(engine::Sequence::create({engine::MoveBy::create(0.3f, engine::Vec2(5, 10)),
                                                     engine::MoveBy::create(0.3f, engine::Vec2(-5, -10))}));

        const int form = fight::KnightForm();
        const ShortEffect& fx = ShortEffectOf(form);
        engine::Sprite* effect = Commons::CreateSprite(fx.first);
        effect->setAnchorPoint(engine::Vec2(0, 0));
        const engine::Size& k = pKnight->getContentSize();
        const engine::Size& e = effect->getContentSize();
        // Centred on the knight and then 50 to the right; form 7 sits 10 lower.
        effect->setPosition(k.width / 2 - e.width / 2 + 50,
                            k.height / 2 - e.height / 2 - (form == 7 ? 10 : 0));
        // Starts invisible, because the sequence below opens with a fade-in.
        effect->setOpacity(0);
        pKnight->addChild(effect, 8, kTagStrikeEffect);
        effect->runAction(gameshared::FramesForever(fx.cycle, fx.delay));
        // Two pulses of 0.2 + 0.2 + 0.1 seconds fill exactly the one second until ShortATKDone
        // removes the effect.
        effect->runAction(engine::Sequence::create(
            {engine::FadeIn::create(0.2f), engine::DelayTime::create(0.2f), engine::FadeOut::create(0.1f),
             engine::FadeIn::create(0.2f), engine::DelayTime::create(0.2f), engine::FadeOut::create(0.1f)}));
    }

    ArmAllForMelee(this);
    // Both knight buttons are covered, because either attack blocks the other.
    MakeCoolTimeCover(pShortAtkBtn, 1.0f);
    MakeCoolTimeCover(pLongAtkBtn, 1.0f);
    UseMP(true);
    // This flag makes Refused turn away both knight attacks until ShortATKDone clears it.
    logic->bShortAtk = true;
    Enable(pShortAtkBtn, pLongAtkBtn, false);
    scheduleOnce(&Game::ShortATKDone, 1.0f);
    Chatter(this, pKnight, "man_battle" + Commons::IntToString(fight::R1(6)));
}

// Runs the same course as the short attack, with the same busy test and one-second end, but takes
// the knight's frames and the effect from the form table and adds a leap towards the enemies.
void Game::LongATKCallBack(engine::RefObject*) {
    GameLogicManager* logic = Logic(this);
    if (Refused(this, logic->bShortAtk || logic->bLongAtk)) return;
    bNoKnightBtn = false;
    fight::PlaySound("long_atk.mp3");

    if (pKnight) {
        const int form = fight::KnightForm();
        const LongAttack& la = LongAttackOf(form);
        pKnight->stopAllActions();
        HeroSetDefaultLocation();
        // Form 8 has only two frames and holds each for 0.4 seconds instead of 0.1.
        pKnight->runAction(gameshared::FramesForever(Png(la.knight), form == 8 ? 0.4f : 0.1f));

        engine::Sprite* effect = Commons::CreateSprite(std::string(la.effect) + ".png");
        effect->setAnchorPoint(engine::Vec2(0, 0));
        effect->setScale(la.scale);
        const engine::Size& k = pKnight->getContentSize();
        const engine::Size& e = effect->getContentSize();
        // The content size ignores scaling, so the effect's half size is multiplied by la.scale to
        // centre it. For a knight 100 wide, an effect 60 wide, scale 0.7 and dx 50, x is 50 - 21 +
        // 50 = 79.
        effect->setPosition(k.width / 2 - la.scale * e.width / 2 + la.dx,
                            k.height / 2 - la.scale * e.height / 2 + la.dy);
        pKnight->addChild(effect, 8, kTagStrikeEffect);
        effect->runAction(gameshared::FramesForever(Png(la.cycle), 0.15f));
        // Only the first two forms add particles, placed at the knight's right edge.
        if (form <= 2) {
            if (engine::ParticleSystem* p =
                    fight::Burst(form == 1 ? "Flower.plist" : "SmallSun.plist", 0.5f, 0.5f)) {
                p->setPosition(k.width, k.height / 2 - p->getContentSize().height / 2);
                pKnight->addChild(p, 3);
            }
        }
    }

    ArmAllForMelee(this);
    MakeCoolTimeCover(pShortAtkBtn, 1.0f);
    MakeCoolTimeCover(pLongAtkBtn, 1.0f);
    if (pKnight) {
        // The heights of the leap out and the leap back are drawn separately, so repeated attacks
        // look a little different.
        const float up = static_cast<float>(fight::R1(5));
        const float back = static_cast<float>(fight::R1(5));
        // Out by 250 and back by 250, half a second each, so the knight lands at his start as
        // LongATKDone falls due. It runs beside the looping frames, so nothing may stop his
        // actions in between.
        pKnight->runAction(engine::Sequence::create(
            {engine::EaseOut::create(engine::JumpBy::create(0.5f, engine::Vec2(250, 0), up, 1), 1),
             engine::EaseIn::create(engine::JumpBy::create(0.5f, engine::Vec2(-250, 0), back, 1), 1)}));
    }
    UseMP(true);
    logic->bLongAtk = true;
    Enable(pShortAtkBtn, pLongAtkBtn, false);
    scheduleOnce(&Game::LongATKDone, 1.0f);
    Chatter(this, pKnight, "man_battle" + Commons::IntToString(fight::R1(6)));
}

// Shares its busy test with the magic attack, as both belong to the wizard; the knight's attacks
// can run at the same time. It does not arm the enemies for melee.
void Game::HealCallBack(engine::RefObject*) {
    GameLogicManager* logic = Logic(this);
    if (Refused(this, logic->bHealing || logic->bMagicAtk)) return;
    bNoWizardBtn = false;
    MakeCoolTimeCover(pHealBtn, 1.0f);
    MakeCoolTimeCover(pMagicBtn, 1.0f);
    logic->bHealing = true;
    HealAction();

    if (pWizard) {
        engine::Sprite* circle = Commons::CreateSprite("Magic_circle_01.png");
        circle->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        circle->setScale(0.1f);
        const engine::Vec2& w = pWizard->getPosition();
        const engine::Size& ws = pWizard->getContentSize();
        const engine::Size& cs = circle->getContentSize();
        circle->setPosition(w.x + ws.width - cs.width / 2 + 7, w.y + ws.height - 3);
        circle->setOpacity(0);
        addChild(circle, 8);
        // As a child of the circle, the burst moves and scales with it.
        if (engine::ParticleSystem* p = fight::Burst("Flower.plist", 0, 0)) {
            p->setScale(0.7f);
            const engine::Size& ps = p->getContentSize();
            // Centres the burst in the circle; its half size is taken times 0.7 because the
            // content size does not include the scale set above.
            p->setPosition(cs.width / 2 - 0.7f * ps.width / 2, cs.height / 2 - 0.7f * ps.height / 2);
            p->setEndColor(engine::Color4F(0, 1, 0, 1));
            circle->addChild(p);
        }
        circle->runAction(gameshared::FramesForever(
            {"Magic_circle_01.png", "Magic_circle_02.png", "Magic_circle_03.png"}, 0.18f));
        // The circle flies to the knight's right edge, or stays by the wizard's own right edge
        // when there is no knight.
        const float kx = pKnight ? pKnight->getPositionX() + pKnight->getContentSize().width : w.x + ws.width;
        // The steps add up to one second, matching HealDone. HealMagicReal is called twice, on
        // arrival at 0.5 seconds and at full size at 0.8, and only when a wizard sprite exists.
        // The last step hands the faded circle to ObjctMoveFinished.
        circle->runAction(engine::Sequence::create(
            {engine::Spawn::create({engine::FadeIn::create(0.2f), engine::ScaleTo::create(0.2f, 0.2f)}),
             engine::MoveTo::create(0.3f, engine::Vec2(kx - cs.width / 2, w.y + ws.height / 2)),
             engine::CallFuncN::create([this](engine::Node* n) { HealMagicReal(n); }),
             engine::ScaleTo::create(0.3f, 0.4f),
             engine::CallFuncN::create([this](engine::Node* n) { HealMagicReal(n); }),
             engine::Spawn::create({engine::ScaleTo::create(0.2f, 0.0f), engine::FadeOut::create(0.2f)}),
             engine::CallFuncN::create([this](engine::Node* n) { ObjctMoveFinished(n); })}));
    }

    UseMP(false);
    scheduleOnce(&Game::HealDone, 1.0f);
    Enable(pHealBtn, pMagicBtn, false);
    Chatter(this, pWizard, "woman_heal" + Commons::IntToString(fight::R1(3)));
}

// The wizard's second action, blocked together with healing. It lasts two seconds instead of one,
// so the covers and the end are all set to 2.
void Game::AttackCallBack(engine::RefObject*) {
    GameLogicManager* logic = Logic(this);
    if (Refused(this, logic->bHealing || logic->bMagicAtk)) return;
    bNoWizardBtn = false;
    if (pWizard) pWizard->stopAllActions();
    fight::PlaySound("fireball.mp3");
    if (pWizard) {
        engine::Animation* cast = engine::Animation::create();
        records::Helper()->WizardAniHeal(cast);
        cast->setDelayPerUnit(0.2f);
        // The casting frames loop without an end of their own; AttackDone calls HeroinWalk when
        // the action is over.
        pWizard->runAction(engine::RepeatForever::create(engine::Animate::create(cast)));
    }
    ArmAllForMelee(this);
    MakeCoolTimeCover(pHealBtn, 2.0f);
    MakeCoolTimeCover(pMagicBtn, 2.0f);
    logic->bMagicAtk = true;
    UseMP(false);
    Enable(pHealBtn, pMagicBtn, false);
    MakeMagic();
    scheduleOnce(&Game::AttackDone, 2.0f);
    Chatter(this, pWizard, "woman_attack" + Commons::IntToString(fight::R1(3)));
}

// The end of an action: refused after a retreat; while the battle is paused
// it tries again later, so that the buttons come back after the resume.
static bool EndHeld(Game* g, void (Game::*end)(float)) {
    // After a retreat the end is dropped for good: the busy flag stays set and the buttons stay
    // disabled.
    if (g->bRetreat) return true;
    if (!g->bPause) return false;
    // Asks again every 0.1 seconds while the pause lasts. If the pause lifts 0.25 seconds after
    // the end was due, the third retry at 0.3 carries it out.
    g->scheduleOnce(end, kEndRetry);
    return true;
}

// Undoes what ShortATKCallBack set up: flag, effect, buttons and pose. Nothing is changed before
// EndHeld agrees, so a held end can be run again from the top.
void Game::ShortATKDone(float) {
    if (EndHeld(this, &Game::ShortATKDone)) return;
    Logic(this)->bShortAtk = false;
    if (pKnight) pKnight->removeChildByTag(kTagStrikeEffect);
    Enable(pShortAtkBtn, pLongAtkBtn, true);
    HeroWalk();
    // Comes after the buttons and the walk are restored, so the guide appears over a battle that
    // has already left the attack.
    FirstUseGuide(this, &GameHelperData::S_ATK_G, "first_field_guide2", 2);
    SocialManager::CreateInstance()->SubmitEvent("short");
}

// Mirrors ShortATKDone for the long attack, with a first-use mark and guide text of its own.
void Game::LongATKDone(float) {
    if (EndHeld(this, &Game::LongATKDone)) return;
    Logic(this)->bLongAtk = false;
    if (pKnight) pKnight->removeChildByTag(kTagStrikeEffect);
    Enable(pShortAtkBtn, pLongAtkBtn, true);
    HeroWalk();
    FirstUseGuide(this, &GameHelperData::L_ATK_G, "first_field_guide3", 2);
    SocialManager::CreateInstance()->SubmitEvent("long");
}

// No effect has to be removed here, since the circle's own sequence ends it.
void Game::HealDone(float) {
    if (EndHeld(this, &Game::HealDone)) return;
    Logic(this)->bHealing = false;
    Enable(pHealBtn, pMagicBtn, true);
    HeroinWalk();
    FirstUseGuide(this, &GameHelperData::HEAL_G, "first_field_guide4", 2);
    SocialManager::CreateInstance()->SubmitEvent("heal");
}

// The magic attack's guide is given 1 where the other three get 2.
void Game::AttackDone(float) {
    if (EndHeld(this, &Game::AttackDone)) return;
    Logic(this)->bMagicAtk = false;
    Enable(pHealBtn, pMagicBtn, true);
    HeroinWalk();
    FirstUseGuide(this, &GameHelperData::MAGIC_G, "first_field_guide5", 1);
    SocialManager::CreateInstance()->SubmitEvent("attack");
}

// Shows the opening guide directly, without FirstUseGuide, so no mark is set and the guide count
// does not change.
void Game::firstBtnGuide(float) {
    FieldGuide(false, false, fight::Text("first_field_guide1"), 2);
}
