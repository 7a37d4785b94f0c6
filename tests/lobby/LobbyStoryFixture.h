#pragma once
// Fixture of the lobby's story, title, consent and popup tests: an in-memory
// store, the desktop host (texts answer with their keys, country, sign-in,
// videos and the cloud as a player's machine has them) on a scratch profile,
// every manager set up as at launch, a clean director, the build's
// placeholder art, and helpers to open a lobby, step frames and tap.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lobby/Intro.h"
#include "platform/core/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SceneProbe.h"
#include "platform/scene/Director.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/Records.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"
#include "support/GameFixture.h"

namespace lobbystory {

class LobbyStoryTest : public testsupport::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        ResetDirector();
        engine::DesktopHostOptions options;
        options.profileDir = dir_.path() + "/profile";
        desktop_ = std::make_unique<engine::DesktopHost>(options);
        engine::HostBridge::setBackend(desktop_.get());
        GameApp::InitMangerAll();
        ResetMarks();
        engine::Random::seed(7);
        engine::AudioEngine::instance().clearCalls();
        desktop_->clearCallLog();
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        ResetMarks();
        // Textures were measured at this fixture's content scale.
        PurgeImageCaches();
        engine::AutoreleasePool::instance().drain();
        engine::HostBridge::setBackend(nullptr);
        desktop_.reset();
        StoreFixture::TearDown();
    }

    // A clean director set up as at launch: "hd" art at twice the points,
    // the 394 x 700 design.
    static void ResetDirector() {
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setContentScaleFactor(2.0f);
        engine::Director::getInstance()->setDesignResolutionSize(394, 700,
                                                                 engine::ResolutionPolicy::ExactFit);
    }

    static void ResetMarks() {
        GameHelper* h = records::Helper();
        h->bPopupOpen = h->bLobbyVisited = h->bInBattle = false;
        h->bPanelShown = h->bPausePanelOpen = h->bSignInCover = h->bServicesOpen = false;
        h->bNewDungeon = h->bVideoBoost = h->bMiniMan = h->bMiniWoMan = false;
        h->bMiniGameEnded = h->bRankGuide = h->bReviewAllowed = h->bReviewShowing = false;
        h->pTopLayer = nullptr;
        h->pStoryLayer = nullptr;
        h->pMainBtnLayer = nullptr;
    }

    engine::DesktopHost& desktop() { return *desktop_; }
    // The host answers these keys with the key itself (keys whose caller
    // passes another default).
    void KeysAsTexts(const std::vector<std::string>& keys) {
        for (const auto& k : keys) desktop_->setText(k, k);
    }
    static GameHelper* Helper() { return records::Helper(); }
    static GameHelperData* HelperData() { return Helper()->pGameHelperData; }
    static StageData* Stage() { return StageManager::CreateInstance()->pStageData; }
    static EnergyData* Energy() { return EnergyManager::CreateInstance()->pEnergyData; }
    static KnightData* Knight() { return KnightManager::CreateInstance()->pKnightData; }

    // Runs a new lobby scene and steps one frame; the lobby layer.
    Intro* OpenLobby() {
        engine::Scene* scene = Intro::CreateScene();
        engine::Director* director = engine::Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        StepFrames(1);
        lobby_ = nullptr;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* intro = dynamic_cast<Intro*>(child)) lobby_ = intro;
        }
        return lobby_;
    }
    // The lobby back from a battle on that floor.
    Intro* OpenLobbyOnFloor(int floor) {
        Stage()->nNowB = floor;
        HelperData()->INTRO_G = true;
        Helper()->bLobbyVisited = true;
        return OpenLobby();
    }
    Intro* lobby() const { return lobby_; }
    // The text of the open big balloon; "" when none is open.
    std::string BigText() {
        engine::Node* backdrop = lobby()->getChildByTag(LOBBY_TAG_BIG_TALK_BLOCKER);
        if (!backdrop) return "";
        for (const auto& e : engine::SceneProbe::Walk(backdrop))
            if (auto* l = dynamic_cast<engine::LabelTTF*>(e.node)) return l->getString();
        return "";
    }

    // Game time passes, 60 frames a second (the host's clocks too).
    void StepFrames(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->step(1.0f / 60);
            desktop_->update(1.0 / 60);
        }
    }
    void StepSeconds(double seconds) { StepFrames(static_cast<int>(seconds * 60 + 0.5)); }

    static engine::Node* Root() { return engine::Director::getInstance()->getRunningScene(); }
    static engine::Node* Image(const std::string& name) {
        return engine::SceneProbe::FindImage(Root(), name);
    }
    static engine::Node* Text(const std::string& text) { return engine::SceneProbe::FindText(Root(), text); }

    // A tap on the centre of a node, then one frame.
    void TapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Vec2 p = engine::SceneProbe::WorldCentre(node);
        engine::TouchDispatcher* touch = engine::Director::getInstance()->getTouchDispatcher();
        touch->touchBegan(1, p);
        touch->touchEnded(1, p);
        StepFrames(1);
    }
    void TapImage(const std::string& name) { TapNode(Image(name)); }
    void TapText(const std::string& text) { TapNode(Text(text)); }

    // Texts of the host calls to the method, arguments joined by blanks.
    std::vector<std::string> CallsTo(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& c : desktop_->callsTo(name)) {
            std::string line;
            for (const auto& a : c.call.args) line += (line.empty() ? "" : " ") + a;
            out.push_back(line);
        }
        return out;
    }
    static int EffectCount(const std::string& file) {
        int n = 0;
        for (const auto& call : engine::AudioEngine::instance().calls())
            n += call.find("playEffect") != std::string::npos && call.find(file) != std::string::npos;
        return n;
    }

    testsupport::TempDir dir_;
    std::unique_ptr<engine::DesktopHost> desktop_;
    Intro* lobby_ = nullptr;
};

}  // namespace lobbystory
