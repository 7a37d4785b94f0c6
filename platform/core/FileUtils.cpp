/*
 * Finds resources by name and reads and writes files. Lookups by name go through
 * fullPathForFilename, so isFileExist, readFile and getStringFromFile agree on which file wins,
 * while readPath and the writers take a path as it is. Whole files are replaced through a
 * temporary file and a rename; running text is appended in place. Roots, search paths and the
 * writable folder are plain state of the object, without a lock.
 */
#include "platform/core/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace engine {

FileUtils& FileUtils::instance() {
    static FileUtils f;
    return f;
}

void FileUtils::setResourceRoots(const std::vector<std::string>& roots) {
    roots_ = roots;
}
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
}
void FileUtils::addSearchPath(const std::string& path) {
    searchPaths_.push_back(path);
}

static bool IsRegularFile(const std::string& p) {
    std::error_code ec;
    // The error_code form makes a file system error count as "no file" instead of throwing.
    return !p.empty() && fs::is_regular_file(p, ec);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    // Absolute names skip the roots and search paths altogether.
    if (name[0] == '/') return IsRegularFile(name) ? name : "";
    std::vector<std::string> paths = searchPaths_;
    // The empty entry goes last, so a file directly under a root is found only when no search path
    // has one.
    paths.push_back("");
    std::vector<std::string> roots = roots_;
    if (roots.empty()) roots.push_back(".");
    // A search path outranks a root: with path "hd" and roots "a" and "b" the order is a/hd/x,
    // b/hd/x, a/x, b/x.
    for (const auto& sp : paths) {
        for (const auto& root : roots) {
            fs::path p = fs::path(root);
            if (!sp.empty()) p /= sp;
            p /= name;
            if (IsRegularFile(p.string())) return p.string();
        }
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::optional<std::string> FileUtils::readFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readPath(path);
}

std::optional<std::string> FileUtils::readPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file sets the fail bit on ss here, yet str() still gives "", so empty and
    // unreadable files stay distinct for the caller.
    ss << in.rdbuf();
    return ss.str();
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    // A missing file and an empty one look the same here; readFile tells them apart.
    return readFile(name).value_or("");
}

std::string FileUtils::getWritablePath() const {
    std::string w = writable_;
    if (w.empty()) {
        const char* home = std::getenv("HOME");
        w = std::string(home && *home ? home : ".") + "/.local/share/emberfall/";
    }
    if (w.back() != '/') w += '/';
    std::error_code ec;
    // A failure is not reported: the path is returned anyway, and a later write into it fails
    // instead.
    fs::create_directories(w, ec);
    return w;
}

void FileUtils::setWritablePath(const std::string& path) {
    writable_ = path;
}

bool FileUtils::writeFileAtomic(const std::string& path, const std::string& data) {
    // The temporary file lies beside the target, so the rename stays within one file system and
    // swaps the content in one step.
    std::string tmp = path + ".tmp";
    // Made afresh, never through what is at that name already: a symlink or
    // a file planted there (or left by a killed run) is removed first, and a
    // race that plants one again makes the write fail.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(tmp.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0) fd = ::open(tmp.c_str(), flags, 0644);
    if (fd < 0) return false;
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        // write may take just a part: if 4096 of 10000 bytes went out, the next round sends the
        // remaining 5904.
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Runs after the data has been flushed, so the final name does not come to point at content
    // that is not yet on disk. Until this succeeds the old file is untouched.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

int FileUtils::openForAppend(const std::string& path, bool truncate) {
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return -1;
    struct stat st;
    // Checks the open descriptor and not the path, so the file tested is the very one that will be
    // written. Directories and devices are refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool FileUtils::appendRotating(const std::string& path, const std::string& text, std::size_t rotateBytes) {
    int fd = openForAppend(path);
    if (fd < 0) return false;
    struct stat st;
    // With a limit of 100, a 90-byte file and 20 new bytes rotate, while 80 and 20 do not. An
    // empty file never rotates, so a text longer than the limit is still written. A limit of 0
    // turns rotation off.
    if (rotateBytes > 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<std::size_t>(st.st_size) + text.size() > rotateBytes) {
        ::close(fd);
        // The rename replaces an earlier ".1", so one old file is kept. If it fails, the text is
        // not written.
        if (std::rename(path.c_str(), (path + ".1").c_str()) != 0) return false;
        fd = openForAppend(path, true);
        if (fd < 0) return false;
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    // False can also mean that the first part of the text was appended; it is not taken back.
    return left == 0;
}

}  // namespace engine
