// Decode of a full-screen image of the bundled art (788 x 1400, the first
// screen's backdrop): as the game's own asset (checksums not verified) and
// as an image from outside the assets (checked in full), thread CPU time.
// Target: the bundled decode <= 1.3 ms.

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/visuals/Image.h"

using namespace engine;

namespace {

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

constexpr char kImage[] = "Logo_Bg.png";

struct Figures {
    double ms[2] = {-1, -1};
    int width = 0, height = 0;
    ~Figures() {
        if (ms[1] >= 0)
            std::printf("full-screen PNG decode (%s %dx%d), bundled: %.3f ms CPU (target <= 1.3 ms)\n",
                        kImage, width, height, ms[1]);
        if (ms[0] >= 0) std::printf("full-screen PNG decode, checked (from outside): %.3f ms CPU\n", ms[0]);
    }
} g_figures;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Argument: 1 bundled, 0 from outside.
void BM_DecodeFullScreenPng(benchmark::State& state) {
    const bool bundled = state.range(0) == 1;
    const std::string bytes = ReadAll(std::string(EF_BINARY_DIR) + "/resources/hd/" + kImage);
    Image img;
    if (bytes.empty() || !DecodePng(bytes, img)) {
        state.SkipWithError("no bundled full-screen image");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const double c0 = ThreadCpuMs();
        Image out;
        DecodePng(bytes, out, nullptr, bundled ? ImageOrigin::Bundled : ImageOrigin::Outside);
        benchmark::DoNotOptimize(out.rgba.data());
        cpu += ThreadCpuMs() - c0;
    }
    const double ms = cpu / static_cast<double>(state.iterations());
    g_figures.ms[bundled] = ms;
    g_figures.width = img.width;
    g_figures.height = img.height;
    state.counters["cpu_ms"] = ms;
    state.SetLabel(bundled ? "bundled; target <= 1.3 ms" : "from outside, checked");
}
BENCHMARK(BM_DecodeFullScreenPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
