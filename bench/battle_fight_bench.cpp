// The busiest fight frame: a floor battle with both heroes, fifteen enemies
// around the knight, a twelve-sprite magic cast over them that is cast again
// every 2 s, the knight's long attack every second, the exchanges of blows,
// damage numbers, coins and gems in flight and a kill every half second.
// The figure is the mean frame step over whole cast cycles. Target: under
// 0.17 ms per frame step in a Release build.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "BenchSupport.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Values.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/records/HeroData.h"
#include "state/rules/HeroManager.h"
#include "state/rules/StageManager.h"

namespace {

using benchsupport::SetStat;

constexpr float kFrame = 1.0f / 60;
constexpr int kEnemies = 15;
constexpr int kObjects = 12;
constexpr int kMeasuredFrames = 240;  // two cast cycles

struct Figure {
    double ms = -1;
    double nodes = 0;
    ~Figure() {
        if (ms >= 0)
            std::printf(
                "busiest fight frame (%d enemies, %d attack objects, %.0f nodes on the layer): %.4f ms per "
                "frame step (target < 0.17 ms)\n",
                kEnemies, kObjects, nodes, ms);
    }
} g_figure;

int g_nextId = 5000;

UndeadItem* AddEnemy(Game* game, float x, int hp) {
    auto* e = new UndeadItem();
    e->nID = ++g_nextId;
    e->strName = "Undead1_1_1";
    e->nType = UNDEAD_SMALL1 + (g_nextId % 3);
    e->nMaxHP = e->nHP = hp;
    e->nATK = 30;
    e->nCoinType = 5;
    e->nCoinCnt = 3;
    game->arUndead->addObject(e);
    e->release();
    engine::Sprite* s = Commons::CreateSprite(e->strName + "_01.png");
    s->setAnchorPoint(engine::Vec2(0, 0));
    s->setPosition(x, 328);
    engine::Sprite* back = Commons::CreateSprite("Hp_Bar.png");
    back->addChild(Commons::CreateSprite("Hp_Bar_Energy.png"), 0, kTagUndeadHpFill);
    s->addChild(back, 0, kTagUndeadHpBack);
    game->addChild(s, 5, e->nID + kTagUndeadBase);
    return e;
}

// A floor-12 battle with the heroes in place, the spawners stopped, the
// enemies and the cast on the field and the knight's long attack running.
Game* OpenFight() {
    engine::Director* d = engine::Director::getInstance();
    d->reset();
    engine::Random::seed(11);
    StageManager::CreateInstance()->pStageData->nNowB = 12;
    GameHelper* helper = records::Helper();
    helper->pGameHelperData->BATTLE_S_G = true;
    helper->pGameHelperData->bSound = false;
    SetStat(HERO_DATA_M_HP, 100000000);
    SetStat(HERO_DATA_MP, 100000);
    engine::Scene* scene = Game::CreateScene();
    d->runWithScene(scene);
    Game* game = benchsupport::GameOf(scene);
    if (!game) return nullptr;
    for (int i = 0; i < 3 * 60; ++i) d->step(kFrame);
    game->unschedule(&Game::MakeUndead);
    game->unschedule(&Game::GameControll);
    game->unschedule(&Game::MakePrevUndead);
    game->unschedule(&Game::MakeBigUndead);
    game->arUndead->removeAllObjects();
    for (int i = 0; i < kEnemies; ++i) AddEnemy(game, 60.0f + 16.0f * static_cast<float>(i), 1000000);
    for (int j = 0; j < kObjects; ++j) {
        engine::Sprite* comet = Commons::CreateSprite("comet1.png");
        comet->setAnchorPoint(engine::Vec2(0, 0));
        comet->setPosition(70.0f + 20.0f * static_cast<float>(j), 330);
        comet->setOpacity(0);
        game->addChild(comet, 6, kAttackMagic);
        game->arAttack->addObject(comet);
    }
    game->LongATKCallBack(nullptr);
    return game;
}

void BM_BusiestFightFrame(benchmark::State& state) {
    benchsupport::InMemoryGame();

    engine::Director* d = engine::Director::getInstance();
    double seconds = 0;
    double nodeSum = 0;
    long frames = 0;
    int left = 0;
    Game* game = nullptr;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            game = OpenFight();
            left = kMeasuredFrames;
            state.ResumeTiming();
        }
        if (!game) break;
        state.PauseTiming();
        // Every 2 s a new cast re-arms every enemy for the objects (as the
        // magic button does) and the knight attacks again; every half second
        // one enemy is killed and a new one walks in.
        const std::size_t n = game->arUndead->count();
        if (frames % 120 == 0) {
            for (std::size_t i = 0; i < n; ++i) game->arUndead->at<UndeadItem>(i)->bObjectReady = true;
        }
        if (frames % 60 == 0) {
            game->pLogic->bLongAtk = game->pLogic->bShortAtk = false;
            game->pLogic->fMP = 100000;
            game->LongATKCallBack(nullptr);
        }
        if (n > 0 && frames % 30 == 0) {
            game->arUndead->at<UndeadItem>(frames % n)->nHP = 0;
            AddEnemy(game, 60.0f + 16.0f * static_cast<float>(frames % kEnemies), 1000000);
        }
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        d->step(kFrame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        nodeSum += static_cast<double>(game->getChildrenCount());
        ++frames;
        --left;
    }
    if (frames > 0) {
        g_figure.ms = seconds * 1000 / static_cast<double>(frames);
        g_figure.nodes = nodeSum / static_cast<double>(frames);
        state.counters["frame_ms"] = g_figure.ms;
    }
    d->reset();
}
BENCHMARK(BM_BusiestFightFrame)->Unit(benchmark::kMicrosecond)->Iterations(2 * kMeasuredFrames);

}  // namespace
