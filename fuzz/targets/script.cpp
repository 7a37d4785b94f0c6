// The runner's script parser, and the wall clock moved as the script's clock
// commands move it.

#include "app/Script.h"

#include "FuzzSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/Saturate.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::SetUp();
    runner::ParsedScript s = runner::ParseScript(fuzzsupport::Text(data, size));
    WallClock::set(1700000000);
    for (const runner::ScriptCommand& c : s.commands) {
        fuzzsupport::Check(c.line > 0, "commands carry their line");
        if (c.cmd == runner::Cmd::ClockAdvance) WallClock::advance(SaturatingInt64(c.number));
        if (c.cmd == runner::Cmd::ClockSet) WallClock::set(SaturatingInt64(c.number));
    }
    WallClock::advance(WallClock::now() > 0 ? 1 : -1);
    fuzzsupport::Reset();
    return 0;
}
