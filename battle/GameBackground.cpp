// Game: the floor's scrolling backdrop.

#include <vector>

#include "battle/BattleAccess.h"
#include "battle/BattleActions.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "events/PortalRules.h"
#include "lobby/ScenePreload.h"
#include "platform/core/Values.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/records/WizardData.h"
#include "state/rules/RecordAccess.h"

namespace {

// One layer of a backdrop: a scrolling pair of tiles, or a static picture
// when the period is 0.
struct BgLayer {
    // Names of the picture files; PreloadBattle loads them and CreateBg builds sprites from the
    // same names.
    const char* image;
    int z;
    // Seconds a tile takes to travel its own width, so a smaller number scrolls faster. The ground
    // at 2.5 passes more than five times as fast as a sky at 14, which gives the depth effect.
    float period;
    // Gives each tile of this layer a blinking star sprite, and makes PreloadBattle load the two
    // star frames.
    bool stars = false;
};

// world counts from 1 and must stay within 1 to 11, one entry per world. The table is built on the
// first call and lives on, so the returned reference stays valid.
const std::vector<BgLayer>& WorldLayers(int world) {
    static const std::vector<std::vector<BgLayer>> kWorlds = {
        {{"BG1_wall.png", 0, 14}, {"BG1_Light.png", 1, 9}, {"BG1_ground.png", 2, 2.5f}},
        {{"BG2_Sky.png", 0, 14, true},
         {"BG2_Plant3.png", 1, 9},
         {"BG2_Plant4.png", 1, 6},
         {"BG2_Plant2.png", 1, 7},
         {"BG2_Plant1.png", 1, 4},
         {"BG2_ground.png", 2, 2.5f}},
        {{"BG3_Sky.png", 0, 14},
         {"BG3_Plant_3.png", 1, 9},
         {"BG3_Plant_2.png", 1, 7},
         {"BG3_Plant_1.png", 1, 4},
         {"BG3_ground.png", 2, 2.5f}},
        {{"BG4_Sky.png", 0, 14},
         {"BG4_Moon.png", 0, 0},
         {"BG4_smalltree.png", 1, 9},
         {"BG4_tumb.png", 1, 7},
         {"BG4_Tree.png", 1, 4},
         {"BG4_ground.png", 2, 2.5f}},
        {{"BG5_Sky.png", 0, 14},
         {"BG5_rocks.png", 1, 9},
         {"BG5_plant.png", 1, 7},
         {"BG5_ground.png", 2, 2.5f},
         {"BG5_Wave.png", 7, 2.1f}},
        {{"BG6_Sky.png", 0, 14},
         {"BG6_Cloud.png", 1, 10},
         {"BG6_Tree2.png", 1, 7},
         {"BG6_Tree1.png", 1, 4.5f},
         {"BG6_ground.png", 2, 2.1f}},
        {{"BG7_Sky.png", 0, 14},
         {"BG7_Mountain2.png", 0, 0},
         {"BG7_Mountain1.png", 1, 8},
         {"BG7_Trees.png", 1, 5},
         {"BG7_ground.png", 2, 2.1f}},
        {{"BG8_Sky.png", 0, 0}, {"BG8_Mountain.png", 1, 7}, {"BG8_ground.png", 2, 2.1f}},
        {{"BG9_Sky.png", 0, 14},
         {"BG9_Stone3.png", 1, 10},
         {"BG9_Stone2.png", 1, 8},
         {"BG9_Stone1.png", 1, 6},
         {"BG9_ground.png", 2, 2.5f}},
        {{"BG10_Sky.png", 0, 14},
         {"BG10_Tree.png", 1, 10},
         {"BG10_Cloud.png", 1, 12},
         {"BG10_House.png", 1, 8},
         {"BG10_Brick.png", 1, 6},
         {"BG10_ground.png", 2, 2.5f}},
        {{"BG11_Sky.png", 0, 14},
         {"BG11_mountain_2.png", 1, 0},
         {"BG11_Tree_2.png", 1, 6.5f},
         {"BG11_ground.png", 2, 2.5f}},
    };
    // World 1 reads index 0 and world 11 reads index 10. The index is not range-checked, so
    // callers must pass a value that FloorWorld maps into the table.
    return kWorlds[static_cast<std::size_t>(world - 1)];
}

// Changes the rate of scrolling without touching the movement itself: it looks up the Speed
// wrapper on each tile, so a stopped tile resumes from where it stood.
void SetTileSpeed(engine::ObjectArray* tiles, float speed) {
    if (!tiles) return;
    for (std::size_t i = 0; i < tiles->count(); ++i) {
        auto* tile = tiles->at<engine::Node>(i);
        if (!tile) continue;
        // The cast gives null when the tile has no action with this tag or the action is not a
        // Speed, and such a tile is left alone.
        if (auto* wrap = dynamic_cast<engine::Speed*>(tile->getActionByTag(SpeedActionTag)))
            wrap->setSpeed(speed);
    }
}

}  // namespace

// Collects every name into one list first and hands it to the cache in a single call at the end.
// Names used by CreateBg must appear here too if they are to be ready before the battle.
void Game::PreloadBattle(int floor) {
    engine::TextureCache& cache = engine::TextureCache::instance();
    cache.preloadList("preload-battle.txt");
    scenepreload::Shared();
    cache.preload(scenepreload::HeroFrames());
    std::vector<std::string> files;
    const int world = FloorWorld(floor);
    for (const BgLayer& layer : WorldLayers(world)) {
        files.push_back(layer.image);
        // The star frames are not in the layer table, because CreateBg names them directly, so
        // they have to be added by hand.
        if (layer.stars) files.insert(files.end(), {"BG2_Star1.png", "BG2_Star2.png"});
    }
    // Every family the floor's world sends, with its walk frames.
    const std::string w = std::to_string(world);
    // Three fixed families plus nine normal and nine big ones make 21. For world 3 the list starts
    // with "Large_Undead3_1" and goes on from "Undead3_1_1" to "Big_Undead3_3_3".
    std::vector<std::string> families = {"Large_Undead" + w + "_1", "BlackGirl", "FireBall1"};
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) {
            families.push_back("Undead" + w + "_" + std::to_string(a) + "_" + std::to_string(b));
            families.push_back("Big_Undead" + w + "_" + std::to_string(a) + "_" + std::to_string(b));
        }
    for (const std::string& f : families)
        for (const std::string& frame : battle::WalkFrameNames(f)) files.push_back(frame);
    const WizardData* wizard = records::Wizard();
    // Without a wizard record the images of magic 1 are loaded.
    for (const std::string& image : MagicImages(wizard ? wizard->nSelectMagic : 1)) files.push_back(image);
    cache.preload(files);
}

void Game::CreateBg() {
    pBgBase = Commons::CreateSprite("Bg_common.png");
    pBgBase->setAnchorPoint(engine::Vec2(0, 0));
    pBgBase->setPosition(0, 0);
    addChild(pBgBase, 3);

    const int world = FloorWorld(records::Floor());
    // Fast mode halves the periods, so a layer of 14 seconds crosses its width in 7.
    const float divisor = battle::FastMode() ? 2.0f : 1.0f;
    const float speed = pLogic ? pLogic->fSpeed : 1.0f;

    for (const BgLayer& layer : WorldLayers(world)) {
        // A static picture gets no action and stays out of arBgTiles, so StartBg and StopBg never
        // reach it.
        if (layer.period <= 0) {
            engine::Sprite* pic = Commons::CreateSprite(layer.image);
            pic->setAnchorPoint(engine::Vec2(0, 0));
            pic->setPosition(0, 270);
            addChild(pic, layer.z);
            continue;
        }
        const float t = layer.period / divisor;
        // Two copies side by side cover the gap that one moving tile would leave. They stay one
        // width apart for the whole cycle.
        for (int n = 0; n < 2; ++n) {
            engine::Sprite* tile = Commons::CreateSprite(layer.image);
            tile->setAnchorPoint(engine::Vec2(0, 0));
            const float w = tile->getContentSize().width;
            tile->setPosition(n == 0 ? 0 : w, 270);
            addChild(tile, layer.z);
            if (arBgTiles) arBgTiles->addObject(tile);
            if (layer.stars) {
                engine::Sprite* star = Commons::CreateSprite("BG2_Star1.png");
                star->setAnchorPoint(engine::Vec2(0, 0));
                star->setPosition(0, 0);
                // As a child the star travels with its tile, but its blinking runs outside the
                // Speed wrapper and goes on while the scroll is stopped.
                tile->addChild(star, 0);
                star->runAction(
                    engine::RepeatForever::create(battle::Frames({"BG2_Star1.png", "BG2_Star2.png"}, 0.2f)));
            }
            engine::ActionInterval* cycle;
            // Both cycles last 2t. Tile 0 goes from 0 to -w, jumps to w and returns to 0; tile 1
            // goes from w to -w and jumps back to w. At time t they stand at w and 0, so a change
            // to one cycle needs the same change in the other.
            if (n == 0) {
                cycle = engine::Sequence::create({engine::MoveBy::create(t, engine::Vec2(-w, 0)),
                                                  engine::Place::create(engine::Vec2(w, 270)),
                                                  engine::MoveBy::create(t, engine::Vec2(-w, 0))});
            } else {
                cycle = engine::Sequence::create({engine::MoveBy::create(2 * t, engine::Vec2(-2 * w, 0)),
                                                  engine::Place::create(engine::Vec2(w, 270))});
            }
            tile->runAction(battle::SpeedWrap(engine::RepeatForever::create(cycle), speed));
        }
    }

    // The floor starts at a standstill: this sets the tiles just collected to rate 0 until StartBg
    // runs. It has to follow the loop, since it acts only on tiles already in arBgTiles.
    StopBg(nullptr);

    pFlash = Commons::CreateSprite("bg_white.png");
    pFlash->setAnchorPoint(engine::Vec2(0, 0));
    pFlash->setPosition(0, 0);
    // The flash sprite waits fully transparent, at a z above everything else added here.
    pFlash->setOpacity(0);
    addChild(pFlash, 10);
}

void Game::StartBg(engine::Node*) {
    SetTileSpeed(arBgTiles, 1.0f);
}

void Game::StopBg(engine::Node*) {
    SetTileSpeed(arBgTiles, 0.0f);
}

// The unused float gives the method the signature that scheduled calls take.
void Game::BossRun(float) {
    StopBg(nullptr);
}
