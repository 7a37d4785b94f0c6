#include "battle/Game.h"

#include "battle/GameLogicManager.h"
#include "platform/core/Values.h"
#include "platform/scene/Touch.h"

engine::Scene* Game::CreateScene() {
    engine::Scene* scene = engine::Scene::create();
    Game* layer = new Game();
    if (layer->SetUpBattle()) {
        scene->addChild(layer);
        layer->release();
    } else {
        layer->release();
    }
    return scene;
}

Game::~Game() {
    if (arUndead) arUndead->release();
    if (arAttack) arAttack->release();
    if (arBgTiles) arBgTiles->release();
}

bool Game::SetUpBattle() {
    if (!engine::Layer::init()) return false;
    pLogic = GameLogicManager::CreateInstance();
    arUndead = engine::ObjectArray::create();
    arUndead->retain();
    arAttack = engine::ObjectArray::create();
    arAttack->retain();
    arBgTiles = engine::ObjectArray::create();
    arBgTiles->retain();
    return true;
}

void Game::LeaveBattle() { engine::Layer::onExit(); }

void Game::onExit() { LeaveBattle(); }

void Game::OnTouchesBegan(const std::vector<engine::Touch*>&) { GodAttack(); }

void Game::OnTouchesMoved(const std::vector<engine::Touch*>&) { GodAttack(); }

void Game::OnTouchesEnded(const std::vector<engine::Touch*>&) {}

void Game::RegisterTouchHandling() { engine::Layer::registerWithTouchDispatcher(); }

void Game::ResetEventFlags() {}
