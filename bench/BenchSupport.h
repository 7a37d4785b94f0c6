#pragma once
// Set-up shared by the benchmarks: the build's resources, the managers on an
// in-memory store, hero stats, the battle layer of a scene, and a scratch
// profile folder with the desktop host and a settings file.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "battle/Game.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/scene/Director.h"
#include "state/GameApp.h"
#include "state/records/HeroData.h"
#include "state/rules/HeroManager.h"

namespace benchsupport {

constexpr std::int64_t kNow = 1700000000;

// The build's placeholder art and level table.
inline void UseBuildResources() {
    engine::FileUtils::instance().setResourceRoots({EF_BINARY_DIR "/resources", EF_SOURCE_DIR "/assets"});
    engine::FileUtils::instance().setSearchPaths({"hd", "data"});
}

// A quiet log, the fixed clock, the build's resources and every manager on
// an in-memory store.
inline void InMemoryGame() {
    engine::LogCapture::instance().setEcho(false);
    engine::WallClock::set(kNow);
    UseBuildResources();
    engine::SettingsStore::instance().openInMemory();
    GameApp::InitMangerAll();
}

inline void SetStat(HERO_DATA_TYPE type, int value) {
    if (HeroItem* item = HeroManager::CreateInstance()->GetHeroDataItem(type)) item->Data = value;
}

// The battle layer of the scene, or nullptr.
inline Game* GameOf(engine::Scene* scene) {
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* game = dynamic_cast<Game*>(child)) return game;
    return nullptr;
}

// A profile folder of its own for the process (prefix and pid), removed at
// the end with the desktop host and the settings file closed.
class ScratchProfile {
  public:
    explicit ScratchProfile(const std::string& prefix) {
        dir_ = (std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~ScratchProfile() {
        engine::Director::getInstance()->reset();
        engine::SettingsStore::instance().close();
        engine::HostBridge::setBackend(nullptr);
        host_.reset();
        engine::AutoreleasePool::instance().drain();
        std::filesystem::remove_all(dir_);
    }
    ScratchProfile(const ScratchProfile&) = delete;
    ScratchProfile& operator=(const ScratchProfile&) = delete;

  protected:
    // The desktop host on the folder (not installed yet).
    engine::DesktopHost& CreateHost() {
        engine::DesktopHostOptions options;
        options.profileDir = dir_;
        host_ = std::make_unique<engine::DesktopHost>(options);
        return *host_;
    }
    // The host installed and the folder's settings file opened.
    void Install() {
        engine::HostBridge::setBackend(host_.get());
        engine::SettingsStore::instance().open(dir_ + "/settings.db");
    }

  private:
    std::string dir_;
    std::unique_ptr<engine::DesktopHost> host_;
};

}  // namespace benchsupport
