#pragma once
// Fixture of the rules and application tests: the shared store fixture with
// the build's resources (placeholder art and the level table), a clean
// director and audio log, and helpers that read what the fake host received.

#include <string>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/FileUtils.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "support/FakeHost.h"

class GameStateFixture : public testsupport::StoreFixture {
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
        // Bars and panels load images; the caches must not outlive the test.
        engine::AnimationCache::instance().purge();
        engine::SpriteFrameCache::instance().purge();
        engine::TextureCache::instance().removeAllTextures();
        StoreFixture::TearDown();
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

    // Log lines that start with the prefix.
    static int CountLogLines(const std::string& prefix) {
        int n = 0;
        for (const auto& l : LogLines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};
