#pragma once
// SQLite's default file layer wrapped, and made the default while an instance
// lives: every file write and sync first calls the hook, on the thread that
// makes it. Connections opened while it lives use it. One at a time.

#include <functional>

namespace testsupport {

class FileHook {
  public:
    enum class Op { Write, Sync };
    using Hook = std::function<void(Op)>;

    explicit FileHook(Hook hook);
    ~FileHook();
    FileHook(const FileHook&) = delete;
    FileHook& operator=(const FileHook&) = delete;
};

}  // namespace testsupport
