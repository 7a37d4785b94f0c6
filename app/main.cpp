// The desktop runner: emberfall [options]; see Runner.h and the README.

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "platform/desktop/DesktopWindow.h"

namespace {

// Writes to stderr and keeps a copy, so a start that fails can also tell the
// player in a box.
class KeepingBuf : public std::streambuf {
  public:
    explicit KeepingBuf(std::streambuf* out) : out_(out) {}
    const std::string& kept() const { return kept_; }

  protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        if (kept_.size() < kKeep) kept_ += static_cast<char>(c);
        return out_->sputc(static_cast<char>(c));
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (kept_.size() < kKeep) kept_.append(s, static_cast<std::size_t>(n));
        return out_->sputn(s, n);
    }
    int sync() override { return out_->pubsync(); }

  private:
    static constexpr std::size_t kKeep = 4096;
    std::streambuf* out_;
    std::string kept_;
};

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// A start from a desktop icon has no terminal: what went wrong is shown in a
// box too (when one can be shown).
int StartFailed(const std::string& said, bool headless) {
    if (!headless && HaveDisplay())
        engine::DesktopWindow::ShowError("Emberfall", "The game cannot start.\n\n" + said);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    runner::RunnerOptions options;
    std::string error;
    KeepingBuf keeping(std::cerr.rdbuf());
    std::ostream err(&keeping);
    if (!runner::ParseRunnerArgs(args, options, &error)) {
        err << "emberfall: " << error << "\n" << runner::RunnerUsage();
        err.flush();
        bool headless = false;
        for (const auto& a : args) headless = headless || a == "--headless";
        return StartFailed(keeping.kept(), headless);
    }
    if (options.help) {
        std::cout << runner::RunnerUsage();
        return 0;
    }
    int status = 0;
    {
        runner::Runner r(options, runner::GameAppHooks(), std::cout, err);
        status = r.run();
    }
    err.flush();
    if (status == 2) return StartFailed(keeping.kept(), options.headless);
    return status;
}
