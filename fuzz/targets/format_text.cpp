// Commons::FormatText: host texts used as formats, with every kind of
// argument; never reads past its arguments, never crashes.

#include <cmath>
#include <cstring>

#include "FuzzSupport.h"
#include "state/Commons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::SetUp();
    // First byte picks the arguments; the rest is the format.
    if (size == 0) return 0;
    const unsigned pick = data[0];
    const std::string format = fuzzsupport::Text(data + 1, size - 1);
    std::vector<Commons::FormatArg> args;
    if (pick & 1) args.emplace_back(-2147483647 - 1);
    if (pick & 2) args.emplace_back(1e300);
    if (pick & 4) args.emplace_back(std::string("text %s %n"));
    if (pick & 8) args.emplace_back(42);
    if (pick & 16) args.emplace_back(std::nan(""));
    if (pick & 32) args.emplace_back(-HUGE_VAL);
    if (pick & 64) args.emplace_back(-1e300);
    Commons::FormatText(format, args);
    if (!args.empty()) Commons::FormatText(format, args.front());
    fuzzsupport::Reset();
    return 0;
}
