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
#include "support/GameFixture.h"

class GameStateFixture : public testsupport::GameFixture {
  protected:
    // Log lines that start with the prefix.
    static int CountLogLines(const std::string& prefix) {
        int n = 0;
        for (const auto& l : LogLines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};
