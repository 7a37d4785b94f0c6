#pragma once
// The game launched on an in-memory store with the fake host, the build's
// placeholder art and the level table: the lobby runs in the director, time
// moves only by frame steps, taps go through the touch dispatcher and the
// back key through the director.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/Intro.h"
#include "lobby/IntroRecords.h"
#include "lobby/StoryLayer.h"
#include "lobby/TopLayer.h"
#include "platform/core/Audio.h"
#include "platform/core/FileUtils.h"
#include "platform/core/Settings.h"
#include "platform/desktop/SceneProbe.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/Director.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/rules/RecordAccess.h"
#include "support/GameFixture.h"

class IntroTest : public testsupport::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        host().setAnswer("getDayMMdd", "1225");
        auto fake = std::make_unique<engine::FakeHttpTransport>();
        http_ = fake.get();
        engine::HttpClient::getInstance()->setTransport(std::move(fake));
        engine::SettingsStore::instance().setStringForKey("net.server_root", "http://127.0.0.1:9/");
        host().setAnswer("GetGoogleIdFromJava", "nothing_data");
        // The host's text table knows no key: every text is its default.
        EchoHostTexts();
        for (const char* m : {"LogEvent", "RecordScore", "InitAd", "ShowBannerAd", "ShowFullAd", "InitFullAd",
                              "AchievementsClear", "RemoveLocalPush", "OpenURL", "GoFinishClose"})
            host().setAnswer(m, std::nullopt);
        GameApp::InitMangerAll();
        Data().bSound = true;
        records::Energy()->bIapDouble = false;
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::HttpClient::destroyInstance();
        GameHelper* h = records::Helper();
        h->pTopLayer = nullptr;
        h->pStoryLayer = nullptr;
        h->pMainBtnLayer = nullptr;
        GameFixture::TearDown();
    }

    static GameHelper* Helper() { return records::Helper(); }
    static GameHelperData& Data() { return *records::HelperData(); }
    static engine::Director* D() { return engine::Director::getInstance(); }

    // A lobby entered back from a battle (floor view at once).
    Intro* Return(int floor) {
        records::Stage()->nNowB = floor;
        Data().INTRO_G = true;
        Helper()->bLobbyVisited = true;
        return Run();
    }
    // The first lobby of a run.
    Intro* FirstEntry() {
        Helper()->bLobbyVisited = false;
        return Run();
    }
    Intro* Run() {
        D()->setContentScaleFactor(2.0f);  // as at launch: "hd" art of 2N pixels is N points
        engine::Scene* scene = Intro::CreateScene();
        if (D()->getRunningScene())
            D()->replaceScene(scene);
        else
            D()->runWithScene(scene);
        StepFrames(1);
        return Lobby();
    }
    static Intro* Lobby() {
        engine::Scene* s = D()->getRunningScene();
        if (!s) return nullptr;
        for (engine::Node* c : s->getChildren())
            if (auto* i = dynamic_cast<Intro*>(c)) return i;
        return nullptr;
    }
    static void TapAt(const engine::Vec2& p) {
        engine::TouchDispatcher* t = D()->getTouchDispatcher();
        t->touchBegan(1, p);
        t->touchEnded(1, p);
    }
    // Taps the topmost visible node showing the image; false when none.
    static bool TapImage(const std::string& image) {
        engine::Node* n = engine::SceneProbe::FindImage(D()->getRunningScene(), image);
        if (!n) return false;
        TapAt(engine::SceneProbe::WorldCentre(n));
        return true;
    }
    static bool TapText(const std::string& text) {
        engine::Node* n = engine::SceneProbe::FindText(D()->getRunningScene(), text);
        if (!n) return false;
        TapAt(engine::SceneProbe::WorldCentre(n));
        return true;
    }
    static bool Shows(const std::string& image) {
        return engine::SceneProbe::FindImage(D()->getRunningScene(), image) != nullptr;
    }
    static bool ShowsText(const std::string& text) {
        return engine::SceneProbe::FindText(D()->getRunningScene(), text) != nullptr;
    }
    static void Back() { D()->dispatchBackKey(); }

    // Requests sent to the game server whose URL holds the fragment.
    int Requests(const std::string& fragment) const {
        int n = 0;
        for (const auto& t : http_->transfers()) n += t.url.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }
    engine::FakeHttpTransport* http_ = nullptr;

    int Count(const std::string& method) { return static_cast<int>(host().callsTo(method).size()); }
    static int AudioCount(const std::string& call) {
        int n = 0;
        for (const auto& c : engine::AudioEngine::instance().calls()) n += c == call ? 1 : 0;
        return n;
    }
};
