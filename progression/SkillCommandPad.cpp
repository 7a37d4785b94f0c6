// The battle's skill feature: the gauge tick, the command pad and its
// judging, the three skill balls and the cast. Nothing in the game schedules
// the gauge or makes the gauge bar, the ball holder or a cast button.

#include <algorithm>
#include <string>

#include "lobby/Intro.h"
#include "platform/core/Log.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "progression/ButtonPanel.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelBattle.h"
#include "progression/PanelSupport.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroSkillManager.h"

using namespace MainBtnLayerTag;

namespace {

using panelui::H;
using panelui::W;

// Reads the instance pointer directly, so asking never creates the manager. The result is null
// until both the manager and its data exist, and callers must test it.
HeroSkillManager* Skills() {
    HeroSkillManager* s = HeroSkillManager::pHeroSkillManagerInstance_;
    return s && s->pHeroSkillData ? s : nullptr;
}

// Ticks of a full gauge: 24 - "nMinusDelaySkill" (a negative value is set to 0).
int FullGauge() {
    EnergyManager* e = EnergyManager::pEnergyManagerInstance_;
    if (!e || !e->pEnergyData) return 24;
    if (e->pEnergyData->nMinusDelaySkill < 0) e->pEnergyData->nMinusDelaySkill = 0;
    // A reduction of 8 leaves 16 ticks. The shop raises the reduction in steps of 4 and stops
    // offering it at 12, which leaves 12 ticks.
    return 24 - e->pEnergyData->nMinusDelaySkill;
}

// A burst of "Flower.plist" centred on the node at the scale, removing itself.
void Burst(engine::Node* on, float scale, float life) {
    engine::ParticleSystem* p = engine::ParticleSystem::create("Flower.plist");
    if (!p) return;
    p->setAnchorPoint({0, 0});
    p->setScale(scale);
    // A life of 0 keeps the times given in the particle file.
    if (life > 0) {
        p->setLife(life);
        p->setDuration(life);
    }
    // With the anchor at the lower left corner, half of the scaled size is taken off the centre.
    // On a node 40 wide, a system 100 wide at scale 0.35 starts at 20 - 17.5 = 2.5.
    p->setPosition(W(on) / 2 - scale * W(p) / 2, H(on) / 2 - scale * H(p) / 2);
    p->setAutoRemoveOnFinish(true);
    on->addChild(p);
}

}  // namespace

// One tick of the gauge. It either adds one to the count or, once the gauge is full, opens the
// command pad. An open panel, a battle that has not started or a running skill makes the tick pass
// without effect on the gauge.
void MainBtnLayer::CheckSkill(float) {
    HeroSkillManager* skills = Skills();
    if (!skills) return;
    if (bPanelOpen) {
        engine::Log("TEST2");
        return;
    }
    if (!panel::battle::Started(this)) {
        engine::Log("TEST4");
        return;
    }
    if (skills->bSkillRunning) {
        engine::Log("TEST5");
        return;
    }
    // A pause is only logged; the tick still goes on to the gauge.
    if (panel::battle::Paused(this)) engine::Log("TEST7");
    const int full = FullGauge();
    if (skills->nSkillGauge < full) {
        // The count stands still while the command pad is in use.
        if (!skills->bCommandOpen) skills->nSkillGauge = std::min(skills->nSkillGauge + 1, full);
        // The bar is scaled to the filled share: 6 of 24 ticks gives an x scale of 0.25, reached
        // in half a second.
        if (pSkillGauge)
            pSkillGauge->runAction(engine::ScaleTo::create(
                0.5f, static_cast<float>(skills->nSkillGauge) / static_cast<float>(full), 1));
        return;
    }
    // The gauge stays full during recording, so without this test the pad would be started again.
    if (skills->bRecording) return;
    // The blink repeats without end; StopSkillIncrease stops it and restores the colour.
    if (pSkillGauge)
        pSkillGauge->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::TintTo::create(0.3f, 200, 0, 0), engine::TintTo::create(0.3f, 255, 255, 255)})));
    skills->InitCommand();
    skills->bCommandOpen = true;
    // Must come before ShowCommandWindow: the pad takes the same kPanel tag, so a later close
    // would remove the pad itself. The null sender closes without resuming the battle.
    TouchCloseBtn2(nullptr);
    ShowCommandWindow();
}

// Builds the pad above its final place, slides it in and pauses the battle. The main menu is
// disabled for as long as the pad is the open panel.
void MainBtnLayer::ShowCommandWindow() {
    bPanelOpen = true;
    ButtonPanel::EnableMainMenu(this, false);
    engine::Sprite* pad = Commons::CreateSprite("Cmd_bg.png");
    pad->setAnchorPoint({0, 0});
    pad->setPosition(0, 700);
    addChild(pad, 0, kPanel);
    struct Btn {
        const char* normal;
        const char* pressed;
        int tag;
        float dx;
        float y;
    };
    // Tags 1 to 4 are the digits that MakeCommand records, and 7 is the button that ends the
    // entry. ArrowImage in the skill shop uses the same numbering, so the two must change
    // together.
    const Btn buttons[] = {{"Cmd_Up.png", "Cmd_Up_t.png", 2, 0, 350},
                           {"Cmd_Down.png", "Cmd_Down_t.png", 4, 0, 200},
                           {"Cmd_Left.png", "Cmd_Left_t.png", 1, -90, 275},
                           {"Cmd_Right.png", "Cmd_Right_t.png", 3, 90, 275},
                           {"Cmd_Do.png", "Cmd_Do_t.png", 7, 0, 100}};
    engine::Menu* menu = engine::Menu::create();
    for (const Btn& b : buttons) {
        engine::MenuItemImage* item =
            Commons::CreateImageMenuItem(b.normal, b.pressed, this, &MainBtnLayer::TouchCmdBtn);
        item->setAnchorPoint({0, 0});
        // 197 is the shared centre line and dx shifts a button from it. A left button 60 wide
        // starts at 197 - 30 - 90 = 77.
        item->setPosition(197 - W(item) / 2 + b.dx, b.y);
        menu->addChild(item, 0, b.tag);
    }
    menu->setPosition(0, 40);
    pad->addChild(menu, 0, kMainMenu);
    // The pad starts at y 700 and moves by -700, so it comes to rest at 0 after one second.
    pad->runAction(engine::EaseIn::create(engine::MoveBy::create(1, {0, -700}), 2));
    panel::battle::PauseAll(this);
}

// Direction buttons only add a digit to the command. The Do button closes the pad, judges the
// whole entry, resets the gauge whatever the outcome and resumes the battle.
void MainBtnLayer::TouchCmdBtn(engine::RefObject* sender) {
    engine::RefPtr<engine::RefObject> keep(sender);
    panel::Sound("btn2.mp3");
    HeroSkillManager* skills = Skills();
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!skills || !node) return;
    const int tag = node->getTag();
    if (tag >= 1 && tag <= 4) {
        skills->MakeCommand(tag);
        return;
    }
    if (tag != 7) return;
    // Do while busy: nothing, so the pad and bPanelOpen stay as they are.
    if (bBuyBusy) return;
    // Called with null, so the pad goes but the battle stays paused until the single ResumeAll at
    // the end.
    TouchCloseBtn2(nullptr);
    const int id = skills->GetSkillCommandRight();
    // A negative id means that the entry matched no skill. AfterSkill still empties the gauge, so
    // a wrong entry costs a full charge.
    if (id < 0) {
        panel::Sound("fail.mp3");
        panel::battle::ShowPopup(this, panel::Text("skill_fail"));
        AfterSkill();
    } else {
        panel::Sound("change_flight.wav");
        skills->MakeSkill(id);
        RefreshSkillBall(true);
        AfterSkill();
        // Tested after MakeSkill, so the ball just made is counted.
        if (skills->IsFullSkill()) skills->bFullSkill = true;
    }
    panel::battle::ResumeAll(this);
}

void MainBtnLayer::TouchCloseBtn2(engine::RefObject* sender) {
    if (bBuyBusy) return;
    engine::RefPtr<engine::RefObject> keep(sender);
    bMinePanelOpen = false;
    if (engine::Node* panelNode = getChildByTag(kPanel)) ObjctMoveFinished2(panelNode);
    bChestOpened = false;
    records::Helper()->bPanelShown = false;
    // A null sender marks a call from code: the panel is removed and the flags are cleared, but
    // resuming the scene is left to the caller.
    if (!sender) return;
    if (panel::InLobby()) {
        if (Intro* lobby = panel::Lobby(this)) {
            lobby->GameResumeAll();
            lobby->ClearMemory();
        }
    } else {
        panel::battle::ResumeAll(this);
    }
}

void MainBtnLayer::ObjctMoveFinished2(engine::Node* node) {
    ButtonPanel::Drop(this, node, true);
}

void MainBtnLayer::StopSkillIncrease() {
    HeroSkillManager* skills = Skills();
    if (pSkillGauge) {
        // Ends both the blink and any scaling still under way, which would otherwise go on
        // changing the bar after the reset.
        pSkillGauge->stopAllActions();
        pSkillGauge->runAction(engine::TintTo::create(0, 255, 255, 255));
    }
    if (skills && !skills->bCommandOpen) skills->nSkillGauge = 0;
    if (pSkillGauge) pSkillGauge->setScaleX(0);
}

void MainBtnLayer::AfterSkill() {
    HeroSkillManager* skills = Skills();
    if (!skills) return;
    skills->bRecording = false;
    // Must be cleared before StopSkillIncrease, which leaves the count alone while bCommandOpen is
    // set. In the other order the bar would look empty while the count stayed full.
    skills->bCommandOpen = false;
    StopSkillIncrease();
    skills->bSkillRunning = false;
}

// Clears the same flags as AfterSkill but leaves the gauge as it is, and takes away the picture
// added by RunSkillAni.
void MainBtnLayer::AfterSkill2() {
    if (HeroSkillManager* skills = Skills()) {
        skills->bRecording = false;
        skills->bCommandOpen = false;
        skills->bSkillRunning = false;
    }
    removeChildByTag(kCastImage, true);
}

void MainBtnLayer::RefreshSkillBall(bool burst) {
    HeroSkillManager* skills = Skills();
    if (!pSkillBallBtn || !skills) return;
    // The slots are built afresh each time; without this removal, new ones would pile up on the
    // old.
    for (int tag : {kBallSlot1, kBallSlot2, kBallSlot3}) pSkillBallBtn->removeChildByTag(tag, true);
    const float Hh = H(pSkillBallBtn);
    float x = 1.5f;
    const int tags[] = {kBallSlot1, kBallSlot2, kBallSlot3};
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* slot = Commons::CreateSprite("Red_Bt_Empty.png");
        slot->setAnchorPoint({0, 0});
        slot->setPosition(x, Hh - H(slot) - 12);
        pSkillBallBtn->addChild(slot, 0, tags[i]);
        // Slots stand side by side with a gap of 2. With slots 30 wide, they start at 1.5, 33.5
        // and 65.5.
        x += W(slot) + 2;
        engine::Sprite* ball = Commons::CreateSprite(skills->GetSkillBallImg(i + 1));
        // The first slot is set apart from the others: its ball bobs instead of turning, and it
        // gets a burst when there is a skill to cast.
        if (i == 0) {
            if (!skills->IsEmptySkill()) Burst(slot, 0.35f, 0);
            ball->setAnchorPoint({0, 0});
            ball->setPosition(W(slot) / 2 - W(ball) / 2, H(slot) / 2 - H(ball) / 2 + 0.25f);
            ball->runAction(engine::RepeatForever::create(engine::Sequence::create(
                {engine::MoveBy::create(0.5f, {0, -0.5f}), engine::MoveBy::create(0.5f, {0, 0.5f})})));
        } else {
            // The anchor is in the middle so that the ball turns about its own centre.
            ball->setAnchorPoint({0.5f, 0.5f});
            ball->setPosition(W(slot) / 2, H(slot) / 2);
            ball->runAction(engine::RepeatForever::create(engine::RotateBy::create(10, 360)));
        }
        slot->addChild(ball);
    }
    if (burst) Burst(pSkillBallBtn, 0.8f, 0.7f);
}

// Refuses a cast while another runs, when no ball is held or when no enemy is there. The refusals
// come before UseSkill, so a refused tap costs no ball.
void MainBtnLayer::TryRunSkill(engine::RefObject* sender) {
    engine::RefPtr<engine::RefObject> keep(sender);
    HeroSkillManager* skills = Skills();
    if (!skills || skills->bSkillRunning) return;
    if (skills->IsEmptySkill()) {
        panel::battle::ShowPopup(this, panel::Text("judgment_no"));
        return;
    }
    if (!panel::battle::EnemiesHere(this)) {
        panel::battle::ShowPopup(this, panel::Text("no_zombie"));
        return;
    }
    // The id is kept in nCastSkill because RunSkillAni picks its picture from it. The balls are
    // redrawn after this call so that they show what is left.
    nCastSkill = skills->UseSkill();
    RefreshSkillBall(false);
    skills->bFullSkill = false;
    skills->bSkillRunning = true;
    RunSkillAni();
    // Half a second matches the picture's fade-in of 0.1 and rise of 0.4, so the call falls due as
    // the picture arrives.
    scheduleOnce(&MainBtnLayer::RunSkillReal, 0.5f);
}

void MainBtnLayer::RunSkillAni() {
    // Only one cast picture may stand under this tag, since AfterSkill2 removes it by tag.
    removeChildByTag(kCastImage, true);
    // File numbers run one ahead of the ids: id 0 loads Magic_Ball_1.png.
    engine::Sprite* img = Commons::CreateSprite("Magic_Ball_" + std::to_string(nCastSkill + 1) + ".png");
    img->setAnchorPoint({0, 0});
    img->setPosition(130, 99);
    img->setOpacity(0);
    addChild(img, 0, kCastImage);
    img->runAction(
        engine::Sequence::create({engine::FadeIn::create(0.1f), engine::MoveTo::create(0.4f, {171, 480}),
                                  engine::FadeOut::create(0.1f)}));
    // Ids up to 8 also get particles and a bobbing motion, which runs beside the sequence above.
    if (nCastSkill <= 8) {
        if (engine::ParticleSystem* p = engine::ParticleSystem::create("Phoenix.plist")) {
            p->setAnchorPoint({0, 0});
            p->setScale(0.2f);
            p->setPosition(W(img) / 2 - 0.2f * W(p) / 2, H(img) / 2 - 0.2f * H(p) / 2);
            p->setAutoRemoveOnFinish(true);
            img->addChild(p);
        }
        img->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::MoveBy::create(0.3f, {0, 10}), engine::MoveBy::create(0.3f, {0, -10})})));
    }
}

// The skill's effect: none.
void MainBtnLayer::RunSkillReal(float) {}
