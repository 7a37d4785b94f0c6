#pragma once
// The scripts of the floor stories and the ending: per line the speaker
// (TALK_TYPE), the text key and the stage actions done when its balloon
// opens; per script the closing guide.

#include <vector>

namespace StoryScripts {

// Stage actions, combined as bits.
enum Action {
    NONE = 0,
    KNIGHT_PLAIN = 1,
    KNIGHT_MIRROR = 2,
    WIZARD_PLAIN = 4,
    WIZARD_MIRROR = 8,
    GIRL_ENTER = 16,
    GIRL_LEAVE = 32,
};

struct Line {
    int speaker;
    const char* key;
    int actions;
};

struct Script {
    std::vector<Line> lines;
    const char* guideKey;
    float guideSeconds;
    bool mirrorKnightAtEnd;  // the knight is mirrored again before the guide
};

// The script of floor 11, 21, ..., 81 or 1001 (the ending); an empty script
// for any other floor.
const Script& Floor(int floor);

}  // namespace StoryScripts
