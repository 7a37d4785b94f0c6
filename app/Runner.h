#pragma once
// The desktop runner: starts the engine with the desktop host, launches the
// application, steps the director at 60 frames per second of game time and
// plays a script (Script.h) or, with none, runs a number of frames (headless)
// or until the window closes.
//
// Exit status: 0 after a clean run, 1 when a script line is malformed or a
// command fails (a failed expect, a tapimage that finds nothing, a file that
// cannot be written), 2 for a bad command line or a start that cannot be made
// (a profile that cannot be made or is held by another runner, no game
// assets, a display that cannot be opened). The app is sent to the background (everything saved) before every
// exit once it has been launched.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppHooks.h"
#include "app/LayoutCheck.h"
#include "app/Script.h"

namespace engine {
class DesktopHost;
class DesktopWindow;
}  // namespace engine

namespace runner {

struct RunnerOptions {
    std::string profileDir;  // "" = DefaultProfileDir()
    std::string scriptPath;
    bool headless = false;
    std::optional<std::uint64_t> seed;
    std::optional<std::int64_t> time;
    std::string shotsDir;  // "" = the current folder for script output, <profile>/shots for F12
    long frames = 600;     // headless run without a script
    double videoSeconds = 3;
    std::optional<std::string> server;  // game-server root to store in the profile
    std::vector<std::string> assetRoots;
    bool quiet = false;
    bool verbose = false;           // echo the whole engine log to stderr, also in a window
    std::string renderer = "auto";  // how the window draws: auto, gpu or software
    bool help = false;
    long monkeySteps = 0;      // > 0: the seeded monkey plays that many steps (Monkey.h)
    std::string monkeyScript;  // where the monkey writes its steps ("" = nowhere)
    bool saveMarks = false;    // the monkey prints a mark after each completed save-all
    long killLoop = 0;         // > 0: the kill loop (KillLoop.h) with that many kills
};

// Parses the arguments after the program name; false with *error.
bool ParseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& out, std::string* error);
std::string RunnerUsage();
// $XDG_DATA_HOME/emberfall/profile, else ~/.local/share/emberfall/profile.
std::string DefaultProfileDir();

class Runner {
  public:
    static constexpr int kFramesPerSecond = 60;

    Runner(RunnerOptions options, AppHooks hooks, std::ostream& out, std::ostream& err);
    ~Runner();

    // The whole program; returns the exit status.
    int run();

    // The steps of run(), for tests.
    bool start();                                // profile, engine, host, launch
    bool execute(const ScriptCommand& command);  // false: failed (message written)
    void stepFrame();
    void finish();  // background if needed, save, close
    unsigned launches() const { return launches_; }
    bool quitting() const { return quit_; }
    bool inBackground() const { return background_; }
    // The most CPU time (seconds, this thread) one frame took since the last
    // call: the input handled since the frame before (taps, keys), the step,
    // and in a window the render and the present.
    double takeWorstFrameCpu();
    // The touches and keys handled since the last call: how many, how many took
    // over 4 ms of CPU, the most one took (seconds).
    struct InputCost {
        long count = 0, over4ms = 0;
        double worst = 0;
    };
    InputCost takeInputCost();
    engine::DesktopHost& host() { return *host_; }
    const RunnerOptions& options() const { return options_; }

  private:
    bool lockProfile();
    bool checkAssets(const std::vector<std::string>& roots);
    bool fail(const ScriptCommand& c, const std::string& message);
    // Where a script's shot or dump FILE goes: an absolute path as it is, a
    // relative one inside the shots folder; nullopt when it would leave it.
    std::optional<std::string> outputPath(const std::string& file) const;
    bool writeOrPrint(const std::optional<std::string>& file, const std::string& text,
                      const ScriptCommand& c);
    bool shot(const std::string& path, std::string* error);
    std::string dumpRecords() const;
    // The layout check's lines for the running scene: reviewed cases marked,
    // or left out with skipReviewed. False (message written) when the
    // reviewed list cannot be read.
    bool checkScreen(const ScriptCommand& c, std::string& lines, bool skipReviewed);
    void handleWindow();
    // Runs a touch or key handler, its CPU counted in the next frame.
    template <typename F>
    void handleInput(F&& handle);
    void background();
    void foreground();
    bool record(const ScriptCommand& c);
    // `expect host METHOD [ARG]...` against the host's call log.
    bool expectHost(const ScriptCommand& c);
    // Ends the app as a killed process would and launches it again (also
    // after the app closed itself).
    void restart();

    RunnerOptions options_;
    AppHooks hooks_;
    std::ostream& out_;
    std::ostream& err_;
    std::string scriptName_;
    std::unique_ptr<engine::DesktopHost> host_;
    std::unique_ptr<engine::DesktopWindow> window_;
    bool started_ = false;
    bool finished_ = false;
    bool quit_ = false;
    bool closedByApp_ = false;  // quit_ came from the app's own close request
    bool background_ = false;
    unsigned long frames_ = 0;
    bool firstFrameOfLaunch_ = false;  // the next frame is the first since a launch
    double worstFrameCpu_ = 0;
    double inputCpu_ = 0;  // input handled since the last frame: counted in the next one
    InputCost inputCost_;
    double waitWorstCpu_ = 0;  // the slowest frame of the current wait
    unsigned long shots_ = 0;
    unsigned launches_ = 0;
    double nextFrameAt_ = 0;  // window pacing, seconds on the steady clock
    int lockFd_ = -1;         // the profile's lock, held while the runner lives
    unsigned long framesDrawn_ = 0;
    bool reviewedLoaded_ = false;
    std::vector<ReviewedCase> reviewed_;  // assets/layout-reviewed.tsv
};

}  // namespace runner
