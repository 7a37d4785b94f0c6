// The level-table loader ("data/level.xml" format) over arbitrary text.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/core/FileUtils.h"
#include "state/records/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::SetUp();
    // A scratch resource root ahead of the build's, holding data/fuzzlevel.xml.
    static const std::string root = fuzzsupport::ScratchDir("level");
    static const std::string path = root + "/data/fuzzlevel.xml";
    // The root list lives in a singleton, so without this guard each input would insert the
    // scratch root once more.
    static bool rooted = false;
    if (!rooted) {
        rooted = true;
        std::filesystem::create_directories(root + "/data");
        auto roots = engine::FileUtils::instance().resourceRoots();
        // Put at the front so that the scratch folder comes before the build's resources in the
        // list, which is otherwise kept as it was.
        roots.insert(roots.begin(), root);
        engine::FileUtils::instance().setResourceRoots(roots);
    }
    {
        // Truncation removes the tail of a longer earlier input, and the block closes the stream
        // so the bytes are on file before the loader opens it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::ObjectArray* list = LevelData::LoadDataFromXML("fuzzlevel");
    // Holds for damaged and empty input too: failure may give an empty list, but not null.
    fuzzsupport::Check(list != nullptr, "the loader always gives a list");
    fuzzsupport::Reset();
    return 0;
}
