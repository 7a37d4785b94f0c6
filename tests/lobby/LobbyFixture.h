#pragma once
// Fixture of the lobby tests: the game launched through the application
// object (GameApp::OnLaunch: every manager on a fresh in-memory store with
// the fake host, then the lobby scene), the build's resources (placeholder
// art), and helpers that step frames, tap, move the clock and reach the
// records. One second of game time is 60 frames; the wall clock moves one
// second every 60 frames, as in the runner.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/scene/Director.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "support/GameFixture.h"

namespace lobbytest {

class LobbyFixture : public testsupport::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Methods the game's host calls are present (answering "" or nothing).
        for (const char* m : {"SetUserId", "Data_OK", "DoneQuestResult", "AchievementsClear", "RecordScore"})
            host().setAnswer(m, "");
    }
    void TearDown() override {
        GameHelper* h = records::Helper();
        h->pTopLayer = nullptr;
        h->pStoryLayer = nullptr;
        h->pMainBtnLayer = nullptr;
        GameFixture::TearDown();
    }

    // The application's launch: managers, records and the lobby scene.
    void Launch() {
        app_.OnLaunch();
        StepOnce(0);
    }
    // Only the managers and records (no scene).
    void InitManagers() { GameApp::InitMangerAll(); }

    // One director step of dt.
    static void StepOnce(float dt) { engine::Director::getInstance()->step(dt); }
    // Game time: 60 frames a second; the wall clock follows.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            StepOnce(1.0f / 60);
            if (++frames_ % 60 == 0) engine::WallClock::advance(1);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    static void Clock(std::int64_t delta) { engine::WallClock::advance(delta); }

    static engine::TouchDispatcher* Touch() { return engine::Director::getInstance()->getTouchDispatcher(); }
    static void Tap(float x, float y) { Touch()->tap(engine::Vec2(x, y)); }

    static engine::Scene* RunningScene() { return engine::Director::getInstance()->getRunningScene(); }

    static GameHelper* Helper() { return records::Helper(); }
    static GameHelperData& HelperData() { return *Helper()->pGameHelperData; }
    static StageData& Stage() { return *StageManager::pStageManagerInstance_->pStageData; }
    static EnergyData& Energy() { return *EnergyManager::pEnergyManagerInstance_->pEnergyData; }

    // A sprite of a given size on a texture of its own (not cached).
    static engine::Sprite* SizedSprite(const std::string& name, int w, int h) {
        auto* tex = engine::Texture2D::create(
            w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 200), name);
        return engine::Sprite::createWithTexture(tex);
    }

    GameApp app_;
    long frames_ = 0;
};

}  // namespace lobbytest
