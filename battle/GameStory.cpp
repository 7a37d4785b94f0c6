// Game: the big talk box, the speech balloons, the intro and ending scripts
// and the heroes' chatter.

#include "battle/BattleAccess.h"
#include "battle/BattleActions.h"
#include "battle/Game.h"
#include "battle/GameFight.h"
#include "battle/GameLogicManager.h"
#include "platform/core/Audio.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "state/GameHelper.h"
#include "state/records/KnightData.h"
#include "state/rules/KnightManager.h"

namespace {

// These values reach ShowBigTalk as talkType and pick the portrait of the speaker. PortraitOf
// tests 1 to 3 and gives the Dworf portrait to anything else, so a new speaker needs its own case
// there.
constexpr int kTalkBoy = 1, kTalkGirl = 2, kTalkBoss = 3, kTalkDworf = 4;

std::string PortraitOf(int talkType) {
    switch (talkType) {
        case kTalkBoy:
            return "Boy_Front.png";
        case kTalkGirl:
            return "Girl_Front.png";
        case kTalkBoss:
            return "Boss_Front.png";
        default:
            return "Dworf_Front.png";
    }
}

// Decides the balloon font size of the heroes' chatter: 9 for Korean, 8 for other languages. Both
// spellings of the language code must be tested because the comparison is exact.
bool Korean() {
    const std::string lang = Commons::GetLanguage();
    return lang == "ko" || lang == "ko-KR";
}

// A balloon over a sprite: fade in after the delay, hold, fade out, removed.
void Balloon(engine::Node* sprite, const char* image, float hold, const std::string& text, int size,
             float delay) {
    // A missing speaker simply gets no balloon, so callers may pass a child that has already left
    // the battle.
    if (!sprite) return;
    engine::Sprite* balloon = Commons::CreateSprite(image);
    balloon->setAnchorPoint(engine::Vec2(0, 0));
    // The position is in the sprite's own space: centred across it, with the balloon's bottom edge
    // on the sprite's top. A sprite 60 wide with a balloon 100 wide gives x = 30 - 50 = -20. As a
    // child, the balloon follows the sprite when it moves.
    balloon->setPosition(sprite->getContentSize().width / 2 - balloon->getContentSize().width / 2,
                         sprite->getContentSize().height);
    sprite->addChild(balloon, 5);
    engine::LabelTTF* label =
        Commons::CreateTextLabel(text, Commons::GetFontName(), static_cast<float>(size));
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setColor(engine::Color3B(0, 0, 0));
    label->setPosition(balloon->getContentSize().width / 2 - label->getContentSize().width / 2,
                       balloon->getContentSize().height / 2 - label->getContentSize().height / 2 + 5);
    balloon->addChild(label, 0);
    // Both nodes start invisible and run their own fades, so a change of timing has to be made in
    // both sequences.
    balloon->setOpacity(0);
    label->setOpacity(0);
    // With no delay and a hold of 1.0 the balloon lives 0.4 + 1.0 + 0.4 = 1.8 seconds. RemoveSelf
    // takes the label away with it, so the label's sequence needs no removal step and may end 0.1
    // seconds earlier.
    balloon->runAction(engine::Sequence::create(
        {engine::DelayTime::create(delay), engine::FadeIn::create(0.4f), engine::DelayTime::create(hold),
         engine::FadeOut::create(0.4f), engine::RemoveSelf::create()}));
    label->runAction(
        engine::Sequence::create({engine::DelayTime::create(delay), engine::FadeIn::create(0.4f),
                                  engine::DelayTime::create(hold), engine::FadeOut::create(0.3f)}));
}

// The long-attack frames of a knight form for the staged clash.
std::vector<std::string> ClashFrames(int form) {
    std::vector<int> n;
    switch (form) {
        case 1:
            n = {1, 3};
            break;
        case 2:
        case 4:
        case 5:
            n = {1, 2, 3};
            break;
        case 3:
            n = {1, 2, 3, 4};
            break;
        case 6:
        case 7:
        case 8:
            n = {1, 2};
            break;
        default:
            // The form is reset as well as the frame list because it goes into the file name: form
            // 12 yields F1_man_longatk_1.png and F1_man_longatk_2.png.
            form = 1;
            n = {1, 2};
            break;
    }
    std::vector<std::string> out;
    for (int i : n)
        out.push_back("F" + Commons::IntToString(form) + "_man_longatk_" + Commons::IntToString(i) + ".png");
    return out;
}

void Face(engine::Node* knight, bool left) {
    if (knight) knight->setFlipX(left);
}

// Returns the burst without adding it to the scene, or null when none was made. The caller must
// check it and add it as a child.
engine::ParticleSystem* GroundBurst(engine::Node* on) {
    engine::ParticleSystem* burst = fight::Burst("GroundBoiling.plist", 0.8f, 1.0f);
    if (burst && on) fight::CentreOn(burst, fight::Centre(on));
    return burst;
}

}  // namespace

void Game::ShowBigTalk(const std::string& text, int talkType) {
    // While this flag is set the script checks return at once, so the script waits on the current
    // line until CloseBigTalk clears it.
    bBigTalk = true;
    engine::Sprite* blocker = Commons::CreateSprite("BlankBtn.png");
    blocker->setAnchorPoint(engine::Vec2(0, 0));
    blocker->setPosition(0, 0);
    // The box, portrait, text and button all hang below this one tagged node, so CloseBigTalk can
    // remove the whole dialogue with a single call.
    addChild(blocker, 11, kTagTalkBlocker);

    engine::Sprite* box = Commons::CreateSprite("Word_Big.png");
    box->setAnchorPoint(engine::Vec2(0, 0));
    box->setPosition(blocker->getContentSize().width / 2 - box->getContentSize().width / 2, 400);
    blocker->addChild(box, 5);

    engine::Sprite* portrait = Commons::CreateSprite(PortraitOf(talkType));
    portrait->setAnchorPoint(engine::Vec2(0, 0));
    portrait->setPosition(13, 118);
    box->addChild(portrait, 5);

    engine::LabelTTF* label =
        Commons::CreateTextLabel(text, Commons::GetFontName(), 15, engine::Size(256, 93),
                                 engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setColor(engine::Color3B(0, 0, 0));
    label->setPosition(61, 68);
    box->addChild(label, 0);

    engine::MenuItemImage* next = Commons::CreateImageMenuItem(
        "Word_Nextbt.png", "Word_Nextbt_t.png", [this](engine::RefObject* s) { CloseBigTalk(s); });
    next->setAnchorPoint(engine::Vec2(0, 0));
    next->setPosition(245, 18);
    engine::Menu* menu = engine::Menu::create({next});
    menu->setPosition(0, 0);
    box->addChild(menu, 6);
    // The button blinks once a second: 0.1 out, 0.1 in, 0.8 at rest.
    next->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeOut::create(0.1f), engine::FadeIn::create(0.1f), engine::DelayTime::create(0.8f)})));
}

// Ends the current line and moves the script on by one step. The running check, BattleStoryCheck
// or BattleEndStoryCheck, sees the cleared flag at its next tick, at most about 0.1 seconds later,
// and plays the new step.
void Game::CloseBigTalk(engine::RefObject*) {
    bBigTalk = false;
    if (battle::SoundOn()) engine::AudioEngine::instance().playEffect("btn2.mp3");
    removeChildByTag(kTagTalkBlocker);
    nStoryStep += 1;
}

void Game::ShowSmallTalk(engine::Node* sprite, const std::string& text, int fontSize, float delay) {
    Balloon(sprite, "Word_Short.png", 1.0f, text, fontSize, delay);
}

void Game::ShowMiddleTalk(engine::Node* sprite, const std::string& text, int fontSize, float delay) {
    Balloon(sprite, "Word_middle.png", 1.2f, text, fontSize, delay);
}

void Game::NormalWomanTalk(float) {
    if (bBattleOver || !pWizard) return;
    const std::string key = "woman_normal" + Commons::IntToString(Commons::GetRandom(false, 5));
    ShowMiddleTalk(pWizard, Commons::GetStringFromKey(key, "!!"), Korean() ? 9 : 8, 0);
}

void Game::NormalManTalk(float) {
    if (bBattleOver || !pKnight) return;
    const std::string key = "man_normal" + Commons::IntToString(Commons::GetRandom(false, 5));
    ShowMiddleTalk(pKnight, Commons::GetStringFromKey(key, "!!"), Korean() ? 9 : 8, 0);
}

// --- the intro script ---

void Game::BattleStory1(float) {
    // The intro and the ending share nStoryStep, so it must be back at 0 before the polling starts
    // or the script would begin in the middle.
    nStoryStep = 0;
    StopBg(nullptr);
    schedule(&Game::BattleStoryCheck, 0.1f);
}

// A script driven by polling. A step that opens a talk box sets bBigTalk, which blocks the
// following ticks; closing the box raises nStoryStep, so each line is shown once and the player
// sets the pace.
void Game::BattleStoryCheck(float) {
    if (bBigTalk) return;
    // The key is also handed over as the second argument, and who selects the portrait.
    auto line = [this](const char* key, int who) { ShowBigTalk(Commons::GetStringFromKey(key, key), who); };
    switch (nStoryStep) {
        case 0:
            line("talk1_0", kTalkBoss);
            break;
        case 1:
            line("talk1_1", kTalkBoy);
            break;
        case 2:
            line("talk1_2", kTalkGirl);
            break;
        case 3:
            line("talk1_3", kTalkBoy);
            // The knight stays turned towards the girl through the next line; step 5 turns him
            // back to the boss.
            Face(pKnight, true);
            break;
        case 4:
            line("talk1_4", kTalkGirl);
            break;
        case 5:
            Face(pKnight, false);
            line("talk1_5", kTalkBoss);
            break;
        case 6:
            // This step opens no box, so nothing would block the next tick and the clash would
            // start again every 0.1 seconds. Polling stops here, and BattleStory3 moves to step 7
            // and starts it again.
            unschedule(&Game::BattleStoryCheck);
            BattleStory2();
            break;
        case 7:
            line("talk1_6", kTalkBoss);
            break;
        case 8:
            line("talk1_7", kTalkBoy);
            Face(pKnight, true);
            break;
        case 9:
            line("talk1_8", kTalkGirl);
            break;
        case 10:
            line("talk1_9", kTalkBoss);
            Face(pKnight, false);
            break;
        case 11:
            line("talk1_10", kTalkBoss);
            break;
        case 12:
            line("talk1_11", kTalkGirl);
            // The boss vanishes while this line is still on the screen, because the box does not
            // stop the scene behind it.
            DisapearBoss();
            break;
        case 13:
            line("talk1_12", kTalkBoy);
            Face(pKnight, true);
            break;
        // Reached at step 14, after the last line is closed. It records the intro as played, stops
        // the polling and hands over to the normal battle: pause off, schedulers and music on.
        default: {
            records::HelperData()->BATTLE_S_G = true;
            unschedule(&Game::BattleStoryCheck);
            Face(pKnight, false);
            bPause = false;
            SetScheduler();
            StartBg(nullptr);
            for (engine::MenuItem* b : {pShortAtkBtn, pLongAtkBtn, pHealBtn, pMagicBtn}) {
                // The covers run for the same 2 seconds after which EnableBtn is called; change
                // both times together.
                if (b) MakeCoolTimeCover(b, 2.0f);
            }
            scheduleOnce(&Game::EnableBtn, 2.0f);
            scheduleOnce(&Game::firstBtnGuide, 0.5f);
            FieldGuide(true, true, Commons::GetStringFromKey("first_field_guide0", "first_field_guide0"), 2);
            break;
        }
    }
}

// Plays the staged clash as parallel timed sequences and leaves the script to BattleStory3 after
// 1.4 seconds. The longest one, the girl's, takes 0.3 + 4 x 0.2 + 0.2 = 1.3 seconds, so it is over
// before BattleStory3 stops her actions.
void Game::BattleStory2() {
    engine::Node* girl = getChildByTag(kTagIntroBoss);
    if (girl) {
        girl->stopAllActions();
        girl->runAction(engine::RepeatForever::create(
            battle::Frames({"BlackGirl_Attack_01.png", "BlackGirl_Attack_02.png"}, 0.1f)));
    }
    if (pKnight) {
        pKnight->stopAllActions();
        KnightManager* knights = KnightManager::CreateInstance();
        const int form = knights->pKnightData ? knights->pKnightData->nSelectKnight : 1;
        pKnight->runAction(engine::RepeatForever::create(battle::Frames(ClashFrames(form), 0.1f)));
        if (engine::ParticleSystem* burst = GroundBurst(pKnight)) addChild(burst, 3);
    }
    if (girl && pKnight) {
        // The girl stops at the knight's right edge: with him at x 100 and 60 wide, she meets him
        // at 160.
        const engine::Vec2 meet(pKnight->getPositionX() + pKnight->getContentSize().width,
                                pKnight->getPositionY());
        if (engine::ParticleSystem* burst = GroundBurst(girl)) {
            burst->setEndColor(engine::Color4F{1, 0, 0, 1});
            addChild(burst, 3);
            // The burst gets the same 0.3 second move as the girl, so the two arrive together.
            burst->runAction(engine::MoveTo::create(0.3f, meet));
        }
        // The four shakes leave her 10 higher than the meeting point, but the last move has an
        // absolute target and cancels that. A girl 80 wide ends at x = 394 - 80 - 50 = 264.
        girl->runAction(engine::Sequence::create(
            {engine::MoveTo::create(0.3f, meet), engine::MoveBy::create(0.2f, engine::Vec2(20, 5)),
             engine::MoveBy::create(0.2f, engine::Vec2(-20, -5)),
             engine::MoveBy::create(0.2f, engine::Vec2(20, 5)),
             engine::MoveBy::create(0.2f, engine::Vec2(-20, 5)),
             engine::MoveTo::create(0.2f, engine::Vec2(394 - girl->getContentSize().width - 50, 328))}));
    }
    if (pKnight) {
        // He waits 0.3 seconds for the girl to arrive. His four moves add up to zero, so he ends
        // where he stood.
        pKnight->runAction(engine::Sequence::create({engine::DelayTime::create(0.3f),
                                                     engine::MoveBy::create(0.2f, engine::Vec2(-20, 5)),
                                                     engine::MoveBy::create(0.2f, engine::Vec2(20, -5)),
                                                     engine::MoveBy::create(0.2f, engine::Vec2(-20, 5)),
                                                     engine::MoveBy::create(0.2f, engine::Vec2(20, -5))}));
    }
    if (pFlash) {
        // The first flash starts at 0.35 seconds, just after the meeting. Three flashes with two
        // gaps end at 0.35 + 0.6 + 0.3 = 1.25 seconds.
        std::vector<engine::FiniteTimeAction*> flash = {engine::DelayTime::create(0.35f)};
        for (int i = 0; i < 3; ++i) {
            if (i > 0) flash.push_back(engine::DelayTime::create(0.15f));
            flash.push_back(engine::FadeIn::create(0.1f));
            flash.push_back(engine::FadeOut::create(0.1f));
        }
        pFlash->runAction(engine::Sequence::create(flash));
    }
    scheduleOnce(&Game::BattleStory3, 1.4f);
}

void Game::BattleStory3(float) {
    if (pKnight) HeroWalk();
    if (engine::Node* girl = getChildByTag(kTagIntroBoss)) {
        girl->stopAllActions();
        girl->runAction(battle::LoopFrames(
            {"BlackGirl_01.png", "BlackGirl_02.png", "BlackGirl_03.png", "BlackGirl_02.png"}, 0.2f));
    }
    // No talk box was closed during the clash, so the step is raised here, from 6 to 7. Without it
    // the polling would enter step 6 again and repeat the clash.
    nStoryStep += 1;
    schedule(&Game::BattleStoryCheck, 0.1f);
}

void Game::DisapearBoss() {
    engine::Node* girl = getChildByTag(kTagIntroBoss);
    if (!girl) return;
    if (engine::ParticleSystem* burst = fight::Burst("Flower.plist", 2.0f, 2.0f)) {
        burst->setScale(1.5f);
        fight::CentreOn(burst, fight::Centre(girl), 1.5f);
        // The burst is placed from the girl's centre while she still exists and is added to the
        // game, not to her, so it goes on after her removal.
        addChild(burst, 4);
    }
    girl->removeFromParentAndCleanup(true);
}

// --- the ending script ---

void Game::BattleEndStory1(float) {
    nStoryStep = 0;
    StopBg(nullptr);
    schedule(&Game::BattleEndStoryCheck, 0.1f);
}

void Game::BattleEndStoryCheck(float) {
    // The same rule as in the intro: the script rests until the open line is closed.
    if (bBigTalk) return;
    auto line = [this](const char* key, int who) { ShowBigTalk(Commons::GetStringFromKey(key, key), who); };
    switch (nStoryStep) {
        case 0:
            line("talk2_0", kTalkDworf);
            break;
        case 1:
            line("talk2_1", kTalkBoy);
            break;
        case 2:
            line("talk2_2", kTalkDworf);
            break;
        case 3:
            line("talk2_3", kTalkGirl);
            break;
        case 4:
            line("talk2_4", kTalkDworf);
            break;
        case 5:
            line("talk2_5", kTalkBoy);
            break;
        // Reached at step 6, after the closing line. Polling must stop here, or the guide would be
        // opened again at each tick.
        default:
            unschedule(&Game::BattleEndStoryCheck);
            bEndStoryDone = true;
            FieldGuide(true, true, Commons::GetStringFromKey("first_field_guide8", "first_field_guide8"), 4);
            break;
    }
}

void Game::BattleEndStory2(float) {
    // The clear mark is set before leaving for the main screen.
    records::HelperData()->CLEAR_G = true;
    GoBackMain(nullptr);
}

// --- operations that no flow of the game invokes ---

void Game::TalkNormal() {
    ShowTalk(Commons::GetStringFromKey("talk" + Commons::IntToString(Commons::GetRandom(false, 6)), "!!"));
}

void Game::ShowTalk(const std::string&) {}

void Game::CloseTalk() {
    removeChildByTag(50);
}
