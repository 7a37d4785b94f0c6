// The game in a real window on a virtual display (Xvfb, 518 x 921 as a
// desktop of 1280 x 1024 gives it): the process CPU of the runner on each
// screen held 10 s by a script, side by side with a trivial SDL2 program
// that fills a window-sized streaming texture and presents it unscaled 60
// times a second (the least a software-drawn game must do here); the game's
// own CPU per frame drawn on the GPU path; exec to the first present. Each
// figure is printed next to its goal. Skipped where Xvfb is missing.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// Spawned by this path and checked by BM_WindowCpu before anything starts.
const char* const kXvfb = "/usr/bin/Xvfb";
// Shared by the script's waits and by PlayTrivial, so the game and the yardstick are measured over
// the same length of time.
constexpr double kHoldSeconds = 10;

using childproc::Spawn;

// Waits for the child up to the time limit, and kills it when it has not ended.
int Wait(pid_t pid, std::chrono::seconds limit) {
    // A negative status is returned as it is even after the kill, so a session that ran out of
    // time ends with a non-zero status and is listed as failed. The blocking waitpid reaps the
    // killed child, which would otherwise stay as a zombie.
    const int status = childproc::WaitFor(pid, limit);
    if (status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return status;
}

// User and system CPU of a live process, seconds.
double ProcessCpu(pid_t pid) {
    // A file that cannot be read gives an empty text and so 0 seconds. The process name stands in
    // parentheses as the second field and may hold spaces or parentheses itself, so splitting
    // starts after the last one.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    // Skips the parenthesis and the space after it, which makes the first word read the third
    // field of the stat line; hence the count from 3, with user time as field 14 and system time
    // as field 15.
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    // Both times are in clock ticks: at 100 ticks a second, 150 user and 50 system ticks give 2
    // seconds.
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CLOCK_MONOTONIC is common to all processes of the machine, so a time that a child prints can be
// compared with one taken here before it was spawned.
double MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1.0e6;
}

// A missing file reads as an empty string; the sscanf calls on it then match nothing and the
// figures keep their -1.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Owns one Xvfb for as long as the object lives. The server picks a free display number itself and
// reports it through a pipe, so no number is fixed here and the constructor returns only when the
// number has come or the server has gone.
class Display {
  public:
    Display() {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = Spawn({kXvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                     "/dev/null", ready[1]);
        // The parent's copy of the write end must go before the read loop: with it open, a server
        // that died without writing would leave the read waiting for ever.
        close(ready[1]);
        // One character at a time up to the newline: "99" and a newline make number_ "99". End of
        // file leaves number_ empty, which up() reports as no display.
        char c;
        while (pid_ > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number_ += c;
        close(ready[0]);
    }
    ~Display() {
        // The test matters beyond a failed start: kill with the initial -1 would signal every
        // process this user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            Wait(pid_, std::chrono::seconds(5));
        }
    }
    bool up() const { return !number_.empty(); }
    std::string env() const { return "DISPLAY=:" + number_; }

  private:
    pid_t pid_ = -1;
    std::string number_;
};

// A value of -1, or a screen absent from cpuShare, means not measured. The goals test for this,
// since a bare "at most" would count -1 as met.
struct Session {
    std::map<std::string, double> cpuShare;  // screen -> process CPU / wall time
    double firstPresentMs = -1;              // after exec
    double gpuFrameMs = -1;                  // the game's CPU per frame on the GPU path
    std::string path;
    int status = -1;
};

// The runner on the display, each screen held kHoldSeconds between two
// marks the script writes; the process CPU between them.
Session PlayScreens(const Display& display, const fs::path& work, const std::string& renderer,
                    const std::vector<std::string>& screens) {
    Session s;
    // Mark files left from an earlier run would satisfy the exists() checks below at once and give
    // a false interval, so the directory starts empty.
    fs::remove_all(work);
    fs::create_directories(work / "shots");
    std::string hold = std::to_string(kHoldSeconds);
    std::ostringstream script;
    // The mine panel opens only with INTRO_G set and nNowB above 1, so these records are needed
    // for the panel screen, not just for its looks.
    script << "wait 1\n"
              "background\n"
              "record GameHelper INTRO_G true\n"
              "record GameHelper BATTLE_S_G true\n"
              "record GameHelper nMineG 50\n"
              "record Stage nNowB 12\n"
              "record Hero arHeroList.1.Data 1000000\n"
              "record Hero arHeroList.2.Data 100000\n"
              "restart\n"
              // The title, once the launch's image loading has settled.
              "wait 8\n";
    // The two dumps serve as time marks: the loop below looks only at whether the files exist, not
    // at what they hold.
    auto mark = [&](const std::string& screen) {
        script << "dump tree " << screen << "-a.txt\nwait " << hold << "\ndump tree " << screen << "-b.txt\n";
    };
    auto wanted = [&](const std::string& screen) {
        for (const auto& w : screens)
            if (w == screen) return true;
        return false;
    };
    if (wanted("title")) mark("title");
    // The taps that lead from screen to screen are written whether or not a screen is wanted, as
    // the later ones are reached through them. The panel is a detour back to the same place, so it
    // is left out whole when not wanted.
    script << "tapimage block_ad_Bt.png\nwait 3\n";
    if (wanted("floor")) mark("floor");
    if (wanted("panel")) {
        script << "tapimage main_btn_l.png\nwait 1\n";
        mark("panel");
        script << "tapimage Close_Bt.png\nwait 1\n";
    }
    script << "tapimage portal.png\nwait 6\nexpect image Hp_Bar.png\n";
    if (wanted("battle")) mark("battle");
    script << "expect notext Resume\n";
    {
        // No screens: only the start, for the time to the first present.
        std::ofstream f(work / "screens.script");
        f << (screens.empty() ? std::string("wait 1\n") : script.str());
    }
    // Taken just before the spawn, so the cost of creating the process counts towards the first
    // present.
    const double spawned = MonotonicMs();
    pid_t game =
        Spawn({EF_EMBERFALL, "--profile", (work / "profile").string(), "--shots", (work / "shots").string(),
               "--seed", "1", "--time", "1767225600", "--server", "", "--renderer", renderer, "--script",
               (work / "screens.script").string()},
              {display.env(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"}, (work / "game.log").string());
    if (game <= 0) return s;
    int status = -1;
    // Polls without blocking and keeps the exit code once the child is reaped, because a second
    // waitpid on the same pid would fail. An end by signal is stored as 128, which counts as a
    // failure.
    auto running = [&] {
        int st = 0;
        if (status < 0 && waitpid(game, &st, WNOHANG) == game) status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
        return status < 0;
    };
    // The screens must be listed in the order the script visits them, since each pair of marks is
    // awaited in turn. Both marks of a screen share one limit of 120 s, and the wait also ends
    // when the game does.
    for (const auto& screen : screens) {
        const fs::path a = work / "shots" / (screen + "-a.txt"), b = work / "shots" / (screen + "-b.txt");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!fs::exists(a) && std::chrono::steady_clock::now() < end && running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Polling every 5 ms shifts each end of the interval by about that much, some 0.05% of a
        // 10 s hold.
        const double cpu0 = ProcessCpu(game), t0 = MonotonicMs();
        while (!fs::exists(b) && std::chrono::steady_clock::now() < end && running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double cpu1 = ProcessCpu(game), t1 = MonotonicMs();
        // Without the closing mark the interval is not the held screen, so no share is stored.
        // With it, 2.5 s of CPU over 10 s gives 0.25.
        if (fs::exists(b)) s.cpuShare[screen] = (cpu1 - cpu0) / ((t1 - t0) / 1000);
    }
    // The child may already have been reaped by running(); only otherwise is it waited for here.
    // The log is read after that, when the game has ended and written all it will.
    s.status = status >= 0 ? status : Wait(game, std::chrono::seconds(120));
    std::istringstream log(ReadAll(work / "profile" / "log.txt"));
    std::string line;
    while (std::getline(log, line)) {
        double v = 0;
        unsigned long frames = 0;
        if (std::sscanf(line.c_str(), "window: first frame presented at %lf", &v) == 1)
            s.firstPresentMs = v - spawned;
        if (std::sscanf(line.c_str(), "window: %lu frames drawn by the gpu, %lf ms", &frames, &v) == 2)
            s.gpuFrameMs = v;
        // A prefix test; the prefix is 21 characters long, so the rest of the line is the name of
        // the path.
        if (line.rfind("window: drawn by the ", 0) == 0) s.path = line.substr(21);
    }
    return s;
}

struct Trivial {
    double cpuShare = -1;
    double firstPresentMs = -1;
};

// Built without EF_TRIVIAL_WINDOW, this returns the -1 defaults, and the goals set against the
// yardstick's CPU then come out as not met.
Trivial PlayTrivial(const Display& display, const fs::path& work) {
    Trivial t;
#ifdef EF_TRIVIAL_WINDOW
    fs::create_directories(work);
    const double spawned = MonotonicMs();
    // 12 seconds in all: 1 to leave the start-up cost out, 10 measured, and about 1 to spare, so
    // the program is still alive at the second CPU sample.
    pid_t p = Spawn({EF_TRIVIAL_WINDOW, "518", "921", std::to_string(kHoldSeconds + 2)}, {display.env()},
                    (work / "trivial.log").string());
    if (p <= 0) return t;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpu0 = ProcessCpu(p), t0 = MonotonicMs();
    std::this_thread::sleep_for(std::chrono::duration<double>(kHoldSeconds));
    const double cpu1 = ProcessCpu(p), t1 = MonotonicMs();
    t.cpuShare = (cpu1 - cpu0) / ((t1 - t0) / 1000);
    Wait(p, std::chrono::seconds(30));
    double at = 0;
    if (std::sscanf(ReadAll(work / "trivial.log").c_str(), "first present %lf", &at) == 1)
        t.firstPresentMs = at - spawned;
#else
    (void)display;
    (void)work;
#endif
    return t;
}

void Row(const char* figure, const std::string& measured, const std::string& goal, bool met) {
    std::printf("  %-58s %-22s %-28s %s\n", figure, measured.c_str(), goal.c_str(), met ? "met" : "NOT MET");
}

// 0.083 gives "8% of a core". A share above 1 is possible with several threads, and an unmeasured
// -1 prints as -100%.
std::string Percent(double share) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f%% of a core", share * 100);
    return buf;
}

void BM_WindowCpu(benchmark::State& state) {
    if (!fs::exists(kXvfb)) {
        state.SkipWithError("Xvfb is not installed");
        // After SkipWithError the loop body does not run.
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        Display display;
        if (!display.up()) {
            state.SkipWithError("Xvfb did not start");
            break;
        }
        const fs::path work = fs::path(EF_BINARY_DIR) / "window_bench";
        // The sessions run one after another on the one display, so none takes CPU from another,
        // and each has its own directory because PlayScreens empties the one it is given.
        const Trivial trivial = PlayTrivial(display, work / "trivial");
        const Session soft =
            PlayScreens(display, work / "software", "software", {"title", "floor", "panel", "battle"});
        const Session gpu = PlayScreens(display, work / "gpu", "gpu", {"floor", "battle"});
        // With no screens the script is a short wait, so this session yields only its first
        // present and its status.
        const Session autoPath = PlayScreens(display, work / "auto", "auto", {});

        std::printf("\nwindow, 518 x 921 on Xvfb (software path: %s; gpu path: %s)\n", soft.path.c_str(),
                    gpu.path.c_str());
        std::printf("  %-58s %-22s %-28s\n", "figure", "measured", "goal");
        char buf[128];
        const double t = trivial.cpuShare;
        std::snprintf(buf, sizeof buf, "%s", Percent(t).c_str());
        Row("trivial SDL2 program (fill + unscaled present, 60/s)", buf, "(the yardstick)", true);
        auto share = [](const Session& s, const char* k) {
            auto it = s.cpuShare.find(k);
            return it == s.cpuShare.end() ? -1.0 : it->second;
        };
        const double title = share(soft, "title"), floor = share(soft, "floor"), panel = share(soft, "panel"),
                     battle = share(soft, "battle");
        Row("idle title (software path)", Percent(title), "<= 10% of a core", title >= 0 && title <= 0.10);
        // With the game at 0.18 and the trivial program at 0.15 this shows 1.20 x, under the limit
        // of 0.1875.
        std::snprintf(buf, sizeof buf, "%s (%.2f x)", Percent(floor).c_str(), floor / t);
        Row("floor view, software path", buf, "<= 1.25 x the trivial program",
            floor >= 0 && floor <= 1.25 * t);
        std::snprintf(buf, sizeof buf, "%s (%.2f x)", Percent(battle).c_str(), battle / t);
        Row("battle running, software path", buf, "<= 1.25 x the trivial program",
            battle >= 0 && battle <= 1.25 * t);
        Row("a panel open over the moving lobby (software path)", Percent(panel), "<= 10% of a core",
            panel >= 0 && panel <= 0.10);
        std::snprintf(buf, sizeof buf, "%s / %s", Percent(share(gpu, "floor")).c_str(),
                      Percent(share(gpu, "battle")).c_str());
        Row("floor view / battle on the gpu path (Mesa's CPU rasterizer)", buf, "(no goal: no GPU here)",
            true);
        std::snprintf(buf, sizeof buf, "%.3f ms", gpu.gpuFrameMs);
        Row("the game's CPU per drawn frame, gpu path (walk + submission)", buf, "<= 0.5 ms",
            gpu.gpuFrameMs >= 0 && gpu.gpuFrameMs <= 0.5);
        std::snprintf(buf, sizeof buf, "%.0f ms (trivial %.0f ms)", autoPath.firstPresentMs,
                      trivial.firstPresentMs);
        Row("exec to the first present (auto path)", buf, "<= trivial + 30 ms",
            autoPath.firstPresentMs >= 0 && autoPath.firstPresentMs <= trivial.firstPresentMs + 30);
        std::snprintf(buf, sizeof buf, "%.0f ms", soft.firstPresentMs);
        Row("exec to the first present (software path)", buf, "<= trivial + 30 ms",
            soft.firstPresentMs >= 0 && soft.firstPresentMs <= trivial.firstPresentMs + 30);
        // The rows above are printed even then, so this line tells the reader which session's
        // figures to doubt.
        if (soft.status != 0 || gpu.status != 0 || autoPath.status != 0)
            std::printf("  (a script failed: software %d, gpu %d, auto %d; see %s)\n", soft.status,
                        gpu.status, autoPath.status, work.c_str());
        state.counters["title_pct"] = title * 100;
        state.counters["floor_x_trivial"] = floor / t;
        state.counters["battle_x_trivial"] = battle / t;
        state.counters["panel_pct"] = panel * 100;
        state.counters["gpu_frame_ms"] = gpu.gpuFrameMs;
    }
}
// One iteration is enough and long: the software script's waits alone add up to 60 s.
BENCHMARK(BM_WindowCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
