// The cloud restore: the downloaded blob is checked, then every record is
// replaced, or nothing in the store changes at all.

#include <map>

#include "FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "services/SocialManager.h"

using namespace engine;

namespace {

// Copies the whole store into a sorted map, so comparing two snapshots does not depend on the
// order in which the store lists its keys.
std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> out;
    auto& store = SettingsStore::instance();
    for (const std::string& key : store.allKeys()) out[key] = store.getStringForKey(key);
    return out;
}

bool Logged(const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    for (const std::string& l : LogCapture::instance().lines())
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::GameSetUp();
    fuzzsupport::LoadManagers();
    // Taken after the managers have loaded, so anything they write while loading is not mistaken
    // for a change by the restore.
    const auto before = Snapshot();
    // Leaves only lines from the restore itself for Logged to find.
    LogCapture::instance().clear();
    fuzzsupport::HostAnswer("LoadDataSuccess", fuzzsupport::Text(data, size));
    SocialManager::CreateInstance()->LoadDataSuccess();
    if (Logged("CLOUD_SAVE not restored"))
        fuzzsupport::Check(Snapshot() == before, "a refused copy changes nothing");
    fuzzsupport::Reset();
    return 0;
}
