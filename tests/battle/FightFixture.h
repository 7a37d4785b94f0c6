#pragma once
// Fixture of the fight tests (heroes, HP and MP, buttons, the frame step): a
// launched game state on the in-memory store with the fake host, a running
// battle layer whose own timers are stopped (tests step the frame step
// themselves), fixed hero stats, enemies placed by hand and a scripted
// random source.

#include <deque>
#include <string>
#include <vector>

#include "battle/Game.h"
#include "battle/GameFight.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "platform/core/Audio.h"
#include "platform/core/FileUtils.h"
#include "platform/core/Values.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/Commons.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/KnightData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"
#include "support/GameFixture.h"

class FightFixture : public testsupport::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameApp::InitMangerAll();
        for (const char* m : {"SubmitEvent", "AchievementsClear", "RecordScore"})
            host().setAnswer(m, std::string());
        Stat(HERO_DATA_M_HP, 500);
        Stat(HERO_DATA_MP, 100);
        Stat(HERO_DATA_M_ATK, 10);
        Stat(HERO_DATA_M_DEF, 2);
        Stat(HERO_DATA_W_ATK, 7);
        Stat(HERO_DATA_W_HEAL, 9);
        Energy()->bIapDouble = false;
        Stage()->bBuffB = false;
        records::Helper()->bVideoBoost = false;
        Helper()->BATTLE_S_G = true;
        records::Helper()->bMiniMan = records::Helper()->bMiniWoMan = false;
        Helper()->bSound = true;
        Stage()->nNowB = 12;
        Knight()->nSelectKnight = 1;
        Wizard()->nSelectMagic = 1;
        fight::SetRandomSource({});
    }

    void TearDown() override {
        fight::SetRandomSource({});
        game = nullptr;
        GameFixture::TearDown();
    }

    static void Stat(HERO_DATA_TYPE t, int v) { HeroManager::CreateInstance()->GetHeroDataItem(t)->Data = v; }
    static GameHelperData* Helper() { return records::HelperData(); }
    static EnergyData* Energy() { return EnergyManager::CreateInstance()->pEnergyData; }
    static StageData* Stage() { return StageManager::CreateInstance()->pStageData; }
    static KnightData* Knight() { return KnightManager::CreateInstance()->pKnightData; }
    static WizardData* Wizard() { return WizardManager::CreateInstance()->pWizardData; }
    static GameLogicManager* Logic() { return GameLogicManager::CreateInstance(); }

    // A running battle layer. With quiet, the layer's timers are stopped and
    // the battle state reset, so only what a test starts runs.
    Game* StartBattle(bool quiet = true) {
        engine::Scene* scene = Game::CreateScene();
        engine::Director::getInstance()->runWithScene(scene);
        game = dynamic_cast<Game*>(scene->getChildren().at(0));
        if (!game->pShortAtkBtn) game->CreateBattleBtn();
        if (!game->getChildByTag(kTagHpGroup)) {
            Logic()->fHP = 500;
            Logic()->fMP = 100;
            game->MakeHPMP();
        }
        if (!game->pKnight && !game->pWizard) game->MakeHero();
        if (quiet) {
            game->unscheduleAllSelectors();
            game->bPause = false;
            for (engine::MenuItem* b : Buttons()) {
                b->setEnabled(true);
                while (engine::Node* cover = ChildShowing(b, "CooTime_Cover.png")) cover->removeFromParent();
            }
            GameLogicManager* l = Logic();
            l->fHP = 500;
            l->fMP = 100;
            l->bShortAtk = l->bLongAtk = l->bHealing = l->bMagicAtk = false;
            l->fSpeed = 1.0f;
            l->nKill = 0;
            l->nMiniScore = 0;
            l->bLeftKick = l->bRightKick = l->bLeftHit = l->bRightHit = false;
            game->arUndead->removeAllObjects();
            game->arAttack->removeAllObjects();
            // Heroes stand still at their places.
            if (game->pKnight) {
                game->pKnight->stopAllActions();
                game->pKnight->setPosition(90, 328);
                game->pKnight->setOpacity(255);
            }
            if (game->pWizard) {
                game->pWizard->stopAllActions();
                game->pWizard->setPosition(15, 328);
                game->pWizard->setOpacity(255);
            }
        }
        return game;
    }

    std::vector<engine::MenuItem*> Buttons() const {
        return {game->pShortAtkBtn, game->pLongAtkBtn, game->pHealBtn, game->pMagicBtn};
    }

    // A tap on the centre of a node, through the touch dispatcher.
    static void Tap(engine::Node* node) {
        const engine::Size& s = node->getContentSize();
        const engine::Vec2 c = node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        engine::Director::getInstance()->getTouchDispatcher()->tap(c);
    }

    // An enemy record with its sprite (HP bar children included) at x.
    UndeadItem* AddEnemy(int type, int hp, int atk, float x, bool boss = false) {
        auto* e = new UndeadItem();
        e->nID = ++nextId_;
        e->strName = type >= UNDEAD_BIG ? "Big_Undead1_1_1" : "Undead1_1_1";
        e->nType = type;
        e->nMaxHP = e->nHP = hp;
        e->nATK = atk;
        e->nCoinType = 5;
        e->nCoinCnt = 2;
        e->bStageBoss = boss;
        game->arUndead->addObject(e);
        e->release();
        engine::Sprite* s = Commons::CreateSprite(e->strName + "_01.png");
        s->setAnchorPoint(engine::Vec2(0, 0));
        s->setPosition(x, 328);
        engine::Sprite* back = Commons::CreateSprite("blank.png");
        engine::Sprite* fill = Commons::CreateSprite("blank.png");
        back->addChild(fill, 0, kTagUndeadHpFill);
        s->addChild(back, 0, kTagUndeadHpBack);
        game->addChild(s, 5, e->nID + kTagUndeadBase);
        return e;
    }

    engine::Sprite* SpriteOf(const UndeadItem* e) const {
        return game->getChildByTag<engine::Sprite>(e->nID + kTagUndeadBase);
    }

    // An attack object of the tag over a point.
    engine::Sprite* AddObject(int tag, float x, float y = 328) {
        engine::Sprite* o = Commons::CreateSprite("blank.png");
        o->setAnchorPoint(engine::Vec2(0, 0));
        o->setPosition(x, y);
        game->addChild(o, 6, tag);
        game->arAttack->addObject(o);
        return o;
    }

    // Scripted draws: each draw takes the next value (clamped into its
    // range); once the script is used up every draw gives its low end.
    void Script(std::vector<int> values) {
        script_ = std::deque<int>(values.begin(), values.end());
        fight::SetRandomSource([this](bool zeroBased, int) {
            if (script_.empty()) return zeroBased ? 0 : 1;
            const int v = script_.front();
            script_.pop_front();
            return v;
        });
    }
    std::size_t DrawsLeft() const { return script_.size(); }

    // Texts of the labels under a node (depth first).
    static std::vector<std::string> Labels(const engine::Node* node) {
        std::vector<std::string> out;
        for (engine::Node* c : node->getChildren()) {
            // Speech balloons (chatter) are not numbers.
            const std::string image = c->describeContent();
            if (image == "Word_middle.png" || image == "Word_Short.png") continue;
            if (auto* l = dynamic_cast<engine::LabelTTF*>(c)) out.push_back(l->getString());
            for (auto& t : Labels(c)) out.push_back(t);
        }
        return out;
    }

    static engine::Node* ChildShowing(const engine::Node* parent, const std::string& image) {
        for (engine::Node* c : parent->getChildren())
            if (c->describeContent() == image) return c;
        return nullptr;
    }

    // Direct children showing the image.
    static int CountImage(const engine::Node* parent, const std::string& image) {
        int n = 0;
        for (engine::Node* c : parent->getChildren())
            if (c->describeContent() == image) ++n;
        return n;
    }

    int HostCalls(const std::string& name, const std::string& arg) {
        int n = 0;
        for (const auto& c : host().calls())
            if (c.name == name && !c.args.empty() && c.args[0] == arg) ++n;
        return n;
    }

    Game* game = nullptr;

  private:
    int nextId_ = 0;
    std::deque<int> script_;
};
