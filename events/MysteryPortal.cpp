// The mystery portal: its spawn at a death, its drift off the screen, the tap
// that draws an event from the saved counters, and the dispatch table.
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "events/EventSupport.h"
#include "events/PortalRules.h"
#include "platform/core/Values.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/records/GameHelperData.h"

using namespace engine;
using namespace events;

void Game::MakeMPotal(const Vec2& point, const Size& size) {
    if (bPortalOn) return;
    bPortalOn = true;
    nPortalCount += 1;
    PlayEffect("btn2.mp3", true);

    MenuItemImage* item = Commons::CreateImageMenuItem("m_portal.png", "m_portal_t.png", this, &Game::DoingMPotal);
    item->setAnchorPoint(Vec2(0, 0));
    const Size is = item->getContentSize();
    item->setPosition(Vec2(point.x + size.width / 2 - is.width / 2, point.y));

    Sprite* ring = Commons::CreateSprite("m_portal_1.png");
    ring->setAnchorPoint(Vec2(0.5f, 0.5f));
    ring->setPosition(Vec2(is.width / 2, is.height / 2));
    item->addChild(ring, 0);
    ring->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    Action* spin = FramesForever({"m_portal_0.png", "m_portal_1.png", "m_portal_2.png", "m_portal_3.png"}, 0.1f);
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

    const float d = FastMode() ? 0.5f : 1.0f;
    item->runAction(Sequence::create({Spawn::create({FadeIn::create(d), NudgeBy::create(d, Vec2(0, 80))}),
                                      NudgeBy::create(5 * d, Vec2(-394, 0)),
                                      CallFuncN::create([this](Node* n) { MPotalDone(n); })}));

    GameHelperData* h = HelperData();
    if (h && h->MPotal <= 0) {
        FieldGuide(true, true, KeyText("mystery_potal"), 3);
        h->MPotal = 1;
    }
}

void Game::MPotalDone(Node*) {
    bPortalOn = false;
    removeChildByTag(kTagMysteryPortal, true);
    pPortal = nullptr;
}

void Game::DoingMPotal(RefObject* sender) {
    bPortalOn = false;
    Vec2 point;
    Size size;
    if (auto* n = dynamic_cast<Node*>(sender)) {
        point = n->getPosition();
        size = n->getContentSize();
    }
    removeChildByTag(kTagMysteryPortal, true);
    pPortal = nullptr;
    PlayEffect("change_flight.wav", true);

    for (UndeadItem* u : Enemies(this)) {
        u->bObjectReady = true;
        u->bEventMark = false;
    }

    GameHelperData* h = HelperData();
    const int r = Commons::GetRandom(false, 25);
    const PortalDraw draw = DrawPortalEvent(h ? h->MPotal : 0, h ? h->nM : 0, r);
    if (h) {
        h->MPotal = draw.nextMPotal;
        h->nM = draw.nextNM;
    }
    StartPortalEvent(draw.index, point, size);
}

void Game::StartPortalEvent(int index, const Vec2& point, const Size& size) {
    switch (index) {
        case 1: MDeath(); break;
        case 2: MGetDia(point, size); break;
        case 3: MCallUndead(true); break;
        case 4: MBlackHole(); break;
        case 5: MPuppy(); break;
        case 6: MRice(point, size); break;
        case 7: case 8: MBubble(); break;
        case 9: MGod(); break;
        case 10: MUFO(point, size); break;
        case 11: MCatDog(); break;
        case 12: MWatch(); break;
        case 13: MBlackAngel(); break;
        case 14: MLupper(); break;
        case 15: MSoccer(); break;
        case 16: MPlain(); break;
        case 17: MZombie(); break;
        case 18: MTaekwondo(); break;
        case 19: MRain(); break;
        case 20: MHero(); break;
        case 21: MMurder(); break;
        case 22: MDino(); break;
        case 23: MRobot(); break;
        case 24: MSpear(); break;
        case 25: case 26: MAssassin(); break;
        case 27: MSnellow(); break;
        case 28: MVorpley(); break;
        case 29: MTibbler(); break;
        case 30: MPlenwick(); break;
        case 31: MChevrib(); break;
        case 32: MGrantlow(); break;
        case 33: MSorvelt(); break;
        case 34: MCorrimay(); break;
        case 35: MGlobbern(); break;
        case 36: MFrellick(); break;
        case 37: MYorrowin(); break;
        case 38: MWembrow(); break;
        case 39: MScubbly(point, size); break;
        case 40: MPockridge(); break;
        case 41: MKesselby(); break;
        case 42: MRudleck(); break;
        case 43: MOxbarrow(); break;
        case 44: MTrondle(); break;
        case 45: MQuaddle(); break;
        case 46: MVintrel(); break;
        case 47: MPlovett(); break;
        case 48: MHabberly(); break;
        case 49: MNimbrose(); break;
        case 50: MWobbet(); break;
        case 51: MJenkever(); break;
        default: MCallUndead(false); break;
    }
}
