#pragma once
// The seeded monkey: random steps over the whole game through a started
// runner, each one a script command (written to a script file as it goes),
// with the game's invariants checked after every step:
// - coins, gems and keys (in memory and stored) never negative or NaN;
// - every stored record decodes to a JSON object;
// - the running scene is the lobby or a battle;
// - the scene never stays still for 60 s of game time unless the back key
//   moves it;
// - node, texture and timer counts at each return to the lobby stay within
//   bounds of the first returns;
// - no record was kept aside as unreadable ("KEY.bad..."), no store or host
//   state file moved aside, no write of the store failed (the engine log);
// - in an optimised build without the sanitizers: no frame takes over 16 ms
//   of CPU (taps and keys included; but for the first seconds after a launch,
//   which load the lobby's art), and after the first battle neither the
//   resident size nor the images held grow (the mean of the last quarter of
//   the samples against the first quarter's and the first half's highest).
// Even seeds start past the first-run guides on a floor from 2 to 40 with the
// mini-games on and keys for them; odd seeds play the first run for a quarter
// of the steps (at most 500), then go past the guides the same way. The monkey
// reads talk balloons on, opens the mini-games, stays in some battles long
// enough for the mystery portal and taps it when it shows. The still check
// ignores labels that only tick (digits). The same seed plays the same run.
// The summary counts the battles, portals and mini-games, the taps over 4 ms,
// the images decoded on the frame thread, and gives the resident size and the
// images' bytes with their trend.

#include <array>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace engine {
class ObjectDict;
class SettingsStore;
}  // namespace engine

namespace runner {

class Runner;

// One of the thirteen records as stored, decoded with the desktop host's codec.
struct StoredRecord {
    std::string key;
    bool stored = false;
    std::string text;                    // decoded ("" when it does not decode)
    engine::ObjectDict* dict = nullptr;  // autoreleased; nullptr: not a JSON object
    double stamp = -1;                   // its "TIME_FLAG"
    std::uint64_t digest = 0;            // of the stored text
};
StoredRecord ReadStoredRecord(engine::SettingsStore& store, const std::string& key);
// "monkey-save NOW D1:S1 .. D13:S13": the clock, and the digest and stamp of
// each of the thirteen stored records in launch order, printed after each
// completed save-all.
std::string SaveMark();
// The monkey's checks of CPU time and memory are on (an optimised build
// without the sanitizers).
bool MonkeyChecksTime();
// Resident size of this process in bytes (0 when unknown).
std::size_t ResidentBytes();

struct MonkeyOptions {
    std::uint64_t seed = 1;
    long steps = 1000;
    std::string scriptPath;  // "" = no script file
    bool saveMarks = false;  // print "monkey-save T H1..H13" after each completed save-all
};

class Monkey {
  public:
    Monkey(Runner& runner, MonkeyOptions options, std::ostream& out, std::ostream& err);
    ~Monkey();
    // 0 when every step held, 1 at the first failed invariant (reported).
    int run();

  private:
    struct Counts {
        std::size_t nodes = 0, textures = 0, timers = 0;
    };
    enum class Where { None, Lobby, Battle };

    bool step();
    // Runs one script line; false when it is malformed or fails (reported).
    bool exec(const std::string& line);
    void wait(double seconds);
    std::string randomAction();
    // "tap X Y  # button NAME" for every visible enabled menu item on the screen.
    std::vector<std::string> visibleButtons() const;
    std::string tapButton();
    // "tap X Y" on the topmost visible node showing the image or text; "" when none.
    std::string tapOn(const std::string& content, bool text);
    // Portal, battle, pause panel, lobby: false when a step failed.
    bool roundTrip();
    // The mini-game panel and one of its games: false when a step failed.
    bool miniGame();
    // The records of a player past the first-run guides on a floor from 2 to
    // 40 with the mini-games on, then a relaunch: false when a step failed.
    bool pastTheGuides();
    bool check();
    bool fail(const std::string& what);
    Where where() const;
    std::size_t stateFingerprint() const;
    Counts counts() const;
    double uniform(double lo, double hi);
    int pick(int n);
    bool chance(double p);

    Runner& runner_;
    MonkeyOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    std::mt19937_64 rng_;
    std::unique_ptr<std::ofstream> script_;
    long stepNo_ = 0;
    int scriptLine_ = 0;
    std::vector<std::string> recent_;  // the last steps' lines

    double gameSeconds_ = 0;  // foreground game time
    std::size_t lastPrint_ = 0;
    double lastChangeAt_ = 0;
    Where lastWhere_ = Where::None;
    long battles_ = 0, roundTrips_ = 0, restarts_ = 0, relaunches_ = 0;
    std::vector<Counts> arrivals_;  // at each return to the lobby from a battle
    bool battleSeen_ = false;
    int topFloor_ = 0, portalTaps_ = 0, mysteryPortals_ = 0;
    int miniGames_[2] = {0, 0};                                   // kick, jump
    double worstFrameCpu_ = 0;                                    // seconds
    long inputs_ = 0, slowInputs_ = 0;                            // taps and keys; over 4 ms of CPU
    double worstInputCpu_ = 0;                                    // seconds
    std::size_t decodedSeen_ = 0, decodedAfterLaunch_ = 0;        // images decoded on the frame thread
    std::map<std::string, int> decodedNames_, decodedByName_;     // the cache's counts seen; after a launch
    std::map<std::string, std::array<int, 3>> decodedWhere_;      // by where() at the check after
    double stepFrameCpu_ = 0;                                     // the slowest frame since the last check
    std::string lastLine_, stepSlowLines_;                        // the lines before it
    std::vector<std::tuple<double, long, std::string>> slowest_;  // frame CPU, step, its last line
    std::size_t imagesMax_ = 0;                                   // bytes of images held, at most
    std::vector<std::size_t> rssSamples_, imageSamples_;          // after the first battle, at each check
    double launchedAt_ = 0;                                       // game time of the last launch
    std::size_t logSeen_ = 0;                                     // engine log lines checked
    std::size_t rssAfterFirstBattle_ = 0, rssMax_ = 0;            // after leaving the first battle, at most
};

}  // namespace runner
