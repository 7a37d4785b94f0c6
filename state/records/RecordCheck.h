#pragma once
// The valid ranges of the saved records' members, given in each record's
// field table (Fields(), with the member), applied to a record as stored (its
// dictionary) by every local load and every adopted record (the cloud
// restore's included).
//
// A number outside its range (or absent where the read would give a value
// outside it) is brought to the nearest valid value. A saved list's item
// whose id is missing or not in its fixed table (from a version with more
// forms) is left as it is: the records keep it out of their items and save
// it back unchanged (IsForeignItem); a list item's member read as -1 is kept.
// Each repair logs one line naming the record and the member.

#include <string>

#include "platform/core/Values.h"

namespace RecordCheck {

// Repairs the dictionary of the record stored under key in place; returns
// the number of repairs (0 for a key without rules or a null dictionary).
int Repair(const std::string& key, engine::ObjectDict* dict);

// Whether an entry of the saved list member of the record under key is not
// this game's: not a dictionary, or an id that is missing or unknown.
bool IsForeignItem(const std::string& key, const std::string& member, const engine::RefObject* entry);

}  // namespace RecordCheck
