#pragma once
// Resource lookup and the writable folder.
//
// Resource roots are folders on disk (the build's resource folder, the source
// assets folder). Search paths are relative folders tried in order under each
// root ("hd", then "data"); the empty search path is always tried last.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils& instance();

    void setResourceRoots(const std::vector<std::string>& roots);
    const std::vector<std::string>& resourceRoots() const { return roots_; }
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Absolute (or root-relative) paths are returned as they are when the file
    // exists. Otherwise the first root/searchPath/name that exists, or the
    // empty text.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    std::optional<std::string> readFile(const std::string& name) const;
    // The whole file at path as it stands (no lookup), nullopt when it cannot
    // be opened. Safe on any thread.
    static std::optional<std::string> readPath(const std::string& path);
    // Whole file as text, empty when missing.
    std::string getStringFromFile(const std::string& name) const;

    // Folder for the settings store, screenshots and the like; ends with '/'.
    // Created on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Writes a file atomically (temporary file, fsync, rename). A symbolic
    // link at the path is replaced, never written through.
    static bool writeFileAtomic(const std::string& path, const std::string& data);
    // Opens a file to append to (made when missing; emptied with truncate),
    // never through a symbolic link in its place: -1 when it cannot be.
    static int openForAppend(const std::string& path, bool truncate = false);
    // Appends text to a file as openForAppend opens it; when the file would
    // pass rotateBytes with it (0: never), it is first renamed to PATH.1
    // (replacing an older one) and a new one is started. False when the text
    // could not be written.
    static bool appendRotating(const std::string& path, const std::string& text, std::size_t rotateBytes);

  private:
    std::vector<std::string> roots_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
};

}  // namespace engine
