#pragma once
// Shared test fakes for the game's host and save store.
//
// FakeHost      a RecordingHost on the game's host class with a reversible
//               save-text encoding ("Encode_data"/"Decode_data"), which can
//               be broken on purpose. install() makes it the bridge's backend;
//               the destructor removes it again.
// StoreFixture  gtest fixture: a fresh in-memory settings store, an installed
//               FakeHost, a fixed wall clock (kNow), empty log and message-box
//               records (log echo off), a drained autorelease pool, and the
//               file search setup restored afterwards. Helpers read and write
//               stored entries through the fake encoding.
// TempDir       a scratch folder removed with its contents at the end.
//
// Anything a test scripts on host() with setAnswer() wins over the encoding
// methods of the same name.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/HostBridge.h"
#include "platform/core/Log.h"
#include "platform/core/Values.h"

namespace testsupport {

class FakeHost : public engine::RecordingHost {
  public:
    FakeHost();
    ~FakeHost() override;

    void install();
    void uninstall();

    // The reversible encoding: a prefix and the bytes in hex.
    static std::string Encode(const std::string& text);
    // The decoded text; "" for text that is not an encoding.
    static std::string Decode(const std::string& text);

    // A broken method answers the empty text.
    void setEncodeBroken(bool broken) { encodeBroken_ = broken; }
    void setDecodeBroken(bool broken) { decodeBroken_ = broken; }

  private:
    bool installed_ = false;
    bool encodeBroken_ = false;
    bool decodeBroken_ = false;
};

class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    // Writes a file under the folder (sub-folders created); returns its path.
    std::string write(const std::string& relative, const std::string& content) const;

  private:
    std::string path_;
};

class StoreFixture : public ::testing::Test {
  public:
    static constexpr std::int64_t kNow = 1700000000;

  protected:
    void SetUp() override;
    void TearDown() override;

    FakeHost& host() { return host_; }

    // Raw stored value, "" when absent.
    static std::string Raw(const std::string& key);
    static bool Has(const std::string& key);
    // The stored value decoded with the fake encoding.
    static std::string StoredText(const std::string& key);
    // The stored JSON parsed; nullptr when absent or not a JSON object.
    static engine::ObjectDict* StoredDict(const std::string& key);
    // Stores text encoded as the game would.
    static void PutStoredText(const std::string& key, const std::string& text);
    static void PutRaw(const std::string& key, const std::string& raw);

    static std::vector<std::string> LogLines() { return engine::LogCapture::instance().lines(); }
    static bool LogHas(const std::string& fragment) {
        return engine::LogCapture::instance().contains(fragment);
    }
    static const std::vector<engine::MessageBoxRecord>& Boxes() { return engine::MessageBoxLog(); }

  private:
    FakeHost host_;
    std::vector<std::string> roots_;
    std::vector<std::string> searchPaths_;
};

}  // namespace testsupport
