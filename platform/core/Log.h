#pragma once
// The engine's debug log and modal message box. Both keep what they were given
// so tests can read it; the log also goes to stderr unless muted, and to a
// file when one is set.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// printf-style debug log line. Only our own literal formats go here: never a
// text that came from outside (use Log("%s", text)).
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log kept in memory is capped by bytes: past kMaxBytes the older half
// is dropped. A line longer than kMaxLineBytes is cut there (its length
// noted), in memory and on stderr alike. Any thread may log (the host's
// state writer, the image loaders): every member takes the one lock.
class LogCapture {
  public:
    static constexpr std::size_t kMaxBytes = 1u << 20;
    static constexpr std::size_t kMaxLineBytes = 16u << 10;

    static LogCapture& instance();
    // Bytes of the lines kept.
    std::size_t bytes() const;
    // A copy: another thread may add while the caller reads.
    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    void clear();
    // Stop echoing to stderr (tests, headless runs with --quiet).
    void setEcho(bool echo);
    bool echo() const;
    // Also append every line to this file; once it would pass rotateBytes it
    // is renamed to PATH.1 (replacing the older one) and a new one started.
    // False when it cannot be opened. An empty path closes the file.
    bool setFile(const std::string& path, std::size_t rotateBytes);
    void add(const std::string& line);
    void add(std::string&& line);

  private:
    void writeFile(const std::string& line);
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::size_t bytes_ = 0;
    bool echo_ = true;
    std::FILE* file_ = nullptr;
    std::string filePath_;
    std::size_t fileBytes_ = 0, rotateBytes_ = 0;
};

struct MessageBoxRecord {
    std::string text;
    std::string title;
};

// Modal message box: recorded and logged, then shown by the presenter when
// one is set (a window: it returns when the player closed the box); without
// one (headless) it never blocks.
void MessageBox(const std::string& text, const std::string& title);
std::vector<MessageBoxRecord>& MessageBoxLog();
using MessageBoxPresenter = std::function<void(const std::string& text, const std::string& title)>;
// Empty: boxes are only recorded.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

}  // namespace engine
