// The partner cameo events, table-driven; three special members build their
// own figures. Nothing in the game starts them (the portal never draws them).
#include "battle/Game.h"
#include "battle/UndeadItem.h"
#include "events/HelperEvents.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"

using namespace engine;

namespace events {

namespace {

// Fills in what the table's figures have in common, so that a row gives just images, frame time,
// start and, where wanted, the bob. Without the last two arguments the figure doesn't bob.
HelperFigure Cameo(std::vector<std::string> frames, float delay, Vec2 start, float bob = 0,
                   float bobTime = 0) {
    HelperFigure f;
    // The list must hold at least one name, since front() needs an element. The name is copied
    // before the move below empties the list.
    f.image = frames.front();
    // A single image leaves f.frames empty, so such a figure is a still picture; the rows with one
    // image pass 0 as their frame time.
    if (frames.size() > 1) f.frames = std::move(frames);
    f.frameDelay = delay;
    f.tag = 14;
    f.start = start;
    f.bob = bob;
    f.bobTime = bobTime;
    return f;
}

// Wraps a call of another event for the table. Fallbacks form chains: MSnellow names MTibbler,
// that one MMordwell, and MMordwell goes on to MSoccer by itself. A chain must not lead back to
// its own start, or used-up events would call each other without end.
#define FALLBACK(op) [](Game* g) { g->op(); }
// Makes a function that builds a fresh action for the sprite it is given. The (void)s quiets the
// warning in rows that ignore the sprite, and the written return type lets differing action
// classes share one signature.
#define PATH(expr)                       \
    [](Sprite* s) -> FiniteTimeAction* { \
        (void)s;                         \
        return expr;                     \
    }

// A row ties the member's name to its used flag, its fallback, a figure builder, a path builder
// and a text key. Figure and path are functions, so nothing is created until an event runs. The
// name must match the string that the member passes to Run.
const std::vector<FigureEventRow> kCameos = {
    {"MQuimbey", &Game::bUsedQuimbey, FALLBACK(MMordwell),
     [] {
         // The first name is also the still image, so this figure begins with picture 1 and not
         // with picture 0.
         return Cameo({"quimbeyrun_1.png", "quimbeyrun_0.png"}, 0.2f, Vec2(40, 325), 5, 0.3f);
     },
     PATH(DashPath(50, 325, 0.1f, 10)), "quimbey", nullptr, 10.2f},
    {"MSnellow", &Game::bUsedSnellow, FALLBACK(MTibbler),
     [] { return Cameo({"snellow_ghost.png"}, 0, Vec2(40, 340), 15, 0.5f); }, PATH(StrollPath(1.5f)),
     "snellow", nullptr, 5.5f, true},
    {"MVorpley", &Game::bUsedVorpley, FALLBACK(MQuimbey),
     [] {
         return Cameo({"vorpley1.png", "vorpley2.png"}, 0.2f, Vec2(40, 325));
     },
     PATH(ZigzagPath()), "vorpley", nullptr, 5.5f, true},
    {"MTibbler", &Game::bUsedTibbler, FALLBACK(MMordwell),
     [] {
         // The move frames and both attack series form one list played at a single frame time of
         // 0.1. The path below asks for the sprite's width, so the sprite has to exist before its
         // path is built.
         return Cameo(Join({FrameRange("Player0_move1_", 0, 3, ".png"),
                            {"Player0_move1_3.png"},
                            FrameRange("Player0_attack0_", 0, 4, ".png"),
                            FrameRange("Player0_attack4_", 1, 7, ".png")}),
                      0.1f, Vec2(40, 325), 5, 0.3f);
     },
     PATH(RunPath(2, 1.5f, 325, s->getContentSize().width)), "tibbler", nullptr, 10.5f, true},
    {"MChevrib", &Game::bUsedChevrib, FALLBACK(MDino),
     [] {
         return Cameo({"chevrib1.png", "chevrib2.png"}, 0.2f, Vec2(40, 325), 5, 0.3f);
     },
     PATH(DashPath(50, 325, 0.1f, 10)), "chevrib", nullptr, 10.2f},
    {"MGrantlow", &Game::bUsedGrantlow, FALLBACK(MRobot),
     [] {
         // In the DashPath rows the number after nullptr equals the path's third and fourth
         // arguments plus 0.1: 2.5 + 3 gives 5.6 here, and 0.1 + 10 gives 10.2 in the row above.
         // Change them together.
         return Cameo({"grantlow1.png", "grantlow2.png"}, 0.2f, Vec2(40, 325), 10, 0.3f);
     },
     PATH(DashPath(130, 325, 2.5f, 3)), "grantlow", nullptr, 5.6f},
    {"MSorvelt", &Game::bUsedSorvelt, FALLBACK(MRobot),
     [] { return Cameo(FrameRange("f02_kick_20 ", 0, 15, ".png", 4), 0.05f, Vec2(40, 320)); },
     PATH(DashPath(150, 325, 3, 2.5f)), "sorvelt", nullptr, 5.6f},
    {"MCorrimay", &Game::bUsedCorrimay, FALLBACK(MCatDog),
     [] {
         return Cameo({"Knight_m_1.png", "Knight_m_2.png"}, 0.2f, Vec2(40, 325), 5, 0.3f);
     },
     PATH(DashPath(50, 325, 0.1f, 10)), "corrimay", nullptr, 10.2f},
    {"MGlobbern", &Game::bUsedGlobbern, FALLBACK(MWatch),
     [] { return Cameo(FrameRange("", 0, 7, ".png"), 0.1f, Vec2(40, 313), 5, 0.3f); },
     PATH(RunPath(2, 1.5f, 313, s->getContentSize().width)), "globbern", nullptr, 10.5f},
    {"MFrellick", &Game::bUsedFrellick, FALLBACK(MGod),
     [] { return Cameo(FrameRange("frellick_", 1, 4, ".png", 2), 0.1f, Vec2(-100, 310)); }, PATH(HopPath()),
     "frellick", nullptr, 4.5f},
    {"MYorrowin", &Game::bUsedYorrowin, FALLBACK(MBlackAngel),
     [] { return Cameo(FrameRange("", 0, 5, ".png", 2), 0.1f, Vec2(40, 275), 5, 0.3f); },
     PATH(DashPath(50, 275, 0.1f, 10)), "yorrowin", nullptr, 10.2f},
    {"MWembrow", &Game::bUsedWembrow, FALLBACK(MBubble),
     [] { return Cameo(FrameRange("mys", 1, 8, ".png"), 0.1f, Vec2(40, 320)); },
     PATH(DashPath(150, 320, 3, 2.5f)), "wembrow", nullptr, 5.6f},
    {"MPockridge", &Game::bUsedPockridge, FALLBACK(MRain),
     [] {
         // Each pair of images is listed twice, so a pose plays two rounds before the other takes
         // over: four frames of 0.15 make 0.6 seconds for each pose and 1.2 for the whole list.
         return Cameo({"pockridge1_1.png", "pockridge1_2.png", "pockridge1_1.png", "pockridge1_2.png",
                       "pockridge2_1.png", "pockridge2_2.png", "pockridge2_1.png", "pockridge2_2.png"},
                      0.15f, Vec2(50, 325));
     },
     PATH(HopPath()), "pockridge", nullptr, 4.5f},
    {"MKesselby", &Game::bUsedKesselby, FALLBACK(MDino),
     [] {
         return Cameo({"kesselby1.png", "kesselby2.png"}, 0.2f, Vec2(40, 325), 5, 0.3f);
     },
     PATH(DashPath(50, 325, 0.1f, 7)), "kesselby", nullptr, 7.2f},
    {"MRudleck", &Game::bUsedRudleck, FALLBACK(MRobot),
     [] { return Cameo({"rudleck1.png"}, 0, Vec2(40, 325), 5, 0.3f); },
     PATH(DashPath(50, 325, 0.1f, 7, 20, 20)), "rudleck", nullptr, 7.2f, false, "Rudleck"},
    {"MOxbarrow", &Game::bUsedOxbarrow, FALLBACK(MPuppy),
     [] {
         return Cameo({"Oxbarrow_Char_0.png", "Oxbarrow_Char_1.png"}, 0.2f, Vec2(40, 325), 5, 0.3f);
     },
     PATH(DashPath(50, 325, 0.1f, 8, 5, 20)), "oxbarrow", nullptr, 8.2f},
    {"MTrondle", &Game::bUsedTrondle, FALLBACK(MPuppy),
     [] { return Cameo(FrameRange("1_ROLL_", 0, 9, ".png", 4), 0.1f, Vec2(40, 315), 5, 0.3f); },
     PATH(StrollPath(4.5f)), "trondle", nullptr, 8.5f},
    {"MQuaddle", &Game::bUsedQuaddle, FALLBACK(MPuppy),
     [] {
         // Cameo has no argument for mirroring, so the figure is held in a variable and flipped
         // before it is returned.
         HelperFigure f =
             Cameo(FrameRange("1_cure_bird_001_", 1, 3, ".png", 2), 0.2f, Vec2(40, 320), 5, 0.3f);
         f.flipped = true;
         return f;
     },
     PATH(DashPath(50, 325, 0.1f, 8, 5, 20)), "quaddle", nullptr, 8.2f},
    {"MVintrel", &Game::bUsedVintrel, FALLBACK(MPuppy),
     [] { return Cameo(FrameRange("vintrel", 1, 10, ".png"), 0.1f, Vec2(40, 320), 5, 0.3f); },
     PATH(DashPath(50, 320, 0.1f, 10, 1, 20)), "vintrel", nullptr, 10.2f},
    {"MPlovett", &Game::bUsedPlovett, FALLBACK(MRobot),
     [] {
         return Cameo({"monkey_rightkick_1frame_363_454.png", "monkey_rightkick_2frame_363_454.png"}, 0.2f,
                      Vec2(40, 325), 10, 0.3f);
     },
     PATH(DashPath(130, 325, 2.5f, 3)), "plovett", nullptr, 5.6f},
    {"MHabberly", &Game::bUsedHabberly, FALLBACK(MRobot),
     [] { return Cameo({"habberly1.png"}, 0, Vec2(40, 325), 5, 0.3f); },
     PATH(DashPath(50, 325, 0.1f, 10, 40, 30)), "habberly", nullptr, 10.2f},
    {"MNimbrose", &Game::bUsedNimbrose, FALLBACK(MCatDog),
     [] { return Cameo(FrameRange("anim-attack", 1, 3, ".png"), 0.1f, Vec2(40, 325), 5, 0.3f); },
     PATH(DashPath(50, 325, 0.1f, 5)), "nimbrose", nullptr, 5.2f},
    {"MWobbet", &Game::bUsedWobbet, FALLBACK(MGod),
     [] {
         // For StrollPath rows the number after nullptr is the path's argument plus 4: 1.5 goes
         // with 5.5 here, and 4.5 with 8.5 for Trondle.
         return Cameo({"wobbet01.png", "wobbet02.png"}, 0.2f, Vec2(40, 325));
     },
     PATH(StrollPath(1.5f)), "wobbet", nullptr, 5.5f},
    {"MJenkever", &Game::bUsedJenkever, FALLBACK(MGod),
     [] {
         return Cameo({"jenkever_indian0.png", "jenkever_indian1.png"}, 0.2f, Vec2(40, 325));
     },
     PATH(StrollPath(1.5f)), "jenkever", nullptr, 5.5f},
};

#undef FALLBACK
#undef PATH

}  // namespace

// Gives out the table itself and no copy. It is filled during static initialisation, so the
// constructor of a global object in another source file must not rely on it.
const std::vector<FigureEventRow>& CameoEventTable() {
    return kCameos;
}

}  // namespace events

using namespace events;

namespace {
// The search result is used without a test, so the name must be one that FindFigureEvent knows; a
// misspelt one would have no row to run.
void Run(Game* g, const char* name) {
    RunFigureEvent(g, *FindFigureEvent(name));
}
}  // namespace

// The table's cameos have real members like this one, so that FALLBACK and other callers can start
// them by method name while the work stays in the shared runner.
void Game::MQuimbey() {
    Run(this, "MQuimbey");
}
void Game::MSnellow() {
    Run(this, "MSnellow");
}
void Game::MVorpley() {
    Run(this, "MVorpley");
}
void Game::MTibbler() {
    Run(this, "MTibbler");
}
void Game::MChevrib() {
    Run(this, "MChevrib");
}
void Game::MGrantlow() {
    Run(this, "MGrantlow");
}
void Game::MSorvelt() {
    Run(this, "MSorvelt");
}
void Game::MCorrimay() {
    Run(this, "MCorrimay");
}
void Game::MGlobbern() {
    Run(this, "MGlobbern");
}
void Game::MFrellick() {
    Run(this, "MFrellick");
}
void Game::MYorrowin() {
    Run(this, "MYorrowin");
}
void Game::MWembrow() {
    Run(this, "MWembrow");
}
void Game::MPockridge() {
    Run(this, "MPockridge");
}
void Game::MKesselby() {
    Run(this, "MKesselby");
}
void Game::MRudleck() {
    Run(this, "MRudleck");
}
void Game::MOxbarrow() {
    Run(this, "MOxbarrow");
}
void Game::MTrondle() {
    Run(this, "MTrondle");
}
void Game::MQuaddle() {
    Run(this, "MQuaddle");
}
void Game::MVintrel() {
    Run(this, "MVintrel");
}
void Game::MPlovett() {
    Run(this, "MPlovett");
}
void Game::MHabberly() {
    Run(this, "MHabberly");
}
void Game::MNimbrose() {
    Run(this, "MNimbrose");
}
void Game::MWobbet() {
    Run(this, "MWobbet");
}
void Game::MJenkever() {
    Run(this, "MJenkever");
}

// Three planes enter one after the other, each with a pilot and, where the effect loads, a small
// sun. The event runs once for each Game object's flag; after that the call passes to MSoccer.
void Game::MMordwell() {
    if (bUsedMordwell) return MSoccer();
    bUsedMordwell = true;
    for (int k = 1; k <= 3; ++k) {
        // Planes 1, 2 and 3 get x = 0, -30, -60 and d = 0, 2, 4, so each starts 30 points further
        // left and 2 seconds after the one before.
        const float x = -30.0f * static_cast<float>(k - 1), d = 2.0f * static_cast<float>(k - 1);
        HelperFigure f;
        f.image = "m_plain_basic.png";
        f.start = Vec2(x, 348);
        f.transparent = true;
        f.puff = false;
        Sprite* plane = MakeHelperSprite(this, f);
        // create gives null when the effect can't be loaded; the plane then flies without it.
        if (ParticleSystem* p = ParticleSystem::create("SmallSun.plist")) {
            p->setAnchorPoint(Vec2(0, 0));
            p->setScale(0.7f);
            // 0.35 is half of the 0.7 scale, so the middle of the effect lies on the plane's top
            // edge: a plane 60 high and an effect 40 high give y = 46, and the drawn 28 points
            // reach from there to 74.
            p->setPosition(Vec2(-5, plane->getContentSize().height - 0.35f * p->getContentSize().height));
            plane->addChild(p, 2);
        }
        Sprite* pilot = Commons::CreateSprite("mordwell_f1_" + Commons::IntToString(k) + ".png");
        pilot->setAnchorPoint(Vec2(0, 0));
        pilot->setPosition(Vec2(0, 0));
        // The pilot has an opacity of its own, so he starts hidden and gets a separate fade-in. It
        // waits the same d as the plane's path, otherwise he would show before his plane.
        pilot->setOpacity(0);
        plane->addChild(pilot, 7);
        pilot->runAction(Sequence::create({DelayTime::create(d), FadeIn::create(0.1f)}));
        // Drawn anew for each plane and used for the height of the last flight. The three cross
        // the same 788 points but part from each other in height.
        const float r = static_cast<float>(Commons::GetRandom(false, 100));
        StartHelperPath(this, plane,
                        Sequence::create({DelayTime::create(d), FadeInMoveTo(0.1f, Vec2(x + 10, 308), 0.5f),
                                          DelayTime::create(0.2f),
                                          EaseOut::create(NudgeBy::create(1.0f, Vec2(788, r)), 1.0f)}));
    }
    // Stands after the loop, so the guide text is shown once and not for each plane.
    ShowEventGuide(this, KeyText("mordwell"));
}

// Two fighters run in, turn back and then leave together along one shared path. A repeated call
// goes to MMordwell, which passes on to MSoccer when it is used up too.
void Game::MPlenwick() {
    if (bUsedPlenwick) return MMordwell();
    bUsedPlenwick = true;
    struct Figure {
        Vec2 start;
        std::vector<std::string> frames;
        // Holds this figure back for half a second at the meeting point. Both go to the same spot,
        // so without the difference they would run on top of each other; the wizard leads.
        bool extraWait;
    };
    const Figure figures[] = {
        {Vec2(40, 280),
         Join({FrameRange("Swordman_Running_0", 10, 13, ".png"),
               FrameRange("Swordman_Attack_A_0", 20, 26, ".png")}),
         true},
        {Vec2(-10, 280),
         Join({FrameRange("Wizard_Running_0", 10, 13, ".png"),
               FrameRange("Wizard_Attack_C_0", 41, 48, ".png")}),
         false},
    };
    for (const Figure& fig : figures) {
        HelperFigure f;
        f.image = fig.frames.front();
        f.frames = fig.frames;
        f.frameDelay = 0.1f;
        f.start = fig.start;
        // Copied into the function below, so the path builder keeps no reference to the local
        // figures array.
        const bool wait = fig.extraWait;
        AddHelperFigure(this, f, [wait](Sprite* s) -> FiniteTimeAction* {
            // The width turns 394 into a limit for the right edge: a sprite 60 wide stops at x =
            // 334. It then runs back, mirrored, to 134, turns again, and the last 788 points take
            // it to 922.
            const float w = s->getContentSize().width;
            return Sequence::create({FadeInMoveTo(0.1f, Vec2(50, 280), 0.5f),
                                     DelayTime::create(wait ? 0.5f : 0.0f),
                                     NudgeTo::create(1.0f, Vec2(394 - w, 280)), FlipX::create(true),
                                     NudgeBy::create(0.8f, Vec2(-200, 0)), FlipX::create(false),
                                     DelayTime::create(0.5f), NudgeBy::create(6.0f, Vec2(788, 10))});
        });
    }
    ShowEventGuide(this, KeyText("plenwick"));
}

// Sends one creature from the middle of the given rectangle to each enemy that has a sprite. The
// rectangle counts just for the first call; later ones go to MPuppy, which takes neither argument.
void Game::MScubbly(const Vec2& point, const Size& size) {
    if (bUsedScubbly) return MPuppy();
    bUsedScubbly = true;
    // point is taken as the lower left corner: (100, 50) with size 40 by 60 gives the centre (120,
    // 80).
    const Vec2 c(point.x + size.width / 2, point.y + size.height / 2);
    float delay = 0;
    int look = 1;
    for (UndeadItem* u : Enemies(this)) {
        Sprite* e = EnemySprite(this, u);
        // Skipped before a picture or a delay is used up, so an enemy without a sprite leaves no
        // gap in either series.
        if (!e) continue;
        Sprite* s = Commons::CreateSprite("Scubbly_Right_" + Commons::IntToString(look) + ".png");
        // Runs through pictures 1 to 5 and begins again: after 5 the sum is 6, so look returns to
        // 1.
        look = look + 1 >= 6 ? 1 : look + 1;
        s->setAnchorPoint(Vec2(0, 0));
        const Size cs = s->getContentSize();
        s->setPosition(Vec2(c.x - cs.width / 2, c.y - cs.height / 2));
        s->setOpacity(0);
        addChild(s, 7, kAttackHelperCreature);
        // Runs beside the path as an action of its own, so the creature goes on wobbling while it
        // flies and waits.
        s->runAction(Wobble());
        // The target is read once, at the start. An enemy that moves on afterwards isn't followed.
        const Vec2 to(e->getPositionX() + e->getContentSize().width / 2, e->getPositionY());
        StartHelperPath(
            this, s,
            Sequence::create({FadeIn::create(0.2f), DelayTime::create(delay), NudgeTo::create(0.3f, to),
                              DelayTime::create(2.0f), FadeOut::create(1.5f)}));
        // Spreads the flights a little: the eleventh creature leaves 0.2 seconds after the first.
        // Without a delay a path takes 0.2 + 0.3 + 2 + 1.5 = 4 seconds.
        delay += 0.02f;
    }
    // Puff and guide come even when there was no enemy to fly to, and the event counts as used
    // then too.
    Puff(this, c, 0.8f, 7);
    ShowEventGuide(this, KeyText("scubbly"));
}
