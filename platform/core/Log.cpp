#include "platform/core/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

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
        line.resize(static_cast<size_t>(n) + 1);
        va_start(ap, format);
        std::vsnprintf(line.data(), line.size(), format, ap);
        va_end(ap);
        line.resize(static_cast<size_t>(n));
    }
    LogCapture::instance().add(line);
}

LogCapture& LogCapture::instance() {
    static LogCapture capture;
    return capture;
}

void LogCapture::add(const std::string& line) {
    lines_.push_back(line);
    if (lines_.size() > 100000) lines_.erase(lines_.begin(), lines_.begin() + 50000);
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
}

bool LogCapture::contains(const std::string& fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

std::vector<MessageBoxRecord>& MessageBoxLog() {
    static std::vector<MessageBoxRecord> log;
    return log;
}

void MessageBox(const std::string& text, const std::string& title) {
    MessageBoxLog().push_back({text, title});
    Log("[%s] %s", title.c_str(), text.c_str());
}

}  // namespace engine
