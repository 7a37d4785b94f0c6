/*
 * Exercises the platform layer beneath the game: reference counting, containers, the host bridge,
 * files, log, audio, clock, random numbers and saturating arithmetic. Much of this is reached
 * through process-wide state such as the pool, the host backend, the search paths and the log, so
 * tests clear it before counting or put it back afterwards. Autoreleased objects stay alive until
 * the pool is drained, which is why a test drains it before expecting deaths.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Values.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Counts its own destruction in a number owned by the test, which must outlive the probe.
struct Probe : RefObject {
    explicit Probe(int* deaths) : deaths_(deaths) {}
    ~Probe() override { ++*deaths_; }
    int* deaths_;
};

TEST(RefTest, CountsAndPoolDrain) {
    int deaths = 0;
    Probe* a = autoreleased(new Probe(&deaths));
    RefPtr<Probe> held(autoreleased(new Probe(&deaths)));
    // The pool holds the one reference to a, while held has the pool's and its own; the drain
    // therefore kills a and leaves held at 1.
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(held->getReferenceCount(), 2);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(held->getReferenceCount(), 1);
    RefPtr<Probe> copy = held;
    held.reset();
    EXPECT_EQ(deaths, 1);
    copy = nullptr;
    EXPECT_EQ(deaths, 2);

    // Autoreleased while the pool drains: kept for the next drain.
    struct Rearm : RefObject {
        ~Rearm() override { autoreleased(new Probe(deaths)); }
        int* deaths;
    };
    // The destructor runs inside the drain and hands a new Probe to the pool. It reads deaths, so
    // the pointer must be set before draining. One object then waits, and the count moves from 2
    // to 3 at the next drain.
    auto* r = autoreleased(new Rearm());
    r->deaths = &deaths;
    AutoreleasePool::instance().drain();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(AutoreleasePool::instance().size(), 1u);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(deaths, 3);
}

TEST(ValuesTest, DictKeepsInsertionOrderThroughSetsAndRemovals) {
    // Declared before the dictionary so that it still exists when the dictionary's end releases
    // the last probe, under d.
    int deaths = 0;
    RefPtr<ObjectDict> d(ObjectDict::create());
    for (const char* k : {"c", "a", "b", "d"}) d->setObject(autoreleased(new Probe(&deaths)), k);
    d->setObject(NumberObject::create(1), "a");  // replaces in place
    d->removeObjectForKey("c");
    d->setObject(nullptr, "b");  // null removes
    d->setObject(StringObject::create("e"), "e");
    // Until now the pool shared the four probes. After the drain the replaced a, the removed c and
    // the nulled b are dead, and d lives on through the dictionary.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"a", "d", "e"}));
    EXPECT_EQ(d->get<NumberObject>("a")->getIntValue(), 1);
    EXPECT_EQ(d->get<StringObject>("e")->getString(), "e");
    EXPECT_EQ(d->get<StringObject>("a"), nullptr);  // wrong kind
    EXPECT_EQ(d->objectForKey("c"), nullptr);

    RefPtr<ObjectArray> arr(ObjectArray::create());
    arr->addObject(NumberObject::create(1));
    arr->insertObject(NumberObject::create(0), 0);
    // An index past the end appends, and adding null is ignored, so the array holds 0, 1, 2.
    arr->insertObject(NumberObject::create(2), 99);
    arr->addObject(nullptr);
    ASSERT_EQ(arr->count(), 3u);
    EXPECT_EQ(arr->at<NumberObject>(2)->getIntValue(), 2);
    EXPECT_EQ(arr->objectAtIndex(3), nullptr);
    arr->removeObjectAtIndex(0);
    EXPECT_EQ(arr->at<NumberObject>(0)->getIntValue(), 1);
    AutoreleasePool::instance().drain();

    // Fractions are cut toward zero, values beyond int stop at its ends, and NaN becomes 0. The
    // lowest int is written as a difference because 2147483648 does not fit in an int.
    struct {
        double in;
        int out;
    } ints[] = {{2.9, 2}, {-2.9, -2}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}, {NAN, 0}};
    for (const auto& c : ints) EXPECT_EQ(NumberObject::SaturatingInt(c.in), c.out) << c.in;
}

TEST(HostBridgeTest, LookupsCallsAndFallbacks) {
    const std::string cls = "com/example/Host";
    HostMethodInfo m;
    HostBridge::setBackend(nullptr);  // no host: every lookup fails
    EXPECT_FALSE(HostBridge::getStaticMethodInfo(m, cls, "Get", "()Ljava/lang/Object;"));
    EXPECT_EQ(HostBridge::callStringMethod(1, m, {}), std::nullopt);

    RecordingHost host(cls, "Get");
    HostBridge::setBackend(&host);
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(m, cls, "Get", "()Ljava/lang/Object;"));
    HostHandle self = HostBridge::callStaticObjectMethod(m);
    EXPECT_NE(self, 0u);
    EXPECT_FALSE(HostBridge::getStaticMethodInfo(m, "other/Class", "Get", "()Ljava/lang/Object;"));

    HostMethodInfo text;
    // The method exists for the bridge only once the host has been given an answer for it.
    EXPECT_FALSE(HostBridge::getMethodInfo(text, cls, "GetText", "(Ljava/lang/String;)Ljava/lang/String;"));
    host.setAnswer("GetText", std::string("hello"));
    ASSERT_TRUE(HostBridge::getMethodInfo(text, cls, "GetText", "(Ljava/lang/String;)Ljava/lang/String;"));
    EXPECT_EQ(HostBridge::callStringMethod(self, text, {"key"}), std::optional<std::string>("hello"));
    host.registerMethod("IsOn", "()Z", [](const std::vector<std::string>&) { return std::string("true"); });
    HostMethodInfo on;
    ASSERT_TRUE(HostBridge::getMethodInfo(on, cls, "IsOn", "()Z"));
    EXPECT_EQ(HostBridge::callStringMethod(self, on, {}), std::optional<std::string>("true"));
    host.setAnswer("Done", std::string("ignored"));
    HostMethodInfo done;
    ASSERT_TRUE(HostBridge::getMethodInfo(done, cls, "Done", "()V"));
    // The void signature decides: the prepared answer is dropped, yet the call is recorded, which
    // is why Done is counted twice below.
    EXPECT_EQ(HostBridge::callStringMethod(self, done, {}), std::nullopt);  // void gives nothing
    HostBridge::callVoidMethod(self, done, {});
    EXPECT_EQ(HostBridge::callStringMethod(0, text, {"k"}), std::nullopt);  // null object

    // These are GetText, IsOn and two calls of Done; the call on handle 0 and the static Get are
    // not recorded.
    ASSERT_EQ(host.calls().size(), 4u);
    EXPECT_EQ(host.calls()[0].name, "GetText");
    EXPECT_EQ(host.calls()[0].args, (std::vector<std::string>{"key"}));
    EXPECT_EQ(host.callsTo("Done").size(), 2u);
    host.removeAnswer("GetText");  // the method disappears; nothing was cached
    EXPECT_FALSE(HostBridge::getMethodInfo(text, cls, "GetText", "(Ljava/lang/String;)Ljava/lang/String;"));
    host.setActivityAvailable(false);
    EXPECT_EQ(HostBridge::callStaticObjectMethod(m), 0u);
    // The host is a local of this test, so the bridge must drop its pointer before the test
    // returns.
    HostBridge::setBackend(nullptr);

    // An array counts as one argument whatever its element, so the fourth row has three: the
    // array, Z and J. Text that is no signature counts as having no arguments and not returning
    // void.
    struct {
        const char* sig;
        int args;
        bool isVoid;
    } sigs[] = {{"()V", 0, true},
                {"(Ljava/lang/String;)V", 1, true},
                {"(Ljava/lang/String;I)Ljava/lang/String;", 2, false},
                {"([Ljava/lang/String;ZJ)Z", 3, false},
                {"garbage", 0, false}};
    for (const auto& s : sigs) {
        EXPECT_EQ(HostSig::ArgumentCount(s.sig), s.args) << s.sig;
        EXPECT_EQ(HostSig::ReturnsVoid(s.sig), s.isVoid) << s.sig;
    }
}

TEST(FileUtilsTest, SearchPathsInOrderAndAtomicWrite) {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and the path may be
    // read from it only afterwards.
    std::string tmpl = (fs::temp_directory_path() / "ef-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    fs::path root(tmpl);
    fs::create_directories(root / "hd");
    fs::create_directories(root / "data");
    std::ofstream(root / "hd" / "a.png") << "hd";
    std::ofstream(root / "data" / "a.png") << "data";
    std::ofstream(root / "data" / "level.xml") << "<x/>";
    std::ofstream(root / "top.txt") << "top";

    FileUtils& f = FileUtils::instance();
    auto savedRoots = f.resourceRoots();
    auto savedPaths = f.searchPaths();
    // The first root does not exist and must be passed over. a.png lies in both folders with
    // different contents, so reading "hd" shows that the earlier search path wins.
    f.setResourceRoots({(root / "nowhere").string(), root.string()});
    f.setSearchPaths({"hd", "data"});
    EXPECT_EQ(f.getStringFromFile("a.png"), "hd");
    EXPECT_EQ(f.getStringFromFile("level.xml"), "<x/>");
    EXPECT_EQ(f.getStringFromFile("top.txt"), "top");  // the empty search path comes last
    EXPECT_EQ(f.getStringFromFile("data/level.xml"), "<x/>");
    EXPECT_FALSE(f.isFileExist("missing.png"));
    EXPECT_EQ(f.readFile("missing.png"), std::nullopt);
    // An absolute path comes back unchanged, with no root put before it.
    EXPECT_EQ(f.fullPathForFilename((root / "top.txt").string()), (root / "top.txt").string());
    EXPECT_EQ(f.fullPathForFilename("hd"), "");  // folders are not files

    const std::string out = (root / "out.txt").string();
    ASSERT_TRUE(FileUtils::writeFileAtomic(out, "first"));
    ASSERT_TRUE(FileUtils::writeFileAtomic(out, "second"));
    EXPECT_EQ(f.getStringFromFile(out), "second");
    EXPECT_FALSE(fs::exists(out + ".tmp"));
    // A missing parent folder makes the write report failure.
    EXPECT_FALSE(FileUtils::writeFileAtomic((root / "no" / "dir.txt").string(), "x"));
    // A symlink planted at the temporary name is not followed: its target stays as it was.
    const std::string target = (root / "target.txt").string();
    std::ofstream(target) << "untouched";
    fs::create_symlink(target, out + ".tmp");
    ASSERT_TRUE(FileUtils::writeFileAtomic(out, "third"));
    EXPECT_EQ(f.getStringFromFile(target), "untouched");
    EXPECT_EQ(f.getStringFromFile(out), "third");
    EXPECT_FALSE(fs::is_symlink(out));

    f.setWritablePath((root / "w").string());
    // A trailing slash is added and the folder is created, so a file name can be appended at once.
    EXPECT_EQ(f.getWritablePath(), (root / "w").string() + "/");
    EXPECT_TRUE(fs::is_directory(root / "w"));

    f.setResourceRoots(savedRoots);
    f.setSearchPaths(savedPaths);
    f.setWritablePath("");
    fs::remove_all(root);
}

// The log kept in memory is bounded by bytes whatever the lines: a long line
// is cut, and many lines drop the older ones.
TEST(LogTest, KeptLogIsCappedByBytes) {
    LogCapture& log = LogCapture::instance();
    log.setEcho(false);
    log.clear();
    const std::string huge(LogCapture::kMaxLineBytes * 4, 'j');
    Log("SaveData %s", huge.c_str());
    ASSERT_EQ(log.lines().size(), 1u);
    // The cut line may exceed the limit by a short note, for which 64 bytes are allowed. The note
    // gives the full length: 9 for "SaveData" and its space, plus the j's.
    EXPECT_LT(log.lines()[0].size(), LogCapture::kMaxLineBytes + 64);
    EXPECT_NE(log.lines()[0].find("(" + std::to_string(huge.size() + 9) + " bytes)"), std::string::npos);
    const std::string line(1000, 'x');
    // Each line is 1002 to 1006 bytes long, about 20 MB together. The byte total must keep
    // matching the lines that remain, and the newest line must be among them.
    for (int i = 0; i < 20000; ++i) Log("%d %s", i, line.c_str());
    EXPECT_LE(log.bytes(), LogCapture::kMaxBytes);
    std::size_t sum = 0;
    for (const auto& l : log.lines()) sum += l.size();
    EXPECT_EQ(sum, log.bytes());
    EXPECT_EQ(log.lines().back().rfind("19999 ", 0), 0u);
    log.clear();
    EXPECT_EQ(log.bytes(), 0u);
}

// The host's state writer and the image loaders log from their own threads:
// no line is lost or torn while the frame thread logs too.
TEST(LogTest, LinesFromSeveralThreadsAreAllKept) {
    LogCapture& log = LogCapture::instance();
    log.setEcho(false);
    log.clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) Log("thread %d line %d", t, i);
        });
    // Searching while the writers are at work makes reads and appends overlap. The text is never
    // logged, so the expected answer does not depend on timing.
    for (int i = 0; i < 2000; ++i) EXPECT_FALSE(log.contains("no such line"));
    for (auto& th : threads) th.join();
    const std::vector<std::string> lines = log.lines();
    // Four threads write 2000 lines each. At no more than 18 bytes a line they need at most 144000
    // bytes, which must fit under the cap or older lines would be dropped.
    ASSERT_EQ(lines.size(), 8000u);
    for (int t = 0; t < 4; ++t) EXPECT_TRUE(log.contains("thread " + std::to_string(t) + " line 1999"));
    for (const auto& l : lines) EXPECT_EQ(l.rfind("thread ", 0), 0u) << l;
    log.clear();
}

TEST(LogTest, FormatsAreCapturedWholeAndMessageBoxesRecorded) {
    LogCapture& log = LogCapture::instance();
    log.setEcho(false);
    log.clear();
    Log("SaveData B=>%s", "{}");
    Log("server time:%ld  client time : %ld", 10L, 20L);
    std::string big(10000, 'x');
    Log("%s", big.c_str());
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "SaveData B=>{}");
    EXPECT_EQ(log.lines()[1], "server time:10  client time : 20");
    EXPECT_EQ(log.lines()[2], big);
    MessageBoxLog().clear();
    MessageBox("Call LoadData before call SetData", "Error");
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].title, "Error");
    EXPECT_TRUE(log.contains("Call LoadData before call SetData"));
}

TEST(AudioTest, CallsAreRecordedAndStateKept) {
    AudioEngine& a = AudioEngine::instance();
    a.clearCalls();
    a.playBackgroundMusic("main.mp3", true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    unsigned e1 = a.playEffect("btn1.wav");
    unsigned e2 = a.playEffect("fire.wav", true);
    EXPECT_NE(e1, e2);
    a.setEffectsVolume(1.0f);
    EXPECT_EQ(a.getEffectsVolume(), 1.0f);
    EXPECT_EQ(a.calls().front(), "playBackgroundMusic main.mp3 loop");
    // Index 5 follows play, pause, resume, stop and the first effect; asking whether music is
    // playing adds no entry.
    EXPECT_EQ(a.calls()[5], "playEffect fire.wav loop");
}

TEST(ClockTest, WallClockAndRandomAreSeams) {
    WallClock::set(1000);
    WallClock::advance(5);
    EXPECT_EQ(WallClock::now(), 1005);
    WallClock::useSystemClock();
    EXPECT_GT(WallClock::now(), 1600000000);
    Random::seed(42);
    int a = Random::next(), b = Random::next();
    // Seeding again with the same number must replay the same draws.
    Random::seed(42);
    EXPECT_EQ(Random::next(), a);
    EXPECT_EQ(Random::next(), b);
    EXPECT_GE(a, 0);
}

}  // namespace

#include <limits>

#include "platform/core/Saturate.h"

namespace {

using namespace engine;

// Conversions and sums of outside numbers hold at the ends of the range; the
// wall clock moved past them stays there.
TEST(SaturateTest, ConversionsSumsAndTheClockHoldAtTheEnds) {
    const std::int64_t max64 = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
    struct Case {
        double in;
        std::int64_t as64;
        int asInt;
    } cases[] = {
        {1e300, max64, INT_MAX},
        {-1e300, min64, INT_MIN},
        {9.3e18, max64, INT_MAX},
        {-9.3e18, min64, INT_MIN},
        {2147483648.0, 2147483648LL, INT_MAX},
        {-2147483649.0, -2147483649LL, INT_MIN},
        {-3.9, -3, -3},
        {std::nan(""), 0, 0},
        {HUGE_VAL, max64, INT_MAX},
        {-HUGE_VAL, min64, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturatingInt64(c.in), c.as64) << c.in;
        EXPECT_EQ(SaturatingToInt(c.in), c.asInt) << c.in;
    }
    EXPECT_EQ(SaturatingAdd(max64 - 1, std::int64_t{5}), max64);
    EXPECT_EQ(SaturatingSub(min64 + 1, std::int64_t{5}), min64);
    // The true result is one more than max64, because the negative range reaches one further than
    // the positive.
    EXPECT_EQ(SaturatingSub(std::int64_t{0}, min64), max64);
    EXPECT_EQ(SaturatingAdd(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(SaturatingMul(INT_MIN, 2), INT_MIN);

    WallClock::set(1000000000000000);
    // 9300 steps of 1e15 make 9.3e18, past the 64-bit limit. The last steps must not wrap round,
    // and moving back by 1 counts from the limit, not from the sum that was cut off.
    for (int i = 0; i < 9300; ++i) WallClock::advance(1000000000000000);
    EXPECT_EQ(WallClock::now(), max64);
    WallClock::advance(-1);
    EXPECT_EQ(WallClock::now(), max64 - 1);
    WallClock::set(0);
    for (int i = 0; i < 9300; ++i) WallClock::advance(-1000000000000000);
    EXPECT_EQ(WallClock::now(), min64);
    // Hands the system clock back so that a later test does not read the limit.
    WallClock::useSystemClock();
}

}  // namespace
