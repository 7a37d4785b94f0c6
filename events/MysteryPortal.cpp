// The mystery portal: its spawn at a death, its drift off the screen, the tap
// that draws an event from the saved counters, and the table of the events
// built by hand.
#include <cstring>

#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "events/EventSupport.h"
#include "events/HelperEvents.h"
#include "events/PortalEventTable.h"
#include "events/PortalRules.h"
#include "platform/core/Values.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/records/GameHelperData.h"

using namespace engine;
using namespace events;

// The box is that of the dead enemy, and the portal is centred over its width. One portal exists
// at a time: bPortalOn blocks another until a tap or the end of the drift clears it, and a blocked
// call does not count in nPortalCount.
void Game::MakeMPotal(const Vec2& point, const Size& size) {
    if (bPortalOn) return;
    bPortalOn = true;
    nPortalCount += 1;
    PlayEffect("btn2.mp3", true);

    MenuItemImage* item =
        Commons::CreateImageMenuItem("m_portal.png", "m_portal_t.png", this, &Game::DoingMPotal);
    item->setAnchorPoint(Vec2(0, 0));
    const Size is = item->getContentSize();
    item->setPosition(Vec2(point.x + size.width / 2 - is.width / 2, point.y));

    Sprite* ring = Commons::CreateSprite("m_portal_1.png");
    ring->setAnchorPoint(Vec2(0.5f, 0.5f));
    ring->setPosition(Vec2(is.width / 2, is.height / 2));
    item->addChild(ring, 0);
    ring->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    Action* spin =
        FramesForever({"m_portal_0.png", "m_portal_1.png", "m_portal_2.png", "m_portal_3.png"}, 0.1f);
    spin->setTag(SpeedActionTag);
    ring->runAction(spin);
    Sprite* ques = Commons::CreateSprite("m_portal_ques.png");
    ques->setAnchorPoint(Vec2(0.5f, 0.5f));
    ques->setPosition(Vec2(is.width / 2, is.height / 2));
    item->addChild(ques, 2);

    Menu* menu = Menu::create({item});
    menu->setAnchorPoint(Vec2(0, 0));
    menu->setPosition(Vec2(0, 0));
    addChild(menu, 6, kTagMysteryPortal);
    item->setOpacity(0);
    pPortal = item;

    // Fast mode halves every step over the same distance: the portal can be tapped for 3 s (0.5 +
    // 2.5) instead of 6 s (1 + 5).
    const float d = FastMode() ? 0.5f : 1.0f;
    item->runAction(Sequence::create({Spawn::create({FadeIn::create(d), NudgeBy::create(d, Vec2(0, 80))}),
                                      NudgeBy::create(5 * d, Vec2(-394, 0)),
                                      CallFuncN::create([this](Node* n) { MPotalDone(n); })}));

    // The first portal shows the guide and moves the counter from 0 to 1. The first tap therefore
    // draws with 1, which DrawPortalEvent maps to index 5, MPuppy.
    GameHelperData* h = records::HelperData();
    if (h && h->MPotal <= 0) {
        FieldGuide(true, true, KeyText("mystery_potal"), 3);
        h->MPotal = 1;
    }
}

// Reached when the portal drifts away untapped. The saved counters stay as they are, so the next
// tap draws as this one would have.
void Game::MPotalDone(Node*) {
    bPortalOn = false;
    removeChildByTag(kTagMysteryPortal, true);
    pPortal = nullptr;
}

void Game::DoingMPotal(RefObject* sender) {
    bPortalOn = false;
    Vec2 point;
    Size size;
    // Position and size are copied before the menu is removed, since the item goes with it.
    // Removal with cleanup also ends the drift, so MPotalDone does not follow a tap.
    if (auto* n = dynamic_cast<Node*>(sender)) {
        point = n->getPosition();
        size = n->getContentSize();
    }
    removeChildByTag(kTagMysteryPortal, true);
    pPortal = nullptr;
    PlayEffect("change_flight.wav", true);

    // With the mark cleared, ChangeEnemySize can pick these enemies again.
    for (UndeadItem* u : Enemies(this)) {
        u->bObjectReady = true;
        u->bEventMark = false;
    }

    GameHelperData* h = records::HelperData();
    const int r = Commons::GetRandom(false, kPortalDrawTop);
    // Without a helper record both counters count as 0, which makes the index the plain random
    // draw, and nothing is saved. With one, the new counters are stored before the event starts.
    const PortalDraw draw = DrawPortalEvent(h ? h->MPotal : 0, h ? h->nM : 0, r);
    if (h) {
        h->MPotal = draw.nextMPotal;
        h->nM = draw.nextNM;
    }
    StartPortalEvent(draw.index, point, size);
}

void Game::StartPortalEvent(int index, const Vec2& point, const Size& size) {
    // The qualifier is needed: inside the class the plain name would find this method and call it
    // again.
    events::StartPortalEvent(this, index, point, size);
}

namespace events {

namespace {

// CALL drops the portal's box, and AT passes it on to events that appear at the portal. The
// lambdas capture nothing, which lets them convert to the plain function pointer in the row.
#define CALL(op) [](Game* g, const Vec2&, const Size&) { g->op; }
#define AT(op) [](Game* g, const Vec2& p, const Size& s) { g->op(p, s); }

// The dispatch compares these names with those in PortalIndexTable(), so they must match letter
// for letter. MCallUndead has no flag because it may run many times in a battle.
const std::vector<PortalEventRow> kEvents = {
    {"MDeath", &Game::bUsedDeath, CALL(MDeath())},
    {"MGetDia", &Game::bUsedGetDia, AT(MGetDia)},
    {"MCallUndead", nullptr, CALL(MCallUndead(true))},
    {"MBlackHole", &Game::bUsedBlackHole, CALL(MBlackHole())},
    {"MPuppy", &Game::bPuppyShield, CALL(MPuppy())},
    {"MRice", &Game::bUsedRice, AT(MRice)},
    {"MBubble", &Game::bUsedBubble, CALL(MBubble())},
    {"MGod", &Game::bUsedGod, CALL(MGod())},
    {"MUFO", &Game::bUsedUFO, AT(MUFO)},
    {"MWatch", &Game::bUsedWatch, CALL(MWatch())},
    {"MSoccer", &Game::bUsedSoccer, CALL(MSoccer())},
    {"MPlain", &Game::bUsedPlain, CALL(MPlain())},
    {"MRain", &Game::bUsedRain, CALL(MRain())},
    {"MSpear", &Game::bUsedSpear, CALL(MSpear())},
    {"MAssassin", &Game::bUsedAssassin, CALL(MAssassin())},
    {"MCurseHP", &Game::bUsedCurseHP, CALL(MCurseHP())},
    {"MCurseMP", &Game::bUsedCurseMP, CALL(MCurseMP())},
    {"MMordwell", &Game::bUsedMordwell, CALL(MMordwell())},
    {"MPlenwick", &Game::bUsedPlenwick, CALL(MPlenwick())},
    {"MScubbly", &Game::bUsedScubbly, AT(MScubbly)},
};

#undef CALL
#undef AT

}  // namespace

const std::vector<PortalEventRow>& PortalEventTable() {
    return kEvents;
}

// The index becomes a name, looked up first among the hand-built rows and then among the figure
// events. Index 0, an unknown index and a name with no row all end in the small confused enemy.
void StartPortalEvent(Game* game, int index, const Vec2& point, const Size& size) {
    if (const char* name = PortalEventName(index)) {
        for (const PortalEventRow& row : kEvents)
            if (std::strcmp(row.name, name) == 0) return row.start(game, point, size);
        if (const FigureEventRow* row = FindFigureEvent(name)) return RunFigureEvent(game, *row);
    }
    game->MCallUndead(false);
}

// Only the hand-built rows may have a null flag. The figure rows are written through without a
// test, so each of them needs one.
void ClearEventFlags(Game* game) {
    for (const PortalEventRow& row : kEvents)
        if (row.flag) game->*row.flag = false;
    for (const auto* table : {&HelperEventTable(), &CameoEventTable()})
        for (const FigureEventRow& row : *table) game->*row.flag = false;
}

}  // namespace events
