// Cost of one 1/60 s frame step of the engine core: 1,000 nodes each running
// RepeatForever(Sequence(MoveBy, FadeOut, CallFuncN)) plus 100 repeating
// timers. Target: <= 0.05 ms per frame in a Release build.
// Then the bulk paths that must stay linear (or n log n), each at 1k, 10k
// and 100k so a quadratic path shows: adding children in z order, removing
// all or many children, adding after a reorder, z changes each followed by a
// read, a scene switch with many timers (target: 10k timers <= 1 ms), many
// timer keys on one node, many touch layers.
// Figures are wall time and the thread's CPU time (the machine may be
// shared; the CPU figure is the one to judge by).

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Action.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Touch.h"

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

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The figure of the last (longest) run, printed once at exit.
struct Figure {
    double ms = -1, cpuMs = -1;
    ~Figure() {
        if (ms >= 0)
            std::printf("engine frame step: %.4f ms per 1/60 s frame, %.4f ms CPU (target <= 0.05 ms)\n", ms,
                        cpuMs);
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
    const double cpu0 = ThreadCpuMs();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        d->step(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double cpuMs = ThreadCpuMs() - cpu0;
    state.counters["frame_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["callbacks"] = static_cast<double>(callbacks);
    state.counters["timer_calls"] = static_cast<double>(ticks);
    if (state.iterations() > 0) {
        g_figure.ms = seconds * 1000 / static_cast<double>(state.iterations());
        g_figure.cpuMs = cpuMs / static_cast<double>(state.iterations());
    }
    d->reset();
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

// Milliseconds (wall, CPU) of the last run of each bulk case, printed once
// at exit.
struct BulkFigures {
    std::map<std::string, std::pair<double, double>> ms;
    ~BulkFigures() {
        for (const auto& kv : ms)
            std::printf("%s: %.3f ms, %.3f ms CPU%s\n", kv.first.c_str(), kv.second.first, kv.second.second,
                        kv.first == "scene switch with 010000 timers" ? " (target <= 1 ms)" : "");
    }
} g_bulk;

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Zero-padded, so the figures print in size order.
std::string Name(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", n);
    return buf;
}

Scene* FreshScene() {
    LogCapture::instance().setEcho(false);
    Director* d = Director::getInstance();
    d->reset();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    return scene;
}

Node* Parent(Scene* scene, int n) {
    Node* p = Node::create();
    scene->addChild(p);
    for (int i = 0; i < n; ++i) p->addChild(Node::create(), i % 5, i);
    return p;
}

// Times one bulk operation at the benchmark's size: SETUP runs untimed and
// hands back the operation; the last run's milliseconds go to FIGURE.
void TimeBulk(benchmark::State& state, const std::string& figure,
              const std::function<std::function<void()>(int n)>& setup) {
    const int n = static_cast<int>(state.range(0));
    double ms = -1, cpuMs = -1;
    for (auto _ : state) {
        state.PauseTiming();
        std::function<void()> op = setup(n);
        state.ResumeTiming();
        const double cpu0 = ThreadCpuMs();
        auto t0 = Clock::now();
        op();
        const double wall = Ms(t0), cpu = ThreadCpuMs() - cpu0;
        ms = wall, cpuMs = cpu;
    }
    g_bulk.ms[figure] = {ms, cpuMs};
    Director::getInstance()->reset();
}

// Every bulk case at 1k, 10k and 100k, so a quadratic path shows.
void BulkSizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
}

void BM_AddChildren(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TimeBulk(state, "addChild x" + Name(n) + " (z = i % 5)", [](int n) {
        Scene* scene = FreshScene();
        return std::function<void()>([scene, n] { benchmark::DoNotOptimize(Parent(scene, n)); });
    });
}
BENCHMARK(BM_AddChildren)->Apply(BulkSizes);

void BM_ZChangeThenRead(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TimeBulk(state, "1000 z changes each read back, among " + Name(n), [](int n) {
        Node* p = Parent(FreshScene(), n);
        std::vector<Node*> kids = p->getChildren();
        return std::function<void()>([p, kids] {
            for (int i = 0; i < 1000; ++i) {
                kids[static_cast<std::size_t>(i) * 7919 % kids.size()]->setZOrder(i % 9);
                benchmark::DoNotOptimize(p->getChildren().front());
            }
        });
    });
}
BENCHMARK(BM_ZChangeThenRead)->Apply(BulkSizes);

void BM_RemoveAllChildren(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TimeBulk(state, "removeAllChildren " + Name(n), [](int n) {
        Node* p = Parent(FreshScene(), n);
        return std::function<void()>([p] { p->removeAllChildren(); });
    });
}
BENCHMARK(BM_RemoveAllChildren)->Apply(BulkSizes);

void BM_RemoveChildrenOneByOne(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TimeBulk(state, "removeFromParent each of " + Name(n), [](int n) {
        std::vector<Node*> kids = Parent(FreshScene(), n)->getChildren();
        return std::function<void()>([kids] {
            for (Node* c : kids) c->removeFromParent();
        });
    });
}
BENCHMARK(BM_RemoveChildrenOneByOne)->Apply(BulkSizes);

void BM_AddAfterReorder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TimeBulk(state, "reorder then addChild x" + Name(n), [](int n) {
        Node* p = Parent(FreshScene(), 100);
        Node* first = p->getChildren().front();
        return std::function<void()>([p, first, n] {
            for (int i = 0; i < n; ++i) {
                p->reorderChild(first, i % 7);
                p->addChild(Node::create(), i % 3);
            }
            benchmark::DoNotOptimize(p->getChildren().size());
        });
    });
}
BENCHMARK(BM_AddAfterReorder)->Apply(BulkSizes);

void BM_SceneSwitchWithTimers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TimeBulk(state, "scene switch with " + Name(n) + " timers", [](int n) {
        Scene* scene = FreshScene();
        for (int i = 0; i < n; ++i) {
            Node* host = Node::create();
            scene->addChild(host);
            host->schedule(
                "t", [](float) {}, 1.0f);
        }
        Director* d = Director::getInstance();
        d->replaceScene(Scene::create());
        return std::function<void()>([d] { d->step(1.0f / 60); });
    });
}
BENCHMARK(BM_SceneSwitchWithTimers)->Apply(BulkSizes);

void BM_TimerKeysOnOneNode(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("key" + std::to_string(i));
    TimeBulk(state, "schedule, find, unschedule " + Name(n) + " keys on one node", [&keys](int) {
        Scene* scene = FreshScene();
        Node* host = Node::create();
        scene->addChild(host);
        return std::function<void()>([host, &keys] {
            for (const std::string& k : keys)
                host->schedule(
                    k, [](float) {}, 1.0f);
            for (const std::string& k : keys) benchmark::DoNotOptimize(host->isScheduled(k));
            for (const std::string& k : keys) host->unschedule(k);
        });
    });
}
BENCHMARK(BM_TimerKeysOnOneNode)->Apply(BulkSizes);

class BenchTouchLayer : public Layer {
  public:
    static BenchTouchLayer* create() {
        auto* l = autoreleased(new BenchTouchLayer());
        l->setTouchMode(TouchMode::OneByOne);
        l->setTouchEnabled(true);
        return l;
    }
    bool onTouchBegan(Touch*) override { return false; }
};

void BM_TouchLayers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TimeBulk(state, "add, tap and remove " + Name(n) + " touch layers", [](int n) {
        Scene* scene = FreshScene();
        return std::function<void()>([scene, n] {
            for (int i = 0; i < n; ++i) scene->addChild(BenchTouchLayer::create());
            Director::getInstance()->getTouchDispatcher()->tap(Vec2(1, 1));
            scene->removeAllChildren();
        });
    });
}
BENCHMARK(BM_TouchLayers)->Apply(BulkSizes);

}  // namespace
