#pragma once
// The valid ranges of the saved records' members, applied to a record as
// stored (its dictionary) by every local load and every adopted record (the
// cloud restore's included).
//
// A number outside its range (or absent where the read would give a value
// outside it) is brought to the nearest valid value; a list item whose id is
// missing or not in its fixed table is dropped. Each repair logs one line
// naming the record and the member.

#include <string>

#include "platform/core/Values.h"

namespace RecordCheck {

// Repairs the dictionary of the record stored under key in place; returns
// the number of repairs (0 for a key without rules or a null dictionary).
int Repair(const std::string& key, engine::ObjectDict* dict);

}  // namespace RecordCheck
