#pragma once
// A small battle for the event tests: the managers on an in-memory store, a
// battle layer running in the director, enemies placed by hand, a seeded
// random source, and helpers to step battle time and to find nodes.

#include <string>
#include <vector>

#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "platform/core/Clock.h"
#include "platform/core/Values.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Sprite.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/GameStateFixture.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/WizardData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/WizardManager.h"

class EventFixture : public GameStateFixture {
  protected:
    void SetUp() override {
        GameStateFixture::SetUp();
        engine::Random::seed(1234);
        GameApp::InitMangerAll();
        helper()->bSound = true;
        helper()->MPotal = 20;  // past the first portal's guide
        engine::Scene* scene = Game::CreateScene();
        engine::Director::getInstance()->runWithScene(scene);
        ASSERT_FALSE(scene->getChildren().empty());
        game = dynamic_cast<Game*>(scene->getChildren().front());
        ASSERT_NE(game, nullptr);
        StepSeconds(0);
    }

    static GameHelperData* helper() { return records::HelperData(); }
    static EnergyData* energy() { return EnergyManager::CreateInstance()->pEnergyData; }
    static WizardData* wizard() { return WizardManager::CreateInstance()->pWizardData; }

    // Steps the director in 1/60 s frames for the given seconds.
    void StepSeconds(float seconds) {
        auto* d = engine::Director::getInstance();
        // The player taps a pausing guide banner away at once.
        if (game && game->getChildByTag(kTagGuideCatcher))
            d->getTouchDispatcher()->tap(engine::Vec2(197, 500));
        d->step(0);
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) d->step(1.0f / 60);
    }

    // An enemy of the kind at x, with its sprite (tag id + 100) on the layer,
    // walking left inside a speed action tagged 40.
    UndeadItem* AddEnemy(int kind, float x, int hp = 100, float y = 328) {
        auto* u = new UndeadItem();
        u->nID = nextId++;
        u->nType = kind;
        u->nMaxHP = u->nHP = hp;
        u->strName = "Undead1_1_1";
        game->arUndead->addObject(u);
        u->release();
        engine::Sprite* s = engine::Sprite::create("Undead1_1_1_01.png");
        if (!s) s = engine::Sprite::create("blank.png");
        s->setAnchorPoint(engine::Vec2(0, 0));
        s->setPosition(engine::Vec2(x, y));
        game->addChild(s, 4, u->nID + 100);
        auto* walk =
            engine::Speed::create(engine::MoveBy::create(40, engine::Vec2(-800, 0)), game->pLogic->fSpeed);
        walk->setTag(SpeedActionTag);
        s->runAction(walk);
        return u;
    }
    engine::Sprite* SpriteOf(UndeadItem* u) const {
        return dynamic_cast<engine::Sprite*>(game->getChildByTag(u->nID + 100));
    }

    // Image names of the attack objects, in list order.
    std::vector<std::string> AttackImages() const {
        std::vector<std::string> out;
        for (engine::RefObject* o : game->arAttack->items())
            if (auto* s = dynamic_cast<engine::Sprite*>(o)) out.push_back(s->getImageName());
        return out;
    }
    // Children of the layer with this tag.
    int CountTag(int tag) const {
        int n = 0;
        for (engine::Node* c : game->getChildren()) n += c->getTag() == tag ? 1 : 0;
        return n;
    }
    int CountImage(const std::string& image) const {
        int n = 0;
        for (engine::Node* c : game->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c)) n += s->getImageName() == image ? 1 : 0;
        return n;
    }

    Game* game = nullptr;
    int nextId = 1;
};
