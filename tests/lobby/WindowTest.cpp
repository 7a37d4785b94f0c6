// The game in its window as a player sees it: emberfall runs on a virtual X
// display (Xvfb) into the floor view with the settings panel open (the
// director stands still, so the picture does not move), the display's window
// is grabbed with xwd and compared with the runner's own screenshot.
//
// The lobby then stands still: the window keeps its last frame and draws
// none, and the terminal stays quiet (the engine log goes to the profile).
//
// This test runs real processes in real time; it is skipped where Xvfb, xwd
// or the runner are missing (./dev installs the two packages).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/visuals/Image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kXwd = "/usr/bin/xwd";

// Starts a program with extra environment entries; its output goes to a file.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
            int keepFd = -1) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& mine : env)
            replaced = replaced || entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!replaced) envStore.push_back(entry);
    }
    for (const auto& e : env) envStore.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child up to the time limit; -1 when it did not end.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (WaitFor(pid, std::chrono::milliseconds(3000)) < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

std::uint32_t Be32(const std::vector<unsigned char>& b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

int Shift(std::uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1u)) mask >>= 1, ++s;
    return s;
}

// A 24/32-bit true-colour XWD dump as RGBA; false for anything else.
bool ReadXwd(const std::string& path, engine::Image& out, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100) return *why = "short file", false;
    const std::uint32_t headerSize = Be32(b, 0), version = Be32(b, 4), format = Be32(b, 8);
    const std::uint32_t width = Be32(b, 16), height = Be32(b, 20), byteOrder = Be32(b, 28);
    const std::uint32_t bitsPerPixel = Be32(b, 44), bytesPerLine = Be32(b, 48);
    const std::uint32_t red = Be32(b, 56), green = Be32(b, 60), blue = Be32(b, 64), colours = Be32(b, 76);
    if (version != 7 || format != 2 || bitsPerPixel != 32) return *why = "not a 32-bit ZPixmap dump", false;
    const std::size_t data = headerSize + std::size_t(colours) * 12;
    if (b.size() < data + std::size_t(bytesPerLine) * height) return *why = "truncated pixels", false;
    out = engine::Image(int(width), int(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &b[data + y * bytesPerLine + x * 4];
            std::uint32_t v = byteOrder == 0
                                  ? (p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24))
                                  : ((std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
            std::uint8_t* d = out.pixel(int(x), int(y));
            d[0] = std::uint8_t((v & red) >> Shift(red));
            d[1] = std::uint8_t((v & green) >> Shift(green));
            d[2] = std::uint8_t((v & blue) >> Shift(blue));
            d[3] = 255;
        }
    }
    return true;
}

// How far a window grab is from the screenshot: the mean channel difference
// and the share of pixels off by more than 24 in some channel.
struct Difference {
    double mean = 1e9;
    double offShare = 1;
    bool Close() const { return mean < 2.0 && offShare < 0.005; }
};

Difference Compare(const engine::Image& shot, const engine::Image& window) {
    Difference d;
    if (window.width != shot.width || window.height != shot.height) return d;
    long long total = 0;
    int off = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* a = shot.pixel(x, y);
            const std::uint8_t* b = window.pixel(x, y);
            int worst = 0;
            for (int k = 0; k < 3; ++k) {
                const int c = std::abs(int(a[k]) - int(b[k]));
                total += c;
                worst = std::max(worst, c);
            }
            off += worst > 24 ? 1 : 0;
        }
    }
    const double pixels = double(shot.width) * shot.height;
    d.mean = double(total) / (pixels * 3);
    d.offShare = off / pixels;
    return d;
}

}  // namespace

TEST(WindowTest, TheWindowShowsWhatTheRunnerShoots) {
    const std::string runner = EF_BINARY_DIR "/app/emberfall";
    if (!fs::exists(kXvfb) || !fs::exists(kXwd)) GTEST_SKIP() << "Xvfb or xwd is not installed";
    if (!fs::exists(runner)) GTEST_SKIP() << "the runner is not built";

    const fs::path work = fs::path(EF_BINARY_DIR) / "window_test";
    fs::remove_all(work);
    fs::create_directories(work / "shots");
    {
        std::ofstream script(work / "window.script");
        script << "wait 3.2\n"
                  "tapimage block_ad_Bt.png\n"  // the title's start: the first play's crawl, then the floor
                  "wait 8\n"
                  "tapimage setting_bt.png\n"
                  "wait 0.5\n"
                  "expect text Setting\n"
                  "shot window.png\n"
                  "dump tree ready.txt\n"
                  "wait 6\n";
    }

    // The display: Xvfb picks a free number and reports it once it is ready.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t xvfb = Spawn({kXvfb, "-displayfd", "3", "-screen", "0", "1200x1700x24", "-nolisten", "tcp"}, {},
                       (work / "xvfb.log").string(), ready[1]);
    close(ready[1]);
    ASSERT_GT(xvfb, 0);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) {
        Stop(xvfb);
        FAIL() << "Xvfb did not start";
    }
    const std::string display = "DISPLAY=:" + number;

    pid_t game = Spawn(
        {runner, "--profile", (work / "profile").string(), "--shots", (work / "shots").string(), "--seed",
         "1", "--time", "1767225600", "--server", "", "--script", (work / "window.script").string()},
        // The system's display libraries keep a few blocks to the end.
        {display, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"},
        (work / "game.log").string());
    ASSERT_GT(game, 0);

    // The script marks the moment its screenshot is written; the panel holds
    // the director, so the window keeps showing that frame once it has been
    // presented. The window is grabbed until it shows it (or the game ends).
    int played = -1;
    auto ended = [&] {
        int status = 0;
        if (game <= 0 || waitpid(game, &status, WNOHANG) != game) return game <= 0;
        played = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        game = -1;
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(work / "shots" / "ready.txt") && std::chrono::steady_clock::now() < end && !ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine::Image shot, window;
    std::string why;
    const bool haveShot = fs::exists(work / "shots" / "ready.txt") &&
                          engine::ReadImageFile((work / "shots" / "window.png").string(), shot, &why);
    int grabbed = -1;
    Difference diff;
    const auto grabEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (haveShot && !ended() && std::chrono::steady_clock::now() < grabEnd) {
        pid_t grab = Spawn({kXwd, "-silent", "-name", "Emberfall", "-out", (work / "window.xwd").string()},
                           {display}, (work / "xwd.log").string());
        grabbed = grab > 0 ? WaitFor(grab, std::chrono::seconds(20)) : -1;
        if (grabbed == 0 && ReadXwd((work / "window.xwd").string(), window, &why)) {
            diff = Compare(shot, window);
            if (diff.Close()) break;
        }
        if (ended()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (game > 0) played = WaitFor(game, std::chrono::seconds(30));
    if (game > 0 && played < 0) Stop(game);
    Stop(xvfb);

    ASSERT_TRUE(fs::exists(work / "shots" / "ready.txt")) << "the runner did not reach the floor view";
    ASSERT_TRUE(haveShot) << why;
    EXPECT_EQ(played, 0) << "the script ran to its end";
    ASSERT_EQ(grabbed, 0) << "xwd could not grab the window";
    ASSERT_EQ(window.width, shot.width);
    ASSERT_EQ(window.height, shot.height);

    // Within a small tolerance: scaling and colour conversion may move a
    // channel by a few steps, and a few pixels more.
    EXPECT_LT(diff.mean, 2.0) << "mean channel difference";
    EXPECT_LT(diff.offShare, 0.005) << "share of pixels that differ clearly";

    // The last wait, with the panel holding the director: nothing drawn.
    std::ifstream engineLog(work / "profile" / "log.txt");
    std::string line, lastWait;
    int engineLines = 0;
    while (std::getline(engineLog, line)) {
        ++engineLines;
        if (line.rfind("window: ", 0) == 0) lastWait = line;
    }
    EXPECT_GT(engineLines, 20) << "the engine log is in the profile";
    int frames = -1, drawn = -1;
    ASSERT_EQ(std::sscanf(lastWait.c_str(), "window: %d frames, %d drawn", &frames, &drawn), 2) << lastWait;
    EXPECT_EQ(frames, 360);
    EXPECT_LE(drawn, 2) << "the still lobby is drawn again and again";

    std::ifstream terminal(work / "game.log");
    std::vector<std::string> said;
    while (std::getline(terminal, line)) said.push_back(line);
    EXPECT_LE(said.size(), 3u) << "the terminal is not quiet: " << (said.empty() ? "" : said.front());
}
