// One full 788 x 1400 frame (394 x 700 points at content scale 2.0) drawn by
// the software renderer: 300 sprites and 30 labels, and the busiest battle
// (floor 200, 60 and more enemies), each on one thread and on all.
// Target: the busy battle <= 2 ms on one thread, <= 1 ms on all threads.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BusyBattle.h"
#include "platform/core/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Renderer.h"
#include "platform/visuals/Resources.h"
#include "platform/visuals/Sprite.h"

using namespace engine;

namespace {

Scene* BuildScene() {
    Director* d = Director::getInstance();
    d->reset();
    d->setContentScaleFactor(2.0f);
    UseDefaultResources();
    Scene* scene = Scene::create();
    scene->retain();
    const std::vector<std::string> images = {
        "Undead1_1_1_01.png", "Undead3_2_1_02.png",    "Big_Undead2_1_1_01.png",
        "F1_man_walk_1.png",  "F2_woman_walk_2.png",   "Pink_Btn.png",
        "Gold.png",           "coin_100.png",          "Diamond.png",
        "block.png",          "Attack1_Bt.png",        "FireBall1.png",
        "comet1.png",         "Large_Undead1_1_01.png"};
    Sprite* bg = Sprite::create("Logo_Bg.png");
    if (bg) {
        bg->setAnchorPoint(Vec2(0, 0));
        scene->addChild(bg);
    }
    unsigned seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    for (int i = 0; i < 299; ++i) {
        Sprite* s = Sprite::create(images[static_cast<std::size_t>(i) % images.size()]);
        if (!s) continue;
        s->setPosition(Vec2(static_cast<float>(next(394)), static_cast<float>(next(700))));
        if (i % 7 == 0) s->setRotation(static_cast<float>(next(360)));
        if (i % 5 == 0) s->setScale(0.5f + next(10) / 10.0f);
        if (i % 3 == 0) s->setOpacity(static_cast<std::uint8_t>(100 + next(155)));
        s->setFlipX(i % 2 == 0);
        scene->addChild(s, i % 4);
    }
    for (int i = 0; i < 30; ++i) {
        LabelTTF* l = LabelTTF::create("Floor " + std::to_string(i * 37) + " gold 12,345", "Thonburi",
                                       static_cast<float>(12 + i % 10));
        l->setPosition(Vec2(static_cast<float>(60 + next(280)), static_cast<float>(20 + next(660))));
        if (i % 2) l->enableStroke(Color3B::Black(), 1.5f);
        scene->addChild(l, 5);
    }
    return scene;
}

// Clears and renders the whole frame of SCENE once an iteration, on the
// benchmark's number of threads; gives the frame's size ("WxH").
std::string RenderFrames(benchmark::State& state, Scene* scene) {
    SoftwareRenderer r = SoftwareRenderer::ForDirector();
    r.setThreadCount(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        r.clear(Color4B(0, 0, 0, 255));
        r.render(scene);
        benchmark::DoNotOptimize(r.image().rgba.data());
    }
    return std::to_string(r.width()) + "x" + std::to_string(r.height());
}

void BM_RenderFullFrame(benchmark::State& state) {
    LogCapture::instance().setEcho(false);
    Scene* scene = BuildScene();
    const std::string size = RenderFrames(state, scene);
    state.counters["sprites"] = 300;
    state.counters["labels"] = 30;
    // A stress of many overlapping sprites, with no target of its own (the
    // busy battle's is the game's).
    state.SetLabel(size + (state.range(0) == 1 ? ", one thread" : ", all threads") + "; no target");
    scene->release();
    Director::getInstance()->reset();
}
// Argument: threads (0 = the machine's).
BENCHMARK(BM_RenderFullFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A damage number as the battle makes one: a stroked label of a short text.
void BM_DamageNumberLabel(benchmark::State& state) {
    LogCapture::instance().setEcho(false);
    Director::getInstance()->reset();
    Director::getInstance()->setContentScaleFactor(2.0f);
    UseDefaultResources();
    int n = 0;
    for (auto _ : state) {
        LabelTTF* l = LabelTTF::create(std::to_string(10 + n++ % 8), "Thonburi", 12);
        l->enableStroke(Color3B::Black(), 1.5f);
        benchmark::DoNotOptimize(l);
        if (n % 64 == 0) {
            state.PauseTiming();
            AutoreleasePool::instance().drain();
            state.ResumeTiming();
        }
    }
    AutoreleasePool::instance().drain();
    Director::getInstance()->reset();
}
BENCHMARK(BM_DamageNumberLabel)->Unit(benchmark::kMicrosecond);

void BM_RenderBusyBattle(benchmark::State& state) {
    LogCapture::instance().setEcho(false);
    busybattle::Profile profile;
    Game* g = busybattle::OpenFloor200(profile);
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!g || !scene) {
        state.SkipWithError("no battle");
        return;
    }
    RenderFrames(state, scene);
    state.counters["enemies"] = g->arUndead ? static_cast<double>(g->arUndead->count()) : 0;
    state.SetLabel(std::string("busy battle, ") +
                   (state.range(0) == 1 ? "one thread; target <= 2 ms" : "all threads; target <= 1 ms"));
}
BENCHMARK(BM_RenderBusyBattle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
