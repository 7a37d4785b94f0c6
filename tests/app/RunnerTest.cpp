// The runner's commands against a small scene of our own (launched through
// the runner's hooks), and the runner program end to end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/Runner.h"
#include "platform/core/Clock.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SaveCodec.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/visuals/Image.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"

using namespace runner;
using engine::Director;
using engine::Vec2;
namespace fs = std::filesystem;

namespace {

// Checks script commands in two ways. The fixture feeds parsed lines to a Runner living in this
// process and reads back the probe layer, the two output streams and the engine's singletons. The
// program tests start the runner executable through a shell and judge it by exit status, merged
// output and the files it leaves. Both work in temporary folders with a fixed time and seed where
// results must be exact. The director, settings store and wall clock are process-wide, so tests
// that use them here put them back at the end.
std::string TempDir(const char* tag) {
    std::string t = std::string("/tmp/ef_runner_") + tag + "_XXXXXX";
    // mkdtemp writes the chosen name over the six X characters in place, so it needs a writable,
    // NUL-terminated buffer rather than the string's c_str().
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    return mkdtemp(buf.data());
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Records what reaches the scene.
class ProbeLayer : public engine::Layer {
  public:
    static ProbeLayer* create() { return engine::autoreleased(new ProbeLayer()); }
    // Returns true to claim the touch, so that its end is delivered here as well. The touch test
    // relies on that when it expects as many entries in ended as in began.
    bool onTouchBegan(engine::Touch* t) override {
        began.push_back(t->getLocation());
        return true;
    }
    void onTouchEnded(engine::Touch* t) override { ended.push_back(t->getLocation()); }
    void keyBackClicked() override { ++backs; }
    // The two lists grow in step, so one index is one touch: "press 1 2" followed by "release 3 4"
    // as the fourth touch gives began[3] = (1,2) and ended[3] = (3,4).
    std::vector<Vec2> began, ended;
    int backs = 0;

  private:
    ProbeLayer() {
        setTouchEnabled(true);
        setTouchMode(engine::TouchMode::OneByOne);
        setKeypadEnabled(true);
    }
};

// The sprite needs no file on disk: its texture is built from w * h * 4 bytes (20 by 20 gives
// 1600), four for a pixel. The name handed to the texture is what tapimage and expect image look
// for, so two sprites may share it.
engine::Sprite* MakeSprite(const std::string& name, float w, float h) {
    auto* tex =
        engine::Texture2D::create(static_cast<int>(w), static_cast<int>(h),
                                  std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 200), name);
    return engine::Sprite::createWithTexture(tex);
}

// How often the runner called each hook. The tests compare these numbers to tell an orderly move
// to the background from a restart that skips it.
struct Counts {
    int launch = 0, background = 0, foreground = 0;
};

class RunnerCommands : public ::testing::Test {
  protected:
    // Builds a fresh runner for each test. The director is reset before the launch so that no
    // scene of an earlier test is left running, and the hooks capture the fixture, which must
    // therefore outlive the runner.
    void SetUp() override {
        profile_ = TempDir("profile");
        shots_ = TempDir("shots");
        Director::getInstance()->reset();
        RunnerOptions o;
        o.profileDir = profile_;
        o.shotsDir = shots_;
        o.headless = true;
        o.quiet = true;
        // A fixed start time and seed let the tests compare the wall clock with exact numbers:
        // after "wait 2" it must read 1734805802.
        o.time = 1734805800;
        o.seed = 7;
        AppHooks hooks;
        // Runs for the first launch and again for a restart, so probe_ then points at the new
        // scene's layer, whose touch lists start empty. The scene owns the layer; probe_ is a
        // plain pointer that is good only while that scene lives.
        hooks.launch = [this] {
            ++counts_.launch;
            auto* scene = engine::Scene::create();
            probe_ = ProbeLayer::create();
            scene->addChild(probe_);
            // Added first but drawn last: z decides what is on top.
            auto* top = MakeSprite("portal.png", 20, 20);
            top->setPosition(300, 400);
            scene->addChild(top, 5);
            auto* low = MakeSprite("portal.png", 40, 40);
            low->setPosition(100, 200);
            scene->addChild(low, 1);
            // The negative z puts this layer behind its own parent in drawing order, which the
            // tree dump test checks. It also keeps the full-screen colour from covering the label
            // and the sprites.
            scene->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 80, 255)), -1);
            auto* hiddenParent = engine::Node::create();
            // Only the parent is switched off, the sprite under it is not. A search that looked at
            // the sprite's own flag alone would wrongly find ghost.png.
            hiddenParent->setVisible(false);
            hiddenParent->addChild(MakeSprite("ghost.png", 10, 10));
            scene->addChild(hiddenParent, 9);
            auto* label = engine::LabelTTF::create("Start", "NotoSans-Bold", 20);
            label->setPosition(197, 500);
            scene->addChild(label, 2);
            Director::getInstance()->runWithScene(scene);
        };
        // Stopping the director here is what makes the frame count stand still during a wait in
        // the background, while the runner goes on advancing the wall clock.
        hooks.enterBackground = [this] {
            ++counts_.background;
            Director::getInstance()->stopAnimation();
        };
        hooks.enterForeground = [this] {
            ++counts_.foreground;
            Director::getInstance()->startAnimation();
        };
        runner_ = std::make_unique<Runner>(o, hooks, out_, err_);
        // A fatal failure inside SetUp makes the test framework skip the test body, so no test
        // runs commands on a runner that did not start.
        ASSERT_TRUE(runner_->start());
        Director::getInstance()->step(0);  // the scene enters
    }
    // The runner goes first, while the objects its hooks capture and its profile folder still
    // exist. The store then moves to memory and the clock to the system's, so that the next test
    // does not inherit a file in a deleted folder or a scripted time. The folders are deleted
    // last.
    void TearDown() override {
        runner_.reset();
        Director::getInstance()->reset();
        engine::SettingsStore::instance().openInMemory();
        engine::WallClock::useSystemClock();
        fs::remove_all(profile_);
        fs::remove_all(shots_);
    }
    // Parses one line and executes it, numbering lines by the calls made in this test: the seventh
    // call reports its errors as "script:7:". A line that does not parse fails the test by itself,
    // so EXPECT_FALSE(run(...)) stands for a command that was understood and then failed.
    bool run(const std::string& line) {
        ScriptError error;
        auto cmd = ParseScriptLine(line, ++line_, &error);
        EXPECT_TRUE(cmd.has_value()) << error.message;
        return cmd && runner_->execute(*cmd);
    }
    std::string profile_, shots_;
    std::ostringstream out_, err_;
    std::unique_ptr<Runner> runner_;
    ProbeLayer* probe_ = nullptr;
    Counts counts_;
    int line_ = 0;
};

// A tap yields both a began and an ended entry at the same point, and press and release yield one
// each, so four touches give four entries in both lists. Of the two portal.png sprites the one at
// (300,400) with z 5 must be hit, not the one at (100,200) with z 1.
TEST_F(RunnerCommands, TouchesLandWhereTheScriptPoints) {
    ASSERT_TRUE(run("tap 10 20"));
    ASSERT_TRUE(run("tapimage portal.png"));  // the topmost of the two
    ASSERT_TRUE(run("taptext Start"));
    ASSERT_TRUE(run("press 1 2"));
    ASSERT_TRUE(run("release 3 4"));
    ASSERT_EQ(probe_->began.size(), 4u);
    ASSERT_EQ(probe_->ended.size(), 4u);
    EXPECT_EQ(probe_->began[0], Vec2(10, 20));
    EXPECT_EQ(probe_->ended[0], Vec2(10, 20));
    EXPECT_EQ(probe_->began[1], Vec2(300, 400));
    EXPECT_EQ(probe_->began[2], Vec2(197, 500));
    EXPECT_EQ(probe_->began[3], Vec2(1, 2));
    EXPECT_EQ(probe_->ended[3], Vec2(3, 4));
    ASSERT_TRUE(run("back"));
    EXPECT_EQ(probe_->backs, 1);

    EXPECT_FALSE(run("tapimage ghost.png"));  // under a hidden parent
    EXPECT_NE(err_.str().find("script:7: no visible node shows image \"ghost.png\""), std::string::npos)
        << err_.str();
    EXPECT_FALSE(run("taptext Stop"));
}

TEST_F(RunnerCommands, ExpectCleanFailsOnWhatTheLayoutCheckFinds) {
    ASSERT_TRUE(run("expect clean"));
    // A picture laid over the label after it.
    auto* cover = MakeSprite("cover.png", 120, 60);
    // Placed at the label's own position with z 3 against the label's 2, and at 120 by 60 large
    // enough to cover the short text, so the layout check has to call the label hidden.
    cover->setPosition(197, 500);
    Director::getInstance()->getRunningScene()->addChild(cover, 3);
    // The word after "clean" names the screen in the report, so the finding starts with "title:".
    // The ":2:" is the second run() call of this test.
    EXPECT_FALSE(run("expect clean title"));
    EXPECT_NE(err_.str().find(":2: expected a clean screen:\n  title: hidden Label \"Start\""),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("under Sprite \"cover.png\""), std::string::npos) << err_.str();
    // check and dump only report.
    ASSERT_TRUE(run("check screen title"));
    EXPECT_NE(out_.str().find("title: hidden Label \"Start\""), std::string::npos) << out_.str();
    ASSERT_TRUE(run("dump screen layout.txt"));
    EXPECT_NE(ReadAll(shots_ + "/layout.txt").find("hidden Label \"Start\""), std::string::npos);
}

TEST_F(RunnerCommands, ExpectationsPassAndFail) {
    struct Case {
        const char* line;
        bool ok;
    };
    // Images and texts are separate for the image and text checks: "expect image Start" fails
    // although a label says Start. "expect at" takes either, and '*' works in the name. Its
    // tolerance is half a point for x and y: 300.4 and 399.6 are 0.4 off and pass, 300.6 is 0.6
    // off and fails. (100,200) fails because a portal.png is there but it is not the topmost one.
    const Case cases[] = {
        {"expect image portal.png", true},
        {"expect noimage portal.png", false},
        {"expect noimage ghost.png", true},
        {"expect image ghost.png", false},
        {"expect text Start", true},
        {"expect notext Start", false},
        {"expect image Start", false},
        {"expect text portal.png", false},
        // The topmost match's position, within half a point.
        {"expect at portal.png 300 400", true},
        {"expect at port* 300.4 399.6", true},
        {"expect at portal.png 100 200", false},
        {"expect at portal.png 300.6 400", false},
        {"expect at ghost.png 0 0", false},
        {"expect at Start 197 500", true},
        {"expect at Start 197 400", false},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.line), c.ok) << c.line;

    // The message log outlives a test, so it is emptied first. Otherwise a box shown earlier could
    // satisfy the check that must fail before anything has been shown.
    engine::MessageBoxLog().clear();
    EXPECT_FALSE(run("expect message You got 15 gems!"));
    // The expectation matches the text of the box and not its title, and a text that differs by
    // one digit fails. The failure message quotes what was shown, which the check below looks for.
    engine::MessageBox("You got 15 gems!", "Notice");
    EXPECT_TRUE(run("expect message You got 15 gems!"));
    EXPECT_FALSE(run("expect message You got 16 gems!"));
    EXPECT_NE(err_.str().find("(shown: \"You got 15 gems!\")"), std::string::npos) << err_.str();
    engine::MessageBoxLog().clear();

    // Host calls: the method, then exactly its arguments, '*' matching any run.
    EXPECT_FALSE(run("expect host RecordScore"));
    EXPECT_NE(err_.str().find("expected a host call RecordScore (none was made)"), std::string::npos)
        << err_.str();
    // Makes the call the way the app does, through the bridge: a static getter returns the host
    // object, and the method is then looked up by name and signature and called on it with two
    // text arguments.
    engine::HostMethodInfo getter, score;
    ASSERT_TRUE(engine::HostBridge::getStaticMethodInfo(
        getter, engine::kDesktopHostClassPath, engine::kDesktopHostGetterName, "()Ljava/lang/Object;"));
    ASSERT_TRUE(engine::HostBridge::getMethodInfo(score, engine::kDesktopHostClassPath, "RecordScore",
                                                  engine::HostSig::kSigVoid2));
    engine::HostBridge::callVoidMethod(engine::HostBridge::callStaticObjectMethod(getter), score,
                                       {"150", "floor 3 #C"});
    // With the bare name any arguments will do. Once patterns are given, their number must equal
    // the number of arguments: one or three patterns fail against this call's two. A pattern
    // covers the whole argument, so "15" does not match "150" but "1*" does. Quotes keep "floor 3
    // #C" together as one argument, and the method name is case-sensitive.
    const Case calls[] = {
        {"expect host RecordScore", true},        {"expect host RecordScore 150 \"floor 3 #C\"", true},
        {"expect host RecordScore 1* *#C", true}, {"expect host RecordScore * *", true},
        {"expect host RecordScore 150", false},   {"expect host RecordScore 150 \"floor 3 #C\" x", false},
        {"expect host RecordScore 15 *", false},  {"expect host recordscore", false},
    };
    for (const auto& c : calls) EXPECT_EQ(run(c.line), c.ok) << c.line;
    EXPECT_NE(
        err_.str().find(
            "expected a host call RecordScore(\"15\", \"*\") (made: RecordScore(\"150\", \"floor 3 #C\"))"),
        std::string::npos)
        << err_.str();

    // Sets up the three states a record can be in: Money decodes, Hero holds text that is no
    // encoded record, and Stage is not stored. An expectation on either of the last two fails
    // whatever value it names.
    auto& store = engine::SettingsStore::instance();
    store.setStringForKey(
        "Money",
        engine::SaveCodec::Encode(R"({"nCoin":1234.5,"nCash":25,"bOn":true,"str":"a b","ar":[{"id":3}]})"));
    store.setStringForKey("Hero", "damaged");
    // A number in a member path is an array index from 0, so ar.0.id is 3 and ar.1.id has no item
    // to read. An absent member is not taken as zero (nGem), a stored true does not equal 0, and a
    // text value with a space needs no quotes.
    const Case records[] = {
        {"expect record Money nCash 25", true},     {"expect record Money nCash 26", false},
        {"expect record Money nCoin 1234.5", true}, {"expect record Money bOn true", true},
        {"expect record Money bOn 0", false},       {"expect record Money str a b", true},
        {"expect record Money ar.0.id 3", true},    {"expect record Money ar.1.id 3", false},
        {"expect record Money nGem 0", false},      {"expect record Stage nNowB 1", false},
        {"expect record Hero nLevel 1", false},
    };
    for (const auto& c : records) EXPECT_EQ(run(c.line), c.ok) << c.line;
    EXPECT_NE(err_.str().find("record Money member nCash is 25, expected 26"), std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("record Stage is not stored"), std::string::npos);

    // Dumping succeeds even with a damaged or absent record: such a record gets a note in place of
    // its JSON, so the dump can be used to look into a broken profile.
    ASSERT_TRUE(run("dump records"));
    EXPECT_NE(out_.str().find("Money {\"nCoin\":1234.5,\"nCash\":25"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("Hero (does not decode)"), std::string::npos);
    EXPECT_NE(out_.str().find("Knight (not stored)"), std::string::npos);
}

TEST_F(RunnerCommands, RecordChangesOneStoredMember) {
    auto& store = engine::SettingsStore::instance();
    store.setStringForKey("Money",
                          engine::SaveCodec::Encode(R"({"nCoin":5,"nCash":25,"ar":[{"id":3},{"id":4}]})"));
    store.setStringForKey("Hero", "damaged");
    // One command with its expected result. The third member holds the whole decoded record, so a
    // case that fills it in also proves that the neighbours of the changed member stayed as they
    // were.
    struct Case {
        const char* line;
        bool ok;
        const char* after;  // the decoded record afterwards ("" = not checked)
    };
    // The cases run in order on one store and build on each other: nCash stays 40 in the second
    // text, and nCoin stays 123456.5 in the third. Do not reorder them. A missing last member of
    // an object is added (bNew), but array items are not: ar holds two, so ar.2 is refused, and so
    // is a path through the missing member nope.
    const Case cases[] = {
        {"record Money nCash 40", true, R"({"nCoin":5,"nCash":40,"ar":[{"id":3},{"id":4}]})"},
        {"record Money nCoin 123456.5", true, R"({"nCoin":123456.5,"nCash":40,"ar":[{"id":3},{"id":4}]})"},
        {"record Money ar.1.id 9", true, R"({"nCoin":123456.5,"nCash":40,"ar":[{"id":3},{"id":9}]})"},
        {"record Money bNew true", true, ""},
        {"record Money str {\"a\": [1, 2]}", true, ""},
        {"record Money name \"\\\"x y\\\"\"", true, ""},
        {"record Money plain not json", true, ""},
        {"record Money ar.2.id 1", false, ""},
        {"record Money ar.2 1", false, ""},
        {"record Money nope.id 1", false, ""},
        {"record Stage nNowB 40", false, ""},
        {"record Hero nLevel 1", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line), c.ok) << c.line;
        // Where the text is empty the outcome is left to the read-back loop further down, or to
        // the checks of the error messages.
        if (*c.after) {
            EXPECT_EQ(engine::SaveCodec::Decode(store.getStringForKey("Money")), c.after) << c.line;
        }
    }
    // Reads back what was stored without an expected text. A value that parses as JSON is stored
    // as such, so str.a.1 is the second item of [1, 2]. Anything else is kept as text. In the
    // "name" case the outer quotes belong to the script and the escaped ones to JSON, so the
    // stored text is x y without quotes.
    for (const char* line : {"expect record Money bNew true", "expect record Money str.a.1 2",
                             "expect record Money name x y", "expect record Money plain not json"})
        EXPECT_TRUE(run(line)) << line << err_.str();
    // The three refusals give different reasons: the record is absent, a step on the way to the
    // member is missing, or the last step names an array item that does not exist.
    EXPECT_NE(err_.str().find("record Stage is not stored"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("no member ar.2"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("no item 2 in ar"), std::string::npos) << err_.str();
}

// Goes to the background once before the restart, so that the background count can show whether
// the restart added a second call: it must stay at 1.
TEST_F(RunnerCommands, RestartLaunchesAgainWithoutABackgroundSave) {
    ASSERT_TRUE(run("wait 1"));
    ASSERT_TRUE(run("background"));
    ASSERT_TRUE(run("clock +50"));
    const std::int64_t now = engine::WallClock::now();
    // Held, so the new scene cannot reuse the old one's address.
    engine::RefPtr<engine::Scene> before(Director::getInstance()->getRunningScene());
    ASSERT_TRUE(run("restart"));
    // One launch from SetUp and one from the restart. The runner's own count is compared
    // separately below, since this one only tells how often the hook ran.
    EXPECT_EQ(counts_.launch, 2);
    EXPECT_EQ(counts_.background, 1) << "a killed app is not sent to the background";
    EXPECT_EQ(runner_->launches(), 2u);
    EXPECT_FALSE(runner_->inBackground());
    EXPECT_EQ(engine::WallClock::now(), now) << "the clock goes on";
    // As in SetUp, a step of zero seconds lets the newly launched scene enter before the running
    // scene is compared. It must differ from the old one and be the parent of the new probe layer.
    Director::getInstance()->step(0);
    EXPECT_NE(Director::getInstance()->getRunningScene(), before.get());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), probe_->getParent()) << "the relaunch's scene runs";
    // The new scene takes touches; the frame loop runs.
    ASSERT_TRUE(run("tap 10 20"));
    // The count is 1 because probe_ now points at the relaunch's layer. The tap also proves that
    // the runner left the background state it was in before the restart.
    ASSERT_EQ(probe_->began.size(), 1u);
    ASSERT_TRUE(run("wait 1"));
    EXPECT_EQ(engine::WallClock::now(), now + 1);
}

// Headless, the loaders get the gap between two frames to finish what is
// queued, but the first frame after a launch follows it at once (as in a
// window): it never waits for the launch's preload.
TEST_F(RunnerCommands, OnlyTheFramesAfterTheFirstWaitForThePreload) {
    engine::TextureCache& cache = engine::TextureCache::instance();
    engine::Image pixels(8, 8);
    // Written into the temporary profile folder so that TearDown removes it. The loaders get a
    // real file to decode, and its size in memory is known from the image.
    const std::string png = profile_ + "/queued.png";
    ASSERT_TRUE(engine::WriteImageFile(png, pixels, engine::ImageFormat::PNG));
    // Guards against a frame that waits for the held loaders: they are let go
    // after a while, and the frame is marked as one that waited.
    std::mutex m;
    std::condition_variable cv;
    bool frameDone = false, rescued = false;
    // Steps one frame while a second thread watches. If the frame is not done within 20 seconds,
    // the guard releases the loaders, so a frame that wrongly waits ends in a failed check instead
    // of a test that hangs for good.
    auto guardedFrame = [&] {
        frameDone = false;
        std::thread guard([&] {
            std::unique_lock<std::mutex> lock(m);
            // The predicate is tested before sleeping, so a frame that finishes before this thread
            // gets here is not missed, and spurious wakeups do not end the wait.
            if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return frameDone; })) {
                rescued = true;
                cache.holdPreloads(false);
            }
        });
        runner_->stepFrame();
        {
            // frameDone changes under the mutex. Without it the guard could test the old value,
            // miss the notification and sleep through its full 20 seconds.
            std::lock_guard<std::mutex> lock(m);
            frameDone = true;
        }
        cv.notify_all();
        // Joining before the lambda returns makes it possible to read rescued afterwards without
        // the lock, and keeps the thread from outliving the variables it captures by reference.
        guard.join();
    };
    // The first pass uses the launch made in SetUp. That one stepped the director directly and not
    // through the runner, so the runner's own first frame is still to come. The second pass
    // repeats the check after a restart.
    for (const char* launch : {"start", "restart"}) {
        SCOPED_TRACE(launch);
        if (std::string(launch) == "restart") {
            ASSERT_TRUE(run("restart"));
        }
        // Empties the cache so that queued.png cannot be there from the pass before, and so that
        // the byte count taken next is a proper base for both comparisons.
        cache.removeAllTextures();
        const std::size_t held = cache.bytesHeld();
        // The hold comes before the preload. In the other order a fast loader could finish the
        // picture before the first frame, and the "still queued" check would fail by chance.
        cache.holdPreloads(true);
        cache.preload({png});
        guardedFrame();
        EXPECT_FALSE(rescued) << "the first frame after the launch waited for the loaders";
        EXPECT_EQ(cache.bytesHeld(), held) << "still queued";
        cache.holdPreloads(false);
        guardedFrame();
        // The growth must be exactly the decoded picture, 8 * 8 * 4 = 256 bytes. The loaders were
        // released just before this frame, so the number is certain only if the frame waited for
        // them.
        EXPECT_EQ(cache.bytesHeld(), held + pixels.rgba.size()) << "the second frame waited for the decode";
        // The checks above do not end the test when they fail, so the mark is cleared here and the
        // restart pass is judged on its own.
        rescued = false;
    }
    // The cache is a singleton: a hold or a texture left in it would reach the tests that run
    // after this one.
    cache.holdPreloads(false);
    cache.removeAllTextures();
}

TEST_F(RunnerCommands, TimeClockHostLifecycleAndFiles) {
    unsigned long frames = Director::getInstance()->frameCount();
    ASSERT_TRUE(run("wait 2"));
    // Waiting runs 60 frames for a second of script time, so two seconds add 120.
    EXPECT_EQ(Director::getInstance()->frameCount(), frames + 120);
    EXPECT_EQ(engine::WallClock::now(), 1734805802);
    // A leading plus moves the clock on from where it is, 1734805802 + 100 = 1734805902. A bare
    // number sets it, even to a time in the past.
    ASSERT_TRUE(run("clock +100"));
    EXPECT_EQ(engine::WallClock::now(), 1734805902);
    ASSERT_TRUE(run("clock 5000"));
    EXPECT_EQ(engine::WallClock::now(), 5000);

    ASSERT_TRUE(run("background"));
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    frames = Director::getInstance()->frameCount();
    ASSERT_TRUE(run("wait 1"));
    EXPECT_EQ(Director::getInstance()->frameCount(), frames);  // the frame loop is stopped
    EXPECT_EQ(engine::WallClock::now(), 5001);                 // the wall clock is not
    ASSERT_TRUE(run("foreground"));
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_EQ(counts_.background, 1);
    EXPECT_EQ(counts_.foreground, 1);

    ASSERT_TRUE(run("host isViedeoAd 0"));
    // A scripted answer is accepted only for a method the host knows, so a misspelt name fails its
    // command instead of being stored without effect.
    EXPECT_FALSE(run("host NoSuchMethod 1"));
    ASSERT_TRUE(run("dump host host.txt"));
    EXPECT_NE(ReadAll(shots_ + "/host.txt").find("scripted isViedeoAd \"0\""), std::string::npos);

    // The folder sub does not exist yet: the command has to create it inside the shots folder.
    ASSERT_TRUE(run("dump tree sub/tree.txt"));
    std::string tree = ReadAll(shots_ + "/sub/tree.txt");
    // Drawing order: the background (z -1) before its parent, then by z.
    EXPECT_EQ(tree.rfind("1 LayerColor tag=-1 z=-1", 0), 0u) << tree;
    EXPECT_LT(tree.find("0 Scene tag=-1 z=0"), tree.find("1 Layer tag=-1 z=0"));
    // The two portal.png sprites are told apart by size: the 40 by 40 one has z 1 and must come
    // before the 20 by 20 one with z 5, although it was added later.
    EXPECT_LT(tree.find("size=(40,40)"), tree.find("size=(20,20)"));
    EXPECT_NE(
        tree.find("1 Sprite tag=-1 z=5 pos=(300,400) size=(20,20) visible=1 opacity=255 \"portal.png\""),
        std::string::npos)
        << tree;
    // Hidden nodes are listed too, with visible=0, unlike in the image search, which passes over
    // them.
    EXPECT_NE(tree.find("1 Node tag=-1 z=9 pos=(0,0) size=(0,0) visible=0"), std::string::npos);
    EXPECT_NE(tree.find("1 Label"), std::string::npos);

    ASSERT_TRUE(run("shot s.png"));
    engine::Image img;
    ASSERT_TRUE(engine::ReadImageFile(shots_ + "/s.png", img));
    EXPECT_GT(img.width, 0);

    // The app asking to close ends a wait; finishing sends it to the background.
    engine::HostMethodInfo getter, close;
    ASSERT_TRUE(engine::HostBridge::getStaticMethodInfo(
        getter, engine::kDesktopHostClassPath, engine::kDesktopHostGetterName, "()Ljava/lang/Object;"));
    ASSERT_TRUE(
        engine::HostBridge::getMethodInfo(close, engine::kDesktopHostClassPath, "GoFinishClose", "()V"));
    // Asks for the close as the app would, through the host object. The runner has to notice it by
    // itself, as no script command is involved.
    engine::HostBridge::callVoidMethod(engine::HostBridge::callStaticObjectMethod(getter), close, {});
    ASSERT_TRUE(run("wait 10"));
    EXPECT_TRUE(runner_->quitting());
    // The clock stood at 5001, so a full wait would have ended at 5011. Staying below 5003 shows
    // that the wait was cut short by the request.
    EXPECT_LT(engine::WallClock::now(), 5003);
    runner_->finish();
    // One call from the "background" command and one from finish(). The files checked next must be
    // in the profile once the runner has finished.
    EXPECT_EQ(counts_.background, 2);
    EXPECT_TRUE(fs::exists(profile_ + "/host.json"));
    EXPECT_TRUE(fs::exists(profile_ + "/settings.db"));
}

// ---- the program ----

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs the program through the shell and returns once it has ended. The prefix goes before the
// executable, which lets a test change the environment with env. Errors are merged into the
// output, so one search covers both streams.
ProgramRun RunProgram(const std::string& args, const std::string& prefix = "") {
    std::string cmd = prefix + std::string(EF_RUNNER_EXE) + " " + args + " 2>&1";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int st = pclose(p);
    // The wait status from pclose is not the exit code itself. It is unpacked only after a normal
    // exit; death by a signal is reported as -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(RunnerProgram, HeadlessRunsEndToEnd) {
    std::string dir = TempDir("e2e");
    // The temporary stream closes at the end of its statement, so the script is fully on disk
    // before the program is started on it.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name) << text;
        return dir + "/" + name;
    };
    std::string common =
        "--headless --quiet --time 1734805800 --seed 3 --profile " + dir + "/profile --shots " + dir;

    // The last line would fail if it ran. A status of 0 therefore also shows that quit ends the
    // script at once and counts as success.
    std::string good = write("good.script",
                             "# a small session\n"
                             "wait 0.5\n"
                             "shot one.png\n"
                             "dump tree\n"
                             "host isViedeoAd 0\n"
                             "dump host\n"
                             "expect noimage portal.png\n"
                             "dump records\n"
                             "quit\n"
                             "expect image never.png\n");
    ProgramRun r = RunProgram(common + " --script " + good);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("0 Scene tag=-1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1 Intro "), std::string::npos) << r.output;  // the game's lobby runs
    EXPECT_NE(r.output.find("scripted isViedeoAd \"0\""), std::string::npos);
    // Launch stores every record; the dump decodes them.
    EXPECT_NE(r.output.find("Knight {\"arKnightList\""), std::string::npos) << r.output;
    engine::Image img;
    ASSERT_TRUE(engine::ReadImageFile(dir + "/one.png", img));
    EXPECT_EQ(img.width, 788);
    EXPECT_EQ(img.height, 1400);
    EXPECT_TRUE(fs::exists(dir + "/profile/settings.db"));
    EXPECT_TRUE(fs::exists(dir + "/profile/host.json"));

    std::string failing = write("fail.script", "wait 0.1\n\nexpect image portal.png\nshot after.png\n");
    r = RunProgram(common + " --script " + failing);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(failing + ":3: expected a visible image \"portal.png\""), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(dir + "/after.png"));

    // The faulty line is the second, yet the shot on the first must not appear, because a script
    // is parsed as a whole before any of its commands run.
    std::string malformed = write("bad.script", "shot before.png\nteleport 1 2\n");
    r = RunProgram(common + " --script " + malformed);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(malformed + ":2: unknown command \"teleport\""), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir + "/before.png"));

    r = RunProgram(common + " --frames 30");
    EXPECT_EQ(r.status, 0) << r.output;

    // A bad option value ends with status 2 and the usage text, which sets it apart from status 1,
    // the result of a script that is malformed or fails.
    r = RunProgram("--headless --frames lots");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("usage: emberfall"), std::string::npos);
    fs::remove_all(dir);
}

// Two headless runs of a script on fresh profiles, with the same seed and
// time, print and draw the same: the loaders' timing changes nothing, from
// the first frame (which does not wait for them) on.
TEST(RunnerProgram, HeadlessRunsRepeat) {
    std::string dir = TempDir("repeat");
    const std::string script = dir + "/s.script";
    // 0.0167 seconds is about one frame at 60 a second, so the first dump and shot catch the
    // screen before the loaders have had a gap to work in. The later ones follow a full second of
    // frames.
    std::ofstream(script) << "wait 0.0167\ndump tree\nshot first.png\nwait 1\ndump tree\ndump records\n"
                             "shot later.png\n";
    std::string outputs[2], shots[2][2];
    for (int i = 0; i < 2; ++i) {
        // A folder for each run gives the second one a fresh profile, so nothing stored by the
        // first can change what it prints or draws.
        const std::string run = dir + "/" + std::to_string(i);
        fs::create_directories(run);
        ProgramRun r = RunProgram("--headless --quiet --time 1734805800 --seed 3 --profile " + run +
                                  "/profile --shots " + run + " --script " + script);
        ASSERT_EQ(r.status, 0) << r.output;
        outputs[i] = r.output;
        shots[i][0] = ReadAll(run + "/first.png");
        shots[i][1] = ReadAll(run + "/later.png");
    }
    // Equal outputs alone would prove little if both runs had printed nothing useful, so the lobby
    // must be found in one of them first. The emptiness check does the same for the pictures.
    EXPECT_NE(outputs[0].find("1 Intro "), std::string::npos) << outputs[0];
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_FALSE(shots[0][0].empty());
    // Compared inside EXPECT_TRUE so that a difference prints the short message and not the bytes
    // of two PNG files.
    EXPECT_TRUE(shots[0][0] == shots[1][0]) << "the first frames differ";
    EXPECT_TRUE(shots[0][1] == shots[1][1]) << "the later frames differ";
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The app closing itself ends a script unless a background and a restart
// follow: those launch it again and the script goes on (a monkey's script
// replays past the close).
TEST(RunnerProgram, ScriptGoesOnWithARestartAfterTheAppClosedItself) {
    std::string dir = TempDir("close");
    std::string common =
        "--headless --quiet --time 1734805800 --seed 3 --profile " + dir + "/profile --shots " + dir;
    // Plays the same closing session with a different tail. The marker file is removed before the
    // program starts, because the second call checks that it is absent and the first one has made
    // it.
    auto run = [&](const std::string& tail) {
        std::ofstream(dir + "/s.script") << "wait 3\nback\nwait 1\ntaptext Quit\nwait 1\n" << tail;
        fs::remove(dir + "/after.txt");
        return RunProgram(common + " --script " + dir + "/s.script");
    };
    ProgramRun r = run("background\nrestart\nwait 1\ndump records after.txt\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir + "/after.txt")) << "the script stopped at the close";
    // Without a background and restart the dump is skipped, yet the status is still 0: an app that
    // closes itself is a normal end and not a failure.
    r = run("dump records after.txt\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(fs::exists(dir + "/after.txt")) << "a closed app runs no more commands";
    fs::remove_all(dir);
}

// The profile's store cannot be opened (a folder where the file goes): no
// file is moved or made, the runner says so and exits with status 2. A
// damaged store is moved aside and the launch tells the player where.
// Script output paths stay inside the shots folder unless absolute.
TEST(RunnerProgram, StoreFailuresAndOutputPaths) {
    std::string dir = TempDir("store");
    std::string common =
        "--headless --quiet --time 1734805800 --seed 3 --profile " + dir + "/profile --shots " + dir;
    // The folder holds another folder, so it would also show if the runner had cleared it away. An
    // empty one could be removed more easily.
    fs::create_directories(dir + "/profile/settings.db/inside");
    ProgramRun r = RunProgram(common + " --frames 10");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("emberfall: cannot open the settings store " + dir + "/profile/settings.db"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(fs::is_directory(dir + "/profile/settings.db/inside"));
    for (const auto& e : fs::directory_iterator(dir + "/profile"))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    fs::remove_all(dir + "/profile");

    fs::create_directories(dir + "/profile");
    std::ofstream(dir + "/profile/settings.db") << "this is not a settings store\n";
    // The name of the kept file ends in the start time. With --time fixed it is known in advance,
    // so the script can expect the full text of the message.
    std::ofstream(dir + "/s.script") << "wait 1\n"
                                        "expect message The saved game could not be read and a new one was "
                                        "started. The old file is kept as "
                                     << dir << "/profile/settings.db.corrupt-1734805800.\n";
    r = RunProgram(common + " --script " + dir + "/s.script");
    EXPECT_EQ(r.status, 0) << r.output;

    // The first path leaves directly. The second goes into sub and then up twice, so checking only
    // how a path begins would not catch it.
    for (const char* escaping : {"../out.txt", "sub/../../out.txt"}) {
        std::ofstream(dir + "/s.script") << "wait 0.1\ndump tree " << escaping << "\n";
        r = RunProgram(common + " --script " + dir + "/s.script");
        EXPECT_EQ(r.status, 1) << escaping;
        EXPECT_NE(r.output.find("leaves the shots folder"), std::string::npos) << r.output;
    }
    // The shots folder is dir itself, so both paths would have put out.txt in its parent.
    EXPECT_FALSE(fs::exists(fs::path(dir).parent_path() / "out.txt"));
    // Dots alone are no reason to refuse: sub/../in.txt comes out as in.txt inside the folder. An
    // absolute path is taken as it is.
    std::ofstream(dir + "/s.script") << "wait 0.1\ndump tree sub/../in.txt\nshot " << dir << "/abs.png\n";
    r = RunProgram(common + " --script " + dir + "/s.script");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir + "/in.txt"));
    EXPECT_TRUE(fs::exists(dir + "/abs.png"));
    fs::remove_all(dir);
}

}  // namespace

namespace {

// Another process holds the profile's store: the launch is a start failure
// (status 2, the reason), never a fresh game in memory, and every file stays
// as it was (host.json is not written before the store is open).
TEST(RunnerProgram, AStoreInUseByAnotherProcessIsAStartFailure) {
    std::string dir = TempDir("held");
    const std::string profile = dir + "/profile";
    const std::string common =
        "--headless --quiet --time 1734805800 --seed 3 --frames 30 --profile " + profile;
    // An ordinary first run creates the store and host.json, so that there are files to hold and
    // to compare later.
    ProgramRun r = RunProgram(common);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string store = profile + "/settings.db";
    // Two ways for another connection to keep the store. In exclusive locking mode SQLite keeps
    // its lock after the COMMIT, so no transaction is open. In the second case the store is
    // switched to a rollback journal and the lock lasts as long as the open transaction.
    struct {
        const char* name;
        const char* hold;
    } cases[] = {
        {"exclusive locking mode", "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"},
        {"rollback journal, exclusive transaction", "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.hold, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        // Read by another process: closing a file of the store here would
        // drop this process's lock on it.
        auto sums = [&] {
            // The file named lock is left out because the runner writes its process number there,
            // so it may change even in a refused start. The other files must keep their checksums.
            std::string out;
            if (FILE* p = popen(("cd " + profile + " && md5sum $(ls | grep -v '^lock$')").c_str(), "r")) {
                char buf[4096];
                for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
                pclose(p);
            }
            return out;
        };
        const std::string before = sums();
        // If the shell command failed, both sums would be empty and would compare equal. Finding
        // host.json in the list shows that the files were really read.
        ASSERT_NE(before.find("host.json"), std::string::npos) << before;
        r = RunProgram(common);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("emberfall: cannot open the settings store " + store +
                                " (it is in use by another process)"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(sums(), before) << "a file changed";
        // Closing the connection gives up its lock and rolls back a transaction still open, so the
        // next case and the final run find the store free.
        sqlite3_close(other);
    }
    r = RunProgram(common);
    EXPECT_EQ(r.status, 0) << "free again\n" << r.output;
    fs::remove_all(dir);
}

// Nothing the runner writes in the profile or the shots folder follows a
// symbolic link planted there: the lock and the store refuse to start, an
// output path through a link out of the shots folder fails its command.
TEST(RunnerProgram, PlantedLinksAreNeverFollowed) {
    std::string dir = TempDir("links");
    const std::string profile = dir + "/profile", shots = dir + "/shots", outside = dir + "/outside";
    const std::string common =
        "--headless --quiet --time 1734805800 --seed 3 --profile " + profile + " --shots " + shots;
    fs::create_directories(shots);
    fs::create_directories(outside);
    const std::string target = outside + "/target.txt";
    // Makes a link to the outside file and fills that file afresh first, so that "keep" is what it
    // must still hold after the run. Missing parent folders are created, as the profile has just
    // been removed.
    auto plant = [&](const std::string& link) {
        std::ofstream(target, std::ios::trunc) << "keep\n";
        fs::create_directories(fs::path(link).parent_path());
        fs::create_symlink(target, link);
    };
    // The links stand for three files opened at different points of a start. Each has its own
    // message, which shows that the refusal came from the file meant and not from an earlier
    // check.
    struct {
        const char* name;
        const char* message;
    } starts[] = {
        {"lock", "emberfall: cannot open the profile lock "},
        {"settings.db", "(the file is a symbolic link)"},
        {"settings.db-wal", "settings.db-wal is a symbolic link)"},
    };
    for (const auto& c : starts) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a link itself and never what it points to, so clearing the profile
        // leaves the outside file alone.
        fs::remove_all(profile);
        plant(profile + "/" + c.name);
        ProgramRun r = RunProgram(common + " --frames 5");
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(ReadAll(target), "keep\n");
        EXPECT_FALSE(fs::exists(profile + "/host.json")) << "the game started";
    }
    fs::remove_all(profile);

    // A folder of the shots folder that links out of it, and a file that does.
    fs::create_directory_symlink(outside, shots + "/sub");
    plant(shots + "/out.txt");
    // The third path reduces to sub/x.txt once its dots are resolved. It must be refused because
    // of the link, although the text of the path stays inside the folder.
    for (const char* path : {"sub/x.txt", "out.txt", "sub/../sub/x.txt"}) {
        SCOPED_TRACE(path);
        std::ofstream(dir + "/s.script") << "wait 0.1\ndump tree " << path << "\n";
        ProgramRun r = RunProgram(common + " --script " + dir + "/s.script");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("the path " + std::string(path) + " leaves the shots folder"),
                  std::string::npos)
            << r.output;
    }
    // A picture is written by a different command from a dump, so the refusal is checked for it as
    // well.
    std::ofstream(dir + "/s.script") << "wait 0.1\nshot sub/x.png\n";
    ProgramRun r = RunProgram(common + " --script " + dir + "/s.script");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_FALSE(fs::exists(outside + "/x.txt"));
    EXPECT_FALSE(fs::exists(outside + "/x.png"));
    EXPECT_EQ(ReadAll(target), "keep\n");

    // A link that stays inside is replaced by the file, not written through.
    std::ofstream(shots + "/inside.txt") << "keep\n";
    fs::create_symlink(shots + "/inside.txt", shots + "/alias.txt");
    std::ofstream(dir + "/s.script") << "wait 0.1\ndump tree alias.txt\n";
    r = RunProgram(common + " --script " + dir + "/s.script");
    EXPECT_EQ(r.status, 0) << r.output;
    // inside.txt keeps its text and alias.txt is no longer a link but holds the dump, so the
    // output took the link's place.
    EXPECT_EQ(ReadAll(shots + "/inside.txt"), "keep\n");
    EXPECT_FALSE(fs::is_symlink(shots + "/alias.txt"));
    EXPECT_NE(ReadAll(shots + "/alias.txt").find("Scene"), std::string::npos);

    // The engine log of a window session and analytics.log: see the log file
    // and desktop host tests.
    fs::remove_all(dir);
}

// The "googleId" member of a host.json.
std::string HostJsonId(const std::string& path) {
    const std::string text = ReadAll(path), key = "\"googleId\":\t\"";
    const std::size_t at = text.find(key);
    return at == std::string::npos
               ? ""
               : text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
}

// Flips one key of the store's table ("GameHelper" to "CameHelper") where
// its index does not see it: the quick check passes such a file.
bool DamageKeyIndex(const std::string& store) {
    sqlite3* db = nullptr;
    int indexPage = 0, pageSize = 0;
    if (sqlite3_open(store.c_str(), &db) != SQLITE_OK) return false;
    // Both queries hand their number out through the callback's first argument. The comma
    // expression makes the callback return 0, as any other value would abort the query.
    sqlite3_exec(
        db, "SELECT rootpage FROM sqlite_master WHERE type='index';",
        [](void* out, int, char** v, char**) { return *static_cast<int*>(out) = std::atoi(v[0]), 0; },
        &indexPage, nullptr);
    sqlite3_exec(
        db, "PRAGMA page_size;",
        [](void* out, int, char** v, char**) { return *static_cast<int*>(out) = std::atoi(v[0]), 0; },
        &pageSize, nullptr);
    sqlite3_close(db);
    // With a -wal file present, the newest pages might not be in the main file, and a change to
    // the bytes there could be hidden by the log.
    if (indexPage <= 0 || pageSize <= 0 || fs::exists(store + "-wal")) return false;
    std::string bytes = ReadAll(store);
    for (std::size_t at = bytes.find("GameHelper"); at != std::string::npos;
         at = bytes.find("GameHelper", at + 1)) {
        // Pages are counted from 1: with a page size of 4096, offset 5000 lies in page 5000 / 4096
        // + 1 = 2. Page 1 holds the file header and schema, and the index page must keep the old
        // key, so a hit in either is passed over.
        const std::size_t page = at / static_cast<std::size_t>(pageSize) + 1;
        if (page == 1 || page == static_cast<std::size_t>(indexPage)) continue;
        bytes[at] = 'C';
        std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;
        return true;
    }
    return false;
}

// Damage found at launch is told, never a silent fresh game: a store that
// was emptied or whose key index no longer matches its records is moved
// aside; the account id comes back from the saved game when host.json is
// lost, and an id that is not a text is replaced only with a copy kept.
TEST(RunnerProgram, DamagedStoresAreFoundAndTold) {
    std::string dir = TempDir("damage");
    const std::string profile = dir + "/profile", store = profile + "/settings.db";
    const std::string common =
        "--headless --quiet --time 1734805800 --seed 3 --profile " + profile + " --shots " + dir;
    const std::string movedAside =
        "The saved game could not be read and a new one was started. The old file is kept as " + store +
        ".corrupt-1734805800.";
    // One kind of damage and what the launch must make of it. The damage function returns false
    // when it could not be done, which fails the case before the program is run.
    struct Case {
        const char* name;
        std::function<bool()> damage;
        std::string message;  // "" : none
        bool asideCopy;
        bool sameId;  // the account id after the launch is the one before
    };
    // Starts from nothing for each case and runs the program once, so that the store and host.json
    // are ones it wrote itself.
    auto makeProfile = [&] {
        fs::remove_all(profile);
        return RunProgram(common + " --frames 30").status == 0;
    };
    // The two cases with an empty store differ in what lies beside it. In the first, host.json is
    // still there, so the loss is reported. In the last the profile is otherwise empty, so the
    // launch counts as an ordinary first start with no message and no copy.
    const std::vector<Case> cases = {
        {"emptied store", [&] { return fs::remove(store + "-wal"), fs::resize_file(store, 0), true; },
         movedAside, true, true},
        {"damaged key index", [&] { return DamageKeyIndex(store); }, movedAside, true, true},
        {"host.json lost, the id in the store", [&] { return fs::remove(profile + "/host.json"); }, "", false,
         true},
        {"numeric account id",
         [&] {
             std::string text = ReadAll(profile + "/host.json");
             const std::string id = HostJsonId(profile + "/host.json");
             // The range is the id plus its two quotes, hence size() + 2. What remains is a bare
             // number, valid JSON of the wrong type.
             text.replace(text.find("\"" + id + "\""), id.size() + 2, "12345");
             std::ofstream(profile + "/host.json", std::ios::trunc) << text;
             return true;
         },
         "The desktop host's account id could not be read and was replaced; the old file is kept as " +
             profile + "/host.json.bad.",
         false, true},
        {"a new profile's empty store",
         [&] {
             fs::remove_all(profile);
             fs::create_directories(profile);
             std::ofstream(store).flush();
             return true;
         },
         "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(makeProfile());
        const std::string id = HostJsonId(profile + "/host.json");
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(c.damage());
        // Where no message is due the script only waits. The check for kept copies at the end of
        // the loop then covers the quiet cases.
        std::ofstream(dir + "/s.script") << "wait 1\n"
                                         << (c.message.empty() ? "" : "expect message " + c.message + "\n");
        ProgramRun r = RunProgram(common + " --script " + dir + "/s.script");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(fs::exists(store + ".corrupt-1734805800"), c.asideCopy);
        // Only a required match is checked. For the new profile the old id is gone with its files,
        // and the test says nothing about the one that replaces it.
        if (c.sameId) {
            EXPECT_EQ(HostJsonId(profile + "/host.json"), id);
        }
        if (c.message.empty()) {
            for (const auto& e : fs::directory_iterator(profile))
                EXPECT_EQ(e.path().filename().string().find(".bad"), std::string::npos) << e.path();
        }
    }
    fs::remove_all(dir);
}

// Starts that cannot be made end at once with a message and status 2; the
// game is not started then.
TEST(RunnerProgram, StartsThatCannotBeMadeFailWithAMessage) {
    std::string dir = TempDir("start");
    const std::string common = "--headless --quiet --frames 5 --profile " + dir + "/profile";
    fs::create_directories(dir + "/empty");
    // This folder is neither missing nor empty and even has an hd folder, so the first two checks
    // pass and only the search for the game's own picture can refuse it.
    fs::create_directories(dir + "/other/hd");
    std::ofstream(dir + "/other/hd/note.txt") << "not the game's art";
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--assets " + dir + "/none", "emberfall: the assets folder " + dir + "/none does not exist"},
        {"--assets " + dir + "/empty", "emberfall: the assets folder " + dir + "/empty is empty"},
        {"--assets " + dir + "/other",
         "emberfall: no game art (hd/blank.png) in the assets folders " + dir + "/other"},
    };
    for (const Case& c : cases) {
        ProgramRun r = RunProgram(common + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // The store is opened only when a start goes ahead, so its absence shows that the refusal
        // came before that.
        EXPECT_FALSE(fs::exists(dir + "/profile/settings.db")) << "the game started";
    }

    // A display that cannot be opened: no invisible window (the system's
    // display libraries keep a few blocks to the end).
    ProgramRun r =
        RunProgram("--frames 5 --profile " + dir + "/profile",
                   "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9173 ASAN_OPTIONS=detect_leaks=0 ");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("emberfall: cannot open a window on the display :9173"), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(dir + "/profile/settings.db")) << "the game started";

    // A profile in use: its lock names the process that holds it.
    fs::create_directories(dir + "/profile");
    // This process plays the other runner: it takes the lock on the file and writes its own number
    // there, as a runner does. The lock belongs to the open descriptor, so fd must stay open until
    // the refused run is over.
    int fd = ::open((dir + "/profile/lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::string pid = std::to_string(::getpid());
    ASSERT_EQ(::write(fd, (pid + "\n").data(), pid.size() + 1), static_cast<ssize_t>(pid.size() + 1));
    r = RunProgram(common);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("emberfall: the profile " + dir +
                            "/profile is in use by another emberfall (process " + pid + ")"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(dir + "/profile/settings.db")) << "the game started";
    ::close(fd);
    // The lock file is still there with the old number in it. The start must succeed all the same:
    // the held lock counts, not the file or its text.
    r = RunProgram(common);
    EXPECT_EQ(r.status, 0) << "free again\n" << r.output;
    EXPECT_TRUE(fs::exists(dir + "/profile/settings.db"));
    fs::remove_all(dir);
}

// Two runners in one process: the second is refused while the first lives.
TEST(RunnerProgram, ASecondRunnerOnTheSameProfileIsRefused) {
    std::string dir = TempDir("lock");
    RunnerOptions o;
    o.profileDir = dir;
    o.headless = true;
    o.quiet = true;
    std::ostringstream out, err;
    // A longer note left by an earlier holder is replaced whole.
    std::ofstream(dir + "/lock") << "1234567890123\n";
    {
        // Held in an inner scope so that both runners are gone before the third one starts. The
        // hooks are empty, as only the start itself matters here.
        auto first = std::make_unique<Runner>(o, AppHooks(), out, err);
        ASSERT_TRUE(first->start()) << err.str();
        // The earlier note had 13 digits. If the file were overwritten without being cut, the end
        // of it would remain after a shorter process number.
        EXPECT_EQ(ReadAll(dir + "/lock"), std::to_string(::getpid()) + "\n");
        Runner second(o, AppHooks(), out, err);
        EXPECT_FALSE(second.start());
        EXPECT_NE(
            err.str().find("is in use by another emberfall (process " + std::to_string(::getpid()) + ")"),
            std::string::npos)
            << err.str();
    }
    Runner again(o, AppHooks(), out, err);
    EXPECT_TRUE(again.start()) << "the lock goes with its runner";
    // This test does not use the fixture, so it puts the process-wide director, store and clock
    // back by itself.
    Director::getInstance()->reset();
    engine::SettingsStore::instance().openInMemory();
    engine::WallClock::useSystemClock();
    fs::remove_all(dir);
}

// The monkey fails on data kept aside as damaged: a record copy in the
// store, or a host state file moved aside.
TEST(RunnerProgram, MonkeyFailsOnDataKeptAside) {
    std::string dir = TempDir("monkey-aside");
    const std::string common =
        "--headless --quiet --time 1767225600 --seed 3 --monkey 5 --profile " + dir + "/profile";
    fs::create_directories(dir + "/profile");
    {
        // A separate store object in its own scope, not the shared instance. It is destroyed
        // before the program starts, so the file is not held by this process when the runner opens
        // it.
        engine::SettingsStore store;
        ASSERT_TRUE(store.open(dir + "/profile/settings.db"));
        store.setStringForKey("Money.bad", "older copy");
    }
    ProgramRun r = RunProgram(common);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("the record Money was kept aside as Money.bad"), std::string::npos) << r.output;

    // The profile is removed in between. Otherwise the copy of Money would fail the second run as
    // well, and its status would say nothing about host.json.
    fs::remove_all(dir + "/profile");
    fs::create_directories(dir + "/profile");
    // Text that is not valid JSON. The launch moves it aside as host.json.bad, and the monkey must
    // then fail for that file even if its session went well.
    std::ofstream(dir + "/profile/host.json") << "{ damaged";
    r = RunProgram(common);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("the profile holds host.json.bad"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

}  // namespace
