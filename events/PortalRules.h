#pragma once
// Pure rules of the mystery portal and its events: the table of dispatch
// indices, the event draw from the saved counters, the world of a floor, and
// the confused enemy's world.

#include <vector>

// Dispatch index of the portal's tap handler: one of PortalIndexTable().
using PortalEvent = int;

// One dispatch index and the event it starts.
struct PortalIndex {
    PortalEvent index;
    const char* event;  // the event operation's name; null: a small confused enemy
};

// Every dispatch index, in index order from 0 without a gap: the one place an
// index is given to an event. An event may own several indices; an index past
// the table starts the confused enemy too.
const std::vector<PortalIndex>& PortalIndexTable();

// The event name at a dispatch index; null for the confused enemy.
const char* PortalEventName(PortalEvent index);

// The draw yields 0 to kPortalDrawTop: the random number 1..kPortalDrawTop, or
// the rotation "nM" mod kPortalDrawTop. The indices above it are never drawn.
constexpr PortalEvent kPortalDrawTop = 25;

constexpr int kPortalTapMax = 89999;  // "MPotal" wraps to 10 past this
constexpr int kPortalTapWrap = 10;
constexpr int kPortalStepMax = 89998;  // "nM" wraps to 1 past this

struct PortalDraw {
    PortalEvent index = 0;
    int nextMPotal = 0;  // new "MPotal"
    int nextNM = 0;      // new "nM" (unchanged unless the rotation was used)
};

// n = "MPotal" before the tap, k = "nM", r = the random number
// 1..kPortalDrawTop drawn at this tap.
PortalDraw DrawPortalEvent(int n, int k, int r);

// World 1..11 of a floor: ((floor - 1) / 10 + 1) mod 11, 0 standing for 11.
int FloorWorld(int floor);

// The confused enemy's world for current world c and draw p (1..10): never c.
int ConfusedWorld(int c, int p);
