// Cost of one 1/60 s frame step of the engine core: 1,000 nodes each running
// RepeatForever(Sequence(MoveBy, FadeOut, CallFuncN)) plus 100 repeating
// timers. Target: under 0.25 ms per frame in a Release build.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/scene/Action.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Node.h"

namespace {

using namespace engine;

void BuildScene(Scene* scene, long* callbacks, long* ticks) {
    for (int i = 0; i < 1000; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(i % 394), static_cast<float>(i % 700));
        n->setContentSize(Size(20, 20));
        scene->addChild(n, i % 7, i);
        float move = 0.2f + 0.01f * static_cast<float>(i % 50);
        n->runAction(RepeatForever::create(Sequence::create({
            MoveBy::create(move, Vec2(5, 0)),
            FadeOut::create(0.1f + 0.001f * static_cast<float>(i % 100)),
            CallFuncN::create([callbacks](Node* self) {
                ++*callbacks;
                self->setOpacity(255);
                self->setPositionX(self->getPositionX() - 5);
            }),
        })));
    }
    for (int i = 0; i < 100; ++i) {
        Node* host = scene->getChildByTag(i * 10);
        // A fifth fire every frame, the rest at intervals of 0.05 s to 0.5 s.
        float interval = i % 5 == 0 ? 0.0f : 0.05f * static_cast<float>(i % 10 + 1);
        host->schedule(
            "tick" + std::to_string(i), [ticks](float) { ++*ticks; }, interval);
    }
}

// The figure of the last (longest) run, printed once at exit.
struct Figure {
    double ms = -1;
    ~Figure() {
        if (ms >= 0) std::printf("engine frame step: %.4f ms per 1/60 s frame (target < 0.25 ms)\n", ms);
    }
} g_figure;

void BM_FrameStep(benchmark::State& state) {
    LogCapture::instance().setEcho(false);
    Director* d = Director::getInstance();
    d->reset();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    long callbacks = 0, ticks = 0;
    BuildScene(scene, &callbacks, &ticks);
    d->step(1.0f / 60);  // first frame drains the pool of the set-up

    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        d->step(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["frame_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["callbacks"] = static_cast<double>(callbacks);
    state.counters["timer_calls"] = static_cast<double>(ticks);
    if (state.iterations() > 0) g_figure.ms = seconds * 1000 / static_cast<double>(state.iterations());
    d->reset();
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace
