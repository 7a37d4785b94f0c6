/*
 * Runs one session of the game on the desktop: it turns command-line options into a started
 * engine, steps it in frames of fixed length, and drives it from a window, a script or the random
 * monkey. run() is the whole path: the script is parsed first, start() brings the engine up, one
 * of the drivers calls stepFrame() until quit_ is set, and finish() saves. The engine's parts are
 * process-wide singletons, so their order matters: the profile is locked before its store is
 * opened, the store is open before the host is made, and the host is the bridge's backend before
 * the launch hook runs. Script commands go through execute(), where a failure is printed by fail()
 * with its file and line.
 */
#include "app/Runner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/KillLoop.h"
#include "app/Monkey.h"
#include "platform/core/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Values.h"
#include "platform/desktop/DesktopAudio.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SaveCodec.h"
#include "platform/desktop/SceneProbe.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Image.h"
#include "platform/visuals/RenderTexture.h"
#include "platform/visuals/Renderer.h"
#include "platform/visuals/Resources.h"
#include "platform/visuals/ScrollView.h"
#include "platform/visuals/Texture.h"
#include "state/Constants.h"

#ifndef EF_SOURCE_DIR
// Used when the build does not pass the source folder: the second default assets root is then
// ./assets, relative to the working folder.
#define EF_SOURCE_DIR "."
#endif

namespace fs = std::filesystem;
using engine::Director;

namespace runner {
namespace {

// The step is the same however long a frame really took, in a window too. A slow machine runs the
// game late instead of with longer steps, so a script's frame counts mean the same everywhere.
constexpr float kFrameDt = 1.0f / Runner::kFramesPerSecond;
// A window session's engine log (<profile>/log.txt) is renamed to log.txt.1
// at this size.
constexpr std::size_t kLogFileBytes = 1 << 20;

// True only when the whole text is a number that fits: "12x" and an overflowing value fail. The
// empty text needs its own test, since strtoll would stop at its end and look successful. errno is
// cleared first because strtoll sets it on overflow but never resets it. out may be written even
// when the result is false.
bool ParseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return *end == '\0' && errno == 0;
}

// strtod also accepts "inf" and "nan" and turns "1e999" into infinity; the isfinite test refuses
// all three, so callers never see a value they cannot compare or multiply.
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

// "" when the topmost visible node showing an image or a text that matches
// the pattern has its position within half a point of the point (world
// coordinates); else what was found.
std::string CheckImageAt(engine::Node* scene, const std::string& pattern, const engine::Vec2& at) {
    const auto entries = engine::SceneProbe::Walk(scene);
    // Walked from the back, so the topmost match decides alone: when it is in the wrong place the
    // check fails, even if a node further down with the same content is at the point.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        engine::Node* n = it->node;
        if (!n->isVisibleInTree() || !WildcardMatch(pattern, n->describeContent())) continue;
        // A node's position is in its parent's coordinates, so the parent converts it; a node
        // without a parent has its position taken as it is. This is the node's position, not the
        // centre that the tap commands aim at.
        engine::Vec2 p =
            n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
        if (std::fabs(p.x - at.x) <= 0.5f && std::fabs(p.y - at.y) <= 0.5f) return "";
        char buf[160];
        std::snprintf(buf, sizeof buf, "\" at (%g, %g): it is at (%g, %g)", static_cast<double>(at.x),
                      static_cast<double>(at.y), static_cast<double>(p.x), static_cast<double>(p.y));
        return "expected \"" + n->describeContent() + buf;
    }
    return "expected a visible image \"" + pattern + "\"";
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time of the calling thread only: sleeping between frames and the work of the loader threads
// do not count. When the clock cannot be read it gives 0, so a cost taken from two such readings
// is 0 and not garbage.
double ThreadCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The game's way to the host's decoding and encoding (scripted answers apply).
std::string HostCodec(const char* name, const std::string& text) {
    // The same steps the game takes through the bridge: get the host object from its static
    // getter, then call the named method on it. A method that is not found and a call without an
    // answer both give "", so callers have to treat an empty result for non-empty text as a
    // failure.
    engine::HostMethodInfo getter, method;
    if (!engine::HostBridge::getStaticMethodInfo(getter, engine::kDesktopHostClassPath,
                                                 engine::kDesktopHostGetterName, "()Ljava/lang/Object;"))
        return "";
    engine::HostHandle activity = engine::HostBridge::callStaticObjectMethod(getter);
    if (!engine::HostBridge::getMethodInfo(method, engine::kDesktopHostClassPath, name,
                                           "(Ljava/lang/String;)Ljava/lang/String;"))
        return "";
    return engine::HostBridge::callStringMethod(activity, method, {text}).value_or("");
}

std::string HostDecode(const std::string& text) {
    return HostCodec("Decode_data", text);
}
std::string HostEncode(const std::string& text) {
    return HostCodec("Encode_data", text);
}

// Declared ahead because SetMember uses it to find the parent of the member it sets.
engine::RefObject* Member(engine::RefObject* root, const std::string& path);

// A script VALUE as a stored value: JSON when it parses, else the text itself.
engine::RefObject* ValueFromScript(const std::string& value) {
    // The parser takes whole objects, so the value is wrapped in one and taken out again: 5 is
    // parsed as {"v":5} and becomes a number, "5" with its quotes becomes a string, and Hero,
    // which is not JSON, falls through to the plain text below.
    if (engine::ObjectDict* d = engine::Json::ParseDict("{\"v\":" + value + "}"))
        if (engine::RefObject* v = d->objectForKey("v")) return v;
    return engine::StringObject::create(value);
}

// Sets the member at a dotted path; the last part may be a new member of a
// dictionary, an index must exist. False with *why.
bool SetMember(engine::ObjectDict* root, const std::string& path, engine::RefObject* value,
               std::string* why) {
    // Splits at the last dot: "arHeroList.0.Level" gives the parent "arHeroList.0" and the last
    // part "Level". Without a dot the parent is the root itself.
    std::size_t dot = path.rfind('.');
    engine::RefObject* parent = root;
    std::string last = path;
    if (dot != std::string::npos) {
        parent = Member(root, path.substr(0, dot));
        last = path.substr(dot + 1);
    }
    if (auto* d = dynamic_cast<engine::ObjectDict*>(parent)) {
        if (last.empty()) {
            *why = "an empty member name";
            return false;
        }
        d->setObject(value, last);
        return true;
    }
    if (auto* a = dynamic_cast<engine::ObjectArray*>(parent)) {
        long long i = -1;
        // The sign is tested before the cast, since a negative index cast to size_t would become a
        // huge one. An index equal to the count is refused too, so a script can replace an item
        // but not append one.
        if (!ParseInt(last, i) || i < 0 || static_cast<std::size_t>(i) >= a->count()) {
            *why = "no item " + last + " in " + path.substr(0, dot);
            return false;
        }
        // Holds the value across the exchange, so that it lives on even if it is the very object
        // the array lets go of. Removing and then inserting at the same index leaves the other
        // items where they were; for the last of three items, index 2, the insert lands at the end
        // of the two left.
        engine::RefPtr<engine::RefObject> keep(value);
        a->removeObjectAtIndex(static_cast<std::size_t>(i));
        a->insertObject(value, static_cast<std::size_t>(i));
        return true;
    }
    *why = "no member " + path.substr(0, dot == std::string::npos ? 0 : dot);
    return false;
}

// Keeps a record that is not JSON on one line of the records dump, with its line breaks still
// visible as a backslash and an n.
std::string OneLine(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// The member at a dotted path ("arHeroList.0.Level").
engine::RefObject* Member(engine::RefObject* root, const std::string& path) {
    // Goes one part of the path at a time, by name in a dictionary and by number in an array. It
    // gives nullptr as soon as a part is missing, an index is not a whole number from 0 up, or the
    // path goes on below a plain value.
    engine::RefObject* cur = root;
    std::size_t start = 0;
    // The test is <= so that a path ending in a dot still looks up its empty last part: for "a."
    // the second part starts at 2, which is the size, and is "". The loop then ends at the break
    // for the last part.
    while (cur && start <= path.size()) {
        std::size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (auto* d = dynamic_cast<engine::ObjectDict*>(cur)) {
            cur = d->objectForKey(part);
        } else if (auto* a = dynamic_cast<engine::ObjectArray*>(cur)) {
            long long i = -1;
            cur = ParseInt(part, i) && i >= 0 ? a->objectAtIndex(static_cast<std::size_t>(i)) : nullptr;
        } else {
            return nullptr;
        }
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return cur;
}

// Whether a stored value equals the script's text; *shown is the value as text.
bool ValueMatches(engine::RefObject* v, const std::string& expected, std::string* shown) {
    // Numbers are compared as doubles, not as text: a stored 0.1 equals the script's 0.1 and 1e-1,
    // because all become the same double. Seventeen digits are enough to tell any two doubles
    // apart, so the message may show 0.10000000000000001 for it.
    if (auto* n = dynamic_cast<engine::NumberObject*>(v)) {
        double d = n->getDoubleValue();
        std::ostringstream s;
        s.precision(17);
        s << d;
        *shown = s.str();
        double e = 0;
        return ParseDouble(expected, e) && e == d;
    }
    if (auto* b = dynamic_cast<engine::BoolObject*>(v)) {
        *shown = b->getValue() ? "true" : "false";
        // Text other than true, 1, false and 0 matches neither value, so a misspelt expectation
        // fails instead of passing as false.
        bool want = expected == "true" || expected == "1";
        return (want || expected == "false" || expected == "0") && want == b->getValue();
    }
    if (auto* s = dynamic_cast<engine::StringObject*>(v)) {
        *shown = "\"" + s->getString() + "\"";
        return s->getString() == expected;
    }
    // A whole dictionary is compared as its compact print, so the script must write it with the
    // same member order and spacing as the printer.
    if (auto* d = dynamic_cast<engine::ObjectDict*>(v)) {
        *shown = engine::Json::PrintDictCompact(d);
        return *shown == expected;
    }
    *shown = "a list";
    return false;
}

// A session ran on this profile before: the host's state (or what is left
// of it) is there. The settings store is made before any of it.
bool ProfileWasUsed(const std::string& dir) {
    // A folder that cannot be read gives an empty walk, and so counts as not used. The rfind at
    // position 0 is a "starts with" test, which takes every name that begins with host.json.bad,
    // whatever follows.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n == "host.json" || n.rfind("host.json.bad", 0) == 0 || n == "cloud.json" || n == "analytics.log")
            return true;
    }
    return false;
}

// texts/en.json (found at `first`), then every texts/en-*.json beside it (one
// per screen family) in name order, each read and parsed; the others are not
// read when the first is missing or unreadable.
struct TextTables {
    // Path and table in the order they are given to the host, with the main table first. An empty
    // list means that no main table was found.
    std::vector<std::pair<std::string, engine::DesktopHost::TextTable>> tables;
};

// Runs on a worker thread while start() goes on, so it prints nothing: a table's failure stays in
// its read and error members, and start() reports it when it hands the tables to the host.
TextTables ReadTextTables(const std::string& first) {
    TextTables out;
    if (first.empty()) return out;
    out.tables.emplace_back(first, engine::DesktopHost::ReadTextTable(first));
    // This points into the vector, which may move its elements when it grows. It must not be used
    // once the loop below has added tables.
    const engine::DesktopHost::TextTable& head = out.tables[0].second;
    if (!head.read || !head.error.empty()) return out;
    std::vector<fs::path> more;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(first).parent_path(), ec)) {
        std::string n = e.path().filename().string();
        if (n.rfind("en-", 0) == 0 && e.path().extension() == ".json") more.push_back(e.path());
    }
    // A directory is listed in no fixed order; sorting makes the order in which the tables are
    // added the same on every machine.
    std::sort(more.begin(), more.end());
    for (const auto& m : more)
        out.tables.emplace_back(m.string(), engine::DesktopHost::ReadTextTable(m.string()));
    return out;
}

// The account id the saved game holds (GameHelper "strUserId" once "bIdFix"
// is set); "" when there is none.
std::string StoredAccountId() {
    // Decodes with the codec itself and not through HostDecode: the host is given this function
    // when it is made, and only afterwards becomes the backend that HostDecode goes through. The
    // store must be open by then.
    engine::SettingsStore& store = engine::SettingsStore::instance();
    if (!store.hasKey(DATA_KEY_GAME_HELPER)) return "";
    engine::ObjectDict* d =
        engine::Json::ParseDict(engine::SaveCodec::Decode(store.getStringForKey(DATA_KEY_GAME_HELPER)));
    auto* fixed = d ? d->get<engine::BoolObject>("bIdFix") : nullptr;
    auto* id = d ? d->get<engine::StringObject>("strUserId") : nullptr;
    return fixed && fixed->getValue() && id ? id->getString() : "";
}

}  // namespace

// ---- options ----

std::string DefaultProfileDir() {
    // An empty variable counts as unset. With HOME=/home/u and no XDG_DATA_HOME the result is
    // /home/u/.local/share/emberfall/profile; with neither set it is below the working folder.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base =
        xdg && *xdg ? std::string(xdg) : std::string(home && *home ? home : ".") + "/.local/share";
    return base + "/emberfall/profile";
}

std::string RunnerUsage() {
    return "usage: emberfall [--profile DIR] [--script FILE] [--headless] [--seed N] [--time EPOCH]\n"
           "                 [--shots DIR] [--frames N] [--video-seconds S] [--server URL]\n"
           "                 [--assets DIR]... [--quiet] [--verbose] [--renderer auto|gpu|software]\n"
           "                 [--monkey STEPS [--monkey-script FILE] [--save-marks]] [--kill-loop KILLS]\n";
}

// Reads the options from left to right into out. A repeated option replaces the earlier value,
// except --assets, which adds a folder each time. On false, out already holds the options before
// the bad one, so it should not be used.
bool ParseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& out, std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // read it again as an option: "--script --quiet" names a script file called --quiet. False
        // when the option is the last argument.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        double d = 0;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--quiet") {
            out.quiet = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--renderer") {
            if (!value(v) || (v != "auto" && v != "gpu" && v != "software"))
                return fail("--renderer needs auto, gpu or software");
            out.renderer = v;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--profile") {
            if (!value(out.profileDir) || out.profileDir.empty()) return fail("--profile needs a folder");
        } else if (a == "--script") {
            if (!value(out.scriptPath) || out.scriptPath.empty()) return fail("--script needs a file");
        } else if (a == "--shots") {
            if (!value(out.shotsDir) || out.shotsDir.empty()) return fail("--shots needs a folder");
        } else if (a == "--assets") {
            if (!value(v) || v.empty()) return fail("--assets needs a folder");
            out.assetRoots.push_back(v);
        } else if (a == "--server") {
            // The only text value that may be empty, as that asks for offline play; leaving the
            // option out keeps the server root as it is.
            if (!value(v)) return fail("--server needs a URL (empty for offline)");
            out.server = v;
        } else if (a == "--seed") {
            // Parsed as a signed number, so a seed on the command line goes from 0 to 2^63 - 1
            // although the field is unsigned.
            if (!value(v) || !ParseInt(v, n) || n < 0) return fail("--seed needs a whole number");
            out.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--time") {
            if (!value(v) || !ParseInt(v, n) || n < 0) return fail("--time needs seconds since the epoch");
            out.time = n;
        } else if (a == "--frames") {
            if (!value(v) || !ParseInt(v, n) || n < 0) return fail("--frames needs a whole number");
            out.frames = static_cast<long>(n);
        } else if (a == "--monkey") {
            // Zero is refused here and for --kill-loop because run() takes 0 to mean that the mode
            // is off.
            if (!value(v) || !ParseInt(v, n) || n <= 0) return fail("--monkey needs a number of steps");
            out.monkeySteps = static_cast<long>(n);
        } else if (a == "--monkey-script") {
            if (!value(out.monkeyScript) || out.monkeyScript.empty())
                return fail("--monkey-script needs a file");
        } else if (a == "--save-marks") {
            out.saveMarks = true;
        } else if (a == "--kill-loop") {
            if (!value(v) || !ParseInt(v, n) || n <= 0) return fail("--kill-loop needs a number of kills");
            out.killLoop = static_cast<long>(n);
        } else if (a == "--video-seconds") {
            if (!value(v) || !ParseDouble(v, d) || d < 0) return fail("--video-seconds needs seconds");
            out.videoSeconds = d;
        } else {
            return fail("unknown option \"" + a + "\"");
        }
    }
    return true;
}

// ---- runner ----

Runner::Runner(RunnerOptions options, AppHooks hooks, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), hooks_(std::move(hooks)), out_(out), err_(err) {
    // The kill loop makes a scratch profile of its own unless given one.
    if (options_.profileDir.empty() && options_.killLoop == 0) options_.profileDir = DefaultProfileDir();
    // The name that error messages show for commands that carry no file of their own.
    scriptName_ = options_.scriptPath.empty() ? "script" : options_.scriptPath;
}

// The order matters. finish() saves while the store, host and window still exist. The message box
// presenter holds a plain pointer to the window, so it goes before the window does. The backend is
// cleared only if it is still this runner's host. The lock is closed last, so another process
// cannot take the profile while this one may still write to it.
Runner::~Runner() {
    finish();
    engine::AudioEngine::instance().setOutput(nullptr);
    if (window_) {
        engine::SetMessageBoxPresenter(nullptr);
        engine::LogCapture::instance().setFile("", 0);
    }
    window_.reset();
    if (engine::HostBridge::backend() == host_.get()) engine::HostBridge::setBackend(nullptr);
    host_.reset();
    engine::AutoreleasePool::instance().drain();  // what the host's last save made
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool Runner::lockProfile() {
    // flock: the lock goes with the process, also when it is killed.
    const std::string path = (fs::path(options_.profileDir) / "lock").string();
    // Never through a link planted there: its target would get the pid.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        err_ << "emberfall: cannot open the profile lock " << path
             << (errno == ELOOP ? " (it is a symbolic link; remove it)" : "") << "\n";
        return false;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting until the other session ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The holder's note is only a help for the message. If it is empty or cannot be read, the
        // message leaves the process number out.
        char buf[32] = {};
        ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        std::string holder(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        holder.erase(std::remove(holder.begin(), holder.end(), '\n'), holder.end());
        ::close(fd);
        err_ << "emberfall: the profile " << options_.profileDir << " is in use by another emberfall"
             << (holder.empty() ? std::string() : " (process " + holder + ")")
             << "; close it first or use another --profile\n";
        return false;
    }
    // Written over the last holder's note, then cut to its length: emptying
    // the file first would free its block and cost a journal commit.
    const std::string pid = std::to_string(::getpid()) + "\n";
    struct stat st {};
    // For example, "789\n" written over "123456\n" leaves 7 bytes, of which the first 4 are new,
    // and the file is then cut to 4. When the sizes already agree there is no cut.
    if (::pwrite(fd, pid.data(), pid.size(), 0) < 0 ||
        (::fstat(fd, &st) == 0 && st.st_size != static_cast<off_t>(pid.size()) &&
         ::ftruncate(fd, static_cast<off_t>(pid.size())) != 0)) {
        // The lock holds without the note of who has it.
    }
    // The descriptor stays open as long as the runner, because closing it would give up the lock.
    // start() looks at it, so a start tried again after a later failure does not lock against
    // itself.
    lockFd_ = fd;
    return true;
}

// Only folders named with --assets must exist and hold something; of the default roots one may be
// missing. The art and the texts may come from different roots, since each is looked for in all of
// them.
bool Runner::checkAssets(const std::vector<std::string>& roots) {
    std::error_code ec;
    for (const auto& r : options_.assetRoots) {
        if (!fs::is_directory(r, ec)) {
            err_ << "emberfall: the assets folder " << r << " does not exist\n";
            return false;
        }
        if (fs::is_empty(r, ec)) {
            err_ << "emberfall: the assets folder " << r << " is empty\n";
            return false;
        }
    }
    // The fallback image every sprite needs, and the text table.
    auto anyHas = [&](std::initializer_list<const char*> names) {
        for (const auto& r : roots)
            for (const char* n : names)
                if (fs::is_regular_file(fs::path(r) / n, ec)) return true;
        return false;
    };
    const char* missing = !anyHas({"hd/blank.png", "data/blank.png", "blank.png"}) ? "art (hd/blank.png)"
                          : !anyHas({"texts/en.json"})                             ? "texts (texts/en.json)"
                                                                                   : nullptr;
    if (!missing) return true;
    std::string where;
    for (const auto& r : roots) where += (where.empty() ? "" : ", ") + r;
    err_ << "emberfall: no game " << missing << " in the assets folders " << where << "\n";
    return false;
}

// Reading clears the value, so each call gives the worst frame since the call before. Two readers
// would take results from each other.
double Runner::takeWorstFrameCpu() {
    const double worst = worstFrameCpu_;
    worstFrameCpu_ = 0;
    return worst;
}

// Like the worst frame, the counts start again from zero at each reading.
Runner::InputCost Runner::takeInputCost() {
    InputCost c = inputCost_;
    inputCost_ = InputCost();
    return c;
}

// Measures input that a script or the monkey sends between frames. Its cost is kept in inputCpu_
// and added to the next frame by stepFrame(), because in a window the same work happens inside the
// frame. Window events do not pass through here; their cost is already part of the frame's own
// measure.
template <typename F>
void Runner::handleInput(F&& handle) {
    const double before = ThreadCpuSeconds();
    handle();
    const double cpu = ThreadCpuSeconds() - before;
    inputCpu_ += cpu;
    ++inputCost_.count;
    if (cpu > 0.004) ++inputCost_.over4ms;
    inputCost_.worst = std::max(inputCost_.worst, cpu);
}

// Brings the engine up once; a later call returns true without doing anything. When it returns
// false started_ stays unset, which makes finish() do nothing, so a refused start never runs the
// save on the way out.
bool Runner::start() {
    if (started_) return true;
    std::error_code ec;
    fs::create_directories(options_.profileDir, ec);
    if (!fs::is_directory(options_.profileDir, ec)) {
        err_ << "emberfall: cannot make the profile folder " << options_.profileDir << "\n";
        return false;
    }
    std::vector<std::string> roots = options_.assetRoots;
    // The default roots are used only when no --assets is given; one named folder replaces them
    // both.
    if (roots.empty()) roots = {engine::DefaultResourceRoot(), std::string(EF_SOURCE_DIR) + "/assets"};
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setResourceRoots(roots);
    files.setSearchPaths({});
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Without a display in the environment the session is headless even if --headless was not
    // given.
    const bool wantWindow = !options_.headless && ((display && *display) || (wayland && *wayland));
    // The first screen's images start decoding on the loader threads and the
    // text tables are read on a worker early: headless before anything else
    // (a start refused below leaves them unused), in a window once it is
    // open. Opening a window (or a box) can fork a helper of the display's
    // libraries, and a child forked while other threads allocate can hang.
    std::future<TextTables> textsRead;
    // The path is looked up here, on the calling thread, and the worker gets only the resulting
    // text. A future made by std::async waits in its destructor, so an early return from start()
    // still waits for the read to end.
    auto startWorkers = [&] {
        if (hooks_.prepare) hooks_.prepare();
        textsRead =
            std::async(std::launch::async, ReadTextTables, files.fullPathForFilename("texts/en.json"));
    };
    if (!wantWindow) startWorkers();
    if (lockFd_ < 0 && !lockProfile()) return false;
    if (!checkAssets(roots)) return false;

    // In a window the engine log goes to the profile; stderr keeps what is
    // meant for the player unless --verbose.
    engine::LogCapture& log = engine::LogCapture::instance();
    // Without a window the log is echoed unless --quiet is given; with one it is echoed only for
    // --verbose, so --quiet changes nothing there.
    log.setEcho(options_.verbose || (!wantWindow && !options_.quiet));
    if (wantWindow) {
        const std::string path = (fs::path(options_.profileDir) / "log.txt").string();
        if (!log.setFile(path, kLogFileBytes)) err_ << "emberfall: cannot write the log " << path << "\n";
        std::string why;
        const engine::RenderPath drawPath = options_.renderer == "gpu"        ? engine::RenderPath::Gpu
                                            : options_.renderer == "software" ? engine::RenderPath::Software
                                                                              : engine::RenderPath::Auto;
        window_ = engine::DesktopWindow::Open(394, 700, "Emberfall", drawPath, &why);
        if (!window_) {
            log.setFile("", 0);
            err_ << "emberfall: cannot open a window on the display "
                 << (display && *display ? display
                     : wayland           ? wayland
                                         : "")
                 << " (" << why << "); use --headless to run without one\n";
            return false;
        }
        engine::Log("window: drawn by the %s path", window_->describePath().c_str());
        startWorkers();
        // The game's message boxes show over the window; the game waits.
        engine::SetMessageBoxPresenter(
            [w = window_.get()](const std::string& text, const std::string& title) {
                w->showMessage(title, text);
            });
        std::string audioWhy;
        if (auto audio = engine::OpenDesktopAudio(&audioWhy)) {
            engine::AudioEngine::instance().setOutput(std::move(audio));
            engine::Log("audio: playing on %s", engine::DesktopAudioDriver().c_str());
        } else {
            engine::Log("audio: no sound device (%s); the game is silent", audioWhy.c_str());
        }
    } else {
        engine::Log("audio: no window, no sound");
    }

    // Seams: the wall clock runs with game time from --time (or now); the
    // random source starts from --seed (or the clock).
    engine::WallClock::set(options_.time ? *options_.time : engine::WallClock::now());
    // Without --seed the seed is read from the clock just set, so --time alone also fixes it:
    // --time 1000 starts the random source from 1000.
    engine::Random::seed(options_.seed ? *options_.seed
                                       : static_cast<std::uint64_t>(engine::WallClock::now()));

    // Joining with an empty name adds the closing separator: /p/profile becomes /p/profile/.
    files.setWritablePath((fs::path(options_.profileDir) / "").string());

    const std::string storePath = (fs::path(options_.profileDir) / "settings.db").string();
    engine::SettingsStore& store = engine::SettingsStore::instance();
    // The folder is searched before the host is made further down. The host's own files are what
    // mark a used profile, so a look taken later could find files of this very session.
    if (!store.open(storePath, ProfileWasUsed(options_.profileDir))) {
        // In use by another process, a full disk or a permission, not a damaged store: nothing is
        // touched (host.json is not written before the store is open) and the game does not start.
        std::string message = "cannot open the settings store " + storePath + " (" + store.openError() + ")";
        err_ << "emberfall: " << message << "\n";
        return false;
    }
    if (options_.server) engine::NetSettings::SetServerRoot(*options_.server);

    engine::DesktopHostOptions ho;
    ho.profileDir = options_.profileDir;
    ho.videoSeconds = options_.videoSeconds;
    ho.storedAccountId = StoredAccountId;
    host_ = std::make_unique<engine::DesktopHost>(ho);
    // Waits for the worker to finish. A missing or unreadable main table is reported, but the
    // start goes on.
    TextTables texts = textsRead.get();
    if (texts.tables.empty() ||
        !host_->addTextTable(texts.tables[0].first, std::move(texts.tables[0].second))) {
        err_ << "emberfall: no text table found (texts/en.json)\n";
    } else {
        // Each extra table stands alone: an unreadable one is named in a message and the rest are
        // still added. The tables are moved out, so the list is of no use afterwards.
        for (std::size_t i = 1; i < texts.tables.size(); ++i)
            if (!host_->addTextTable(texts.tables[i].first, std::move(texts.tables[i].second)))
                err_ << "emberfall: unreadable text table " << fs::path(texts.tables[i].first).filename()
                     << "\n";
    }
    // From here on calls through the bridge reach the host. This has to come before the launch
    // hook, and HostDecode and HostEncode depend on it as well.
    engine::HostBridge::setBackend(host_.get());

    started_ = true;
    ++launches_;
    firstFrameOfLaunch_ = true;
    if (hooks_.launch) hooks_.launch();
    Director* d = Director::getInstance();
    if (window_) d->setFrameSize(static_cast<float>(window_->width()), static_cast<float>(window_->height()));
    // The pace is counted from the end of the start, so the time spent loading does not make the
    // first frames late.
    nextFrameAt_ = SteadySeconds();
    return true;
}

// One frame of game time, in a fixed order: window input, scene, host, network replies, clock,
// then drawing. Input comes first so that it acts in the same frame, and drawing comes last so
// that it shows the result.
void Runner::stepFrame() {
    if (!window_ && !firstFrameOfLaunch_) {
        // Headless, frames follow each other without the 1/60 s a window
        // waits between them: the loader and file worker threads get that
        // gap here, long enough to finish what is queued, so every run has
        // the same images ready at each step (and the frame thread never
        // waits for them inside a frame). The first frame after a launch has
        // no gap before it, in a window neither: it takes what the loaders
        // have done by then, and what it shows comes out at once.
        engine::TextureCache::instance().waitForPreloads();
        engine::RenderTexture::WaitForBackgroundSaves();
    }
    firstFrameOfLaunch_ = false;
    // The frame's CPU: the input since the last frame, the step, the render and the present.
    const double cpuBefore = ThreadCpuSeconds();
    if (window_) handleWindow();
    Director* d = Director::getInstance();
    d->step(kFrameDt);
    host_->update(kFrameDt);
    // Replies are handed to the game here, on the frame thread, and only while the director is
    // animating.
    if (d->isAnimating()) engine::HttpClient::getInstance()->pump();
    // The wall clock moves one whole second every 60 frames, however fast they run: 3600 headless
    // frames advance it by 60 s even if they take a moment. The count goes on across restarts.
    if (++frames_ % kFramesPerSecond == 0) engine::WallClock::advance(1);
    // The request is cleared once taken, so it does not end the session again after a restart.
    // closedByApp_ tells this end from a closed window, and run() lets a script go on with a
    // background or restart only after this one.
    if (host_->quitRequested()) {
        host_->clearQuitRequest();
        quit_ = true;
        closedByApp_ = true;
    }
    if (window_) {
        // Drawn only when the picture changed; otherwise the window keeps
        // the last frame (shown again when the window asks for it).
        if (window_->showFrame(d->getRunningScene())) ++framesDrawn_;
    }
    // inputCpu_ holds the cost of script input since the last frame; it is charged to this frame
    // and then cleared. The two maxima differ in when they restart: one at each
    // takeWorstFrameCpu(), the other at each Wait command.
    const double frameCpu = ThreadCpuSeconds() - cpuBefore + inputCpu_;
    inputCpu_ = 0;
    worstFrameCpu_ = std::max(worstFrameCpu_, frameCpu);
    waitWorstCpu_ = std::max(waitWorstCpu_, frameCpu);
    if (window_) {
        // Real time: one frame every 1/60 s.
        nextFrameAt_ += 1.0 / kFramesPerSecond;
        double now = SteadySeconds();
        // Over a quarter of a second behind, the lost time is dropped. Otherwise a stall of 2 s
        // would be followed by about 120 frames without a pause as the loop caught up. A smaller
        // delay is caught up by not sleeping.
        if (nextFrameAt_ < now - 0.25) nextFrameAt_ = now;
        if (nextFrameAt_ > now)
            std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameAt_ - now));
    }
}

void Runner::handleWindow() {
    engine::TouchDispatcher* touch = Director::getInstance()->getTouchDispatcher();
    for (const auto& e : window_->poll()) {
        switch (e.type) {
            case engine::WindowEvent::TouchDown:
                // The pointer plays a single finger, with the same touch id 0 as the script's
                // press, move and release.
                touch->touchBegan(0, engine::Vec2(e.x, e.y));
                break;
            case engine::WindowEvent::TouchMove:
                touch->touchMoved(0, engine::Vec2(e.x, e.y));
                break;
            case engine::WindowEvent::TouchUp:
                touch->touchEnded(0, engine::Vec2(e.x, e.y));
                break;
            case engine::WindowEvent::Back:
                Director::getInstance()->dispatchBackKey();
                break;
            case engine::WindowEvent::Wheel:
                engine::ScrollWheelAt(Director::getInstance()->getRunningScene(), engine::Vec2(e.x, e.y),
                                      e.dx, e.dy);
                break;
            case engine::WindowEvent::Background:
                background();
                break;
            case engine::WindowEvent::Foreground:
                foreground();
                break;
            case engine::WindowEvent::Screenshot: {
                // What the window shows, at its own size.
                fs::path dir = options_.shotsDir.empty() ? fs::path(options_.profileDir) / "shots"
                                                         : fs::path(options_.shotsDir);
                std::error_code ec;
                if (options_.shotsDir.empty() && fs::is_symlink(dir, ec)) {
                    // The profile's own folder, not one a link planted there points at.
                    err_ << "emberfall: screenshot failed: " << dir.string() << " is a symbolic link\n";
                    break;
                }
                fs::create_directories(dir, ec);
                // The name has the game's clock and a running number; the number keeps two
                // pictures taken within one second of the clock apart.
                std::string path = (dir / ("shot-" + std::to_string(engine::WallClock::now()) + "-" +
                                           std::to_string(++shots_) + ".png"))
                                       .string();
                std::string why;
                const engine::Image picture = window_->capture(Director::getInstance()->getRunningScene());
                if (picture.empty())
                    err_ << "emberfall: screenshot failed: nothing is shown yet\n";
                else if (engine::WriteImageFile(path, picture, engine::ImageFormat::PNG, &why))
                    err_ << "emberfall: screenshot " << path << "\n";
                else
                    err_ << "emberfall: screenshot failed: " << why << "\n";
                break;
            }
            case engine::WindowEvent::Close:
                // Only asks for the end. The loop in run() leaves after this frame, and finish()
                // then does the saving.
                quit_ = true;
                break;
        }
    }
}

// Does nothing when already in the background, so repeated window events save once. The hook runs
// before the host saves, so whatever the game changes in the host on its way out is part of that
// save.
void Runner::background() {
    if (background_) return;
    background_ = true;
    if (hooks_.enterBackground) hooks_.enterBackground();
    if (host_) host_->save();
}

// Acts only after a background(); a started or restarted game already counts as being in the
// foreground.
void Runner::foreground() {
    if (!background_) return;
    background_ = false;
    if (hooks_.enterForeground) hooks_.enterForeground();
}

// Called by run() and again by the destructor, and does its work once. If the game is already in
// the background the background step is skipped, since it ran when the game went there, and only
// the flush and the waits are left.
void Runner::finish() {
    if (!started_ || finished_) return;
    finished_ = true;
    background();  // like closing the app: everything is saved
    engine::SettingsStore& store = engine::SettingsStore::instance();
    // Starts writing what the store holds; the wait after it gives those writes up to 3 s.
    store.flush();
    // Writes the store could not take yet get a moment more (another
    // process holding it, a full disk); what is left then is lost.
    if (!store.waitForWrites(std::chrono::seconds(3)))
        engine::Log("settings store: %zu writes failed before the quit; they are lost", store.pendingCount());
    if (engine::HttpClient::hasInstance()) {
        // Requests sent on the way out (the progress upload) get a moment to
        // reach the server; their replies are not delivered.
        engine::HttpClient* http = engine::HttpClient::getInstance();
        // Waits until as many replies are ready as there are requests pending, or for 3 s. Nothing
        // pumps the client after this, so the game does not see them.
        http->waitForReady(http->pendingCount(), std::chrono::seconds(3));
        engine::HttpClient::destroyInstance();
    }
    engine::AutoreleasePool::instance().drain();
}

// Gives the path to write to, or nothing when a relative name would leave the shots folder. An
// absolute path is taken as it is. Without a shots folder the working folder takes its place.
std::optional<std::string> Runner::outputPath(const std::string& file) const {
    fs::path p(file);
    if (p.is_absolute()) return p.string();
    // A relative name stays inside the shots folder, also where a folder or
    // the file in it is a symbolic link: the path is resolved, links
    // included, before it is checked.
    fs::path inside = p.lexically_normal();
    // Normalising settles the dots first: "a/../b.png" becomes "b.png" and passes, "../b.png"
    // keeps its leading ".." and is refused.
    if (inside.empty() || *inside.begin() == "..") return std::nullopt;
    std::error_code ec;
    const fs::path root =
        fs::absolute(options_.shotsDir.empty() ? fs::path(".") : fs::path(options_.shotsDir), ec);
    // The weak form also works when the end of the path does not exist yet, as with a file about
    // to be made. The root is resolved too, so that both sides are compared without links.
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    if (ec) return std::nullopt;
    const fs::path target = fs::weakly_canonical(root / inside, ec);
    if (ec) return std::nullopt;
    // If the shots folder is /s and /s/out links to /tmp, "out/a.png" resolves to /tmp/a.png,
    // which seen from /s is "../tmp/a.png" and is refused. A result of "." means the name is the
    // folder itself and not a file in it.
    const fs::path rel = target.lexically_relative(realRoot);
    if (rel.empty() || *rel.begin() == ".." || rel == ".") return std::nullopt;
    if (options_.shotsDir.empty()) return inside.string();
    return (fs::path(options_.shotsDir) / inside).string();
}

// Always returns false, so a command can report its failure and end in one statement.
bool Runner::fail(const ScriptCommand& c, const std::string& message) {
    err_ << (c.file.empty() ? scriptName_ : c.file) << ":" << c.line << ": " << message << "\n";
    return false;
}

// With no file the text goes to the output stream, flushed at once so that a reader sees each dump
// as it is made. With a file the name must pass outputPath(), and folders it needs are created.
bool Runner::writeOrPrint(const std::optional<std::string>& file, const std::string& text,
                          const ScriptCommand& c) {
    if (!file) {
        out_ << text;
        out_.flush();
        return true;
    }
    std::optional<std::string> target = outputPath(*file);
    if (!target) return fail(c, "the path " + *file + " leaves the shots folder");
    const std::string& path = *target;
    std::error_code ec;
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    // Made anew: a link at the name is replaced, never written through.
    if (!engine::FileUtils::writeFileAtomic(path, text)) return fail(c, "cannot write " + path);
    return true;
}

bool Runner::shot(const std::string& path, std::string* error) {
    Director* d = Director::getInstance();
    engine::Scene* scene = d->getRunningScene();
    if (!scene) {
        *error = "no running scene";
        return false;
    }
    // Drawn by the software renderer even when a window is open, so a script's picture does not
    // depend on the window's size or on the path that draws it. The window's own screenshot key
    // uses capture() instead.
    engine::SoftwareRenderer r = engine::SoftwareRenderer::ForDirector();
    r.clear(engine::Color4B(0, 0, 0, 255));
    r.render(scene);
    std::error_code ec;
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    return engine::WriteImageFile(path, r.image(), engine::ImageFormat::PNG, error);
}

// One line for each known record, in launch order. A record that is not stored or does not decode
// is noted on its line, so the dump shows every key.
std::string Runner::dumpRecords() const {
    std::string out;
    auto& store = engine::SettingsStore::instance();
    for (const char* key : DATA_KEYS_LAUNCH_ORDER) {
        out += key;
        if (!store.hasKey(key)) {
            out += " (not stored)\n";
            continue;
        }
        std::string stored = store.getStringForKey(key);
        std::string text = HostDecode(stored);
        // HostDecode gives "" on failure, so an empty result means failure only when the stored
        // text was not empty itself.
        if (text.empty() && !stored.empty()) {
            out += " (does not decode)\n";
            continue;
        }
        engine::ObjectDict* dict = engine::Json::ParseDict(text);
        out += " " + (dict ? engine::Json::PrintDictCompact(dict) : OneLine(text)) + "\n";
    }
    return out;
}

// Runs one command and returns whether the script may go on. Input commands act at once, between
// frames; the game's timers move only in Wait, so a script has to wait before it checks the effect
// of something that takes time.
bool Runner::execute(const ScriptCommand& c) {
    Director* d = Director::getInstance();
    engine::TouchDispatcher* touch = d->getTouchDispatcher();
    engine::Scene* scene = d->getRunningScene();
    // For the dump commands the first argument, if there is one, is the file to write. Other
    // commands give it their own meaning and leave this value alone.
    std::optional<std::string> file = c.args.empty() ? std::nullopt : std::optional<std::string>(c.args[0]);
    switch (c.cmd) {
        case Cmd::Wait: {
            // Seconds become whole frames by rounding: 0.5 gives 30, 0.01 gives 0.6 and so 1, and
            // 0.008 gives 0.48 and so none. A quit ends the wait early but is not a failure; run()
            // decides what may follow.
            long n = std::lround(c.number * kFramesPerSecond), i = 0;
            const unsigned long drawn = framesDrawn_;
            waitWorstCpu_ = 0;
            for (; i < n && !quit_; ++i) stepFrame();
            if (window_)
                engine::Log("window: %ld frames, %lu drawn, slowest %.1f ms CPU", i, framesDrawn_ - drawn,
                            waitWorstCpu_ * 1000);
            return true;
        }
        case Cmd::Tap:
            handleInput([&] { touch->tap(engine::Vec2(c.x, c.y)); });
            return true;
        case Cmd::Press:
            handleInput([&] { touch->touchBegan(0, engine::Vec2(c.x, c.y)); });
            return true;
        case Cmd::Move:
            handleInput([&] { touch->touchMoved(0, engine::Vec2(c.x, c.y)); });
            return true;
        case Cmd::Release:
            handleInput([&] { touch->touchEnded(0, engine::Vec2(c.x, c.y)); });
            return true;
        case Cmd::TapImage:
        case Cmd::TapText: {
            bool image = c.cmd == Cmd::TapImage;
            engine::Node* n = image ? engine::SceneProbe::FindImage(scene, c.args[0])
                                    : engine::SceneProbe::FindText(scene, c.args[0]);
            if (!n)
                return fail(c, std::string("no visible node shows ") + (image ? "image" : "text") + " \"" +
                                   c.args[0] + "\"");
            // The tap goes to the point at the node's centre, not to the node itself, so whatever
            // takes touches there gets it, which need not be this node.
            handleInput([&] { touch->tap(engine::SceneProbe::WorldCentre(n)); });
            return true;
        }
        case Cmd::Back:
            handleInput([&] { d->dispatchBackKey(); });
            return true;
        case Cmd::Background:
            background();
            return true;
        case Cmd::Foreground:
            foreground();
            return true;
        case Cmd::ClockAdvance:
            // Moves only the wall clock: no frame runs, so the game can notice the new time at the
            // next Wait at the earliest.
            engine::WallClock::advance(static_cast<std::int64_t>(c.number));
            return true;
        case Cmd::ClockSet:
            engine::WallClock::set(static_cast<std::int64_t>(c.number));
            return true;
        case Cmd::Host: {
            std::string why;
            if (!host_->scriptAnswer(c.args[0], c.args[1], &why)) return fail(c, why);
            return true;
        }
        case Cmd::Shot: {
            std::optional<std::string> path = outputPath(c.args[0]);
            if (!path) return fail(c, "the path " + c.args[0] + " leaves the shots folder");
            std::string why;
            if (!shot(*path, &why)) return fail(c, "screenshot " + *path + " failed: " + why);
            return true;
        }
        case Cmd::DumpTree:
            return writeOrPrint(file, scene ? engine::SceneProbe::DumpTree(scene) : "", c);
        case Cmd::DumpRecords:
            return writeOrPrint(file, dumpRecords(), c);
        case Cmd::DumpScreen:
        case Cmd::CheckScreen: {
            std::string lines;
            if (!checkScreen(c, lines, false)) return false;
            // Only DumpScreen may name a file. The first argument of CheckScreen is the name of
            // the screen, so its findings are always printed.
            return writeOrPrint(c.cmd == Cmd::DumpScreen ? file : std::nullopt, lines, c);
        }
        case Cmd::ExpectClean: {
            std::string lines;
            if (!checkScreen(c, lines, true)) return false;
            if (!lines.empty()) {
                // Drops the last line break and indents the lines after the others. Moving on by 3
                // skips the break and the two spaces just put in; otherwise the search would find
                // the same break for ever.
                std::string shown = lines.substr(0, lines.size() - 1);
                std::string::size_type at = 0;
                while ((at = shown.find('\n', at)) != std::string::npos)
                    shown.replace(at, 1, "\n  "), at += 3;
                return fail(c, "expected a clean screen:\n  " + shown);
            }
            return true;
        }
        case Cmd::DumpHost:
            return writeOrPrint(file, host_->describe(), c);
        case Cmd::ExpectImage:
            if (!engine::SceneProbe::FindImage(scene, c.args[0]))
                return fail(c, "expected a visible image \"" + c.args[0] + "\"");
            return true;
        case Cmd::ExpectNoImage:
            if (engine::SceneProbe::FindImage(scene, c.args[0]))
                return fail(c, "expected no visible image \"" + c.args[0] + "\"");
            return true;
        case Cmd::ExpectAt: {
            std::string why = CheckImageAt(scene, c.args[0], engine::Vec2(c.x, c.y));
            return why.empty() || fail(c, why);
        }
        case Cmd::ExpectText:
            if (!engine::SceneProbe::FindText(scene, c.args[0]))
                return fail(c, "expected a visible text \"" + c.args[0] + "\"");
            return true;
        case Cmd::ExpectNoText:
            if (engine::SceneProbe::FindText(scene, c.args[0]))
                return fail(c, "expected no visible text \"" + c.args[0] + "\"");
            return true;
        case Cmd::ExpectMessage: {
            // Any box in the log will do, not just the latest. The text has to match exactly,
            // without wildcards, and the title is not compared.
            for (const auto& box : engine::MessageBoxLog())
                if (box.text == c.args[0]) return true;
            std::string shown;
            for (const auto& box : engine::MessageBoxLog())
                shown += (shown.empty() ? "" : ", ") + ("\"" + box.text + "\"");
            return fail(c, "expected a message box \"" + c.args[0] + "\"" +
                               (shown.empty() ? " (none was shown)" : " (shown: " + shown + ")"));
        }
        case Cmd::ExpectHost:
            return expectHost(c);
        case Cmd::ExpectRecord: {
            const std::string &key = c.args[0], &member = c.args[1], &want = c.args[2];
            auto& store = engine::SettingsStore::instance();
            if (!store.hasKey(key)) return fail(c, "record " + key + " is not stored");
            std::string text = HostDecode(store.getStringForKey(key));
            engine::ObjectDict* dict = engine::Json::ParseDict(text);
            if (!dict) return fail(c, "record " + key + " does not decode to a dictionary");
            engine::RefObject* v = Member(dict, member);
            if (!v) return fail(c, "record " + key + " has no member " + member);
            std::string shown;
            // shown gets the stored value as text, so the message can name both what was found and
            // what was expected.
            if (!ValueMatches(v, want, &shown))
                return fail(c, "record " + key + " member " + member + " is " + shown + ", expected " + want);
            return true;
        }
        case Cmd::Record:
            return record(c);
        case Cmd::Restart:
            restart();
            return true;
        case Cmd::Quit:
            quit_ = true;
            return true;
    }
    return true;
}

// Appends one line for each layout finding on the running scene. A finding in the reviewed list is
// marked, or left out when skipReviewed is set, which is how ExpectClean passes with only reviewed
// cases left. False only when the list itself has a bad line.
bool Runner::checkScreen(const ScriptCommand& c, std::string& lines, bool skipReviewed) {
    if (!reviewedLoaded_) {
        std::string path = engine::FileUtils::instance().fullPathForFilename("layout-reviewed.tsv");
        std::ifstream in(path, std::ios::binary);
        if (!path.empty() && in) {
            std::stringstream text;
            text << in.rdbuf();
            std::vector<int> bad;
            reviewed_ = ParseReviewed(text.str(), &bad);
            if (!bad.empty())
                return fail(c, path + ":" + std::to_string(bad[0]) +
                                   ": a reviewed case needs node, screen and reason");
        }
        // Set only after a good read, so a list with a bad line is read and reported again by the
        // next check. A missing list counts as loaded and empty.
        reviewedLoaded_ = true;
    }
    Director* d = Director::getInstance();
    engine::Scene* scene = d->getRunningScene();
    // Without a name the screen is the kind of the scene's first layer
    // (Intro, Game).
    std::string screen = !c.args.empty() && c.cmd != Cmd::DumpScreen ? c.args[0] : "";
    // No name was given, or the command is DumpScreen, whose argument is a file. The name matters
    // because the reviewed cases are matched by it.
    if (screen.empty() && scene)
        screen = scene->getChildrenCount() && scene->getChildren()[0] ? scene->getChildren()[0]->kindName()
                                                                      : scene->kindName();
    for (const LayoutFinding& f : CheckLayout(scene, d->getWinSize())) {
        bool reviewed = IsReviewed(f, screen, reviewed_);
        if (reviewed && skipReviewed) continue;
        lines += screen + ": " + DescribeFinding(f) + (reviewed ? " (reviewed)" : "") + "\n";
    }
    return true;
}

// Passes when any recorded call to the method fits. With arguments given, the number must agree
// and each must match its pattern; with none given, any call to the method is enough.
bool Runner::expectHost(const ScriptCommand& c) {
    const std::string& method = c.args[0];
    const std::vector<std::string> want(c.args.begin() + 1, c.args.end());
    const bool anyArgs = want.empty();
    std::string made;
    int count = 0;
    for (const auto& call : host_->callsTo(method)) {
        const std::vector<std::string>& args = call.call.args;
        bool same = anyArgs || args.size() == want.size();
        for (std::size_t i = 0; same && !anyArgs && i < want.size(); ++i)
            same = WildcardMatch(want[i], args[i]);
        if (same) return true;
        // All calls are still compared, but only the first five that do not fit are named: after
        // seven such calls the message lists five and ends with "...".
        if (++count > 5) continue;  // the message names the first few calls
        std::string shown;
        for (const auto& a : args) shown += (shown.empty() ? "\"" : ", \"") + a + "\"";
        made += (made.empty() ? "" : ", ") + method + "(" + shown + ")";
    }
    std::string asked;
    for (const auto& a : want) asked += (asked.empty() ? "\"" : ", \"") + a + "\"";
    return fail(
        c, "expected a host call " + method + (anyArgs ? "" : "(" + asked + ")") +
               (made.empty() ? " (none was made)" : " (made: " + made + (count > 5 ? ", ..." : "") + ")"));
}

// Changes one member of a stored record: decode, set, encode, store. Only the store is touched,
// not what the running game holds in memory, so a script usually restarts the game to have the
// change read.
bool Runner::record(const ScriptCommand& c) {
    const std::string &key = c.args[0], &member = c.args[1];
    auto& store = engine::SettingsStore::instance();
    if (!store.hasKey(key)) return fail(c, "record " + key + " is not stored");
    engine::ObjectDict* dict = engine::Json::ParseDict(HostDecode(store.getStringForKey(key)));
    if (!dict) return fail(c, "record " + key + " does not decode to a dictionary");
    std::string why;
    if (!SetMember(dict, member, ValueFromScript(c.args[2]), &why))
        return fail(c, "record " + key + ": " + why);
    std::string encoded = HostEncode(engine::Json::PrintDictCompact(dict));
    // Stops before the store is written, so a failed encoding leaves the old record in place
    // instead of replacing it with an empty one.
    if (encoded.empty()) return fail(c, "record " + key + ": the host did not encode it");
    store.setStringForKey(key, encoded);
    // Flushed at once, since a restart acts like a killed process and does no save of its own.
    store.flush();
    return true;
}

void Runner::restart() {
    // What a killed process leaves: the settings store as written so far and
    // the host's own state; no background save, no pending reply.
    Director* d = Director::getInstance();
    // The running game goes first, then the network client with its pending requests, and the pool
    // is drained last, so objects of the old game are released before the launch hook builds the
    // new one. The store, the host, the wall clock and the random source go on as they are.
    d->reset();
    if (engine::HttpClient::hasInstance()) engine::HttpClient::destroyInstance();
    engine::AutoreleasePool::instance().drain();
    background_ = false;
    // Cleared together with closedByApp_, so a script can go on with ordinary commands after the
    // app has closed itself.
    quit_ = false;
    closedByApp_ = false;
    ++launches_;
    firstFrameOfLaunch_ = true;
    if (hooks_.launch) hooks_.launch();
    if (window_) d->setFrameSize(static_cast<float>(window_->width()), static_cast<float>(window_->height()));
}

// Returns 0 when all went well, 1 when the script has an error or a step failed, and 2 when the
// script could not be read or the game could not start. The kill loop comes before everything
// else, as it may have no profile folder yet and must not start this runner on one.
int Runner::run() {
    if (options_.killLoop > 0) return RunKillLoop(options_, out_, err_);
    ParsedScript script;
    if (!options_.scriptPath.empty()) {
        // The whole script is parsed before start(), so a mistake in its last line is reported
        // before the profile is locked or changed.
        if (!ParseScriptFile(options_.scriptPath, script)) {
            err_ << "emberfall: cannot read the script " << options_.scriptPath << "\n";
            return 2;
        }
        if (script.error) {
            const std::string& file = script.error->file.empty() ? scriptName_ : script.error->file;
            err_ << file << ":" << script.error->line << ": " << script.error->message << "\n";
            return 1;
        }
    }
    if (!start()) return 2;

    int status = 0;
    // The monkey comes before a script, and a script before free play; a script given together
    // with --monkey is parsed but not played.
    if (options_.monkeySteps > 0) {
        MonkeyOptions mo;
        mo.seed = options_.seed ? *options_.seed : static_cast<std::uint64_t>(engine::WallClock::now());
        mo.steps = options_.monkeySteps;
        mo.scriptPath = options_.monkeyScript;
        mo.saveMarks = options_.saveMarks;
        status = Monkey(*this, mo, out_, err_).run();
    } else if (!options_.scriptPath.empty()) {
        for (const auto& c : script.commands) {
            // After the app closed itself only a background and a restart
            // (which launches it again) go on.
            if (quit_ && !(closedByApp_ && (c.cmd == Cmd::Background || c.cmd == Cmd::Restart))) break;
            // Stops at the first command that fails, as later ones would rest on a state the
            // script did not expect.
            if (!execute(c)) {
                status = 1;
                break;
            }
        }
    } else if (window_) {
        while (!quit_) stepFrame();
    } else {
        // Without a window or a script there is nobody to end the session, so it runs for the
        // number of frames given.
        for (long i = 0; i < options_.frames && !quit_; ++i) stepFrame();
    }
    // Also reached after a failed step, so the profile keeps the state in which the run stopped.
    finish();
    return status;
}

}  // namespace runner
