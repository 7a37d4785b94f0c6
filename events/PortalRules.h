#pragma once
// Pure rules of the mystery portal and its events: the event draw from the
// saved counters, the world of a floor, and the confused enemy's world.

// Dispatch index of the portal's tap handler: 0 to 51. The draw yields 0 to 25.
using PortalEvent = int;

constexpr int kPortalTapMax = 89999;  // "MPotal" wraps to 10 past this
constexpr int kPortalTapWrap = 10;
constexpr int kPortalStepMax = 89998;  // "nM" wraps to 1 past this

struct PortalDraw {
    PortalEvent index = 0;
    int nextMPotal = 0;  // new "MPotal"
    int nextNM = 0;      // new "nM" (unchanged unless the rotation was used)
};

// n = "MPotal" before the tap, k = "nM", r = the random number 1..25 drawn
// at this tap.
PortalDraw DrawPortalEvent(int n, int k, int r);

// World 1..11 of a floor: ((floor - 1) / 10 + 1) mod 11, 0 standing for 11.
int FloorWorld(int floor);

// The confused enemy's world for current world c and draw p (1..10): never c.
int ConfusedWorld(int c, int p);
