#pragma once
// Helpers shared by the battle's fight code (heroes, HP and MP, buttons, the
// frame step): saved values read in battle, sounds, random draws and the
// floating labels.

#include <functional>
#include <string>

#include "lobby/GameShared.h"
#include "platform/scene/Geometry.h"
#include "state/rules/RecordAccess.h"

class Game;
class GameHelperData;
class EnergyData;
class MoneyData;
class StageData;
class UndeadItem;
namespace engine {
class Node;
class Sprite;
class LabelTTF;
class ParticleSystem;
}  // namespace engine

namespace fight {

// KnightData "nSelectKnight" as stored, and as a form 1..8 (1 outside).
using records::KnightForm;
using records::KnightFormStored;
// WizardData "nSelectMagic" as stored (no fallback).
int WizardForm();

using gameshared::SoundOn;
// Plays the effect while GameHelperData "bSound" is set.
inline void PlaySound(const std::string& file) {
    gameshared::PlayEffect(file);
}
// The same after setting the effects volume to 1.0.
void PlaySoundFull(const std::string& file);

// R0(n): 0..n-1, R1(n): 1..n; a range below 1 gives the low end without a
// draw. Draws go to Commons::GetRandom unless a source is set.
int R0(int n);
int R1(int n);
// Tests script the draws: the source gets (zeroBased, n) for n >= 1 and its
// answer is clamped into the range. An empty function restores the default.
using RandomSource = std::function<int(bool zeroBased, int n)>;
void SetRandomSource(RandomSource source);

// Host text of key with the key itself as the default.
using gameshared::Text;
std::string Text(const std::string& key, const std::string& fallback);

// A particle burst with anchor (0, 0), the given life and emission
// duration (0: the file's own), removed when it finishes; nullptr when the file is missing.
engine::ParticleSystem* Burst(const std::string& plist, float life, float duration);
// Places a burst (or any node, anchor (0, 0)) so that its box is centred on p.
void CentreOn(engine::Node* node, const engine::Vec2& p, float scale = 1.0f);

// A label of Commons::CreateTextLabel with a stroke, laid out once (the
// stroke is set before the text). Labels are reused: one whose motion has
// ended (it has left its parent) and that shows the same text now (whatever
// it was made with) in the same style comes back with its look reset
// (visible, opaque, white, unscaled).
engine::LabelTTF* StrokedLabel(const std::string& text, const std::string& font, float size,
                               const engine::Color3B& stroke, float width);

// Centre of a node with a bottom-left anchor (position + half its size).
engine::Vec2 Centre(const engine::Node* node);

// A walker of the kick mini-game hit by a kick: its side's hit flag, the
// spark by the knight, the knock-back and removal, the point (and the gem of
// every tenth).
void KickWalker(Game* g, UndeadItem* walker, engine::Sprite* sprite);

}  // namespace fight
