#pragma once
// The cloud-save text: one JSON object with one member per saved record, in
// the order Energy, Money, Level, GameHelper, Ad, CrossPromote, Hero,
// HeroSkill, Invest, Stage, Wizard, Knight, Social:
//   {"Energy":{...}, "Money":{...}, ..., "Social":{...}}
// Each member is the record's stored object printed by the JSON converter
// on one line; members are separated by ", ".

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Values.h"

namespace CloudSaveBlob {

// The thirteen save keys in blob order.
const std::vector<std::string>& Keys();

// Builds the blob from each key's stored text. False (and *why names the
// first bad record) when a text is not one JSON object.
bool Build(const std::function<std::string(const std::string& key)>& storedText, std::string* blob,
           std::string* why);

// Parses a downloaded blob: one JSON object holding every key as a JSON
// object, whose owned counters pass CheckOwnedCounters. Returns the parsed
// dictionary (autoreleased) or nullptr with *why.
engine::ObjectDict* Parse(const std::string& blob, std::string* why);

// The counters a player owns are present and numbers (their ranges are
// repaired as a load repairs them, when the records adopt them):
// coins, gems and keys (Money), the floor (Stage), the hero level (Level)
// and each hero's level (Hero's list). Other members may be missing: they
// take their defaults, as a load does.
bool CheckOwnedCounters(const engine::ObjectDict* members, std::string* why);

}  // namespace CloudSaveBlob
