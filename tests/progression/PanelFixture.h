#pragma once
// Fixture of the main button layer's tests: the game state set up on the
// in-memory store with the fake host, a running lobby scene holding a main
// button layer, frame steps, taps through the touch dispatcher, and lookups
// in the node tree.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lobby/Intro.h"
#include "platform/core/Audio.h"
#include "platform/core/FileUtils.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Texture.h"
#include "progression/ButtonPanel.h"
#include "progression/MainBtnLayer.h"
#include "state/Commons.h"
#include "state/Constants.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/HeroData.h"
#include "state/records/KnightData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"
#include "support/GameFixture.h"

class PanelFixture : public testsupport::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        Director()->setContentScaleFactor(2);
        for (const char* m : {"LogEvent", "localpush", "RecordScore"}) host().setAnswer(m, std::nullopt);
        host().setAnswer("getDayMMdd", "1225");
        // Host texts answer their defaults (the keys).
        EchoHostTexts();
        ResetHelper();
        GameApp::InitMangerAll();
        Helper().pGameHelperData->INTRO_G = true;
        Helper().pGameHelperData->bSound = true;
        engine::AudioEngine::instance().clearCalls();
    }
    void TearDown() override {
        Director()->reset();
        ResetHelper();
        GameFixture::TearDown();
    }

    // The thirteen stored records, kept and put back (the managers then load
    // them again), so that table cases start alike.
    void Snapshot() {
        snapshot_.clear();
        for (const char* key : DATA_KEYS_LAUNCH_ORDER) snapshot_.emplace_back(key, Raw(key));
    }
    void Restore() {
        for (const auto& [key, raw] : snapshot_) PutRaw(key, raw);
        GameApp::InitMangerAll();
        HelperData().INTRO_G = true;
        HelperData().bSound = true;
        // A case's popups are not answered: they go with their marks.
        if (lobby) {
            lobby->removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
            lobby->removeChildByTag(LOBBY_TAG_NOTICE_DIM, true);
            while (lobby->getChildByTag(LOBBY_TAG_CHOICE_POPUP)) lobby->RemoveChoicePopup(nullptr);
            lobby->GameResumeAll();
        }
        Helper().bPopupOpen = false;
    }
    std::vector<std::pair<std::string, std::string>> snapshot_;
    // The records stored and kept (Snapshot), then the lobby opened.
    void StartInLobby() {
        GameApp::SaveDataAll();
        Snapshot();
        OpenLobby();
    }

    static void ResetHelper() {
        GameHelper& h = Helper();
        h.pTopLayer = nullptr;
        h.pStoryLayer = nullptr;
        h.pMainBtnLayer = nullptr;
        h.bPopupOpen = h.bPanelShown = h.bMiniMan = h.bMiniWoMan = h.bServicesOpen = false;
        h.nSceneId = SCENE_LOBBY;
    }

    static engine::Director* Director() { return engine::Director::getInstance(); }
    static GameHelper& Helper() { return *records::Helper(); }
    static GameHelperData& HelperData() { return *Helper().pGameHelperData; }
    static StageData& Stage() { return *StageManager::CreateInstance()->pStageData; }
    static EnergyData& Energy() { return *EnergyManager::CreateInstance()->pEnergyData; }
    static KnightData& Knights() { return *KnightManager::CreateInstance()->pKnightData; }
    static WizardData& Wizards() { return *WizardManager::CreateInstance()->pWizardData; }
    static HeroManager& Heroes() { return *HeroManager::CreateInstance(); }

    // The lobby scene with its main button layer (the lobby's own when it
    // builds one, else one added as child tag 20).
    MainBtnLayer* OpenLobby() {
        Director()->setContentScaleFactor(2);
        Helper().nSceneId = SCENE_LOBBY;
        engine::Scene* scene = engine::Scene::create();
        lobby = Intro::create();
        scene->addChild(lobby);
        Director()->runWithScene(scene);
        layer = lobby->getChildByTag<MainBtnLayer>(MainBtnLayerTag::kLayer);
        if (!layer) return AddLayer();
        Helper().pMainBtnLayer = layer;
        StepFrames();
        return layer;
    }

    // A fresh main button layer in place of the lobby's, built from the
    // records as they are now.
    MainBtnLayer* NewLayer() {
        if (!lobby) OpenLobby();
        lobby->removeChildByTag(MainBtnLayerTag::kLayer, true);
        return AddLayer();
    }
    // A main button layer built now, on the lobby as child tag 20, then one frame.
    MainBtnLayer* AddLayer() {
        layer = MainBtnLayer::create();
        layer->InitLayer();
        lobby->addChild(layer, 10, MainBtnLayerTag::kLayer);
        Helper().pMainBtnLayer = layer;
        StepFrames();
        return layer;
    }

    // A tap in the middle of the node, then one frame.
    static void Tap(const engine::Node* n) {
        ASSERT_NE(n, nullptr);
        const engine::Size s = n->getContentSize();
        const engine::Vec2 p = n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        Director()->getTouchDispatcher()->tap(p);
        StepFrames();
    }

    // A tap just below the node's top edge.
    static void TapTop(const engine::Node* n) {
        ASSERT_NE(n, nullptr);
        const engine::Size s = n->getContentSize();
        Director()->getTouchDispatcher()->tap(
            n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height - 1)));
        StepFrames();
    }

    // Every node under root (root included) that satisfies the test.
    static void Collect(engine::Node* root, const std::function<bool(engine::Node*)>& test,
                        std::vector<engine::Node*>& out) {
        if (!root) return;
        if (test(root)) out.push_back(root);
        for (engine::Node* c : root->getChildren()) Collect(c, test, out);
    }
    static engine::Node* Find(engine::Node* root, const std::function<bool(engine::Node*)>& test) {
        std::vector<engine::Node*> out;
        Collect(root, test, out);
        return out.empty() ? nullptr : out.front();
    }
    // A node showing the image or text (its describeContent).
    static engine::Node* FindContent(engine::Node* root, const std::string& content) {
        return Find(root, [&](engine::Node* n) { return n->describeContent() == content; });
    }
    static int CountContent(engine::Node* root, const std::string& content) {
        std::vector<engine::Node*> out;
        Collect(
            root, [&](engine::Node* n) { return n->describeContent() == content; }, out);
        return static_cast<int>(out.size());
    }
    // A button (menu item or row button) with the image, optionally with a tag.
    static engine::MenuItem* FindButton(engine::Node* root, const std::string& image,
                                        int tag = engine::kInvalidTag) {
        return dynamic_cast<engine::MenuItem*>(Find(root, [&](engine::Node* n) {
            return dynamic_cast<engine::MenuItem*>(n) && n->describeContent() == image &&
                   (tag == engine::kInvalidTag || n->getTag() == tag);
        }));
    }
    engine::Node* Panel() const { return layer ? layer->getChildByTag(MainBtnLayerTag::kPanel) : nullptr; }

    // Sound effects played since the last clear, by file name.
    static std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& c : engine::AudioEngine::instance().calls())
            if (c.rfind("playEffect ", 0) == 0) out.push_back(c.substr(11));
        return out;
    }
    static void ClearSounds() { engine::AudioEngine::instance().clearCalls(); }

    // The stored record's member (read back from the store).
    static double StoredNumber(const std::string& key, const std::string& member) {
        return Commons::GetDoubleFromDictionary(member, StoredDict(key));
    }
    static bool StoredBool(const std::string& key, const std::string& member) {
        return Commons::GetBoolFromDictionary(member, StoredDict(key));
    }

    // The records saved since the last clear of the host's calls, in order
    // (told apart by a member only that record has).
    std::vector<std::string> Saves() {
        static const std::vector<std::pair<const char*, const char*>> kMarks = {
            {"\"nCash\"", "Money"},        {"\"arHeroList\"", "Hero"},     {"\"bHasDouble\"", "Energy"},
            {"\"nBuffB\"", "Stage"},       {"\"arKnightList\"", "Knight"}, {"\"arMagicList\"", "Wizard"},
            {"\"INTRO_G\"", "GameHelper"}, {"\"nNowSkill\"", "HeroSkill"}};
        std::vector<std::string> out;
        for (const auto& c : host().calls()) {
            if (c.name != "Encode_data" || c.args.empty()) continue;
            for (const auto& m : kMarks)
                if (c.args[0].find(m.first) != std::string::npos) {
                    out.push_back(m.second);
                    break;
                }
        }
        return out;
    }

    Intro* lobby = nullptr;
    MainBtnLayer* layer = nullptr;
};
