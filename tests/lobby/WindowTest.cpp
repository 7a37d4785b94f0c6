// The game in its window as a player sees it, on a virtual X display (Xvfb,
// with openbox where the window manager matters, driven by xdotool): the
// window's picture by each drawing path against the runner's own
// screenshot, minimising during a battle, a message box, the mouse wheel.
//
// These tests run real processes in real time; each is skipped where Xvfb,
// xwd, xdotool, openbox or the runner are missing (./dev installs them).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/visuals/Image.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kXwd = "/usr/bin/xwd";

using childproc::Spawn;
using childproc::Stop;
using childproc::WaitFor;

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

const char* const kXdotool = "/usr/bin/xdotool";
const char* const kOpenbox = "/usr/bin/openbox";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A virtual display (with a window manager when asked) and the game on it,
// playing a script; everything is stopped when it goes.
class Desktop {
  public:
    // A screen of 1200 x 1700 gives the game a window of 788 x 1400 (the
    // design size); 1280 x 1024 one of 518 x 921, cheaper to draw.
    Desktop(const std::string& name, bool windowManager, bool large = true)
        : work_(fs::path(EF_BINARY_DIR) / name) {
        fs::remove_all(work_);
        fs::create_directories(work_ / "shots");
        fs::create_directories(work_ / "profile");
        int ready[2];
        if (pipe(ready) != 0) return;
        xvfb_ = Spawn({kXvfb, "-displayfd", "3", "-screen", "0", large ? "1200x1700x24" : "1280x1024x24",
                       "-nolisten", "tcp"},
                      {}, (work_ / "xvfb.log").string(), ready[1]);
        close(ready[1]);
        std::string number;
        char c;
        while (xvfb_ > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (number.empty()) return;
        display_ = "DISPLAY=:" + number;
        if (windowManager) {
            wm_ = Spawn({kOpenbox}, {display_}, (work_ / "openbox.log").string());
            // The manager is up once it owns the screen: the first window it
            // manages is ours, so wait a moment for it to start.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    ~Desktop() {
        if (game_ > 0) Stop(game_);
        Stop(wm_);
        Stop(xvfb_);
    }
    bool up() const { return !display_.empty(); }
    const fs::path& work() const { return work_; }
    fs::path shot(const std::string& name) const { return work_ / "shots" / name; }

    void play(const std::string& script, const std::vector<std::string>& extra = {}) {
        {
            std::ofstream f(work_ / "window.script");
            f << script;
        }
        std::vector<std::string> argv = {EF_BINARY_DIR "/app/emberfall",
                                         "--profile",
                                         (work_ / "profile").string(),
                                         "--shots",
                                         (work_ / "shots").string(),
                                         "--seed",
                                         "1",
                                         "--time",
                                         "1767225600",
                                         "--server",
                                         "",
                                         "--script",
                                         (work_ / "window.script").string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // The system's display libraries keep a few blocks to the end.
        game_ = Spawn(
            argv, {display_, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"},
            (work_ / "game.log").string());
    }
    // The game's exit status once it ended (-1 while it runs).
    int ended() {
        int status = 0;
        if (game_ > 0 && waitpid(game_, &status, WNOHANG) == game_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            game_ = -1;
        }
        return game_ > 0 ? -1 : status_;
    }
    int finish(std::chrono::seconds limit = std::chrono::seconds(60)) {
        if (game_ > 0) {
            status_ = WaitFor(game_, limit);
            if (status_ < 0) Stop(game_);
            game_ = -1;
        }
        return status_;
    }
    // Waits until the script wrote the file (or the game ended).
    bool waitFor(const std::string& shotName, std::chrono::seconds limit = std::chrono::seconds(100)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!fs::exists(shot(shotName)) && std::chrono::steady_clock::now() < end && ended() < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(shot(shotName));
    }
    // xdotool on the display; its output.
    std::string xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {kXdotool};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string log = (work_ / "xdotool.log").string();
        pid_t p = Spawn(argv, {display_}, log);
        if (p <= 0 || WaitFor(p, std::chrono::seconds(20)) < 0) return "";
        return ReadAll(log);
    }
    std::string windowId(const std::string& name) {
        std::string id = xdotool({"search", "--name", "^" + name + "$"});
        return id.substr(0, id.find('\n'));
    }
    // Grabs the game's window; false when xwd failed.
    bool grab(engine::Image& out, std::string* why) {
        pid_t g = Spawn({kXwd, "-silent", "-name", "Emberfall", "-out", (work_ / "window.xwd").string()},
                        {display_}, (work_ / "xwd.log").string());
        if (g <= 0 || WaitFor(g, std::chrono::seconds(20)) != 0) return *why = "xwd failed", false;
        return ReadXwd((work_ / "window.xwd").string(), out, why);
    }
    std::vector<std::string> engineLog(const std::string& prefix) const {
        std::ifstream log(work_ / "profile" / "log.txt");
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(log, line))
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

  private:
    fs::path work_;
    std::string display_;
    pid_t xvfb_ = -1, wm_ = -1, game_ = -1;
    int status_ = -1;
};

bool HaveTools(bool xdotool, std::string* missing) {
    for (const char* tool : {kXvfb, kXwd})
        if (!fs::exists(tool)) return *missing = tool, false;
    if (xdotool)
        for (const char* tool : {kXdotool, kOpenbox})
            if (!fs::exists(tool)) return *missing = tool, false;
    if (!fs::exists(EF_BINARY_DIR "/app/emberfall")) return *missing = "the runner", false;
    return true;
}

// The y of the first dumped node of that kind and size ("Layer", "(345,1248)").
std::optional<float> DumpedY(const std::string& dump, const std::string& kind, const std::string& size) {
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" " + kind + " ") == std::string::npos ||
            line.find("size=" + size) == std::string::npos)
            continue;
        const auto at = line.find("pos=(");
        const auto comma = line.find(',', at);
        if (at == std::string::npos || comma == std::string::npos) continue;
        return std::stof(line.substr(comma + 1));
    }
    return std::nullopt;
}

// The x positions of the enemies on the field, in dump order.
std::vector<float> EnemyXs(const std::string& dump) {
    std::vector<float> xs;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("Undead") == std::string::npos || line.find("hp_") != std::string::npos) continue;
        const auto at = line.find("pos=(");
        if (at != std::string::npos) xs.push_back(std::stof(line.substr(at + 5)));
    }
    return xs;
}

// Where two pictures differ: black where they agree, red by how far apart.
engine::Image DifferenceImage(const engine::Image& a, const engine::Image& b) {
    engine::Image out(std::min(a.width, b.width), std::min(a.height, b.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int worst = 0;
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(a.pixel(x, y)[k]) - int(b.pixel(x, y)[k])));
            std::uint8_t* d = out.pixel(x, y);
            d[0] = std::uint8_t(std::min(255, worst * 4));
            d[1] = d[2] = 0;
            d[3] = 255;
        }
    return out;
}

}  // namespace

// The floor view with the settings panel open, drawn by each of the
// window's paths, against the runner's own screenshot (drawn headless at the
// design size); a difference image is written when they disagree.
class WindowPathTest : public testing::TestWithParam<const char*> {};

TEST_P(WindowPathTest, TheWindowShowsWhatTheRunnerShoots) {
    std::string missing;
    if (!HaveTools(false, &missing)) GTEST_SKIP() << missing << " is missing";
    Desktop desk(std::string("window_test_") + GetParam(), false);
    ASSERT_TRUE(desk.up()) << "Xvfb did not start";
    desk.play(
        "wait 3.2\n"
        "tapimage block_ad_Bt.png\n"  // the title's start: the first play's crawl, then the floor
        "wait 8\n"
        "tapimage setting_bt.png\n"
        "wait 0.5\n"
        "expect text Setting\n"
        "shot window.png\n"
        "dump tree ready.txt\n"
        "wait 6\n",
        {"--renderer", GetParam()});

    // The script marks the moment its screenshot is written; the panel holds
    // the director, so the window keeps showing that frame once it has been
    // presented. The window is grabbed until it shows it (or the game ends).
    ASSERT_TRUE(desk.waitFor("ready.txt")) << "the runner did not reach the floor view";
    engine::Image shot, window;
    std::string why;
    ASSERT_TRUE(engine::ReadImageFile(desk.shot("window.png").string(), shot, &why)) << why;
    bool grabbed = false;
    Difference diff;
    const auto grabEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (desk.ended() < 0 && std::chrono::steady_clock::now() < grabEnd) {
        grabbed = desk.grab(window, &why);
        if (grabbed) {
            diff = Compare(shot, window);
            if (diff.Close()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const int played = desk.finish();
    EXPECT_EQ(played, 0) << "the script ran to its end";
    ASSERT_TRUE(grabbed) << why;
    ASSERT_EQ(window.width, shot.width);
    ASSERT_EQ(window.height, shot.height);

    // Within a small tolerance: scaling and colour conversion may move a
    // channel by a few steps, and a few pixels more.
    EXPECT_LT(diff.mean, 2.0) << "mean channel difference";
    EXPECT_LT(diff.offShare, 0.005) << "share of pixels that differ clearly";
    if (!diff.Close()) {
        const fs::path out = desk.work() / "difference.png";
        engine::WriteImageFile(out.string(), DifferenceImage(shot, window), engine::ImageFormat::PNG);
        ADD_FAILURE() << "the window differs from the screenshot: " << out;
    }
    for (const auto& line : desk.engineLog("window: drawn by"))
        EXPECT_NE(line.find(std::string("the ") + GetParam() + " ("), std::string::npos) << line;

    // The last wait, with the panel holding the director: nothing drawn.
    std::vector<std::string> waits = desk.engineLog("window: ");
    std::string lastWait;
    for (const auto& l : waits)
        if (l.find(" frames, ") != std::string::npos) lastWait = l;
    EXPECT_GT(ReadAll(desk.work() / "profile" / "log.txt").size(), 1000u)
        << "the engine log is in the profile";
    int frames = -1, drawn = -1;
    ASSERT_EQ(std::sscanf(lastWait.c_str(), "window: %d frames, %d drawn", &frames, &drawn), 2) << lastWait;
    EXPECT_EQ(frames, 360);
    EXPECT_LE(drawn, 2) << "the still lobby is drawn again and again";

    std::istringstream terminal(ReadAll(desk.work() / "game.log"));
    std::vector<std::string> said;
    std::string line;
    while (std::getline(terminal, line)) said.push_back(line);
    EXPECT_LE(said.size(), 3u) << "the terminal is not quiet: " << (said.empty() ? "" : said.front());
}

INSTANTIATE_TEST_SUITE_P(WindowTest, WindowPathTest, testing::Values("software", "gpu"));

// Minimised in the middle of a battle, the game goes to the background as a
// phone app does: nothing moves and nothing is drawn while the window is
// away; restored, the battle waits behind its pause panel.
TEST(WindowTest, MinimisingABattlePausesIt) {
    std::string missing;
    if (!HaveTools(true, &missing)) GTEST_SKIP() << missing << " is missing";
    Desktop desk("window_test_minimise", true, false);
    ASSERT_TRUE(desk.up()) << "Xvfb did not start";
    desk.play(
        "record GameHelper INTRO_G true\n"
        "record GameHelper BATTLE_S_G true\n"
        "restart\n"
        "dump tree ready.txt\n"
        "wait 3.2\n"
        "tapimage block_ad_Bt.png\n"
        "wait 4.8\n"
        "tapimage portal.png\n"
        "wait 5\n"
        "expect notext Resume\n"
        "dump tree fighting.txt\n"
        "wait 8\n"
        "dump tree restored.txt\n"
        "expect text Resume\n"
        "wait 2\n"
        "dump tree later.txt\n");
    ASSERT_TRUE(desk.waitFor("ready.txt")) << "the game did not start";
    const std::string id = desk.windowId("Emberfall");
    ASSERT_FALSE(id.empty()) << "no game window";
    ASSERT_TRUE(desk.waitFor("fighting.txt")) << "the battle did not start";
    desk.xdotool({"windowminimize", id});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    desk.xdotool({"windowactivate", id});
    EXPECT_EQ(desk.finish(std::chrono::seconds(100)), 0) << ReadAll(desk.work() / "game.log");

    const std::string fighting = ReadAll(desk.shot("fighting.txt"));
    const std::string restored = ReadAll(desk.shot("restored.txt"));
    // The enemies stood still from the moment the window went (3 s of battle
    // take them 40 points and more): only the moment xdotool took to
    // minimise counts.
    const std::vector<float> before = EnemyXs(fighting), after = EnemyXs(restored);
    ASSERT_FALSE(before.empty()) << fighting;
    ASSERT_EQ(before.size(), after.size()) << "enemies came or went while the window was away";
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(before[i], after[i], 12.0f) << "enemy " << i;
    EXPECT_EQ(restored, ReadAll(desk.shot("later.txt"))) << "the battle goes on behind its pause panel";

    std::vector<std::string> back = desk.engineLog("window: back in the foreground");
    ASSERT_EQ(back.size(), 1u) << "the window went away and came back once";
    int away = -1, hidden = -1;
    ASSERT_EQ(std::sscanf(back[0].c_str(), "window: back in the foreground after %d frames (%d of them",
                          &away, &hidden),
              2)
        << back[0];
    EXPECT_GE(hidden, 10) << "the window never was minimised";
    // The wait the window was minimised in drew none of its hidden frames.
    int frames = -1, drawn = -1;
    for (const auto& line : desk.engineLog("window: 480 frames, "))
        ASSERT_EQ(std::sscanf(line.c_str(), "window: %d frames, %d drawn", &frames, &drawn), 2);
    ASSERT_EQ(frames, 480) << "no log line for the wait";
    EXPECT_LE(drawn, frames - hidden) << "frames were drawn while minimised";
    EXPECT_FALSE(desk.engineLog("GameApp: back in the foreground").empty());
}

// A damaged store at launch: the box that says so shows over the window and
// the game waits until the player closes it.
TEST(WindowTest, AMessageBoxShowsOverTheWindow) {
    std::string missing;
    if (!HaveTools(true, &missing)) GTEST_SKIP() << missing << " is missing";
    Desktop desk("window_test_message", true, false);
    ASSERT_TRUE(desk.up()) << "Xvfb did not start";
    {
        std::ofstream damaged(desk.work() / "profile" / "settings.db", std::ios::binary);
        damaged << std::string(4096, 'x');
    }
    desk.play("dump tree started.txt\nwait 1\n");
    // The box is a window of its own, titled as the message box, and the
    // window manager gives it the focus.
    bool box = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!box && desk.ended() < 0 && std::chrono::steady_clock::now() < end) {
        box = desk.xdotool({"getactivewindow", "getwindowname"}) == "Notice\n";
        if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(box) << "no message box showed";
    // Held up: the script has not begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(fs::exists(desk.shot("started.txt"))) << "the game went on under its message box";
    desk.xdotool({"key", "Return"});
    EXPECT_EQ(desk.finish(), 0) << ReadAll(desk.work() / "game.log");
    EXPECT_TRUE(fs::exists(desk.shot("started.txt")));
    EXPECT_FALSE(desk.engineLog("[Notice] The saved game could not be read").empty());
    EXPECT_TRUE(desk.engineLog("window: in the background").empty()) << "the box sent the game away";
}

// A start that fails (the profile in use by another runner) says so in a box
// too when there is a display, not only on a terminal the player may not
// have; the runner exits with status 2 once it is closed.
TEST(WindowTest, AFailedStartShowsABox) {
    std::string missing;
    if (!HaveTools(true, &missing)) GTEST_SKIP() << missing << " is missing";
    Desktop desk("window_test_start_failure", true, false);
    ASSERT_TRUE(desk.up()) << "Xvfb did not start";
    const int held = ::open((desk.work() / "profile" / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    desk.play("wait 1\n");
    bool box = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!box && desk.ended() < 0 && std::chrono::steady_clock::now() < end) {
        box = desk.xdotool({"getactivewindow", "getwindowname"}) == "Emberfall\n";
        if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(box) << "no box showed";
    EXPECT_EQ(desk.ended(), -1) << "the runner did not wait for the box";
    desk.xdotool({"key", "Return"});
    EXPECT_EQ(desk.finish(), 2);
    EXPECT_NE(ReadAll(desk.work() / "game.log").find("in use"), std::string::npos)
        << ReadAll(desk.work() / "game.log");
    ::close(held);
}

// The mouse wheel over the mine panel's list scrolls it as a drag would:
// three notches towards the player move the list up 120 points.
TEST(WindowTest, TheWheelScrollsAPanelList) {
    std::string missing;
    if (!HaveTools(true, &missing)) GTEST_SKIP() << missing << " is missing";
    Desktop desk("window_test_wheel", true, false);
    ASSERT_TRUE(desk.up()) << "Xvfb did not start";
    desk.play(
        "record GameHelper INTRO_G true\n"
        "record GameHelper nMineG 50\n"
        "record Stage nNowB 12\n"
        "restart\n"
        "wait 3.2\n"
        "tapimage block_ad_Bt.png\n"
        "wait 2.8\n"
        "tapimage main_btn_l.png\n"
        "wait 1\n"
        "expect image Up_Bg_Popup_workers.png\n"
        "dump tree before.txt\n"
        "wait 3\n"
        "dump tree after.txt\n");
    ASSERT_TRUE(desk.waitFor("before.txt")) << "the mine panel did not open";
    const std::string id = desk.windowId("Emberfall");
    ASSERT_FALSE(id.empty()) << "no game window";
    // Design point (200, 250) of the 518 x 921 window.
    desk.xdotool({"mousemove", "--window", id, "263", "592"});
    desk.xdotool({"click", "--repeat", "3", "--delay", "30", "5"});
    EXPECT_EQ(desk.finish(), 0) << ReadAll(desk.work() / "game.log");
    auto before = DumpedY(ReadAll(desk.shot("before.txt")), "Layer", "(345,1248)");
    auto after = DumpedY(ReadAll(desk.shot("after.txt")), "Layer", "(345,1248)");
    ASSERT_TRUE(before && after) << "no list in the dump";
    EXPECT_FLOAT_EQ(*after - *before, 120.0f);
}
