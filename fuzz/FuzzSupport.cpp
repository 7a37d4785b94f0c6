/*
 * Runs many fuzz inputs through one process by bringing the engine's process-wide singletons back
 * to a known state around each input. GameSetUp builds on SetUp and adds one long-lived desktop
 * host, an empty store, a fixed clock and a fake transport. Records and host answers go in after
 * it, since it reopens the store and clears the host's script, and records must be stored before
 * LoadManagers reads them. Frames and TapAround then drive the director, and GameTearDown finishes
 * through Reset.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"
#include "platform/scene/Director.h"

namespace fuzzsupport {

void SetUp() {
    static bool done = false;
    // Later calls return here without touching the director, so clearing up after an input is left
    // to Reset.
    if (done) return;
    done = true;
    engine::LogCapture::instance().setEcho(false);
    engine::SettingsStore::instance().openInMemory();
    engine::FileUtils::instance().setResourceRoots({EF_BINARY_DIR "/resources", EF_SOURCE_DIR "/assets"});
    engine::FileUtils::instance().setSearchPaths({"hd", "data"});
    engine::Director::getInstance()->reset();
}

void Reset() {
    // The director goes first, so that whatever it leaves in the autorelease pool is released by
    // the drain. The log is cleared after both, which also drops the lines they wrote.
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::instance().drain();
    engine::LogCapture::instance().clear();
    engine::MessageBoxLog().clear();
}

std::string Text(const std::uint8_t* data, std::size_t size) {
    // The explicit size keeps zero bytes inside the input; a plain C-string conversion would stop
    // at the first one.
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::string ScratchDir(const std::string& name) {
    static std::vector<std::string>* dirs = nullptr;
    if (!dirs) {
        // Allocated once and never deleted, so the list still exists when the exit handler walks
        // it.
        dirs = new std::vector<std::string>();
        std::atexit([] {
            // The error_code form of remove_all reports a failed removal without throwing, and an
            // exception leaving an exit handler would terminate the process.
            std::error_code ec;
            for (const std::string& d : *dirs) std::filesystem::remove_all(d, ec);
        });
    }
    // The process id keeps parallel runs apart: "game" in process 42 gives /tmp/ef_fuzz_game_42.
    // The same name asked for twice in one process gives the same folder.
    std::string dir = "/tmp/ef_fuzz_" + name + "_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    dirs->push_back(dir);
    return dir;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzzsupport

#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/HostBridge.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SaveCodec.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/Touch.h"
#include "services/CloudSaveBlob.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"

namespace fuzzsupport {
namespace {
// Null until the first GameSetUp; HostAnswer uses it unchecked, so GameSetUp has to run before it.
engine::DesktopHost* g_host = nullptr;
}  // namespace

void GameSetUp() {
    SetUp();
    if (!g_host) {
        engine::DesktopHostOptions options;
        options.profileDir = ScratchDir("game");
        g_host = new engine::DesktopHost(options);  // kept for the process
        engine::AutoreleasePool::instance().drain();
    }
    // The host outlives the input, so answers scripted for the previous one would otherwise still
    // apply.
    g_host->clearScript();
    engine::HostBridge::setBackend(g_host);
    engine::SettingsStore::instance().openInMemory();
    engine::WallClock::set(1700000000);
    engine::HttpClient::getInstance()->setTransport(std::make_unique<engine::FakeHttpTransport>());
    engine::Director::getInstance()->reset();
}

void StoreRecord(const std::string& key, const std::string& json) {
    engine::SettingsStore::instance().setStringForKey(key, engine::SaveCodec::Encode(json));
}

void LoadManagers() {
    GameApp::InitMangerAll();
}

void HostAnswer(const std::string& method, const std::string& answer) {
    g_host->scriptAnswer(method, answer);
}

void StoreRecordLines(const std::string& text) {
    const auto& keys = CloudSaveBlob::Keys();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            // The cast keeps bytes from 128 up positive where char is signed. With thirteen keys,
            // 'A' (65) picks 65 % 13 = 0, the first key.
            const unsigned char pick = static_cast<unsigned char>(text[start]);
            // A line of one byte stores an empty text, a blank line stores nothing, and a later
            // line for the same key replaces the earlier one.
            StoreRecord(keys[pick % keys.size()], text.substr(start + 1, end - start - 1));
        }
        start = end + 1;
    }
}

void Frames(int n) {
    // Kept across calls, so short runs add up: four calls of 15 frames move the clock by one
    // second.
    static long frames = 0;
    for (int i = 0; i < n; ++i) {
        engine::Director::getInstance()->step(1.0f / 60);
        if (++frames % 60 == 0) engine::WallClock::advance(1);
    }
}

void TapAround(int columns, int rows, int framesBetween) {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // The half puts each tap in the middle of its cell: 4 columns on a width of 640 give x
            // = 80, 240, 400 and 560.
            const float x = size.width * (c + 0.5f) / columns;
            const float y = size.height * (r + 0.5f) / rows;
            engine::Director::getInstance()->getTouchDispatcher()->tap(engine::Vec2(x, y));
            Frames(framesBetween);
        }
    }
}

void GameTearDown() {
    GameHelper* h = records::Helper();
    // The helper outlives the scene, so its layer pointers are cleared before Reset lets the scene
    // go; the next input must not find them dangling.
    h->pTopLayer = nullptr;
    h->pStoryLayer = nullptr;
    h->pMainBtnLayer = nullptr;
    Reset();
}

}  // namespace fuzzsupport
