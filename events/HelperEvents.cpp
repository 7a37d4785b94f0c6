// The nine helper-figure portal events, table-driven.
#include "events/HelperEvents.h"

#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"

using namespace engine;

namespace events {

namespace {

// Runs the helper-figure events from table rows. Each Game method at the end looks up its row by
// name, and RunFigureEvent checks the row's flag, builds the figure, starts its path and shows the
// banner. If the flag is already set, the row's fallback starts another event instead, so repeated
// calls move along a chain such as MLupper, MRobot, MDino, MMurder and MWatch. The small functions
// before the table build figures and paths that rows share.
FiniteTimeAction* Enter() {
    return FadeInMoveTo(0.1f, Vec2(50, 325), 0.1f);
}

// Runs forward 200, turns back 100, then leaves to the right. From x = 40 the stops are 240, 140
// and 928. The steps add up to 4.2 s, the time given in the rows that use this path.
FiniteTimeAction* SlasherPath(Sprite*) {
    return Sequence::create({DelayTime::create(0.5f), NudgeBy::create(1.5f, Vec2(200, 0)),
                             FlipX::create(true), NudgeBy::create(0.7f, Vec2(-100, 0)), FlipX::create(false),
                             NudgeBy::create(1.5f, Vec2(788, 0))});
}

FiniteTimeAction* HeroPath(Sprite*) {
    return Sequence::create({DelayTime::create(0.5f), HopBy::create(1.0f, Vec2(50, 0), 50, 1),
                             NudgeBy::create(3.0f, Vec2(788, 0))});
}

// Sets only the common fields. Callers that need others, such as z, puff or bobUpTwice, change
// them on the returned figure.
HelperFigure Figure(const std::string& image, std::vector<std::string> frames, int tag, Vec2 start,
                    float bob = 0, float bobTime = 0) {
    HelperFigure f;
    f.image = image;
    f.frames = std::move(frames);
    f.tag = tag;
    f.start = start;
    f.bob = bob;
    f.bobTime = bobTime;
    return f;
}

// Builds the three frame names of look k: prefix "L_hero", k = 2 and mid "_" give L_hero2_1.png to
// L_hero2_3.png. Callers use the first one as the still image as well.
std::vector<std::string> Looks(const std::string& prefix, int k, const std::string& mid) {
    return FrameRange(prefix + Commons::IntToString(k) + mid, 1, 3, ".png");
}

// Adds the wings as a child, so they move with the angel. The MBlackAngel path reads their width,
// so this has to run before that path is built.
void BlackAngelWings(Game*, Sprite* angel) {
    Sprite* wings = Commons::CreateSprite("BlackAngel1.png");
    wings->setAnchorPoint(Vec2(0, 0));
    wings->setPosition(Vec2(0, 0));
    angel->addChild(wings, 7);
    wings->runAction(FramesForever({"BlackAngel1.png", "BlackAngel2.png"}, 0.3f));
}

// A second figure with its own path, not a child of the hero. Its 0.5 s fade takes the place of
// the hero's 0.5 s wait, and the hop and run are the same as in HeroPath, so it stays 30 behind
// him (x = -10 against 20).
void HeroTrail(Game* game, Sprite*) {
    HelperFigure f = Figure("Hero_Run_Bg1.png", {"Hero_Run_Bg1.png", "Hero_Run_Bg2.png"}, 14, Vec2(-10, 320));
    f.z = 6;
    f.transparent = true;
    f.puff = false;
    AddHelperFigure(game, f, [](Sprite*) {
        return Sequence::create({FadeIn::create(0.5f), HopBy::create(1.0f, Vec2(50, 0), 50, 1),
                                 NudgeBy::create(3.0f, Vec2(788, 0))});
    });
}

// The rows are filled by position, so a new field in FigureEventRow must keep this order. The
// lambdas capture nothing because the row stores plain function pointers. The seconds value is
// kept by hand and must follow the path: for MZombie 0.5 + 0.2 + 4.0 gives 4.7.
const std::vector<FigureEventRow> kHelpers = {
    {"MTaekwondo", &Game::bUsedTaekwondo, [](Game* g) { g->MWatch(); },
     [] {
         return Figure("Baby_Kick0.png", {"Baby_Kick1.png", "Baby_Kick2.png"}, 14, Vec2(40, 325), 5, 0.3f);
     },
     [](Sprite*) -> FiniteTimeAction* {
         return Sequence::create({Enter(), DelayTime::create(0.1f), NudgeBy::create(4.0f, Vec2(788, 10))});
     },
     "m_taekwondo", nullptr, 4.2f},
    {"MZombie", &Game::bUsedZombie, [](Game* g) { g->MBlackAngel(); },
     [] {
         // The look is drawn each time the row builds its figure, not when the table is set up.
         // Image and frames come from the same draw and so match.
         const int k = Commons::GetRandom(false, 4);
         auto frames = Looks("jombie0", k, "_0");
         return Figure(frames[0], frames, 15, Vec2(40, 320));
     },
     [](Sprite*) -> FiniteTimeAction* {
         return Sequence::create({NudgeTo::create(0.5f, Vec2(50, 320)), DelayTime::create(0.2f),
                                  NudgeBy::create(4.0f, Vec2(394, 0))});
     },
     "m_zombie", nullptr, 4.7f},
    {"MBlackAngel", &Game::bUsedBlackAngel, [](Game* g) { g->MCatDog(); },
     [] { return Figure("BlackAngel.png", {}, 14, Vec2(40, 325), 10, 0.3f); },
     [](Sprite* angel) -> FiniteTimeAction* {
         float wingsW = angel->getContentSize().width;
         // Starts from the angel's own width and lets the last child replace it. With the wings
         // already attached, that is the wing width.
         for (Node* c : angel->getChildren()) wingsW = c->getContentSize().width;
         // Stops with the wings' right edge at 394: wings 100 wide give x = 294. Then it hops back
         // to x = 40 and leaves to the right in a hop of negative height, which dips instead of
         // rising.
         return Sequence::create({Enter(), NudgeTo::create(1.0f, Vec2(394 - wingsW, 350)),
                                  HopTo::create(1.0f, Vec2(40, 400), 50, 1),
                                  HopBy::create(1.0f, Vec2(394, -50), -50, 1)});
     },
     "m_blackangel", BlackAngelWings, 3.1f, false, nullptr, true},
    {"MCatDog", &Game::bUsedCatDog, [](Game* g) { g->MAssassin(); },
     [] {
         HelperFigure f =
             Figure("BalloonDog_1.png", {"BalloonDog_1.png", "BalloonDog_2.png", "BalloonDog_3.png"}, 15,
                    Vec2(20, 325), 5, 0.5f);
         f.bobUpTwice = true;
         return f;
     },
     [](Sprite*) -> FiniteTimeAction* { return NudgeBy::create(8.0f, Vec2(394, 0)); }, "m_catdog", nullptr,
     8.0f},
    {"MHero", &Game::bUsedHero, [](Game* g) { g->MGod(); },
     [] {
         const int k = Commons::GetRandom(false, 4);
         auto frames = Looks("L_hero", k, "_");
         return Figure(frames[0], frames, 14, Vec2(20, 320));
     },
     HeroPath, "m_hero", HeroTrail, 4.5f},
    {"MMurder", &Game::bUsedMurder, [](Game* g) { g->MWatch(); },
     [] {
         const int k = Commons::GetRandom(false, 2);
         auto frames = Looks("Muder", k, "_");
         return Figure(frames[0], frames, 14, Vec2(40, 320));
     },
     SlasherPath, "m_muder", nullptr, 4.2f},
    {"MDino", &Game::bUsedDino, [](Game* g) { g->MMurder(); },
     [] { return Figure("Dragon_M_1.png", FrameRange("Dragon_M_", 1, 3, ".png"), 14, Vec2(40, 326)); },
     SlasherPath, "dino", nullptr, 4.2f},
    {"MRobot", &Game::bUsedRobot, [](Game* g) { g->MDino(); },
     [] { return Figure("Robot_M_1.png", FrameRange("Robot_M_", 1, 3, ".png"), 15, Vec2(40, 326)); },
     [](Sprite*) -> FiniteTimeAction* {
         return Sequence::create({NudgeTo::create(0.5f, Vec2(50, 325)), DelayTime::create(0.2f),
                                  NudgeBy::create(4.0f, Vec2(394, 0))});
     },
     "robo", nullptr, 4.7f},
    {"MLupper", &Game::bUsedLupper, [](Game* g) { g->MRobot(); },
     [] {
         return Figure("cancan_M_1.png", FrameRange("cancan_M_", 1, 3, ".png"), 14, Vec2(40, 325), 5, 0.3f);
     },
     [](Sprite*) -> FiniteTimeAction* {
         return Sequence::create({Enter(), DelayTime::create(0.1f), NudgeBy::create(8.0f, Vec2(788, 10))});
     },
     "lupper", nullptr, 8.2f},
};

}  // namespace

const std::vector<FigureEventRow>& HelperEventTable() {
    return kHelpers;
}

// Searches the helper rows first, then the cameos, and returns the first match by text. An unknown
// name gives null. The pointer refers to the table's own row, so callers must not delete it.
const FigureEventRow* FindFigureEvent(const std::string& name) {
    for (const auto* table : {&HelperEventTable(), &CameoEventTable()})
        for (const FigureEventRow& r : *table)
            if (name == r.name) return &r;
    return nullptr;
}

std::string CameoText(const FigureEventRow& row, const std::string& language) {
    // Only the exact codes "ko" and "ko-KR" count as Korean. Rows without koreanOnly never look at
    // the language, so the caller may pass an empty one.
    if (row.koreanOnly && language != "ko" && language != "ko-KR") return "???????";
    return Commons::GetStringFromKey(row.key, row.defaultText ? row.defaultText : row.key);
}

void RunFigureEvent(Game* game, const FigureEventRow& row) {
    // A reference into the Game, so setting it below marks the event as used for later calls. The
    // fallback returns before anything is built.
    bool& used = game->*row.flag;
    if (used) return row.fallback(game);
    used = true;
    Sprite* figure = MakeHelperSprite(game, row.figure());
    // The extra step runs on one side of the path only. It goes first when the path measures what
    // it adds, as with the angel's wings; otherwise it follows, as with the hero's trail.
    if (row.extra && row.extraBeforePath) row.extra(game, figure);
    StartHelperPath(game, figure, row.path(figure));
    if (row.extra && !row.extraBeforePath) row.extra(game, figure);
    ShowEventGuide(game, CameoText(row, row.koreanOnly ? Commons::GetLanguage() : ""));
}

}  // namespace events

namespace {
// The result is used without a null check, so each name passed below must match a row's name
// exactly. Renaming a row means changing its method here too.
void Run(Game* g, const char* name) {
    events::RunFigureEvent(g, *events::FindFigureEvent(name));
}
}  // namespace

void Game::MTaekwondo() {
    Run(this, "MTaekwondo");
}
void Game::MCatDog() {
    Run(this, "MCatDog");
}
void Game::MBlackAngel() {
    Run(this, "MBlackAngel");
}
void Game::MZombie() {
    Run(this, "MZombie");
}
void Game::MMurder() {
    Run(this, "MMurder");
}
void Game::MHero() {
    Run(this, "MHero");
}
void Game::MDino() {
    Run(this, "MDino");
}
void Game::MRobot() {
    Run(this, "MRobot");
}
void Game::MLupper() {
    Run(this, "MLupper");
}
