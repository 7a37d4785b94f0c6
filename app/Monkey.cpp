/*
 * Plays the game with random steps drawn from a seed and stops at the first sign that something is
 * broken. run() calls step(), which chooses an action and passes it line by line to exec(); that
 * parses a line, copies it to the replay script and runs it on the Runner. A step that went
 * through ends in check(), which examines money, stored records, files, log, costs, scene,
 * stillness and memory. All choices come from rng_ in a fixed order, so one draw more or less
 * changes every later action of a seed. A failure is reported once by fail(), and its false
 * travels up to run().
 */
#include "app/Monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <tuple>

#include "app/Runner.h"
#include "app/Script.h"
#include "battle/Game.h"
#include "lobby/Intro.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Values.h"
#include "platform/desktop/SaveCodec.h"
#include "platform/desktop/SceneProbe.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scheduler.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Texture.h"
#include "state/Commons.h"
#include "state/Constants.h"
#include "state/records/MoneyData.h"
#include "state/rules/RecordAccess.h"
#include "state/rules/StageManager.h"

// The checks of CPU time and resident size hold only in an optimised build
// without the sanitizers (their shadow memory, quarantine and checks are
// far past any bound).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define EF_MONKEY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define EF_MONKEY_SANITIZED 1
#endif
#endif
#if !defined(EF_MONKEY_SANITIZED) && defined(NDEBUG)
// Without this the costs are still measured and printed; just the limits that end a run are left
// out.
#define EF_MONKEY_TIMED 1
#endif

namespace runner {
namespace {

// The area for random points. Buttons whose centre lies outside it are not tapped.
constexpr float kDesignW = 394, kDesignH = 700;
constexpr double kStillLimit = 60;  // seconds of game time without a change of state
constexpr std::size_t kRecent = 25;
[[maybe_unused]] constexpr double kFrameCpuLimit = 0.016;  // seconds of CPU a frame may take

// The frame limit: kFrameCpuLimit, or EF_MONKEY_FRAME_LIMIT_MS (the test runs
// on a shared machine give themselves a margin: a tap's kernel work, a sync or
// an unmap, costs more CPU under load).
[[maybe_unused]] double FrameCpuLimit() {
    // The environment is read on the first call and the result kept.
    static const double limit = [] {
        const char* env = std::getenv("EF_MONKEY_FRAME_LIMIT_MS");
        char* end = nullptr;
        const double ms = env ? std::strtod(env, &end) : 0;
        // "20" gives 0.02 s. A text that does not start with a number, a zero, a negative or an
        // infinite value falls back to the built-in limit.
        return env && end != env && std::isfinite(ms) && ms > 0 ? ms / 1000 : kFrameCpuLimit;
    }();
    return limit;
}
constexpr double kLaunchSeconds = 4;                         // after a launch, not held to it
constexpr char kCloudRestored[] = "CLOUD_SAVE load sucess";  // the log line of an applied cloud restore
constexpr double kSlowInput = 0.004;                         // a tap over this is counted
constexpr double kSlowFrame = 0.008;                         // the summary names the steps over this
// How much the resident size and the images' bytes may grow after the first
// battle: the mean of the last quarter of the samples against the first's.
[[maybe_unused]] constexpr std::size_t kResidentGrowthLimit = 24u << 20;
[[maybe_unused]] constexpr std::size_t kImageGrowthLimit = 16u << 20;

namespace fs = std::filesystem;

// The result depends on the order of the bytes, and h lets one hash continue from another, as
// stateFingerprint does. Going through unsigned char keeps bytes above 127 from being widened as
// negative numbers.
std::uint64_t Fnv(const std::string& s, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string Fixed(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

double Mb(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// A text safe to put in a script comment.
std::string CommentSafe(const std::string& s) {
    // At most 40 bytes are kept, and a line break becomes an underscore; as it is, it would start
    // a new script line.
    std::string out;
    for (char c : s.substr(0, 40)) out += (c >= 32 && c < 127 && c != '"' && c != '\\') ? c : '_';
    return out;
}

// The trend of samples, in MB: the mean of the last quarter against the
// first's, and against the highest sample of the first half (a dip early on,
// a relaunch refilling its caches, is no growth).
struct Trend {
    double first = 0, last = 0, firstHalfHigh = 0;
    // With a first quarter of 100, a first-half high of 130 and a last quarter of 140, the growth
    // is 10 and not 40.
    double growth() const { return last - std::max(first, firstHalfHigh); }
};
Trend QuarterTrend(const std::vector<std::size_t>& samples) {
    // Eight samples make quarters of two: samples 0 and 1 against 6 and 7, with the high taken
    // from 0 to 3. Fewer than four samples leave everything 0, which reads as no growth.
    Trend t;
    const std::size_t q = samples.size() / 4;
    if (q == 0) return t;
    for (std::size_t i = 0; i < q; ++i) {
        t.first += Mb(samples[i]);
        t.last += Mb(samples[samples.size() - 1 - i]);
    }
    t.first /= static_cast<double>(q);
    t.last /= static_cast<double>(q);
    for (std::size_t i = 0; i < samples.size() / 2; ++i)
        t.firstHalfHigh = std::max(t.firstHalfHigh, Mb(samples[i]));
    return t;
}

// NaN and the infinities count as broken too; NaN would slip through a plain comparison with 0.
bool Negative(double v) {
    return !std::isfinite(v) || v < 0;
}

}  // namespace

// Shared by check(), SaveMark() and the kill loop. The digest covers the text as stored, before
// decoding, so two saves with the same content but different stored bytes differ. dict stays null
// when the text is not a JSON object, and a record without a time flag keeps the default stamp.
StoredRecord ReadStoredRecord(engine::SettingsStore& store, const std::string& key) {
    StoredRecord r;
    r.key = key;
    r.stored = store.hasKey(key);
    if (!r.stored) return r;
    std::string raw = store.getStringForKey(key);
    r.digest = Fnv(raw);
    r.text = engine::SaveCodec::Decode(raw);
    r.dict = engine::Json::ParseDict(r.text);
    if (r.dict)
        if (auto* n = r.dict->get<engine::NumberObject>(TIME_FLAG_KEY)) r.stamp = n->getDoubleValue();
    return r;
}

// Gives the line that the kill loop's ParseMark reads: the time, then digest:stamp for each record
// in launch order. A digest of 0xaf at stamp 1000 is written as 00000000000000af:1000. It reads
// the store back, so it tells what is stored and not what is in memory.
std::string SaveMark() {
    std::string line = "monkey-save " + std::to_string(engine::WallClock::now());
    for (const char* key : DATA_KEYS_LAUNCH_ORDER) {
        StoredRecord r = ReadStoredRecord(engine::SettingsStore::instance(), key);
        char buf[48];
        std::snprintf(buf, sizeof buf, " %016llx:%lld", static_cast<unsigned long long>(r.digest),
                      static_cast<long long>(r.stamp));
        line += buf;
    }
    return line;
}

// fail() also uses this to print a replay command for the same kind of build.
bool MonkeyChecksTime() {
#if defined(EF_MONKEY_TIMED)
    return true;
#else
    return false;
#endif
}

// The second number in statm is the resident size in pages. A system without that file gives 0,
// which check() takes as not yet measured.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    unsigned long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

Monkey::Monkey(Runner& runner, MonkeyOptions options, std::ostream& out, std::ostream& err)
    : runner_(runner),
      options_(std::move(options)),
      out_(out),
      err_(err),
      rng_(options_.seed ^ 0x6d6f6e6b6579ull) {
    // If the script cannot be opened the run goes on without one; elsewhere an empty script_
    // stands for no script.
    if (!options_.scriptPath.empty()) {
        script_ = std::make_unique<std::ofstream>(options_.scriptPath, std::ios::trunc);
        if (!*script_) {
            err_ << "monkey: cannot write " << options_.scriptPath << "\n";
            script_.reset();
        }
    }
}

Monkey::~Monkey() = default;

// The top 53 bits of a draw divided by 2 to the 53rd give a fraction from 0 up to but not
// including 1, the finest a double holds evenly.
double Monkey::uniform(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(rng_() >> 11) * (1.0 / 9007199254740992.0);
}
// With n of 0 or less it gives 0 and draws nothing, so a caller must make sure that a list is not
// empty before using the result as an index.
int Monkey::pick(int n) {
    return n <= 0 ? 0 : static_cast<int>(rng_() % static_cast<std::uint64_t>(n));
}
// Uses up one draw whatever the outcome.
bool Monkey::chance(double p) {
    return uniform(0, 1) < p;
}

// Every step of the run comes through here, which is why the script can replay it. Order matters:
// parse, write down, run, measure, then update the clock and the marks.
bool Monkey::exec(const std::string& line) {
    ScriptError error;
    std::optional<ScriptCommand> c = ParseScriptLine(line, ++scriptLine_, &error);
    // Once the app has closed itself only the relaunch runs (as in a script).
    if (runner_.quitting() && c && c->cmd != Cmd::Background && c->cmd != Cmd::Restart) {
        // A skipped line is neither written nor counted, so line numbers still match the script.
        --scriptLine_;
        return true;
    }
    if (script_) {
        *script_ << line << "\n";
        // Flushed before the line is run, so after a crash the script ends with the step that
        // caused it.
        script_->flush();
    }
    recent_.push_back(line);
    if (recent_.size() > kRecent) recent_.erase(recent_.begin());
    if (!c) {
        // Comment lines have no command and no error; they are written to the script and stop
        // here.
        if (error.message.empty()) return true;  // a comment
        return fail("malformed step \"" + line + "\": " + error.message);
    }
    c->file = options_.scriptPath.empty() ? "monkey" : options_.scriptPath;
    // A cloud restore loads every record anew and opens a fresh lobby, as a
    // launch does: its first seconds are not held to the frame limit either.
    if (line.find("Android_cloud_down_btn.png") != std::string::npos) launchedAt_ = gameSeconds_;
    const bool foreground = !runner_.inBackground();
    engine::TextureCache& cache = engine::TextureCache::instance();
    // Taken before the line runs, to tell afterwards how many images it caused to be decoded.
    const std::size_t decodedBefore = cache.decodedInline() + cache.decodedOnTake();
    const engine::Scene* sceneBefore = engine::Director::getInstance()->getRunningScene();
    if (!runner_.execute(*c)) return fail("the step \"" + line + "\" failed");
    // The slowest frame of the step, the lines that led to it (a tap's cost
    // shows in the frame after it) and what the line's frames did besides.
    const double frameCpu = runner_.takeWorstFrameCpu();
    // Keeps the slowest frame over all lines since the last check(), which sets it back to 0.
    if (frameCpu > stepFrameCpu_) {
        stepFrameCpu_ = frameCpu;
        stepSlowLines_ = lastLine_ + " / " + line;
        std::string did;
        const std::size_t decoded = cache.decodedInline() + cache.decodedOnTake() - decodedBefore;
        if (decoded > 0) did = std::to_string(decoded) + " image" + (decoded > 1 ? "s" : "") + " decoded";
        if (engine::Director::getInstance()->getRunningScene() != sceneBefore)
            did += std::string(did.empty() ? "" : ", ") + "a scene switch";
        if (!did.empty()) stepSlowLines_ += " (" + did + ")";
    }
    lastLine_ = line;
    // Waits in the background do not count as game time, so they bring neither the stillness limit
    // nor the end of the launch period closer.
    if (c->cmd == Cmd::Wait && foreground) gameSeconds_ += c->number;
    // Forgetting the last place keeps a restart during a battle from counting as a return to the
    // lobby. The stillness clock and the launch period start anew.
    if (c->cmd == Cmd::Restart) {
        lastWhere_ = Where::None;
        lastChangeAt_ = gameSeconds_;
        launchedAt_ = gameSeconds_;
    }
    // By now the background step has run, so the mark describes a finished save. It is flushed at
    // once, as the process may be killed the next moment.
    if (c->cmd == Cmd::Background && options_.saveMarks) {
        out_ << SaveMark() << "\n";
        out_.flush();
        // Whatever is saved after the mark carries a later stamp.
        return exec("clock +1");
    }
    return true;
}

// Each entry is a complete script line for a button that is enabled, visible in its whole chain of
// parents and centred on the screen. The content goes into the comment part, for a reader of the
// script.
std::vector<std::string> Monkey::visibleButtons() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    std::vector<std::string> taps;
    for (const auto& e : engine::SceneProbe::Walk(scene)) {
        auto* item = dynamic_cast<engine::MenuItem*>(e.node);
        if (!item || !item->isEnabled() || !item->isVisibleInTree()) continue;
        engine::Rect box = item->worldBox();
        engine::Vec2 c(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        if (c.x < 0 || c.y < 0 || c.x > kDesignW || c.y > kDesignH) continue;
        taps.push_back("tap " + Fixed(c.x, 1) + " " + Fixed(c.y, 1) + "  # button " +
                       CommentSafe(item->describeContent()));
    }
    return taps;
}

std::string Monkey::tapButton() {
    std::vector<std::string> taps = visibleButtons();
    // Left empty for the caller to fall back on another action; no draw is used up.
    if (taps.empty()) return "";
    return taps[static_cast<std::size_t>(pick(static_cast<int>(taps.size())))];
}

// Gives one or more script lines separated by line breaks, which step() splits. The limits on r
// are running totals: 42% a button, 16% any point, 8% a drag and 8% the back key; with save marks
// going to the background gets 10% instead of 4%.
std::string Monkey::randomAction() {
    double r = uniform(0, 1);
    auto point = [&] { return Fixed(uniform(0, kDesignW), 1) + " " + Fixed(uniform(0, kDesignH), 1); };
    if (r < 0.42) {
        std::string tap = tapButton();
        if (!tap.empty()) return tap;
        return "tap " + point();
    }
    if (r < 0.58) return "tap " + point();
    if (r < 0.66) {
        std::string s = "press " + point();
        double x = uniform(0, kDesignW), y = uniform(0, kDesignH);
        // Two to six moves, each at most 120 across and 160 up or down from the last, held inside
        // the design area. The short waits give frames between the moves, and the release comes at
        // the last point.
        for (int i = 0, n = 2 + pick(5); i < n; ++i) {
            x = std::clamp(x + uniform(-120, 120), 0.0, double(kDesignW));
            y = std::clamp(y + uniform(-160, 160), 0.0, double(kDesignH));
            s += "\nwait 0.05\nmove " + Fixed(x, 1) + " " + Fixed(y, 1);
        }
        return s + "\nrelease " + Fixed(x, 1) + " " + Fixed(y, 1);
    }
    if (r < 0.74) return "back";
    if (r < (options_.saveMarks ? 0.84 : 0.78)) {
        // Away a while.
        std::string away = "clock +" + std::to_string(options_.saveMarks ? pick(600) : pick(4000));
        // The clock jumps while the app is in the background, so on coming back it meets a gap of
        // up to 3999 seconds, or 599 with save marks.
        return "background\n" + away + "\nwait 0.5\nforeground";
    }
    if (r < 0.85) {
        static const int kJumps[] = {1, 30, 600, 3600, 4 * 3600, 86400, 3 * 86400};
        int s = kJumps[pick(7)];
        // Turning the clock back, by an hour at most, is left out with save marks: the kill loop
        // relies on stamps that only grow.
        if (!options_.saveMarks && chance(0.15)) return "clock -" + std::to_string(std::min(s, 3600));
        return "clock +" + std::to_string(s);
    }
    if (r < 0.86) return "restart";
    // Sets how the host answers a request for a reward video, so all three outcomes come up.
    if (r < 0.88) {
        static const char* const kOutcomes[] = {"earn", "fail", "skip"};
        return std::string("host ShowVideoReward ") + kOutcomes[pick(3)];
    }
    return "wait " + Fixed(uniform(0.5, 4), 2);
}

// Looks at the direct children of the running scene; the first that is an Intro or a Game decides.
// None covers both no scene and some other scene, which check() reports.
Monkey::Where Monkey::where() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return Where::None;
    for (engine::Node* child : scene->getChildren()) {
        if (dynamic_cast<Intro*>(child)) return Where::Lobby;
        if (dynamic_cast<Game*>(child)) return Where::Battle;
    }
    return Where::None;
}

std::size_t Monkey::stateFingerprint() const {
    // What a player sees change: nodes coming and going, shown or hidden,
    // texts; not positions or frames of animations.
    std::uint64_t h = Fnv(std::to_string(static_cast<int>(where())));
    // Each node's hash continues from the one before, so the order of nodes matters as well as
    // their number.
    for (const auto& e : engine::SceneProbe::Walk(engine::Director::getInstance()->getRunningScene())) {
        engine::Node* n = e.node;
        std::string part = std::to_string(e.depth) + n->kindName() + std::to_string(n->getTag()) +
                           (n->isVisible() ? "v" : "h");
        // "12:59" and "13:00" both become "##:##" and look the same. Going from 9 to 10 adds a
        // digit and does count as a change.
        if (engine::SceneProbe::IsLabel(n)) {
            // A label that only ticks (a clock, a count) is not a change.
            std::string text = n->describeContent();
            for (char& ch : text)
                if (ch >= '0' && ch <= '9') ch = '#';
            part += text;
        }
        h = Fnv(part, h);
    }
    return static_cast<std::size_t>(h);
}

// Taken on each return to the lobby, to show what battles leave behind.
Monkey::Counts Monkey::counts() const {
    Counts c;
    engine::Director* d = engine::Director::getInstance();
    c.nodes = engine::SceneProbe::Walk(d->getRunningScene()).size();
    c.textures = engine::TextureCache::instance().count();
    c.timers = d->getScheduler()->timerCount();
    return c;
}

// Gives false in every case, so that a check can report and leave in one statement. It does not
// stop the run by itself: the callers must pass the false on.
bool Monkey::fail(const std::string& what) {
    err_ << "monkey: step " << stepNo_ << ": " << what << "\n";
    if (script_) {
        // What the screen held at the failure, beside the script.
        std::string base = options_.scriptPath.substr(0, options_.scriptPath.rfind('.'));
        // These two lines go straight to the runner and not through exec(): they stay out of the
        // script and the list of last steps, and a failure in them cannot lead back here. A script
        // at out/m.txt gives out/m-fail.png.
        ScriptError e;
        for (const std::string& line :
             {"dump tree \"" + base + "-fail-tree.txt\"", "shot \"" + base + "-fail.png\""})
            if (auto c = ParseScriptLine(line, 0, &e)) runner_.execute(*c);
        err_ << "monkey: the screen at the failure: " << base << "-fail.png, " << base << "-fail-tree.txt\n";
    }
    err_ << "monkey: the last steps:\n";
    for (const auto& l : recent_) err_ << "    " << l << "\n";
    err_ << "monkey: failing seed " << options_.seed << " (" << options_.steps << " steps)";
    if (script_) err_ << "; every step is in " << options_.scriptPath;
    err_ << "\nmonkey: replay: ./dev monkey " << (MonkeyChecksTime() ? "--release " : "") << options_.seed
         << " " << options_.steps << "\n";
    return false;
}

bool Monkey::check() {
    // Money, in memory and stored.
    if (const MoneyData* d = records::Money()) {
        // Coins are a double and go through Negative(), which also catches NaN; gems and keys are
        // compared with 0.
        if (Negative(d->nCoin) || d->nCash < 0 || d->nKey < 0)
            return fail("money in memory: coins " + Fixed(d->nCoin, 0) + ", gems " +
                        std::to_string(d->nCash) + ", keys " + std::to_string(d->nKey));
    }
    // Reads the store back after each step, so a bad write is found close to the step that made
    // it.
    engine::SettingsStore& store = engine::SettingsStore::instance();
    for (const char* key : DATA_KEYS_LAUNCH_ORDER) {
        StoredRecord r = ReadStoredRecord(store, key);
        if (!r.stored) return fail(std::string("record ") + key + " is not stored");
        if (!r.dict)
            return fail(std::string("record ") + key + " does not decode to a JSON object: \"" +
                        CommentSafe(r.text) + "\"");
        // The stored amounts are tested apart from those in memory, as the two can differ between
        // saves. A member that is missing is passed over.
        if (std::string(key) == DATA_KEY_MONEY) {
            for (const char* member : {"nCoin", "nCash", "nKey"}) {
                auto* n = r.dict->get<engine::NumberObject>(member);
                if (n && Negative(n->getDoubleValue()))
                    return fail(std::string("stored money ") + member + " is " +
                                Fixed(n->getDoubleValue(), 2));
            }
        }
    }

    // Nothing kept aside as unreadable, no write lost.
    for (const std::string& key : store.allKeys())
        if (key.find(BAD_ENTRY_SUFFIX) != std::string::npos)
            return fail("the record " + key.substr(0, key.find(BAD_ENTRY_SUFFIX)) + " was kept aside as " +
                        key);
    // The error code keeps an unreadable folder from throwing; it then counts as holding nothing.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(runner_.options().profileDir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("settings.db.corrupt-", 0) == 0 || name.rfind("host.json.bad", 0) == 0)
            return fail("the profile holds " + name + ": a file was moved aside as damaged");
    }
    const auto& lines = engine::LogCapture::instance().lines();
    if (logSeen_ > lines.size()) logSeen_ = 0;  // the older lines were dropped
    // logSeen_ carries on from the last check, so a line already looked at is not examined again.
    for (; logSeen_ < lines.size(); ++logSeen_) {
        const std::string& l = lines[logSeen_];
        if ((l.rfind("settings store", 0) == 0 && l.find("fail") != std::string::npos) ||
            l.find("could not be written") != std::string::npos)
            return fail("a write failed: " + l);
        // A cloud restore is applied some frames after its tap, when the
        // download is in: from then on it loads as a launch does.
        if (l.rfind(kCloudRestored, 0) == 0) launchedAt_ = gameSeconds_;
    }
    // The first seconds after a launch load what the lobby shows first: not counted.
    const bool loading = gameSeconds_ - launchedAt_ < kLaunchSeconds;
    const Runner::InputCost input = runner_.takeInputCost();
    const double frameCpu = std::max(stepFrameCpu_, runner_.takeWorstFrameCpu());
    // Set back also during the launch period, so a slow launch frame is not charged to the first
    // step that counts.
    stepFrameCpu_ = 0;
    engine::TextureCache& cache = engine::TextureCache::instance();
    const std::size_t decoded = cache.decodedInline() + cache.decodedOnTake();
    if (!loading) {
        inputs_ += input.count;
        slowInputs_ += input.over4ms;
        worstInputCpu_ = std::max(worstInputCpu_, input.worst);
        worstFrameCpu_ = std::max(worstFrameCpu_, frameCpu);
        // At most five are kept, slowest first; the sixth drops off the end after sorting.
        if (frameCpu > kSlowFrame) {
            // The slowest steps, for the summary.
            slowest_.emplace_back(frameCpu, stepNo_, stepSlowLines_);
            std::sort(slowest_.begin(), slowest_.end(),
                      [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
            if (slowest_.size() > 5) slowest_.pop_back();
        }
        if (decoded != decodedSeen_) {
            decodedAfterLaunch_ += decoded - decodedSeen_;
            // The cache counts per image since it began, so the difference is what is new: 3 seen
            // before and 5 now adds 2, booked under the current place.
            for (const auto& [name, n] : cache.decodedHere()) {
                int& seen = decodedNames_[name];
                if (n != seen) decodedWhere_[name][static_cast<int>(where())] += n - seen;
                decodedByName_[name] += n - seen;
                seen = n;
            }
        }
    } else if (decoded != decodedSeen_) {
        // During the launch period the baseline moves along without anything being booked, so
        // these images do not turn up as new later.
        decodedNames_ = cache.decodedHere();
    }
    decodedSeen_ = decoded;
#if defined(EF_MONKEY_TIMED)
    if (!loading && frameCpu > FrameCpuLimit())
        return fail("a frame took " + Fixed(frameCpu * 1000, 1) + " ms of CPU (at most " +
                    Fixed(FrameCpuLimit() * 1000, 0) + ")");
#endif

    // The place is judged here, once for each check, and compared below with that of the check
    // before.
    Where w = where();
    if (w == Where::None)
        return fail(
            "the running scene is neither the lobby nor a battle:\n" +
            engine::SceneProbe::DumpTree(engine::Director::getInstance()->getRunningScene()).substr(0, 2000));

    if (lastWhere_ == Where::Lobby && w == Where::Battle) ++battles_;
    // Both pointers can be null outside a stage, and then the highest floor stays as it was.
    if (StageManager* st = StageManager::pStageManagerInstance_; st && st->pStageData)
        topFloor_ = std::max(topFloor_, st->pStageData->nNowB);
    // Set at the first check outside a battle after one was seen. Being above 0 is also the sign
    // that memory samples are collected from now on.
    if (w == Where::Battle)
        battleSeen_ = true;
    else if (battleSeen_ && !rssAfterFirstBattle_)
        rssAfterFirstBattle_ = ResidentBytes();
    if (lastWhere_ == Where::Battle && w == Where::Lobby) {
        ++roundTrips_;
        Counts c = counts();
        arrivals_.push_back(c);
        // The highest counts of the first three returns are the base, and later returns are held
        // to it. A base of 500 nodes allows 1200, and one of 20 timers allows 140; steady leaking
        // passes any such limit in time.
        if (arrivals_.size() > 3) {
            Counts base;
            for (std::size_t i = 0; i < 3; ++i) {
                base.nodes = std::max(base.nodes, arrivals_[i].nodes);
                base.textures = std::max(base.textures, arrivals_[i].textures);
                base.timers = std::max(base.timers, arrivals_[i].timers);
            }
            if (c.nodes > 2 * base.nodes + 200 || c.textures > 2 * base.textures + 200 ||
                c.timers > 2 * base.timers + 100)
                return fail("back in the lobby after " + std::to_string(roundTrips_) +
                            " battles: " + std::to_string(c.nodes) + " nodes, " + std::to_string(c.textures) +
                            " textures, " + std::to_string(c.timers) +
                            " timers; the first returns had at most " + std::to_string(base.nodes) + ", " +
                            std::to_string(base.textures) + ", " + std::to_string(base.timers));
        }
    }
    // Must come after the comparisons above, which need the place of the previous check.
    lastWhere_ = w;

    // The same print as last time means that nothing a player would notice has changed; a new one
    // restarts the stillness clock.
    std::size_t fp = stateFingerprint();
    if (fp != lastPrint_) {
        lastPrint_ = fp;
        lastChangeAt_ = gameSeconds_;
    } else if (gameSeconds_ - lastChangeAt_ > kStillLimit) {
        // Still for a minute: the back key, then every visible button in
        // turn, as a player would; stuck only when none of them moves it.
        if (!exec("back  # still for a minute") || !exec("wait 1")) return false;
        // The buttons are listed anew each time and i moves on, so each position is tried once. It
        // ends as soon as the screen changes or the app closes, and the added "(still)" falls into
        // the comment part of the line.
        for (std::size_t i = 0; stateFingerprint() == fp && !runner_.quitting(); ++i) {
            std::vector<std::string> buttons = visibleButtons();
            if (i >= buttons.size()) break;
            if (!exec(buttons[i] + " (still)") || !exec("wait 1")) return false;
        }
        if (stateFingerprint() == fp && !runner_.quitting())
            return fail("stuck: nothing changed for " + Fixed(gameSeconds_ - lastChangeAt_, 0) +
                        " s of game time; neither the back key nor a tap on any visible button moved it");
        // The attempts changed the screen, so the new state becomes the base for the next minute.
        lastPrint_ = stateFingerprint();
        lastChangeAt_ = gameSeconds_;
    }
    const std::size_t rss = ResidentBytes(), images = cache.bytesHeld();
    rssMax_ = std::max(rssMax_, rss);
    imagesMax_ = std::max(imagesMax_, images);
    // Sampling starts after the first battle, so what that battle loads for the first time is not
    // taken for growth.
    if (rssAfterFirstBattle_) {
        rssSamples_.push_back(rss);
        imageSamples_.push_back(images);
    }
    return true;
}

// Gives an empty string when nothing on the screen matches, which callers take as not on offer.
// The line holds coordinates, so a replay taps the same point without searching.
std::string Monkey::tapOn(const std::string& content, bool text) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    engine::Node* n =
        text ? engine::SceneProbe::FindText(scene, content) : engine::SceneProbe::FindImage(scene, content);
    if (!n) return "";
    engine::Vec2 c = engine::SceneProbe::WorldCentre(n);
    return "tap " + Fixed(c.x, 1) + " " + Fixed(c.y, 1) + "  # " + CommentSafe(content);
}

// True also when there was nothing to do; false means that a step failed.
bool Monkey::roundTrip() {
    // Into a battle through the portal, a little play, out through the
    // pause panel's lobby button; each part only when the screen offers it.
    std::string tap = tapOn("portal.png", false);
    if (!tap.empty()) ++portalTaps_;
    // tap is set inside the condition: if the portal is missing but the start text is there, that
    // is tapped first and the portal looked for again.
    if (tap.empty() && !(tap = tapOn("Start", true)).empty()) {
        // The title screen first.
        if (!exec(tap) || !exec("wait 4")) return false;
        tap = tapOn("portal.png", false);
    }
    if (tap.empty()) return true;
    if (!exec("# a round trip") || !exec(tap) || !exec("wait " + Fixed(uniform(4, 10), 2))) return false;
    // The portal may not have led into a battle, for instance when something else took the tap;
    // the next step goes on from whatever shows.
    if (where() != Where::Battle) return true;
    if (chance(0.5)) {
        // A longer fight: the mystery portal opens at the quarters of the stage clock.
        static const char* const kFight[] = {"Short_Atk_Bt.png", "Long_Atk_Bt.png", "Heal_Bt.png",
                                             "Attack1_Bt.png"};
        // 15 to 59 rounds of a second each, ending early when the battle is over or the app
        // closes.
        for (int s = 0, n = 15 + pick(45); s < n && where() == Where::Battle && !runner_.quitting(); ++s) {
            std::string step = tapOn("m_portal.png", false);
            if (!step.empty())
                ++mysteryPortals_;
            else if (chance(0.7))
                step = tapOn(kFight[pick(4)], false);
            if (!step.empty() && !exec(step)) return false;
            if (!exec("wait 1")) return false;
        }
        // The fight may have ended by itself, and then there is nothing to pause.
        if (where() != Where::Battle) return true;
    }
    // The labels are searched by the text they show, so the words come from the game's own string
    // lookup.
    const std::string ok = Commons::GetStringFromKey("ok", "OK"),
                      lobby = Commons::GetStringFromKey("gomain", "gomain");
    // The order follows the way out, with one wait after each tap. An entry that is not on the
    // screen is skipped without a wait, so the list also works when a question does not come up.
    for (const auto& [content, text, seconds] :
         {std::tuple<std::string, bool, const char*>{"Pause_Bt.png", false, "0.5"},
          {ok, true, "0.5"},
          {lobby, true, "3"},
          {ok, true, "3"}}) {
        if (!(tap = tapOn(content, text)).empty() && (!exec(tap) || !exec(std::string("wait ") + seconds)))
            return false;
    }
    return true;
}

// Same contract as roundTrip(): true when the button is missing, false when a step failed.
bool Monkey::miniGame() {
    // The mini-game panel, then one of its games (the kick or the jump row).
    std::string tap = tapOn("game_btn.png", false);
    if (tap.empty()) return true;
    if (!exec("# a mini-game") || !exec(tap) || !exec("wait 1")) return false;
    std::vector<std::string> starts;
    for (const auto& e : engine::SceneProbe::Walk(engine::Director::getInstance()->getRunningScene())) {
        auto* item = dynamic_cast<engine::MenuItem*>(e.node);
        if (!item || !item->isEnabled() || !item->isVisibleInTree()) continue;
        if (item->describeContent().find("block_HalfGreen_Bt.png") == std::string::npos) continue;
        engine::Vec2 c = engine::SceneProbe::WorldCentre(item);
        starts.push_back("tap " + Fixed(c.x, 1) + " " + Fixed(c.y, 1) + "  # a mini-game's start");
    }
    // Without a start button the back key is used to leave the panel again.
    if (starts.empty()) return exec("back");
    // The first start found counts as the kick game and any other as the jump game, so the two
    // totals depend on the order of the walk.
    const std::size_t which = static_cast<std::size_t>(pick(static_cast<int>(starts.size())));
    if (!exec(starts[which]) || !exec("wait 2")) return false;
    // Counted when the battle scene really came up, not for the tap alone.
    if (where() == Where::Battle) ++miniGames_[which == 0 ? 0 : 1];
    return true;
}

// Tries the purposeful moves first and falls back on a random action. Each way through runs
// check() once at its end, so a failure is found within the step that caused it.
bool Monkey::step() {
    if (chance(0.6)) {
        // A talk balloon: read on, as a player does.
        std::string next = tapOn("Word_Nextbt.png", false);
        if (!next.empty()) {
            if (!exec(next) || !exec("wait 0.5")) return false;
            return check();
        }
    }
    // The place is tested first, so chance() draws a number just in the lobby. A lobby step that
    // gets here makes a round trip in 6% of cases and a mini-game in 5% of the rest, about 4.7%.
    if (where() == Where::Lobby && chance(0.06)) {
        if (!roundTrip()) return false;
        return check();
    }
    if (where() == Where::Lobby && chance(0.05)) {
        if (!miniGame()) return false;
        return check();
    }
    if (where() == Where::Battle && chance(0.3)) {
        // The mystery portal, when it shows.
        std::string tap = tapOn("m_portal.png", false);
        if (!tap.empty()) {
            ++mysteryPortals_;
            if (!exec(tap) || !exec("wait 1")) return false;
            return check();
        }
    }
    std::string action = randomAction();
    // An action such as a drag is several lines, and each goes through exec() to be written down
    // and measured by itself.
    std::istringstream lines(action);
    for (std::string line; std::getline(lines, line);)
        if (!exec(line)) return false;
    if (!exec("wait " + Fixed(uniform(0.1, 1.0), 2))) return false;
    // While the app is closing, exec() lets through just the background and restart commands and
    // comments, so the relaunch has to be made of these.
    if (runner_.quitting()) {
        // The app closed itself: launched again, as a player would.
        ++relaunches_;
        if (!exec("# the app closed; launched again") || !exec("background")) return false;
        // The launch saves again; with the marks it needs a new second.
        if ((options_.saveMarks && !exec("clock +1")) || !exec("restart")) return false;
    }
    // Compares the whole action, so it counts restarts chosen at random; relaunches after a close
    // have their own counter.
    if (action == "restart") ++restarts_;
    return check();
}

// Sets the guide flags and the floor through record commands, all written to the script, so a
// replay gets the same start.
bool Monkey::pastTheGuides() {
    if (!exec("# past the first-run guides")) return false;
    // With the marks the set-up is a save of its own, stamped after every earlier one.
    if (options_.saveMarks &&
        !exec("record GameHelper TIME_FLAG " + std::to_string(engine::WallClock::now())))
        return false;
    // A floor from 2 to 40.
    const int floor = 2 + pick(39);
    std::vector<std::string> lines = {"record GameHelper INTRO_G true", "record GameHelper BATTLE_S_G true",
                                      "record Stage nNowB " + std::to_string(floor),
                                      "record GameHelper bM true"};
    if (!options_.saveMarks) {
        // Keys for the mini-games and heroes grown with the floor, so fights
        // last until the mystery portal opens (not with the marks: changes
        // outside a save-all).
        lines.push_back("record Money nKey 5");
        static const int kBase[] = {100, 100, 5, 2, 8, 20};  // MP, HP, attack, defence, magic, heal
        // With floor 10, hero 1 gets 100 x 2 = 200 while hero 3 gets 5 x 10 = 50. The quotes are
        // escaped because the whole list is one quoted argument of a script line.
        std::string stats;
        for (int id = 1; id <= 6; ++id)
            stats += std::string(id > 1 ? "," : "") + "{\\\"hero_data_id\\\":" + std::to_string(id) +
                     ",\\\"Level\\\":" + std::to_string(floor) +
                     ",\\\"Data\\\":" + std::to_string(kBase[id - 1] * (id == 1 ? 2 : floor)) + "}";
        lines.push_back("record Hero arHeroList \"[" + stats + "]\"");
    }
    // The restart makes the game launch with the changed records; the wait gives that launch some
    // frames.
    lines.insert(lines.end(), {"restart", "wait 1"});
    for (const std::string& line : lines)
        if (!exec(line)) return false;
    return true;
}

// Gives 0 when all steps held and, in a timed build, memory stayed flat; otherwise 1, after fail()
// has reported.
int Monkey::run() {
    out_ << "monkey: seed " << options_.seed << ", " << options_.steps << " steps\n";
    out_.flush();
    if (script_)
        *script_ << "# monkey seed " << options_.seed << ": emberfall --headless --seed " << options_.seed
                 << " --time " << engine::WallClock::now()
                 << " --script THIS on a fresh profile replays it\n";
    if (!exec("wait 1")) return 1;
    // Half the runs start past the first-run guides, so battles come early;
    // the others play the first run a while, then go past them too.
    if (options_.seed % 2 == 0 && !pastTheGuides()) return 1;
    // Odd seeds skip the guides late: at step 500, or after a quarter of a shorter run, so 1000
    // steps give 250. Even seeds get 0, which no step number equals, as steps count from 1.
    const long lateSkip = options_.seed % 2 == 0 ? 0 : std::min<long>(500, options_.steps / 4);
    // Sets the first place, fingerprint and log position before any step is counted.
    if (!check()) return 1;
    // stepNo_ is a member because fail() prints it, wherever in the step the failure arises.
    for (stepNo_ = 1; stepNo_ <= options_.steps; ++stepNo_) {
        if (stepNo_ == lateSkip && (!pastTheGuides() || !check())) return 1;
        if (!step()) return 1;
        if (stepNo_ % 1000 == 0) {
            out_ << "monkey: step " << stepNo_ << ": resident " << Fixed(Mb(ResidentBytes()), 1) << " MB\n";
            out_.flush();
        }
    }
    // The loop leaves it one too high, and the memory limits below can still fail and print it.
    stepNo_ = options_.steps;

    std::size_t rssEnd = ResidentBytes();
    out_ << "monkey: " << options_.steps << " steps held; " << Fixed(gameSeconds_ / 60, 1)
         << " min of game time, " << battles_ << " battles, " << roundTrips_ << " returns to the lobby, "
         << restarts_ << " restarts, " << relaunches_ << " relaunches after the app closed; floors up to "
         << topFloor_ << ", " << portalTaps_ << " portal taps, " << mysteryPortals_ << " mystery portals, "
         << miniGames_[0] << " kick and " << miniGames_[1] << " jump games";
    if (worstFrameCpu_ > 0) out_ << "; the slowest frame " << Fixed(worstFrameCpu_ * 1000, 1) << " ms of CPU";
    out_ << "\n";
    out_ << "monkey: input: " << inputs_ << " taps and keys, " << slowInputs_ << " over "
         << Fixed(kSlowInput * 1000, 0) << " ms of CPU, the slowest " << Fixed(worstInputCpu_ * 1000, 1)
         << " ms; images decoded on the frame thread after the first " << Fixed(kLaunchSeconds, 0)
         << " s of a launch: " << decodedAfterLaunch_;
    if (!decodedByName_.empty()) {
        // Counts are stored negated so that a plain sort puts the largest first and equal ones by
        // name: -7 comes before -3. They are negated again for printing.
        std::vector<std::pair<int, std::string>> most;
        for (const auto& [name, n] : decodedByName_)
            if (n > 0) most.emplace_back(-n, name);
        std::sort(most.begin(), most.end());
        out_ << " (";
        for (std::size_t i = 0; i < most.size() && i < 8; ++i)
            out_ << (i ? ", " : "") << most[i].second << " " << -most[i].first;
        out_ << (most.size() > 8 ? ", ...)" : ")");
        if (script_) {
            // Every one, beside the script.
            const std::string path =
                options_.scriptPath.substr(0, options_.scriptPath.rfind('.')) + "-decoded.txt";
            std::ofstream list(path, std::ios::trunc);
            for (const auto& [n, name] : most) {
                const auto& w = decodedWhere_[name];
                list << -n << " " << name << " (lobby " << w[static_cast<int>(Where::Lobby)] << ", battle "
                     << w[static_cast<int>(Where::Battle)] << ")\n";
            }
        }
    }
    out_ << "\n";
    if (!slowest_.empty()) {
        out_ << "monkey: frames over " << Fixed(kSlowFrame * 1000, 0) << " ms of CPU, the slowest:";
        for (const auto& [cpu, step, line] : slowest_)
            out_ << "\n    " << Fixed(cpu * 1000, 1) << " ms at step " << step << ": " << line;
        out_ << "\n";
    }
    if (!arrivals_.empty()) {
        // Takes a pointer to a member, so one piece of code serves all three counts. It prints,
        // for example, "120..160 (last 130)".
        auto range = [&](std::size_t Counts::*m) {
            std::size_t lo = arrivals_[0].*m, hi = lo;
            for (const auto& a : arrivals_) lo = std::min(lo, a.*m), hi = std::max(hi, a.*m);
            return std::to_string(lo) + ".." + std::to_string(hi) + " (last " +
                   std::to_string(arrivals_.back().*m) + ")";
        };
        out_ << "monkey: back in the lobby: nodes " << range(&Counts::nodes) << ", textures "
             << range(&Counts::textures) << ", timers " << range(&Counts::timers) << "\n";
    }
    const std::size_t imagesEnd = engine::TextureCache::instance().bytesHeld();
    out_ << "monkey: memory: resident " << Fixed(Mb(rssEnd), 1) << " MB at the end, " << Fixed(Mb(rssMax_), 1)
         << " MB at most; images " << Fixed(Mb(imagesEnd), 1) << " MB at the end, "
         << Fixed(Mb(imagesMax_), 1) << " MB at most (budget "
         << Fixed(Mb(engine::TextureCache::instance().byteBudget()), 0) << " MB)";
    const Trend rss = QuarterTrend(rssSamples_), images = QuarterTrend(imageSamples_);
    // A negative growth, memory having shrunk, is printed as 0.
    if (rssAfterFirstBattle_)
        out_ << "; after the first battle " << Fixed(Mb(rssAfterFirstBattle_), 1)
             << " MB resident; the last quarter's mean against the first's: resident " << Fixed(rss.first, 1)
             << " -> " << Fixed(rss.last, 1) << " MB (growth " << Fixed(std::max(0.0, rss.growth()), 1)
             << "), images " << Fixed(images.first, 1) << " -> " << Fixed(images.last, 1) << " MB (growth "
             << Fixed(std::max(0.0, images.growth()), 1) << ")";
    out_ << "\n";
    out_.flush();
#if defined(EF_MONKEY_TIMED)
    // Without the sanitizers the figures must stay flat: a trend, not a swing.
    struct Check {
        const char* what;
        // A reference to the trends computed above, which outlive the loop.
        const Trend& trend;
        std::size_t limit;
    };
    for (const Check& c : {Check{"resident size", rss, kResidentGrowthLimit},
                           Check{"the images held", images, kImageGrowthLimit}}) {
        // A growth equal to the limit still passes. With a first quarter of 200 MB and a
        // first-half high of 210, a last quarter of 230 is 20 more and passes the 24 MB for the
        // resident size, while 240 fails.
        if (c.trend.growth() <= Mb(c.limit)) continue;
        fail(std::string(c.what) + " grew after the first battle: the last quarter's mean " +
             Fixed(c.trend.last, 1) + " MB against the first's " + Fixed(c.trend.first, 1) +
             " MB and the first half's highest " + Fixed(c.trend.firstHalfHigh, 1) + " MB (at most " +
             Fixed(Mb(c.limit), 0) + " MB more)");
        // All steps have held by now, so this is the one failure that comes after the summary is
        // printed.
        return 1;
    }
#endif
    out_.flush();
    return 0;
}

}  // namespace runner
