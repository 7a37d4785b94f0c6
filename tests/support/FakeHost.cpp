/*
 * Stands in for the platform host in tests and gives them a clean store, clock and log. The fake
 * host registers an encoding and a decoding method, which the game reaches through the host bridge
 * once the host is installed. The store fixture installs it in SetUp and removes it in TearDown,
 * and its helpers read and plant entries with the same static codec. Those helpers don't go
 * through the bridge, so they work even when the host is uninstalled or set to fail.
 */
#include "support/FakeHost.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/core/Clock.h"
#include "platform/core/FileUtils.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Json.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"
#include "state/Constants.h"

namespace testsupport {
namespace {
using namespace engine::HostSig;
// Encode writes this prefix and Decode insists on it, so plain text such as "garbage" decodes to
// an empty string.
constexpr char kPrefix[] = "EFX1:";
}  // namespace

// The handlers capture this, so the object must stay where it was built while they can be called.
// A broken codec answers with an empty string, not with a missing answer.
FakeHost::FakeHost() : engine::RecordingHost(HOST_CLASS_PATH, HOST_GETTER_NAME) {
    registerMethod("Encode_data", kSigText1,
                   [this](const std::vector<std::string>& args) -> std::optional<std::string> {
                       if (encodeBroken_ || args.empty()) return std::string();
                       return Encode(args[0]);
                   });
    registerMethod("Decode_data", kSigText1,
                   [this](const std::vector<std::string>& args) -> std::optional<std::string> {
                       if (decodeBroken_ || args.empty()) return std::string();
                       return Decode(args[0]);
                   });
}

// Keeps the bridge from holding a pointer to a destroyed host.
FakeHost::~FakeHost() {
    uninstall();
}

void FakeHost::install() {
    engine::HostBridge::setBackend(this);
    installed_ = true;
}

void FakeHost::uninstall() {
    // Clears the bridge only when this host is still the current one, so a host that a test
    // installed later is left in place.
    if (installed_ && engine::HostBridge::backend() == this) engine::HostBridge::setBackend(nullptr);
    installed_ = false;
}

std::string FakeHost::Encode(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out = kPrefix;
    // The unsigned type matters: with a signed char, bytes from 0x80 up would give a negative
    // index. "A" is 0x41 and becomes "EFX1:41".
    for (unsigned char c : text) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::string FakeHost::Decode(const std::string& text) {
    const std::string prefix = kPrefix;
    // The prefix test comes first, since for a shorter text the size subtraction would wrap. The
    // even length makes text[i + 1] below valid; "EFX1:4" is refused.
    if (text.compare(0, prefix.size(), prefix) != 0 || (text.size() - prefix.size()) % 2 != 0) return "";
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = prefix.size(); i < text.size(); i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        // Only lowercase digits, as Encode writes them, are accepted. One bad digit discards the
        // whole text, and the empty result looks the same as an encoded empty string.
        if (hi < 0 || lo < 0) return "";
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running in parallel, the counter separates
    // directories within one program. A leftover from an earlier process with the same id is
    // removed next.
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("ef_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    path_ = p.string();
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& content) const {
    // The path must be relative: joining an absolute one would replace the temporary directory.
    std::filesystem::path p = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete when its
    // path is returned.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
}

void StoreFixture::SetUp() {
    engine::SettingsStore::instance().openInMemory();
    engine::LogCapture::instance().setEcho(false);
    engine::LogCapture::instance().clear();
    engine::MessageBoxLog().clear();
    engine::AutoreleasePool::instance().drain();
    engine::WallClock::set(kNow);
    // Saved before the test body can change them; TearDown puts both lists back, since FileUtils
    // is shared by all tests in the program.
    roots_ = engine::FileUtils::instance().resourceRoots();
    searchPaths_ = engine::FileUtils::instance().searchPaths();
    host_.install();
}

void StoreFixture::TearDown() {
    host_.uninstall();
    engine::HostBridge::setBackend(nullptr);  // also when a test installed a host of its own
    engine::AutoreleasePool::instance().drain();
    engine::FileUtils::instance().setResourceRoots(roots_);
    engine::FileUtils::instance().setSearchPaths(searchPaths_);
    engine::WallClock::useSystemClock();
    engine::MessageBoxLog().clear();
    engine::LogCapture::instance().clear();
}

std::string StoreFixture::Raw(const std::string& key) {
    return engine::SettingsStore::instance().getStringForKey(key);
}

bool StoreFixture::Has(const std::string& key) {
    return engine::SettingsStore::instance().hasKey(key);
}

std::string StoreFixture::StoredText(const std::string& key) {
    return FakeHost::Decode(Raw(key));
}

engine::ObjectDict* StoreFixture::StoredDict(const std::string& key) {
    return engine::Json::ParseDict(StoredText(key));
}

void StoreFixture::PutStoredText(const std::string& key, const std::string& text) {
    PutRaw(key, FakeHost::Encode(text));
}

// Stores the text without encoding it, which lets a test plant an entry that does not decode.
void StoreFixture::PutRaw(const std::string& key, const std::string& raw) {
    engine::SettingsStore::instance().setStringForKey(key, raw);
}

}  // namespace testsupport
