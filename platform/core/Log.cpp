/*
 * Formats log lines and keeps them in memory behind one mutex, copying them to stderr and to a
 * rotating file when those are on. A line goes from Log to add, which cuts it if too long, stores
 * it, passes it on and then trims the oldest lines. A message box is put in its own list first,
 * then logged, then handed to the presenter if one is set.
 */
#include "platform/core/Log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "platform/core/FileUtils.h"

namespace engine {
namespace {

// Never through a symbolic link planted at the log's name.
std::FILE* OpenAppend(const std::string& path, bool truncate) {
    int fd = FileUtils::openForAppend(path, truncate);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "a");
    // fdopen takes over the descriptor only when it succeeds, so a failure has to close it here or
    // it leaks.
    if (!f) ::close(fd);
    return f;
}

}  // namespace

void Log(const char* format, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof buf) {
        line.assign(buf, static_cast<size_t>(n));
    } else {
        // The first pass used up ap, so it is started again below. With n = 5000 the line is sized
        // to 5001, the last byte for the NUL that vsnprintf writes, then trimmed to 5000.
        line.resize(static_cast<size_t>(n) + 1);
        va_start(ap, format);
        std::vsnprintf(line.data(), line.size(), format, ap);
        va_end(ap);
        line.resize(static_cast<size_t>(n));
    }
    LogCapture::instance().add(std::move(line));
}

LogCapture& LogCapture::instance() {
    static LogCapture capture;
    return capture;
}

std::size_t LogCapture::bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
    bytes_ = 0;
}

void LogCapture::setEcho(bool echo) {
    std::lock_guard<std::mutex> lock(mutex_);
    echo_ = echo;
}

bool LogCapture::echo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return echo_;
}

void LogCapture::add(const std::string& line) {
    add(std::string(line));
}

void LogCapture::add(std::string&& line) {
    if (line.size() > kMaxLineBytes) {
        // Taken before the cut, so the note gives the full length: 20000 bytes become the first
        // 16384 plus a 17-byte note, and bytes_ counts 16401.
        const std::size_t size = line.size();
        line.resize(kMaxLineBytes);
        line += "... (" + std::to_string(size) + " bytes)";
    }
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_ += line.size();
    // The move empties line, so the steps after it read lines_.back().
    lines_.push_back(std::move(line));
    if (echo_) std::fprintf(stderr, "%s\n", lines_.back().c_str());
    if (file_) writeFile(lines_.back());
    if (bytes_ > kMaxBytes) {
        // Drop the older lines until half the cap is left.
        std::size_t drop = 0, dropped = 0;
        while (drop < lines_.size() && bytes_ - dropped > kMaxBytes / 2) dropped += lines_[drop++].size();
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
        bytes_ -= dropped;
    }
}

bool LogCapture::setFile(const std::string& path, std::size_t rotateBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The old file is closed first, so if the new one fails to open, file_ stays null and file
    // output is off.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    filePath_ = path;
    rotateBytes_ = rotateBytes;
    fileBytes_ = 0;
    if (path.empty()) return true;
    file_ = OpenAppend(path, false);
    if (!file_) return false;
    struct stat st;
    // Text already in the file counts toward rotateBytes.
    fileBytes_ =
        ::fstat(::fileno(file_), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    return true;
}

// Runs with mutex_ held by add, so it must not call Log, which would lock it again. With
// rotateBytes 1000 and 990 bytes in the file, a 9-byte line and its newline still fit; a 10-byte
// line rotates first. An empty file takes a line of whatever length, and rotateBytes 0 turns
// rotation off.
void LogCapture::writeFile(const std::string& line) {
    if (rotateBytes_ > 0 && fileBytes_ > 0 && fileBytes_ + line.size() + 1 > rotateBytes_) {
        std::fclose(file_);
        std::rename(filePath_.c_str(), (filePath_ + ".1").c_str());
        file_ = OpenAppend(filePath_, true);
        fileBytes_ = 0;
        if (!file_) return;
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    fileBytes_ += line.size() + 1;
}

bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

std::vector<MessageBoxRecord>& MessageBoxLog() {
    static std::vector<MessageBoxRecord> log;
    return log;
}

namespace {
MessageBoxPresenter& Presenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}
}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    Presenter() = std::move(presenter);
}

void MessageBox(const std::string& text, const std::string& title) {
    MessageBoxLog().push_back({text, title});
    Log("[%s] %s", title.c_str(), text.c_str());
    // A copy: the presenter may be replaced while its box is up.
    if (MessageBoxPresenter show = Presenter()) show(text, title);
}

}  // namespace engine
