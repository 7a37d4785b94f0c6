#pragma once
// GameFixture  the store fixture with the build's resources (placeholder art
//              and the level table on the "hd" and "data" paths), a clean
//              director and audio log; afterwards the director is reset and
//              the image caches purged before the store is put back; the
//              suites' one way to step time and to reach the money record.
// The game fixtures of the suites derive from it and add their own set-up.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/FileUtils.h"
#include "platform/core/HostBridge.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/rules/MoneyManager.h"
#include "support/FakeHost.h"

namespace testsupport {

class GameFixture : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        engine::FileUtils::instance().setResourceRoots({EF_BINARY_DIR "/resources", EF_SOURCE_DIR "/assets"});
        engine::FileUtils::instance().setSearchPaths({"hd", "data"});
        engine::Director::getInstance()->reset();
        engine::AudioEngine::instance().clearCalls();
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        PurgeImageCaches();
        StoreFixture::TearDown();
    }

    // Time in every suite: StepFrames(n) runs n director frames of 1/60 s;
    // StepSeconds(s) runs s seconds of them, rounded to whole frames.
    static void StepFrames(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->step(1.0f / 60);
    }
    static void StepSeconds(double seconds) { StepFrames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // The money record the game reads (the money manager's), bound and
    // loaded on first use.
    static MoneyData& Money() {
        MoneyManager* m = MoneyManager::CreateInstance();
        if (!m->pMoneyData) m->BindData(nullptr);
        return *m->pMoneyData;
    }

    // Bars and panels load images; the caches must not outlive the test.
    static void PurgeImageCaches() {
        engine::AnimationCache::instance().purge();
        engine::SpriteFrameCache::instance().purge();
        engine::TextureCache::instance().removeAllTextures();
    }

    // The host answers every text request with its default (lines show
    // their keys).
    void EchoHostTexts() {
        host().registerMethod("getStringFromKey", engine::HostSig::kSigText2,
                              [](const std::vector<std::string>& args) -> std::optional<std::string> {
                                  return args.size() > 1 ? args[1] : std::string();
                              });
    }

    // Name and arguments of every host call to these methods, in order.
    std::vector<std::string> CallsTo(const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const auto& c : host().calls()) {
            bool wanted = false;
            for (const auto& n : names) wanted = wanted || c.name == n;
            if (!wanted) continue;
            std::string line = c.name;
            for (const auto& a : c.args) line += " " + a;
            out.push_back(line);
        }
        return out;
    }
};

}  // namespace testsupport
