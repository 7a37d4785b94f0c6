// The desktop host's state file (host.json): loaded by a new host, written
// back, loaded again.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/core/Ref.h"
#include "platform/desktop/DesktopHost.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::SetUp();
    static const std::string dir = fuzzsupport::ScratchDir("host");
    {
        std::ofstream out(dir + "/host.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    DesktopHostOptions options;
    options.profileDir = dir;
    for (int round = 0; round < 2; ++round) {
        DesktopHost host(options);
        host.update(1.0);
        host.save();
        AutoreleasePool::instance().drain();
    }
    // The copies of damaged input kept aside: one input's worth at a time.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind("host.json.bad", 0) == 0)
            std::filesystem::remove(e.path(), ec);
    fuzzsupport::Reset();
    return 0;
}
