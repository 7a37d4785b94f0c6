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
    if (done) return;
    done = true;
    engine::LogCapture::instance().setEcho(false);
    engine::SettingsStore::instance().openInMemory();
    engine::FileUtils::instance().setResourceRoots({EF_BINARY_DIR "/resources", EF_SOURCE_DIR "/assets"});
    engine::FileUtils::instance().setSearchPaths({"hd", "data"});
    engine::Director::getInstance()->reset();
}

void Reset() {
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::instance().drain();
    engine::LogCapture::instance().clear();
}

std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::string ScratchDir(const std::string& name) {
    static std::vector<std::string>* dirs = nullptr;
    if (!dirs) {
        dirs = new std::vector<std::string>();
        std::atexit([] {
            std::error_code ec;
            for (const std::string& d : *dirs) std::filesystem::remove_all(d, ec);
        });
    }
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
#include "state/GameApp.h"

namespace fuzzsupport {
namespace {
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

void LoadManagers() { GameApp::InitMangerAll(); }

void HostAnswer(const std::string& method, const std::string& answer) { g_host->scriptAnswer(method, answer); }

}  // namespace fuzzsupport
