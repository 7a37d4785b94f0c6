/*
 * Builds a running scene with a button layer for each economy test and offers ways to read back
 * what a press did. Tests act through layer_ and the records, then look at the node tree under the
 * panel, the stored dictionaries and the log of audio calls. The panel is looked up anew for each
 * search, so a search finds nothing while no panel is open and does not hold on to one since
 * rebuilt.
 */
#pragma once
// Fixture of the economy tests: the records set up on the in-memory store
// with the fake host, and a main button layer on a running scene standing
// for the lobby's (no lobby layer above it, so lobby calls are skipped).

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Sprite.h"
#include "progression/MainBtnLayer.h"
#include "state/Commons.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/GameStateFixture.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"

class EconomyFixture : public GameStateFixture {
  public:
    void SetUp() override {
        GameStateFixture::SetUp();
        host().setAnswer("getDayMMdd", "1225");
        for (const char* m : {"LogEvent", "localpush", "RecordScore", "getStringFromKey", "SetUserId",
                              "OpenURL", "ShareSNS", "goKakao"})
            host().setAnswer(m, std::nullopt);
        // Runs before the helper record is fetched, and the flags are set after it, so the layer
        // is created with the values below.
        GameApp::InitMangerAll();
        GameHelper* h = records::Helper();
        h->nSceneId = SCENE_LOBBY;
        h->pTopLayer = nullptr;
        h->pStoryLayer = nullptr;
        h->bPopupOpen = false;
        Helper().INTRO_G = true;
        Helper().bSound = true;
        scene_ = engine::Scene::create();
        layer_ = MainBtnLayer::create();
        scene_->addChild(layer_, 10, 20);
        engine::Director::getInstance()->runWithScene(scene_);
        StepFrames(1);
    }
    void TearDown() override {
        // The helper record's layer pointers are nulled before the base teardown, so nothing that
        // runs there can reach this test's layers through them.
        GameHelper* h = records::Helper();
        h->pMainBtnLayer = nullptr;
        h->pTopLayer = nullptr;
        GameStateFixture::TearDown();
    }

    // Fetched on each call rather than kept, so a test that runs InitMangerAll again still gets
    // the current record.
    GameHelperData& Helper() { return *records::HelperData(); }
    EnergyData& Energy() { return *EnergyManager::CreateInstance()->pEnergyData; }
    StageData& Stage() { return *StageManager::CreateInstance()->pStageData; }

    engine::Node* Panel() { return layer_->getChildByTag(MainBtnLayerTag::kPanel); }

    // Every node under root, depth first.
    static void Walk(engine::Node* root, const std::function<void(engine::Node*)>& fn) {
        if (!root) return;
        fn(root);
        for (engine::Node* c : root->getChildren()) Walk(c, fn);
    }
    std::vector<engine::Sprite*> SpritesNamed(const std::string& prefix) {
        std::vector<engine::Sprite*> out;
        Walk(Panel(), [&](engine::Node* n) {
            // rfind with start 0 matches at the front of the name or not at all, so a full file
            // name works as a prefix too.
            if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->getImageName().rfind(prefix, 0) == 0)
                out.push_back(s);
        });
        return out;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        Walk(Panel(), [&](engine::Node* n) {
            if (auto* l = dynamic_cast<engine::LabelTTF*>(n)) out.push_back(l->getString());
        });
        return out;
    }
    bool HasText(const std::string& t) {
        for (const auto& s : Texts())
            if (s == t) return true;
        return false;
    }
    // The stored record's member, as the next load would read it.
    static double StoredNumber(const std::string& key, const std::string& member) {
        engine::ObjectDict* d = StoredDict(key);
        // -1 stands for a record that is not stored, which a test expecting 0 can tell from a
        // stored 0.
        return d ? Commons::GetDoubleFromDictionary(member, d) : -1;
    }
    static bool StoredBool(const std::string& key, const std::string& member) {
        engine::ObjectDict* d = StoredDict(key);
        // False for a record not stored as well as for a stored false.
        return d && Commons::GetBoolFromDictionary(member, d);
    }
    // Effects played since the last clear, in order.
    static std::vector<std::string> Effects() {
        std::vector<std::string> out;
        // "playEffect " is 11 characters long, so "playEffect btn1.wav" becomes "btn1.wav".
        for (const auto& c : engine::AudioEngine::instance().calls())
            if (c.rfind("playEffect ", 0) == 0) out.push_back(c.substr(11));
        return out;
    }

    engine::Scene* scene_ = nullptr;
    MainBtnLayer* layer_ = nullptr;
};
