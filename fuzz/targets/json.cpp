// JSON converter: parse, print, parse again; the values must be the same and
// the second print must equal the first.

#include "platform/core/Json.h"

#include <cmath>

#include "FuzzSupport.h"
#include "platform/core/Values.h"

using namespace engine;

namespace {

// Walks both trees together, with the type of a choosing the branch and b having to match it.
// Dictionary entries are compared by position, so the same keys in another order count as
// different. A null or a type not listed here compares unequal, even to itself.
bool Same(const RefObject* a, const RefObject* b) {
    if (auto da = dynamic_cast<const ObjectDict*>(a)) {
        auto db = dynamic_cast<const ObjectDict*>(b);
        if (!db || da->count() != db->count()) return false;
        for (std::size_t i = 0; i < da->count(); ++i) {
            const auto& ea = da->entries()[i];
            const auto& eb = db->entries()[i];
            if (ea.first != eb.first || !Same(ea.second, eb.second)) return false;
        }
        return true;
    }
    if (auto aa = dynamic_cast<const ObjectArray*>(a)) {
        auto ab = dynamic_cast<const ObjectArray*>(b);
        if (!ab || aa->count() != ab->count()) return false;
        for (std::size_t i = 0; i < aa->count(); ++i)
            if (!Same(aa->objectAtIndex(i), ab->objectAtIndex(i))) return false;
        return true;
    }
    if (auto na = dynamic_cast<const NumberObject*>(a)) {
        auto nb = dynamic_cast<const NumberObject*>(b);
        // Both readings must agree: the double catches a lost fraction, the int a changed integer
        // conversion.
        return nb && na->getDoubleValue() == nb->getDoubleValue() && na->getIntValue() == nb->getIntValue();
    }
    if (auto ba = dynamic_cast<const BoolObject*>(a)) {
        auto bb = dynamic_cast<const BoolObject*>(b);
        return bb && ba->getValue() == bb->getValue();
    }
    if (auto sa = dynamic_cast<const StringObject*>(a)) {
        auto sb = dynamic_cast<const StringObject*>(b);
        return sb && sa->getString() == sb->getString();
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::SetUp();
    ObjectDict* d = Json::ParseDict(fuzzsupport::Text(data, size));
    // Text the parser refuses gives null and ends the test there; the promises below hold only for
    // accepted input.
    if (d) {
        // Each printer is checked against its own second output, since the formatted and compact
        // texts need not match each other.
        for (bool formatted : {true, false}) {
            std::string first = formatted ? Json::PrintDict(d) : Json::PrintDictCompact(d);
            ObjectDict* back = Json::ParseDict(first);
            // Check aborts on failure, so back is known to be non-null when it is printed again
            // below.
            fuzzsupport::Check(back != nullptr, "printed JSON parses");
            fuzzsupport::Check(Same(d, back), "values survive print and parse");
            std::string second = formatted ? Json::PrintDict(back) : Json::PrintDictCompact(back);
            fuzzsupport::Check(first == second, "second print equals the first");
        }
    }
    // Drains the pool only after the last use of d and back, which are held here as raw pointers.
    fuzzsupport::Reset();
    return 0;
}
