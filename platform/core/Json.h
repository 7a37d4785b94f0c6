#pragma once
// Converter between JSON text and the engine's value kinds (over cJSON).
//
// Numbers give a NumberObject whose double is the number as written and whose
// int is its integer part (truncated, saturated); a number beyond the double
// range reads as the largest finite double of its sign. true/false give
// BoolObject, strings StringObject (any bytes, NUL included: \u0000),
// arrays ObjectArray, objects ObjectDict; null members are dropped.
// Printing then parsing gives the same values: numbers print with the fewest
// digits that read back as the same double (infinities as the largest finite
// double, NaN as 0), strings and keys escape what JSON needs.

#include <map>
#include <string>

#include "platform/core/Values.h"

namespace engine {
namespace Json {

// Objects and arrays nested deeper than this (the outer object is level 1)
// are rejected when parsing and print as null, so nothing recurses without
// bound.
constexpr int kMaxDepth = 64;

// Parses text that must hold one JSON object. Returns an autoreleased
// dictionary, or nullptr when the text is empty, not JSON (trailing text
// other than white space included), too deep, or not an object; then *error
// (if given) says why, starting with "no dictionary".
ObjectDict* ParseDict(const std::string& text, std::string* error = nullptr);

// The members of ParseDict(text) that are strings, by name, made without
// any object (so on any thread). False, with *error as ParseDict sets it,
// where ParseDict fails.
bool ParseStringMembers(const std::string& text, std::map<std::string, std::string>* out,
                        std::string* error = nullptr);

// Formatted print: one member per line, tab indentation. Integral doubles
// print without a fraction. Objects of unknown kinds print as null.
std::string PrintDict(const ObjectDict* dict);

// One-line print without white space.
std::string PrintDictCompact(const ObjectDict* dict);

}  // namespace Json
}  // namespace engine
