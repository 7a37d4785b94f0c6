/*
 * Holds the dialogue tables for the lobby's story scenes and picks one by floor number. A table
 * keeps its lines in speaking order, followed by a guide key, the guide's seconds and a flag for
 * turning the knight back before the guide. Floor hands out references to constants that live as
 * long as the program, so a caller can keep the reference while it steps through the lines. The
 * tables contain vectors built during static initialisation, so Floor must not be called from
 * another file's static initialiser.
 */
#include "lobby/IntroStoryScripts.h"

#include "lobby/TalkBalloon.h"

namespace StoryScripts {
namespace {

constexpr int B = TALK_BOY;
constexpr int G = TALK_GIRL;
constexpr int X = TALK_BOSS;
constexpr int D = TALK_DWORF;

// Fields are positional: lines, guide key, seconds, mirror flag. The last line combines two bits,
// 2 | 8 = 10, so the knight and the wizard are mirrored together. As the knight is already
// mirrored by then, the flag is false.
const Script kFloor11{{{G, "talk01_1", NONE},
                       {B, "talk01_2", KNIGHT_PLAIN},
                       {G, "talk01_3", NONE},
                       {B, "talk01_4", NONE},
                       {D, "talk01_5", NONE},
                       {G, "talk01_6", WIZARD_PLAIN},
                       {B, "talk01_7", KNIGHT_MIRROR | WIZARD_MIRROR}},
                      "rank_guide",
                      4,
                      false};

// Speaker and action are independent columns: GIRL_LEAVE fires on a TALK_BOSS line, and a
// TALK_GIRL line still follows two rows later.
const Script kFloor21{{{B, "talk02_1", GIRL_ENTER},
                       {X, "talk02_2", NONE},
                       {G, "talk02_3", NONE},
                       {X, "talk02_4", GIRL_LEAVE},
                       {B, "talk02_5", NONE},
                       {G, "talk02_6", NONE},
                       {D, "talk02_7", NONE}},
                      "go30",
                      4,
                      false};

// The wizard and the knight turn plain on the first line they speak, rows 2 and 6, and the closing
// row mirrors both.
const Script kFloor31{{{D, "talk03_1", NONE},
                       {G, "talk03_2", WIZARD_PLAIN},
                       {D, "talk03_3", NONE},
                       {G, "talk03_4", NONE},
                       {D, "talk03_5", NONE},
                       {B, "talk03_6", KNIGHT_PLAIN},
                       {D, "talk03_7", NONE},
                       {B, "talk03_8", KNIGHT_MIRROR | WIZARD_MIRROR}},
                      "gold_ax_guide",
                      4,
                      false};

// Row 2 sets the knight plain and no later row mirrors him, so the flag is true. Adding
// KNIGHT_MIRROR to a late row would make the flag redundant.
const Script kFloor41{{{G, "talk04_1", NONE},
                       {B, "talk04_2", KNIGHT_PLAIN},
                       {G, "talk04_3", NONE},
                       {B, "talk04_4", NONE},
                       {B, "talk04_5", NONE},
                       {G, "talk04_6", NONE},
                       {D, "talk04_7", NONE},
                       {B, "talk04_8", NONE}},
                      "go50",
                      4,
                      true};

const Script kFloor51{{{G, "talk05_1", NONE},
                       {B, "talk05_2", KNIGHT_PLAIN},
                       {G, "talk05_3", NONE},
                       {D, "talk05_4", NONE},
                       {B, "talk05_5", NONE},
                       {G, "talk05_6", NONE}},
                      "promo_pellarin",
                      4,
                      true};

// No row turns the knight or the wizard, so there is nothing to undo and the flag is false. The
// girl enters on row 1 and leaves on row 14 of 15.
const Script kFloor61{{{G, "talk06_1", GIRL_ENTER},
                       {B, "talk06_2", NONE},
                       {X, "talk06_3", NONE},
                       {B, "talk06_4", NONE},
                       {X, "talk06_5", NONE},
                       {B, "talk06_6", NONE},
                       {X, "talk06_7", NONE},
                       {B, "talk06_8", NONE},
                       {X, "talk06_9", NONE},
                       {B, "talk06_10", NONE},
                       {X, "talk06_11", NONE},
                       {B, "talk06_12", NONE},
                       {X, "talk06_13", NONE},
                       {G, "talk06_14", GIRL_LEAVE},
                       {B, "talk06_15", NONE}},
                      "go70",
                      4,
                      false};

const Script kFloor71{{{B, "talk07_1", KNIGHT_PLAIN},
                       {G, "talk07_2", NONE},
                       {B, "talk07_3", NONE},
                       {G, "talk07_4", NONE},
                       {D, "talk07_5", NONE},
                       {B, "talk07_6", NONE},
                       {D, "talk07_7", NONE},
                       {G, "talk07_8", NONE},
                       {B, "talk07_9", NONE}},
                      "promo_bramblot",
                      4,
                      true};

const Script kFloor81{{{B, "talk08_1", KNIGHT_PLAIN},
                       {G, "talk08_2", NONE},
                       {B, "talk08_3", NONE},
                       {G, "talk08_4", NONE},
                       {D, "talk08_5", NONE},
                       {B, "talk08_6", NONE}},
                      "goal1000",
                      4,
                      true};

// The knight turns plain on row 2, mirrored on row 5 and plain again on row 18 of 22, so the flag
// has to restore him once more. This guide stays 5 seconds where the floor scripts use 4.
const Script kEnding{
    {{X, "talk01000_1", GIRL_ENTER}, {B, "talk01000_2", KNIGHT_PLAIN},  {G, "talk01000_3", NONE},
     {X, "talk01000_4", NONE},       {B, "talk01000_5", KNIGHT_MIRROR}, {G, "talk01000_6", NONE},
     {X, "talk01000_7", NONE},       {B, "talk01000_8", NONE},          {X, "talk01000_9", NONE},
     {X, "talk01000_10", NONE},      {B, "talk01000_11", NONE},         {G, "talk01000_12", NONE},
     {D, "talk01000_13", NONE},      {X, "talk01000_14", NONE},         {X, "talk01000_15", NONE},
     {X, "talk01000_16", NONE},      {G, "talk01000_17", GIRL_LEAVE},   {B, "talk01000_18", KNIGHT_PLAIN},
     {G, "talk01000_19", NONE},      {B, "talk01000_20", NONE},         {D, "talk01000_21", NONE},
     {B, "talk01000_22", NONE}},
    "ending",
    5,
    true};

// Gives Floor a lasting object to refer to when a floor has no story. Its line list is empty, so
// check the size before reading a first line.
const Script kNone{{}, "", 0, false};

}  // namespace

// Floors match exactly: 11 has a story, while 10, 12 and 91 get the empty script. A new story
// needs both a table above and a case here.
const Script& Floor(int floor) {
    switch (floor) {
        case 11:
            return kFloor11;
        case 21:
            return kFloor21;
        case 31:
            return kFloor31;
        case 41:
            return kFloor41;
        case 51:
            return kFloor51;
        case 61:
            return kFloor61;
        case 71:
            return kFloor71;
        case 81:
            return kFloor81;
        case 1001:
            return kEnding;
        default:
            return kNone;
    }
}

}  // namespace StoryScripts
