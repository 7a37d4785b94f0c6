#pragma once
// Fixture of the online-services tests: the shared store fixture (fake host,
// in-memory settings store, fixed clock), every manager set up as at launch,
// the fake HTTP transport installed, and the director and scene state reset.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/Settings.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/Director.h"
#include "services/AdManager.h"
#include "services/CrossPromoteManager.h"
#include "services/ServerControl.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/Records.h"
#include "state/rules/RecordAccess.h"
#include "support/FakeHost.h"
#include "support/GameFixture.h"

namespace servicestest {

class ServicesTest : public testsupport::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Director::getInstance()->reset();
        auto fake = std::make_unique<engine::FakeHttpTransport>();
        http_ = fake.get();
        engine::HttpClient::getInstance()->setTransport(std::move(fake));
        GameApp::InitMangerAll();
        engine::AudioEngine::instance().clearCalls();
        engine::LogCapture::instance().clear();
        engine::MessageBoxLog().clear();
        host().clearCalls();
    }

    void TearDown() override {
        engine::HttpClient::destroyInstance();
        engine::Director::getInstance()->reset();
        GameFixture::TearDown();
    }

    engine::FakeHttpTransport& http() { return *http_; }

    // Delivers every reply waiting in the HTTP client.
    static int PumpAll() {
        int n = 0;
        while (engine::HttpClient::getInstance()->pump()) ++n;
        return n;
    }

    // Every entry of the settings store, raw.
    static std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> out;
        auto& store = engine::SettingsStore::instance();
        for (const std::string& key : store.allKeys()) out[key] = store.getStringForKey(key);
        return out;
    }

    // Arguments of the calls to one host method, in order.
    std::vector<std::vector<std::string>> ArgsOf(const std::string& name) {
        std::vector<std::vector<std::string>> out;
        for (const auto& call : host().callsTo(name)) out.push_back(call.args);
        return out;
    }

    static GameHelper* Helper() { return records::Helper(); }
    static GameHelperData* HelperData() { return records::HelperData(); }
    static EnergyData* Energy() { return records::Energy(); }
    static SocialManager* Social() { return SocialManager::CreateInstance(); }
    static AdManager* Ads() { return AdManager::CreateInstance(); }

  private:
    engine::FakeHttpTransport* http_ = nullptr;
};

}  // namespace servicestest
