/*
 * Answers the platform calls the engine makes by name and signature, using plain desktop state in
 * place of a phone's services. The register functions bind each name to a small handler over the
 * host's fields; callMethod() and callMethodWithText() refuse unknown or "missing" methods, then
 * answerAndLog() takes a scripted answer or runs the handler and logs the call. Time passes
 * through update(), which ends sign-ins and videos and decides when a changed state is written.
 * The state goes to host.json either at once through save() or on the writer thread through
 * writeLater(); version numbers keep an older text from replacing a newer one. The constructor
 * must load the state before it settles the account id, and the destructor saves before it stops
 * the writer.
 */
#include "platform/desktop/DesktopHost.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Saturate.h"
#include "platform/core/Values.h"
#include "platform/desktop/SaveCodec.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
using namespace engine::HostSig;

// answerAndLog() enforces this together with the byte bound, whichever is passed first.
constexpr std::size_t kMaxLoggedCalls = 20000;
// The call log is also bounded by bytes: an argument or answer is kept up to
// the engine log's line length (cut as the log cuts a line), and the oldest
// calls go once all kept pass kMaxLoggedBytes.
constexpr std::size_t kMaxLoggedTextBytes = LogCapture::kMaxLineBytes;
// 4 MiB, that is 4,194,304 bytes, as counted by LoggedBytes(): text sizes alone, without the
// overhead of strings and containers.
constexpr std::size_t kMaxLoggedBytes = 4u << 20;
// What a text method answers when it has nothing to give: no offer-wall payout, or a cloud save
// that is absent or empty. An empty text is not used for these cases.
constexpr const char* kNothing = "nothing_data";
// The save encoding answers without a call-log entry: its argument is a whole
// record (a save-all makes thirteen), kept by the settings store and shown by
// `dump records`. Scripted, it is logged as any call.
constexpr const char* kUnloggedMethod = "Encode_data";

// A text as the call log keeps it.
std::string Logged(const std::string& text) {
    // The suffix with the uncut size comes on top of the limit, so a cut text ends up slightly
    // longer than kMaxLoggedTextBytes.
    if (text.size() <= kMaxLoggedTextBytes) return text;
    return text.substr(0, kMaxLoggedTextBytes) + "... (" + std::to_string(text.size()) + " bytes)";
}

// The same sum is added when an entry is logged and subtracted when it is dropped, so an entry
// must not change while it is in the log or logBytes_ drifts.
std::size_t LoggedBytes(const DesktopHostCall& c) {
    std::size_t n = c.call.name.size() + c.call.signature.size() + (c.answer ? c.answer->size() : 0);
    for (const auto& a : c.call.args) n += a.size();
    return n;
}

// A missing argument reads as "", which lets the handlers index their arguments without checking
// the count.
std::string Arg(const std::vector<std::string>& a, std::size_t i) {
    return i < a.size() ? a[i] : std::string();
}

// Escapes quotes, backslashes, line breaks and tabs so that a value stays on one line of
// describe(): the text a"b becomes "a\"b". Other bytes pass through unchanged, which keeps UTF-8
// text readable.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// One line of a log file: no tabs or line breaks inside a field.
std::string Field(std::string s) {
    // Replaces instead of removing, so words on either side of a break stay apart: "a", tab, "b"
    // becomes "a b".
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// Based on WallClock, not the system clock directly, so the dates follow the engine's time.
// localtime_r fills this local struct; localtime would use a static buffer shared by the whole
// process.
std::tm LocalNow() {
    std::time_t t = static_cast<std::time_t>(WallClock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// The fallback covers a null dictionary, an absent key and a member that is not a text, so load()
// can read a partly filled file without further checks.
std::string Str(const ObjectDict* d, const char* key, const std::string& fallback = "") {
    auto* s = d ? d->get<StringObject>(key) : nullptr;
    return s ? s->getString() : fallback;
}

using A = const std::vector<std::string>&;

// A void host method: no answer.
std::optional<std::string> None(A) {
    return std::nullopt;
}
// A method that always gives the same answer.
RegistryHost::Method Answer(std::string text) {
    // The text is captured by value because the handler lives on in the registry after this call
    // returns.
    return [text](A) -> std::optional<std::string> { return text; };
}

}  // namespace

// The base class is initialised first, so it reads classPath and getterName before options is
// moved into options_.
DesktopHost::DesktopHost(DesktopHostOptions options)
    : RegistryHost(options.classPath, options.getterName), options_(std::move(options)) {
    if (options_.profileDir.empty()) options_.profileDir = ".";
    // With an error code the call does not throw; a folder that cannot be made shows up later as a
    // logged failure to write the state.
    std::error_code ec;
    fs::create_directories(options_.profileDir, ec);
    // The handlers capture this and read the fields when called, so they can be registered before
    // load() fills those fields.
    registerAll();
    load();
    // Empty after a first start, after a damaged file whose id could not be read, or when the
    // saved id was missing or not a text.
    if (googleId_.empty()) {
        // Lost with host.json: the saved game still knows it.
        const std::string stored = options_.storedAccountId ? options_.storedAccountId() : std::string();
        // The stored id comes from outside this class and is checked before use; one with a space
        // in it, for example, is passed over and a new id is made.
        if (IsPlainAccountId(stored)) {
            googleId_ = stored;
            Log("host: account id taken back from the saved game");
        } else {
            googleId_ = makeId();
        }
        // On the writer thread: the launch does not wait for the disk.
        writeLater();
    }
}

// Accepts 1 to 64 bytes. An id from makeId() passes: "desk-" and 16 hex digits make 21 characters.
bool DesktopHost::IsPlainAccountId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    // The cast is needed because std::isalnum is undefined for negative values, which bytes of
    // non-ASCII text have where char is signed.
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("._-", c)) return false;
    return true;
}

// save() drops any waiting text and writes the final state on this thread. The stop flag is then
// set under the mutex, so the writer cannot miss it between testing its condition and going to
// sleep. The join must finish before the members are destroyed, since the writer uses them;
// without any earlier writeLater() there is no thread to join.
DesktopHost::~DesktopHost() {
    save();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopWriter_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
}

std::string DesktopHost::statePath() const {
    return (fs::path(options_.profileDir) / "host.json").string();
}
// Kept apart from host.json, so setting a damaged state aside leaves the cloud save in place.
std::string DesktopHost::cloudPath() const {
    return (fs::path(options_.profileDir) / "cloud.json").string();
}
std::string DesktopHost::analyticsPath() const {
    return (fs::path(options_.profileDir) / "analytics.log").string();
}

// Hashes the absolute profile path and the current time, so two profiles, or one profile recreated
// later, get different seeds. The result is not reproducible and has to be saved to stay the same
// across launches.
std::string DesktopHost::makeId() const {
    std::error_code ec;
    std::string seed =
        fs::absolute(options_.profileDir, ec).string() + ":" + std::to_string(WallClock::now());
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // Unsigned multiplication wraps modulo 2^64, which the hash relies on. Going through uint8_t
    // makes the result the same whether char is signed or not.
    for (char c : seed) h = (h ^ std::uint8_t(c)) * 0x100000001b3ULL;
    // The id needs 5 + 16 characters and the terminator, 22 bytes in all.
    char buf[32];
    std::snprintf(buf, sizeof buf, "desk-%016" PRIx64, h);
    return buf;
}

// Reading and merging are separate steps: ReadTextTable() uses no field of the host, while
// addTextTable() changes texts_.
bool DesktopHost::loadTextTable(const std::string& path) {
    return addTextTable(path, ReadTextTable(path));
}

DesktopHost::TextTable DesktopHost::ReadTextTable(const std::string& path) {
    TextTable table;
    std::ifstream in(path, std::ios::binary);
    // read stays false here, which addTextTable() turns into a silent false; a file that opens but
    // does not parse is logged instead.
    if (!in) return table;
    table.read = true;
    std::stringstream ss;
    ss << in.rdbuf();
    // addTextTable() recognises a failed parse by a non-empty error, so a failure that came
    // without a message is given one.
    if (!Json::ParseStringMembers(ss.str(), &table.texts, &table.error) && table.error.empty())
        table.error = "no dictionary";
    return table;
}

// On false, texts_ is unchanged. Otherwise the new table is laid over the old one: a key in both
// takes the newer text, and a key found only in an earlier table stays.
bool DesktopHost::addTextTable(const std::string& path, TextTable table) {
    if (!table.read) return false;
    if (!table.error.empty()) {
        Log("text table %s: %s", path.c_str(), table.error.c_str());
        return false;
    }
    // The first table is moved in whole, sparing an insertion per key.
    if (texts_.empty()) {
        texts_ = std::move(table.texts);
        return true;
    }
    for (auto& [key, text] : table.texts) texts_[key] = std::move(text);
    return true;
}

// ---- persisted state ----

void DesktopHost::load() {
    std::ifstream in(statePath(), std::ios::binary);
    // No file is the normal first start: the fields keep their initial values and the constructor
    // supplies an id.
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // A null result means the text is no dictionary at all. Single members that are absent or of
    // the wrong type do not count as damage; they fall back one by one below.
    ObjectDict* d = Json::ParseDict(text);
    if (!d) {
        keepDamagedState(text);
        return;
    }
    language_ = Str(d, "language", "en");
    languageDetail_ = Str(d, "languageDetail", "en");
    country_ = Str(d, "country", "US");
    googleId_ = Str(d, "googleId");
    if (d->objectForKey("googleId") && !d->get<StringObject>("googleId")) {
        // An id that is not a text (a number, say): the file is kept before
        // the id is replaced.
        const std::string aside = copyStateAside();
        Log("host state %s: the account id cannot be used; %s", statePath().c_str(),
            aside.empty() ? "the file could not be copied aside" : ("the file is kept as " + aside).c_str());
        MessageBox("The desktop host's account id could not be read and was replaced" +
                       (aside.empty() ? std::string(".") : "; the old file is kept as " + aside + "."),
                   "Notice");
        googleId_.clear();
    }
    userId_ = Str(d, "userId");
    dataOk_ = Str(d, "dataOk");
    // Without a usable member signedIn_ keeps the value it had.
    if (auto* b = d->get<BoolObject>("signedIn")) signedIn_ = b->getValue();
    if (auto* arr = d->get<ObjectArray>("notifications")) {
        for (std::size_t i = 0; i < arr->count(); ++i) {
            auto* n = arr->at<ObjectDict>(i);
            // An entry that is not a dictionary is skipped and the rest of the list is still read.
            if (!n) continue;
            Notification note;
            // The number arrives as a double, and converting one outside the int64 range directly
            // would be undefined, hence the saturating conversion.
            if (auto* due = n->get<NumberObject>("due")) note.due = SaturatingInt64(due->getDoubleValue());
            note.seconds = Str(n, "seconds");
            note.text = Str(n, "text");
            notifications_.push_back(note);
        }
    }
    // Entries whose value is not a text are left out, so a bad one costs only itself.
    auto readMap = [&](const char* key, std::map<std::string, std::string>& out) {
        if (auto* m = d->get<ObjectDict>(key))
            for (const auto& [k, v] : m->entries())
                if (auto* s = dynamic_cast<StringObject*>(v)) out[k] = s->getString();
    };
    readMap("scores", scores_);
    readMap("bestScores", bestScores_);
    readMap("ranks", ranks_);
    if (auto* arr = d->get<ObjectArray>("achievements"))
        for (std::size_t i = 0; i < arr->count(); ++i)
            if (auto* s = arr->at<StringObject>(i)) achievements_.insert(s->getString());
    if (auto* m = d->get<ObjectDict>("events"))
        for (const auto& [k, v] : m->entries())
            if (auto* n = dynamic_cast<NumberObject*>(v)) events_[k] = n->getIntValue();
}

// The counterpart of load(): a persisted field has to be written here and read there under the
// same key, or it is lost at the next start. It reads live fields without a lock, so save() and
// writeLater() call it on their own thread and the writer thread receives finished text.
std::string DesktopHost::stateText() const {
    ObjectDict* d = ObjectDict::create();
    d->setObject(StringObject::create(language_), "language");
    d->setObject(StringObject::create(languageDetail_), "languageDetail");
    d->setObject(StringObject::create(country_), "country");
    d->setObject(StringObject::create(googleId_), "googleId");
    d->setObject(StringObject::create(userId_), "userId");
    d->setObject(StringObject::create(dataOk_), "dataOk");
    d->setObject(BoolObject::create(signedIn_), "signedIn");
    ObjectArray* notes = ObjectArray::create();
    for (const auto& n : notifications_) {
        ObjectDict* o = ObjectDict::create();
        // JSON numbers are handled as doubles here, exact for whole seconds up to 2^53.
        o->setObject(NumberObject::create(static_cast<double>(n.due)), "due");
        o->setObject(StringObject::create(n.seconds), "seconds");
        o->setObject(StringObject::create(n.text), "text");
        notes->addObject(o);
    }
    d->setObject(notes, "notifications");
    auto writeMap = [&](const char* key, const std::map<std::string, std::string>& m) {
        ObjectDict* o = ObjectDict::create();
        for (const auto& [k, v] : m) o->setObject(StringObject::create(v), k);
        d->setObject(o, key);
    };
    writeMap("scores", scores_);
    writeMap("bestScores", bestScores_);
    writeMap("ranks", ranks_);
    ObjectArray* ach = ObjectArray::create();
    for (const auto& a : achievements_) ach->addObject(StringObject::create(a));
    d->setObject(ach, "achievements");
    ObjectDict* ev = ObjectDict::create();
    for (const auto& [k, v] : events_) ev->setObject(NumberObject::create(v), k);
    d->setObject(ev, "events");
    return Json::PrintDict(d) + "\n";
}

namespace {

// The account id of a damaged state text: the first "googleId" member whose
// value is a plain id (letters, digits, ".", "_", "-"; at most 64); "" if none.
std::string ReadableAccountId(const std::string& text) {
    const std::string name = "\"googleId\"";
    // The text did not parse, so it is searched as plain characters. A hit that is not a member
    // name, such as the value in "x": "googleId", has no colon after it, and the search moves on
    // to the next one.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        std::size_t i = at + name.size();
        auto blanks = [&] {
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        };
        blanks();
        if (i >= text.size() || text[i] != ':') continue;
        ++i;
        blanks();
        if (i >= text.size() || text[i] != '"') continue;
        std::size_t end = ++i;
        // The scan may take a 65th character on purpose: an id that is too long then fails the
        // length test below instead of being returned cut to 64. The test for a zero byte is
        // needed because strchr also finds the terminator of its search string.
        while (end < text.size() && end - i <= 64 &&
               (std::isalnum(static_cast<unsigned char>(text[end])) ||
                (text[end] && std::strchr("._-", text[end]))))
            ++end;
        // The closing quote must follow directly. From a file cut off inside the id, such as
        // "googleId":"desk-1 with nothing after it, no partial id is returned.
        if (end < text.size() && text[end] == '"' && end > i && end - i <= 64) return text.substr(i, end - i);
    }
    return "";
}

}  // namespace

namespace {

// host.json.bad, then .bad2, ...: a name not in use.
std::string AsideName(const std::string& state) {
    std::string aside = state + ".bad";
    std::error_code ec;
    // is_symlink also catches a link whose target is gone, which exists() reports as absent. With
    // host.json.bad and host.json.bad2 present the result is host.json.bad3. The name is only
    // chosen here, not reserved.
    for (int n = 2; fs::exists(aside, ec) || fs::is_symlink(aside, ec); ++n)
        aside = state + ".bad" + std::to_string(n);
    return aside;
}

}  // namespace

// Copies where keepDamagedState() renames: this file did parse, and load() goes on using its other
// members. Returns the copy's name, or "" when it could not be made.
std::string DesktopHost::copyStateAside() {
    const std::string aside = AsideName(statePath());
    std::ifstream in(statePath(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // The stream is false when the state file could not be opened, so no empty copy is written in
    // that case.
    return in && FileUtils::writeFileAtomic(aside, ss.str()) ? aside : std::string();
}

void DesktopHost::keepDamagedState(const std::string& text) {
    // Kept aside under a name not in use, so the next save does not replace it.
    std::string aside = AsideName(statePath());
    // An empty name from here on means the rename failed, and both messages below change their
    // wording accordingly.
    if (std::rename(statePath().c_str(), aside.c_str()) != 0) aside.clear();
    // The account id, when its member can still be read.
    std::string id = ReadableAccountId(text);
    // If no id can be read, googleId_ stays empty and the constructor turns to the saved game or
    // makes a new one.
    if (!id.empty()) googleId_ = id;
    const std::string kept = aside.empty() ? "it could not be kept aside" : "kept as " + aside;
    Log("host state %s is unreadable; %s, starting afresh%s", statePath().c_str(), kept.c_str(),
        googleId_.empty() ? "" : " with its account id");
    MessageBox("The desktop host's state could not be read and was reset" +
                   (aside.empty() ? std::string(".") : "; the old file is kept as " + aside + "."),
               "Notice");
}

// Called from the writer thread and, through save(), from the host's own thread; writeMutex_ lets
// one write at a time. Suppose the writer has taken version 7 and save() gets version 8 to disk
// first: the writer then finds 7 <= 8 and leaves the file alone. That counts as success, because
// what is on disk is newer.
bool DesktopHost::writeState(const std::string& text, std::uint64_t version) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (version <= writtenVersion_) return true;  // a newer state is on disk
    bool ok = FileUtils::writeFileAtomic(statePath(), text);
    if (ok) {
        // Set only after a successful write, so a failed version never blocks a later one.
        writtenVersion_ = version;
        ++writes_;
    }
    return ok;
}

// Writes before returning, and the result tells whether the state reached the disk. Use
// writeLater() where the caller must not wait.
bool DesktopHost::save() {
    const std::uint64_t version = ++version_;
    const std::string text = stateText();
    dirty_ = false;
    sinceWrite_ = 0;
    {
        // What waits for the writer is older than this.
        std::lock_guard<std::mutex> lock(mutex_);
        // A text the writer has already taken is out of reach here; the version check in
        // writeState() deals with that one.
        pendingText_.reset();
    }
    bool ok = writeState(text, version);
    if (!ok) Log("host state %s could not be written", statePath().c_str());
    return ok;
}

// The text is built here, on the caller's thread, so the writer never reads the host's fields.
// There is one waiting slot: a newer text replaces one not yet taken, and a slow disk skips states
// in between instead of queueing them.
void DesktopHost::writeLater() {
    dirty_ = false;
    sinceWrite_ = 0;
    std::string text = stateText();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pendingText_.emplace(++version_, std::move(text));
        // The thread starts with the first write that needs it. It begins by locking mutex_, so it
        // cannot look at the slot before this block ends.
        if (!writer_.joinable()) writer_ = std::thread([this] { writerLoop(); });
    }
    wake_.notify_one();
}

// Both conditions are needed: the slot is emptied when the writer takes the text, before it is on
// disk, and writerBusy_ covers the time until the write has ended. Returns at once when nothing
// was queued. It waits for the end of a write, not for its success.
void DesktopHost::waitForWrites() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !pendingText_ && !writerBusy_; });
}

void DesktopHost::writerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping, so a notification sent while the thread was
        // busy writing is not lost.
        wake_.wait(lock, [this] { return stopWriter_ || pendingText_; });
        // Reached with an empty slot only when stopping; a text still waiting at that moment is
        // written first.
        if (!pendingText_) return;  // stopped with nothing left
        auto [version, text] = std::move(*pendingText_);
        pendingText_.reset();
        // Set under the same lock that emptied the slot, so waitForWrites() never sees an empty
        // slot and an idle writer while this text is still unwritten.
        writerBusy_ = true;
        // The lock is released for the disk access, so writeLater() can queue the next text
        // meanwhile.
        lock.unlock();
        if (!writeState(text, version)) Log("host state %s could not be written", statePath().c_str());
        lock.lock();
        writerBusy_ = false;
        idle_.notify_all();
    }
}

void DesktopHost::appendAnalytics(const std::string& name, const std::string& value) const {
    // Bounded as the engine log's file is: renamed to analytics.log.1 at its size.
    constexpr std::size_t kAnalyticsBytes = 1u << 20;
    // Three columns: time, name and value, parted by tabs. Field() removes tabs and breaks from
    // the last two, so a line always splits into exactly three.
    const std::string line =
        std::to_string(WallClock::now()) + '\t' + Field(name) + '\t' + Field(value) + '\n';
    // Every event still tries the file, so logging resumes once the file can be opened; only the
    // message is limited to once.
    if (!FileUtils::appendRotating(analyticsPath(), line, kAnalyticsBytes) && !analyticsRefused_) {
        analyticsRefused_ = true;  // said once
        Log("host: %s cannot be opened (missing folder, no permission or a link in its place); events are "
            "not kept",
            analyticsPath().c_str());
    }
}

// ---- time ----

void DesktopHost::update(double dt) {
    // Changes go to disk at most once every kStateWriteSeconds of game time,
    // written on the writer thread: the frame never waits for the disk.
    constexpr double kStateWriteSeconds = 5;
    // Time adds up even while nothing has changed, so a change after a quiet stretch is written at
    // the next update. After a write at 0 s, changes at 1, 2 and 4 s go out together at about 5 s.
    sinceWrite_ += dt;
    if (dirty_ && sinceWrite_ >= kStateWriteSeconds) writeLater();
    // Negative means no sign-in is running; zero is one that ends with this update.
    if (signInLeft_ >= 0) {
        signInLeft_ -= dt;
        // The small tolerance absorbs rounding: taking 0.1 from 1.0 ten times leaves about 1e-16,
        // not 0, which would otherwise cost one more frame.
        if (signInLeft_ <= 1e-9) {
            signInLeft_ = -1;
            signedIn_ = true;
            loginDone_ = true;
            Log("host: game service signed in");
            changed();
        }
    }
    // Every outcome ends with videoFinished_ set, but only Earn sets videoEarned_; the game polls
    // the two through separate methods.
    if (videoPlaying_) {
        videoLeft_ -= dt;
        if (videoLeft_ <= 1e-9) {
            videoPlaying_ = false;
            videoFinished_ = true;
            videoEarned_ = videoOutcome_ == VideoOutcome::Earn;
            Log("host: rewarded video %s", videoEarned_ ? "watched to the end" : "closed without reward");
        }
    }
}

// ---- script ----

bool DesktopHost::scriptAnswer(const std::string& method, const std::string& answer, std::string* error) {
    // Checked against the registered names, so a misspelt method in a script is reported instead
    // of having no effect.
    bool known = false;
    for (const auto& m : methods())
        if (m.first == method) known = true;
    if (!known) {
        if (error) *error = "unknown host method \"" + method + "\"";
        return false;
    }
    // "default" and "missing" are command words and cannot be scripted as answer texts. "default"
    // also restores the two methods whose scripting lives outside answers_.
    if (answer == "default") {
        answers_.erase(method);
        missing_.erase(method);
        if (method == "GetQuestResult") questPayout_.reset();
        if (method == "ShowVideoReward") nextVideo_ = VideoOutcome::Earn;
        return true;
    }
    if (answer == "missing") {
        // An earlier scripted answer is kept but has no effect, because the calls test missing_
        // first.
        missing_.insert(method);
        return true;
    }
    missing_.erase(method);
    if (method == "GetQuestResult") {
        char* end = nullptr;
        long n = std::strtol(answer.c_str(), &end, 10);
        // The whole text must be a number: "12x" leaves *end at 'x' and is refused, and so is
        // "-5", while "0" is accepted. The test for an empty text is separate because strtol then
        // stops at the terminator, just as after a full number.
        if (answer.empty() || *end || n < 0) {
            if (error) *error = "GetQuestResult takes a number of gems";
            return false;
        }
        // Held outside answers_, so the real handlers still run and DoneQuestResult can use the
        // payout up. Converting back gives a plain form: "007" is stored as "7".
        questPayout_ = std::to_string(n);
        return true;
    }
    // The method returns nothing, so its script selects how the next video ends instead of giving
    // an answer.
    if (method == "ShowVideoReward") {
        if (answer == "earn")
            nextVideo_ = VideoOutcome::Earn;
        else if (answer == "fail")
            nextVideo_ = VideoOutcome::Fail;
        else if (answer == "skip")
            nextVideo_ = VideoOutcome::Skip;
        else {
            if (error) *error = "ShowVideoReward takes earn, fail or skip";
            return false;
        }
        return true;
    }
    // For a void method the text is never returned, but its presence keeps the handler from
    // running; see answerAndLog().
    answers_[method] = answer;
    return true;
}

// Affects later calls only: a video already playing keeps the outcome it started with.
void DesktopHost::clearScript() {
    answers_.clear();
    missing_.clear();
    questPayout_.reset();
    nextVideo_ = VideoOutcome::Earn;
}

// ---- calls ----

bool DesktopHost::hasMethod(const std::string& classPath, const std::string& name,
                            const std::string& signature) {
    // Scripted absence goes by name alone and hides every signature of that method.
    if (missing_.count(name)) return false;
    return RegistryHost::hasMethod(classPath, name, signature);
}

std::optional<std::string> DesktopHost::callMethod(HostHandle self, const HostMethodInfo& m,
                                                   const std::vector<std::string>& args) {
    // A call to another object or class, or to a method scripted as missing, gets no answer and
    // leaves no log entry.
    if (self != kActivity || m.classPath != classPath() || missing_.count(m.name)) return std::nullopt;
    if (!isRegistered(m.name, m.signature)) return std::nullopt;
    if (answersUnlogged(m)) {
        ++unlogged_;
        return RegistryHost::callMethod(self, m, args);
    }
    // Only the log copies are cut; the handler below receives the full arguments.
    std::vector<std::string> logged;
    logged.reserve(args.size());
    for (const auto& a : args) logged.push_back(Logged(a));
    // The call is passed as a function, so a scripted answer can skip it entirely, side effects
    // included.
    return answerAndLog(
        m, [&] { return RegistryHost::callMethod(self, m, args); }, std::move(logged));
}

// The same rules as callMethod() for a single text argument, passed on by reference instead of
// inside a vector, which matters when it is a whole save record.
std::optional<std::string> DesktopHost::callMethodWithText(HostHandle self, const HostMethodInfo& m,
                                                           const std::string& text) {
    if (self != kActivity || m.classPath != classPath() || missing_.count(m.name)) return std::nullopt;
    if (!isRegistered(m.name, m.signature)) return std::nullopt;
    if (answersUnlogged(m)) {
        ++unlogged_;
        return RegistryHost::callMethodWithText(self, m, text);
    }
    std::vector<std::string> logged;
    logged.push_back(Logged(text));  // one copy (a braced list would copy it again)
    return answerAndLog(
        m, [&] { return RegistryHost::callMethodWithText(self, m, text); }, std::move(logged));
}

bool DesktopHost::answersUnlogged(const HostMethodInfo& m) const {
    // Once an answer is scripted for it, the method takes the logged path like the others.
    return m.name == kUnloggedMethod && !answers_.count(m.name);
}

// Shared end of both call paths. The entry is made after the answer is known, so it can hold both,
// and a scripted answer is marked as such for describe().
template <class Call>
std::optional<std::string> DesktopHost::answerAndLog(const HostMethodInfo& m, const Call& call,
                                                     std::vector<std::string> loggedArgs) {
    std::optional<std::string> answer;
    auto it = answers_.find(m.name);
    const bool scripted = it != answers_.end();
    if (scripted) {
        // A scripted void method still gives no answer; scripting it only suppresses the handler.
        if (!HostSig::ReturnsVoid(m.signature)) answer = it->second;
    } else {
        answer = call();
    }
    DesktopHostCall entry{{m.name, m.signature, std::move(loggedArgs)}, std::nullopt, scripted};
    // The log gets a shortened copy, while the caller gets the full answer.
    if (answer) entry.answer = Logged(*answer);
    // Counted before the entry is moved into the log, because its texts can no longer be relied on
    // afterwards.
    logBytes_ += LoggedBytes(entry);
    log_.push_back(std::move(entry));
    // Drops from the oldest end until both bounds hold: call 20,001 pushes out the first. The
    // newest entry always stays, even if it alone is over the byte bound.
    while (log_.size() > 1 && (log_.size() > kMaxLoggedCalls || logBytes_ > kMaxLoggedBytes)) {
        logBytes_ -= LoggedBytes(log_.front());
        log_.pop_front();
        ++dropped_;
    }
    return answer;
}

// Returns copies, oldest first, from what the log still holds. Dropped and unlogged calls are not
// among them, so the size is not a reliable total over a long run.
std::vector<DesktopHostCall> DesktopHost::callsTo(const std::string& name) const {
    std::vector<DesktopHostCall> out;
    for (const auto& c : log_)
        if (c.call.name == name) out.push_back(c);
    return out;
}

// The counters are reset with the entries, so the header in describe() refers to the same stretch
// of calls as the list below it.
void DesktopHost::clearCallLog() {
    log_.clear();
    logBytes_ = 0;
    dropped_ = 0;
    unlogged_ = 0;
}

// One line per item, with free text passed through Quote() so that a value cannot break the
// layout. It combines saved state, state of this run, the script in force and the call log.
std::string DesktopHost::describe() const {
    std::ostringstream out;
    out << "# host state\n";
    out << "language " << Quote(language_) << " detail " << Quote(languageDetail_) << " country "
        << Quote(country_) << "\n";
    out << "google_id " << Quote(googleId_) << "\n";
    out << "user_id " << Quote(userId_) << "\n";
    out << "data_ok " << Quote(dataOk_) << "\n";
    out << "signed_in " << (signedIn_ ? 1 : 0) << (signInLeft_ >= 0 ? " (signing in)" : "") << "\n";
    out << "loading " << (loading_ ? 1 : 0) << "\n";
    for (const auto& n : notifications_)
        out << "notification due " << n.due << " after " << Quote(n.seconds) << " text " << Quote(n.text)
            << "\n";
    // A board that has a last score but no best, possible with a state file lacking that member,
    // shows the last score as its best.
    for (const auto& [board, score] : scores_)
        out << "score " << Quote(board) << " last " << Quote(score) << " best "
            << Quote(bestScores_.count(board) ? bestScores_.at(board) : score) << "\n";
    for (const auto& a : achievements_) out << "achievement " << Quote(a) << "\n";
    for (const auto& [id, count] : events_) out << "event " << Quote(id) << " " << count << "\n";
    for (const auto& [board, rank] : ranks_) out << "rank " << Quote(board) << " " << Quote(rank) << "\n";
    for (const auto& u : urls_) out << "opened_url " << Quote(u) << "\n";
    for (const auto& [text, image] : shares_)
        out << "shared " << Quote(text) << " image " << Quote(image) << "\n";
    // The error code keeps a file problem from throwing; the size is read from disk at this
    // moment, not remembered.
    std::error_code ec;
    out << "cloud_blob "
        << (fs::exists(cloudPath(), ec) ? std::to_string(fs::file_size(cloudPath(), ec)) + " bytes"
                                        : std::string("none"))
        << "\n";
    out << "offer_wall " << (questPayout_ ? "pays " + *questPayout_ : std::string("nothing")) << "\n";
    // Playing is tested first, and the result of the last video stays visible until the next one
    // starts.
    out << "video "
        << (videoPlaying_    ? "playing"
            : videoFinished_ ? (videoEarned_ ? "earned" : "closed")
                             : "idle")
        << "\n";
    for (const auto& [name, answer] : answers_)
        out << "scripted " << name << " " << Quote(answer.value_or("")) << "\n";
    for (const auto& name : missing_) out << "scripted " << name << " missing\n";
    // The header says how many calls are absent from the list and why, so a gap is not mistaken
    // for a call that was never made.
    out << "# host calls" << (dropped_ ? " (" + std::to_string(dropped_) + " older calls dropped)" : "")
        << (unlogged_ ? " (" + std::to_string(unlogged_) + " " + kUnloggedMethod + " calls not listed)" : "")
        << "\n";
    for (const auto& c : log_) {
        out << c.call.name << "(";
        for (std::size_t i = 0; i < c.call.args.size(); ++i) out << (i ? ", " : "") << Quote(c.call.args[i]);
        out << ")";
        if (c.answer) out << " -> " << Quote(*c.answer);
        if (c.scripted) out << " [scripted]";
        out << "\n";
    }
    return out.str();
}

// ---- the methods ----

void DesktopHost::registerAll() {
    // A method exists for the engine only under the exact name and signature given in these
    // groups; the call functions answer nothing for any other pair.
    registerTextsAndDates();
    registerLinksAndNotices();
    registerIdsAndOfferWall();
    registerGameService();
    registerCloudSave();
    registerAdsAndVideo();
}

void DesktopHost::registerTextsAndDates() {
    // Texts and locale.
    registerMethod("getStringFromKey", kSigText2, [this](A a) -> std::optional<std::string> {
        // An unknown key gives the second argument, the caller's own default text; without one the
        // answer is "".
        auto it = texts_.find(Arg(a, 0));
        return it != texts_.end() ? it->second : Arg(a, 1);
    });
    registerMethod("GetPreferredLanguage", kSigText0,
                   [this](A) -> std::optional<std::string> { return language_; });
    // The spelling is part of the lookup key and must match what the caller asks for.
    registerMethod("GetPreferredLanguageDteail", kSigText0,
                   [this](A) -> std::optional<std::string> { return languageDetail_; });
    registerMethod("GetISOCountry", kSigText0, [this](A) -> std::optional<std::string> { return country_; });

    // Dates, in local time of the engine's wall clock.
    registerMethod("getDayMMdd", kSigText0, [](A) -> std::optional<std::string> {
        std::tm tm = LocalNow();
        char buf[16];
        // tm_mon counts from 0, hence the + 1: 5 March gives "0305".
        std::snprintf(buf, sizeof buf, "%02d%02d", tm.tm_mon + 1, tm.tm_mday);
        return std::string(buf);
    });
    registerMethod("getTimeHHMM", kSigText0, [](A) -> std::optional<std::string> {
        std::tm tm = LocalNow();
        char buf[16];
        // 24-hour form with leading zeros: five past nine in the morning gives "0905".
        std::snprintf(buf, sizeof buf, "%02d%02d", tm.tm_hour, tm.tm_min);
        return std::string(buf);
    });

    // Save encoding.
    registerMethod("Encode_data", kSigText1,
                   TextMethod([](const std::string& text) -> std::optional<std::string> {
                       return SaveCodec::Encode(text);
                   }));
    registerMethod("Decode_data", kSigText1,
                   TextMethod([](const std::string& encoded) -> std::optional<std::string> {
                       // Validity is checked before decoding. Empty and damaged texts both answer
                       // "", but only a damaged one is worth a log line.
                       if (!SaveCodec::IsValid(encoded)) {
                           if (!encoded.empty()) Log("host: Decode_data rejected a damaged or foreign text");
                           return std::string();
                       }
                       return SaveCodec::Decode(encoded);
                   }));
}

void DesktopHost::registerLinksAndNotices() {
    // Links, loading indicator, notifications, analytics.
    registerMethod("OpenURL", kSigVoid1, [this](A a) -> std::optional<std::string> {
        // The address is recorded and logged for describe(); no browser is started.
        urls_.push_back(Arg(a, 0));
        Log("host: OpenURL %s", Arg(a, 0).c_str());
        return std::nullopt;
    });
    registerMethod("showLoading", kSigVoid0, [this](A) -> std::optional<std::string> {
        loading_ = true;
        return std::nullopt;
    });
    registerMethod("hideLoading", kSigVoid0, [this](A) -> std::optional<std::string> {
        loading_ = false;
        return std::nullopt;
    });
    registerMethod("localpush", kSigVoid2, [this](A a) -> std::optional<std::string> {
        Notification n;
        n.seconds = Arg(a, 0);
        n.text = Arg(a, 1);
        const std::int64_t now = WallClock::now();
        // Text without a leading number counts as 0 seconds, and a huge delay stops at the int64
        // limit instead of overflowing. At time 1000, "60" gives due 1060.
        n.due = SaturatingAdd(now, static_cast<std::int64_t>(std::strtoll(n.seconds.c_str(), nullptr, 10)));
        // As a phone keeps them: one pending notice a text (the new one
        // replaces it), and those already due were shown and are gone.
        notifications_.erase(
            std::remove_if(notifications_.begin(), notifications_.end(),
                           [&](const Notification& old) { return old.text == n.text || old.due <= now; }),
            notifications_.end());
        notifications_.push_back(n);
        Log("host: notification in %s s: %s", n.seconds.c_str(), n.text.c_str());
        changed();
        return std::nullopt;
    });
    registerMethod("RemoveLocalPush", kSigVoid0, [this](A) -> std::optional<std::string> {
        // Checked before clearing, so removing notices when there are none causes no write.
        if (!notifications_.empty()) changed();
        notifications_.clear();
        return std::nullopt;
    });
    registerMethod("LogEvent", kSigVoid2, [this](A a) -> std::optional<std::string> {
        // Events go straight to their own file and are not part of the saved state.
        appendAnalytics(Arg(a, 0), Arg(a, 1));
        return std::nullopt;
    });
    registerMethod("ShareSNS", kSigVoid2, [this](A a) -> std::optional<std::string> {
        // The pair is text and image, as describe() prints it; goKakao below adds to the same list
        // with an empty image.
        shares_.emplace_back(Arg(a, 0), Arg(a, 1));
        Log("host: share \"%s\" with image \"%s\"", Arg(a, 0).c_str(), Arg(a, 1).c_str());
        return std::nullopt;
    });
    registerMethod("goKakao", kSigVoid1, [this](A a) -> std::optional<std::string> {
        shares_.emplace_back(Arg(a, 0), "");
        Log("host: message share \"%s\"", Arg(a, 0).c_str());
        return std::nullopt;
    });
    registerMethod("isPackageExisted", kSigText1, Answer("0"));
    registerMethod("GoFinishClose", kSigVoid0, [this](A) -> std::optional<std::string> {
        // Only raises a flag. The handler does not end the process, so the engine finishes the
        // current call as usual.
        quit_ = true;
        Log("host: the app asked to close");
        return std::nullopt;
    });
    registerMethod("GoPauseCheck", kSigText0, Answer(kNothing));
}

void DesktopHost::registerIdsAndOfferWall() {
    // Ids and consent.
    registerMethod("GetGoogleIdFromJava", kSigText0,
                   [this](A) -> std::optional<std::string> { return googleId_; });
    registerMethod("SetUserId", kSigVoid1, [this](A a) -> std::optional<std::string> {
        // Compared before assigning: setting the same id again is not a change and causes no
        // write.
        if (userId_ != Arg(a, 0)) changed();
        userId_ = Arg(a, 0);
        return std::nullopt;
    });
    registerMethod("Data_OK", kSigVoid1, [this](A a) -> std::optional<std::string> {
        if (dataOk_ != Arg(a, 0)) changed();
        dataOk_ = Arg(a, 0);
        return std::nullopt;
    });

    // Offer wall: pays what the script gave it, once.
    registerMethod("GetQuestResult", kSigText0,
                   [this](A) -> std::optional<std::string> { return questPayout_.value_or(kNothing); });
    registerMethod("DoneQuestResult", kSigVoid0, [this](A) -> std::optional<std::string> {
        questPayout_.reset();
        return std::nullopt;
    });
}

void DesktopHost::registerGameService() {
    // Game service.
    registerMethod("GooglePlusLogIn", kSigVoid0, [this](A) -> std::optional<std::string> {
        // Cleared first, so isLoginCallDone answers "0" until update() completes this sign-in.
        // Even a delay of 0 ends at the next update, not inside this call.
        loginDone_ = false;
        signInLeft_ = options_.signInSeconds;
        return std::nullopt;
    });
    registerMethod("GooglePlusLogOut", kSigVoid0, [this](A) -> std::optional<std::string> {
        if (signedIn_) changed();
        signedIn_ = false;
        // Also cancels a sign-in still running, which would otherwise set signedIn_ again a moment
        // later.
        signInLeft_ = -1;
        return std::nullopt;
    });
    registerMethod("isLoginCallDone", kSigText0,
                   [this](A) -> std::optional<std::string> { return loginDone_ ? "1" : "0"; });
    registerMethod("isSignInPlus", kSigText0,
                   [this](A) -> std::optional<std::string> { return signedIn_ ? "1" : "0"; });
    registerMethod("RecordScore", kSigVoid2, [this](A a) -> std::optional<std::string> {
        // The score comes first and the board second.
        std::string score = Arg(a, 0), board = Arg(a, 1);
        // The same score again (the top bar records it every second) changes nothing.
        auto last = scores_.find(board);
        auto best = bestScores_.find(board);
        auto rank = ranks_.find(board);
        // Compared as numbers: "1000" beats "999", which a text comparison would order the other
        // way. The first score on a board is always the best.
        const bool better = best == bestScores_.end() ||
                            std::strtod(score.c_str(), nullptr) > std::strtod(best->second.c_str(), nullptr);
        // Returns early only if last score, best score and rank would all stay the same, which
        // spares a write for each repeat.
        if (last != scores_.end() && last->second == score && !better && rank != ranks_.end() &&
            rank->second == "1")
            return std::nullopt;
        scores_[board] = score;
        if (better) bestScores_[board] = score;
        ranks_[board] = "1";  // the only player of a local board
        changed();
        return std::nullopt;
    });
    registerMethod("GetMyRank", kSigText1, [this](A a) -> std::optional<std::string> {
        // A board without a recorded score has no rank and answers "".
        auto it = ranks_.find(Arg(a, 0));
        return it != ranks_.end() ? it->second : std::string();
    });
    registerMethod("AchievementsClear", kSigVoid1, [this](A a) -> std::optional<std::string> {
        // insert() reports true only the first time, so clearing an achievement again causes no
        // write.
        if (achievements_.insert(Arg(a, 0)).second) changed();
        return std::nullopt;
    });
    registerMethod("SubmitEvent", kSigVoid1, [this](A a) -> std::optional<std::string> {
        // The first use of an id creates its counter at 0, so it becomes 1.
        ++events_[Arg(a, 0)];
        changed();
        return std::nullopt;
    });
    // Registered without any effect, so that the engine finds these methods and can call them.
    for (const char* screen : {"ShowAchievements", "ShowLeaderboard", "showQuests", "ShowDovuv"})
        registerMethod(screen, kSigVoid0, None);
}

void DesktopHost::registerCloudSave() {
    // Cloud save.
    registerMethod("SaveDataForCloud", kSigVoid1, [this](A a) -> std::optional<std::string> {
        // Written within the call, not through the writer thread, and independent of the saved
        // host state.
        if (!FileUtils::writeFileAtomic(cloudPath(), Arg(a, 0))) Log("host: cloud save could not be written");
        return std::nullopt;
    });
    registerMethod("LoadDataForCloud", kSigVoid0, [this](A) -> std::optional<std::string> {
        // Only marks the load as begun. The game then polls CheckLoadDataForCloud and fetches the
        // text with LoadDataSuccess, which does the reading.
        cloudLoadStarted_ = true;
        return std::nullopt;
    });
    registerMethod("CheckLoadDataForCloud", kSigText0,
                   [this](A) -> std::optional<std::string> { return cloudLoadStarted_ ? "1" : "0"; });
    registerMethod("LoadDataSuccess", kSigText0, [this](A) -> std::optional<std::string> {
        // Ends the load: CheckLoadDataForCloud answers "0" again until the next LoadDataForCloud.
        cloudLoadStarted_ = false;
        std::ifstream in(cloudPath(), std::ios::binary);
        if (!in) return std::string(kNothing);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string blob = ss.str();
        return blob.empty() ? std::string(kNothing) : blob;
    });
}

void DesktopHost::registerAdsAndVideo() {
    // Ads: recorded only.
    for (const char* ad : {"InitAd", "InitVideoAd", "InitFullAd", "ReadyFullAd", "ShowHousAd"})
        registerMethod(ad, kSigVoid0, None);
    for (const char* ad : {"ShowBannerAd", "HideBannerAd", "ShowFullAd"}) registerMethod(ad, kSigVoid2, None);
    registerMethod("ViDeoAd", kSigVoid1, None);

    // Rewarded video: always ready; plays for videoSeconds of game time.
    registerMethod("isViedeoAd", kSigText0, Answer("1"));
    registerMethod("ShowVideoReward", kSigVoid1, [this](A) -> std::optional<std::string> {
        // The outcome is fixed at the start and the next one set back to Earn, so a scripted fail
        // or skip applies to one video.
        videoOutcome_ = nextVideo_;
        nextVideo_ = VideoOutcome::Earn;
        videoPlaying_ = true;
        videoFinished_ = videoEarned_ = false;
        // With videoSeconds at 30, Earn plays 30 s, Skip is closed after 15 s and Fail has no time
        // at all. Even Fail counts as playing until the next update() ends it.
        videoLeft_ = videoOutcome_ == VideoOutcome::Fail   ? 0
                     : videoOutcome_ == VideoOutcome::Skip ? options_.videoSeconds / 2
                                                           : options_.videoSeconds;
        return std::nullopt;
    });
    registerMethod("GetVideoRewardCallBackStatus", kSigText0, [this](A) -> std::optional<std::string> {
        // "1" means a video that ended with its reward. FinishRewardVideo below gives "1" for any
        // ended video, so the two together tell a closed one from one still playing. Both answers
        // hold until the next ShowVideoReward.
        return videoFinished_ && videoEarned_ ? "1" : "0";
    });
    registerMethod("FinishRewardVideo", kSigText0,
                   [this](A) -> std::optional<std::string> { return videoFinished_ ? "1" : "0"; });
}

}  // namespace engine
