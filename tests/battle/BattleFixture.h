#pragma once
// Fixture of the battle tests: the shared store fixture (fake host,
// in-memory settings store, fixed clock), the build's resources, every
// manager set up as at launch and a seeded random source. OpenBattle puts a
// battle scene on floor N on the director; StepFrames and StepSeconds advance it
// frame by frame; Tap sends a whole tap through the touch dispatcher.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "platform/core/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/core/Values.h"
#include "platform/scene/Director.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/Records.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroSkillManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "support/GameFixture.h"

namespace battletest {

class BattleFixture : public testsupport::GameFixture {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Random::seed(12345);
        GameApp::InitMangerAll();
        GameHelper* helper = records::Helper();
        helper->bMiniMan = helper->bMiniWoMan = false;
        helper->pTopLayer = nullptr;
        helper->pStoryLayer = nullptr;
        helper->pMainBtnLayer = nullptr;
        // Every story step done: the battle starts its timers at once.
        HelperData()->BATTLE_S_G = true;
        engine::AudioEngine::instance().clearCalls();
        engine::LogCapture::instance().clear();
        host().clearCalls();
    }

    static StageData* Stage() { return StageManager::CreateInstance()->pStageData; }
    static EnergyData* Energy() { return EnergyManager::CreateInstance()->pEnergyData; }
    static GameHelper* Helper() { return records::Helper(); }
    static GameHelperData* HelperData() { return records::HelperData(); }
    static GameLogicManager* Logic() { return GameLogicManager::CreateInstance(); }

    // Runs a new battle scene on the floor; the game layer, or nullptr when
    // the scene has none.
    Game* OpenBattle(int floor) {
        Stage()->nNowB = floor;
        engine::Scene* scene = Game::CreateScene();
        if (!scene) return nullptr;
        engine::Director* director = engine::Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        director->step(0);
        return RunningGame();
    }

    // The battle layer of the running scene, if any.
    static Game* RunningGame() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* game = dynamic_cast<Game*>(child)) return game;
        }
        return nullptr;
    }

    static void Tap(float x, float y) {
        engine::Director::getInstance()->getTouchDispatcher()->tap(engine::Vec2(x, y));
    }

    // The host answers every text request with its default (lines show
    // their keys) and records void calls to these methods.
    void EchoTexts(const std::vector<std::string>& voidMethods = {}) {
        EchoHostTexts();
        for (const auto& m : voidMethods) host().setAnswer(m, "");
    }

    // The running scene holds the lobby layer.
    static bool LobbyRunning() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return false;
        for (engine::Node* child : scene->getChildren()) {
            if (std::string(child->kindName()) == "Intro") return true;
        }
        return false;
    }

    // A stage boss record of the kind, with its sprite on the layer at x.
    static UndeadItem* AddBoss(Game* game, int kind, float x = 250) {
        UndeadItem* boss = Logic()->GetUndead(kind, true);
        engine::Sprite* sprite = engine::Sprite::create("blank.png");
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        sprite->setPosition(x, 328);
        game->addChild(sprite, 4, boss->nID + kTagUndeadBase);
        game->arUndead->addObject(boss);
        return boss;
    }

    // The enemy records of the battle, in list order.
    static std::vector<UndeadItem*> Enemies(Game* game) {
        std::vector<UndeadItem*> out;
        if (!game || !game->arUndead) return out;
        for (std::size_t i = 0; i < game->arUndead->count(); ++i) {
            if (auto* item = game->arUndead->at<UndeadItem>(i)) out.push_back(item);
        }
        return out;
    }
    // The sprite of an enemy record.
    static engine::Node* SpriteOf(Game* game, const UndeadItem* item) {
        return game->getChildByTag(item->nID + kTagUndeadBase);
    }
};

}  // namespace battletest
