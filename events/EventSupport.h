#pragma once
// Small helpers of the portal events, the magic and the mini-games on the
// battle layer: sounds behind "bSound", enemy sprites, puffs, the event
// banner and the helper-figure build.

#include <string>
#include <vector>

#include "events/EventActions.h"
#include "lobby/GameShared.h"
#include "platform/scene/Geometry.h"
#include "state/rules/RecordAccess.h"

namespace engine {
class Node;
class Sprite;
class ParticleSystem;
class MenuItem;
}  // namespace engine

class Game;
class UndeadItem;
class GameHelperData;
class EnergyData;
class MoneyData;

namespace events {

// Node tags of the battle layer used by the magic and the events.
constexpr int kEventGemTag = 50;  // a gem flying to the gem counter
constexpr int kTagIce1 = 31, kTagIce2 = 32, kTagIce3 = 33, kTagIceBright = 34;  // ice overlays
constexpr int kTagWeather = 40;   // the one weather particle system
constexpr int kTagHealGlow = 70;  // the heal glow

// The saved records the events read (null before the launch set-up).
// WizardData "nSelectMagic" and KnightData "nSelectKnight" (1 without a record).
int SelectedMagic();
// EnergyData "bIsDouble".
bool FastMode();

using gameshared::SoundOn;
// Plays the effect while "bSound" is set; volumeOne sets the effects volume to 1 first.
void PlayEffect(const std::string& file, bool volumeOne = false);

// The battle layer's enemy sprite of a record (child tag nID + 100), or null.
engine::Sprite* EnemySprite(Game* game, UndeadItem* undead);
// The records of the enemy list as they are now (later changes to the list
// do not move this walk).
std::vector<UndeadItem*> Enemies(Game* game);
// Centre of a node's box in its parent's space.
engine::Vec2 CentreOf(engine::Node* node);

// A particle system from a plist, anchor (0, 0), centred on the point, with
// the given life and emission duration (kept as in the file when 0), removed
// when finished; added to parent at z. Null when the file is missing.
engine::ParticleSystem* Puff(engine::Node* parent, const engine::Vec2& centre, float life, int z,
                             const std::string& file = "Flower.plist", float scale = 1.0f);

// The host text of a key, the key itself as its default.
inline std::string KeyText(const std::string& key) {
    return gameshared::Text(key);
}
// The mini-game's buttons in one menu at the origin (z 8) over the bottom
// bar "Bg_Bottom.png" (z 3).
void AddMiniGameControls(Game* game, const std::vector<engine::MenuItem*>& buttons);
// The event banner: paused, small, 1 s.
void ShowEventGuide(Game* game, const std::string& text);

// A figure that crosses the field as an attack object.
struct HelperFigure {
    std::string image;                // first frame
    std::vector<std::string> frames;  // endless frame loop; none when empty
    float frameDelay = 0.2f;
    int tag = 14;  // AttackObjectTag 14 or 15
    engine::Vec2 start;
    int z = 7;
    float bob = 0, bobTime = 0;  // endless bob; none when 0
    bool bobUpTwice = false;     // both bob moves go up
    bool transparent = false;    // starts at opacity 0
    bool flipped = false;        // mirrored from the start
    bool puff = true;            // "Flower.plist" puff centred on it
    int frameTag = -1;           // action tag of the frame loop
};

// Builds the figure on the battle layer: sprite, puff, frames, bob, the path
// made by makePath (given the new sprite) followed by ObjctMoveFinished, and
// its place in the attack-object list.
template <typename MakePath>
engine::Sprite* AddHelperFigure(Game* game, const HelperFigure& fig, MakePath makePath);
engine::Sprite* MakeHelperSprite(Game* game, const HelperFigure& fig);
void StartHelperPath(Game* game, engine::Sprite* figure, engine::FiniteTimeAction* path);

template <typename MakePath>
engine::Sprite* AddHelperFigure(Game* game, const HelperFigure& fig, MakePath makePath) {
    engine::Sprite* s = MakeHelperSprite(game, fig);
    StartHelperPath(game, s, makePath(s));
    return s;
}

// Total time of an action sequence (its duration), for tests and tables.
float PathSeconds(engine::FiniteTimeAction* path);

}  // namespace events
