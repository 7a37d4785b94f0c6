// The desktop host's text table: one JSON object of key -> text.

#include <unistd.h>

#include <fstream>

#include "FuzzSupport.h"
#include "platform/core/Ref.h"
#include "platform/desktop/DesktopHost.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::SetUp();
    // Static, so the folder is made and listed for removal once, while the table file in it is
    // rewritten for each input.
    static const std::string base = fuzzsupport::ScratchDir("texts") + "/table";
    const std::string path = base + ".json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    DesktopHostOptions options;
    options.profileDir = base + "_profile";
    {
        // A new host for each input, so texts from an earlier table cannot upset the zero count
        // expected after a refusal.
        DesktopHost host(options);
        if (!host.loadTextTable(path))
            fuzzsupport::Check(host.textCount() == 0, "a refused table adds no text");
    }
    // Runs after the host's block has ended, so objects its destructor leaves in the pool are
    // released as well.
    AutoreleasePool::instance().drain();
    fuzzsupport::Reset();
    return 0;
}
