#pragma once
// The table of the helper-figure portal events and of the partner cameos: one
// row per event with its once flag, fallback, figure, path and text key (its
// dispatch indices are in PortalIndexTable()). The portal's dispatch and the
// battle set-up read these rows next to the hand-built events of
// PortalEventTable.h.

#include <string>
#include <vector>

#include "events/EventSupport.h"

namespace events {

struct FigureEventRow {
    const char* name;                                    // the event operation, for tests and logs
    bool Game::*flag;                                    // its once-per-battle flag
    void (*fallback)(Game*);                             // what runs while the flag is set
    HelperFigure (*figure)();                            // the figure (random looks drawn here)
    engine::FiniteTimeAction* (*path)(engine::Sprite*);  // its crossing, without the end call
    const char* key;                                     // banner text key
    void (*extra)(Game*, engine::Sprite*);               // more build after the figure, or null
    float seconds;                                       // time on the field
    bool koreanOnly = false;                             // banner text only for "ko" / "ko-KR"
    const char* defaultText = nullptr;                   // banner default (the key when null)
    bool extraBeforePath = false;                        // extra builds what the path measures
};

// The nine helper-figure events, in the order of the once flags.
const std::vector<FigureEventRow>& HelperEventTable();
// The partner cameos with one plain figure (the special ones excluded).
const std::vector<FigureEventRow>& CameoEventTable();

// Runs one row: the flag and fallback, the figure, its path, the banner.
void RunFigureEvent(Game* game, const FigureEventRow& row);
const FigureEventRow* FindFigureEvent(const std::string& name);

// The banner text of a cameo: Korean-only ones show "???????" to others.
std::string CameoText(const FigureEventRow& row, const std::string& language);

}  // namespace events
