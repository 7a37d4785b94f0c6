#pragma once
// The portal events the battle layer builds by hand: one row per event with
// its once-per-battle flag and how it starts. The figure events have their
// rows in HelperEvents.h; the dispatch indices of all of them are in
// PortalIndexTable() (PortalRules.h). The portal's dispatch and the battle
// set-up read these tables, so adding an event is one row and one index.

#include <vector>

#include "platform/scene/Geometry.h"

class Game;

namespace events {

struct PortalEventRow {
    const char* name;  // the event operation, for tests and logs
    bool Game::*flag;  // its once-per-battle flag, null for none
    void (*start)(Game* game, const engine::Vec2& point, const engine::Size& size);
};

const std::vector<PortalEventRow>& PortalEventTable();

// Starts the event of a dispatch index at the tapped portal's box; an index
// without an event summons a small confused enemy.
void StartPortalEvent(Game* game, int index, const engine::Vec2& point, const engine::Size& size);

// Clears the once-per-battle flag of every event of both tables.
void ClearEventFlags(Game* game);

}  // namespace events
