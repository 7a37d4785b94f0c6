/*
 * Decides which event a portal tap starts and which world a confused enemy comes from. A tap's
 * counters and random number go into DrawPortalEvent, which returns an index and the next
 * counters; PortalEventName then turns the index into a name for the dispatch. Nothing is stored
 * here, so the caller must save the returned counters or the sequence will not advance.
 */
#include "events/PortalRules.h"

namespace {

// Rows are found by their index field, not by position. Two indices may share an event, as 7 and 8
// do.
const std::vector<PortalIndex> kPortalIndices = {
    {0, nullptr},       {1, "MDeath"},     {2, "MGetDia"},    {3, "MCallUndead"},  {4, "MBlackHole"},
    {5, "MPuppy"},      {6, "MRice"},      {7, "MBubble"},    {8, "MBubble"},      {9, "MGod"},
    {10, "MUFO"},       {11, "MCatDog"},   {12, "MWatch"},    {13, "MBlackAngel"}, {14, "MLupper"},
    {15, "MSoccer"},    {16, "MPlain"},    {17, "MZombie"},   {18, "MTaekwondo"},  {19, "MRain"},
    {20, "MHero"},      {21, "MMurder"},   {22, "MDino"},     {23, "MRobot"},      {24, "MSpear"},
    {25, "MAssassin"},  {26, "MAssassin"}, {27, "MSnellow"},  {28, "MVorpley"},    {29, "MTibbler"},
    {30, "MPlenwick"},  {31, "MChevrib"},  {32, "MGrantlow"}, {33, "MSorvelt"},    {34, "MCorrimay"},
    {35, "MGlobbern"},  {36, "MFrellick"}, {37, "MYorrowin"}, {38, "MWembrow"},    {39, "MScubbly"},
    {40, "MPockridge"}, {41, "MKesselby"}, {42, "MRudleck"},  {43, "MOxbarrow"},   {44, "MTrondle"},
    {45, "MQuaddle"},   {46, "MVintrel"},  {47, "MPlovett"},  {48, "MHabberly"},   {49, "MNimbrose"},
    {50, "MWobbet"},    {51, "MJenkever"},
};

}  // namespace

const std::vector<PortalIndex>& PortalIndexTable() {
    return kPortalIndices;
}

// Null means either an unknown index or index 0, whose row has no event.
const char* PortalEventName(PortalEvent index) {
    for (const PortalIndex& p : kPortalIndices)
        if (p.index == index) return p.event;
    return nullptr;
}

// Up to n 10, set taps give set events and the rest use r. Later, odd taps use r and even ones
// step through the indices: n 12 with k 0 gives index 1 and stores 2, then n 14 gives index 2 and
// stores 3.
PortalDraw DrawPortalEvent(int n, int k, int r) {
    PortalDraw d;
    d.nextNM = k;
    if (n <= 10) {
        switch (n) {
            case 1:
                d.index = 5;
                break;
            case 2:
                d.index = 2;
                break;
            case 3:
                d.index = 1;
                break;
            case 5:
                d.index = 9;
                break;
            case 6:
                d.index = 12;
                break;
            case 8:
                d.index = 8;
                break;
            case 9:
                d.index = 10;
                break;
            default:
                d.index = r;
                break;
        }
    } else if (n % 2 != 0) {
        d.index = r;
    } else if (k <= 0) {
        d.index = 1;
        d.nextNM = 2;
    } else {
        // A multiple of kPortalDrawTop gives index 0, which has no event.
        d.index = k % kPortalDrawTop;
        d.nextNM = k >= kPortalStepMax ? 1 : k + 1;
    }
    d.nextMPotal = n >= kPortalTapMax ? kPortalTapWrap : n + 1;
    return d;
}

// Ten floors to a world, repeating after 110: floor 10 gives 1, floor 11 gives 2, floor 110 gives
// 11 and floor 111 gives 1 again.
int FloorWorld(int floor) {
    const int w = ((floor - 1) / 10 + 1) % 11;
    return w == 0 ? 11 : w;
}

// Steps p worlds on, wrapping after 11: 8 and 5 make 13, so world 2. With p from 1 to 10 the
// result is never c itself.
int ConfusedWorld(int c, int p) {
    if (c == 11) return p;
    const int w = c + p;
    return w > 11 ? w - 11 : w;
}
