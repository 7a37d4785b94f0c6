/*
 * Starts the runner's own program as a child on one profile, kills it after a random delay and
 * inspects what the settings store then holds, round after round. RunKillLoop reads the child's
 * standard output through a pipe and hands whole lines to ParseMark, which keeps the newest
 * completed save-all in a Mark. Once the child is dead and reaped, CheckProfile opens the store in
 * this process and compares its records with that Mark. The Mark and the clock carry over between
 * rounds, so a round without a save is still judged by an earlier one.
 */
#include "app/KillLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/Monkey.h"
#include "app/Runner.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"
#include "state/Constants.h"

namespace fs = std::filesystem;

namespace runner {
namespace {

// The clock of the first child when no time is given; later rounds move on from the stamps they
// find.
constexpr std::int64_t kDefaultTime = 1767225600;  // 2026-01-01 00:00 UTC

// digests and stamps run parallel, in the order of DATA_KEYS_LAUNCH_ORDER. While seen is false no
// save-all has been reported, and CheckProfile accepts records that are not stored.
struct Mark {
    bool seen = false;
    std::int64_t time = 0;
    std::vector<std::uint64_t> digests;
    std::vector<std::int64_t> stamps;
};

// A completed save-all's mark; false for any other line. *torn says why a
// mark's save-all is not one save: its records carry different stamps.
bool ParseMark(const std::string& line, Mark& m, std::string* torn) {
    // A line such as "monkey-save 1000 00000000000000af:1000 ..." gives time 1000, then for each
    // record the digest 0xaf and the stamp 1000. SaveMark in the monkey writes this format, so the
    // two must change together.
    std::istringstream in(line);
    std::string word;
    // Filled apart from m, so a line that is turned down leaves the previous mark as it was.
    Mark out;
    if (!(in >> word) || word != "monkey-save" || !(in >> out.time)) return false;
    for (std::string d; in >> d;) {
        std::size_t colon = d.find(':');
        if (colon == std::string::npos) return false;
        out.digests.push_back(std::stoull(d.substr(0, colon), nullptr, 16));
        out.stamps.push_back(std::stoll(d.substr(colon + 1)));
    }
    // CheckProfile indexes digests by a record's place in the key list, so the counts must agree.
    if (out.digests.size() != std::size(DATA_KEYS_LAUNCH_ORDER)) return false;
    // The first mismatch is kept and later ones do not overwrite it. The mark is still accepted;
    // the caller looks at torn before it looks at the profile.
    for (std::size_t i = 0; i < out.stamps.size(); ++i)
        if (out.stamps[i] != out.time && torn->empty())
            *torn = std::string("the save-all of ") + std::to_string(out.time) + " left record " +
                    DATA_KEYS_LAUNCH_ORDER[i] + " stamped " + std::to_string(out.stamps[i]);
    out.seen = true;
    m = out;
    return true;
}

// A file that cannot be opened gives an empty text, so a failure report still prints.
std::string Tail(const std::string& path, std::size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return s.size() > bytes ? s.substr(s.size() - bytes) : s;
}

// True when a file name starts with the prefix. A folder that cannot be read counts as having no
// such copy.
bool HasAsideCopy(const std::string& profile) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(profile, ec))
        if (e.path().filename().string().rfind("settings.db.corrupt-", 0) == 0) return true;
    return false;
}

// Checks the profile after a kill; "" when it holds, else what is wrong.
// *latest is the newest record stamp.
std::string CheckProfile(const std::string& profile, const Mark& mark, std::int64_t* latest) {
    // Looked for again after the opening below, as a copy may also appear while the store is being
    // opened.
    if (HasAsideCopy(profile)) return "the settings store was moved aside as unreadable";
    engine::SettingsStore store;
    if (!store.open((fs::path(profile) / "settings.db").string()) || HasAsideCopy(profile))
        return "the settings store does not open";
    // The first problem ends the walk. With a mark at 1000, a record whose digest differs passes
    // when stamped 1000 or 1005, and is reported as lost when stamped 995.
    std::string problem;
    std::size_t i = 0;
    for (const char* key : DATA_KEYS_LAUNCH_ORDER) {
        StoredRecord r = ReadStoredRecord(store, key);
        std::size_t k = i++;
        if (!r.stored) {
            // Before the first launch finished, a record may not be stored yet.
            if (mark.seen) problem = std::string("record ") + key + " is gone";
        } else if (!r.dict) {
            problem = std::string("record ") + key + " does not decode to a JSON object";
        } else {
            *latest = std::max(*latest, static_cast<std::int64_t>(r.stamp));
            // Stamps are whole seconds: a later save in the same second as the
            // last reported one (its report cut off by the kill) counts as newer.
            if (mark.seen && r.digest != mark.digests[k] && r.stamp < static_cast<double>(mark.time))
                problem = std::string("record ") + key + " lost the save of " + std::to_string(mark.time) +
                          " (it is stamped " + std::to_string(static_cast<std::int64_t>(r.stamp)) + ")";
        }
        if (!problem.empty()) break;
    }
    // The store must be closed before the next child starts on the same profile. No frame loop
    // runs in this process, so the pool is drained here by hand.
    store.close();
    engine::AutoreleasePool::instance().drain();
    return problem;
}

}  // namespace

// Gives 2 when the loop cannot be set up (no program path, pipe or process) and 1 when a child
// ends by itself or a profile does not hold.
int RunKillLoop(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        err << "kill loop: cannot find the runner program\n";
        return 2;
    }
    // With a profile at /tmp/a/p the log goes to /tmp/a/kill-loop/child.log, outside the profile,
    // so the loop's own file never mixes with what is checked.
    const bool scratch = options.profileDir.empty();
    const fs::path work = scratch ? fs::temp_directory_path() / ("ef-kill-loop-" + std::to_string(::getpid()))
                                  : fs::path(options.profileDir).parent_path() / "kill-loop";
    const std::string profile = scratch ? (work / "profile").string() : options.profileDir;
    fs::create_directories(profile, ec);
    fs::create_directories(work, ec);
    const std::string log = (work / "child.log").string();

    const std::uint64_t seed = options.seed ? *options.seed : 1;
    std::mt19937_64 rng(seed);
    std::int64_t clock = options.time ? *options.time : kDefaultTime;
    Mark mark;
    long saved = 0;
    std::string torn;
    out << "kill loop: " << options.killLoop << " kills, seed " << seed << ", profile " << profile << "\n";

    for (long kill = 1; kill <= options.killLoop; ++kill) {
        // Seed 3 and kill 7 give the child seed 3007, which a failure prints so that one round can
        // be looked at alone. The delay that follows lies between 50 and 2549 ms.
        const std::uint64_t childSeed = seed * 1000 + static_cast<std::uint64_t>(kill);
        // Real time from the start to the kill: most often during play, often
        // right in the launch.
        const int delayMs = static_cast<int>(50 + rng() % 2500);
        // A million steps are meant to outlast any delay, so a child that reaches its end counts
        // as a failure below.
        std::vector<std::string> args = {exe.string(),
                                         "--headless",
                                         "--quiet",
                                         "--profile",
                                         profile,
                                         "--seed",
                                         std::to_string(childSeed),
                                         "--time",
                                         std::to_string(clock),
                                         "--monkey",
                                         "1000000",
                                         "--save-marks"};
        for (const auto& a : options.assetRoots) {
            args.push_back("--assets");
            args.push_back(a);
        }
        int fds[2];
        if (pipe(fds) != 0) {
            err << "kill loop: no pipe\n";
            return 2;
        }
        pid_t pid = fork();
        if (pid < 0) {
            err << "kill loop: cannot start the runner\n";
            return 2;
        }
        if (pid == 0) {
            // Marks go into the pipe and error output into the log, which is emptied for each
            // child, so it holds the latest one's words. The two original pipe ends are closed,
            // leaving standard output as the child's write end.
            dup2(fds[1], STDOUT_FILENO);
            int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (logFd >= 0) dup2(logFd, STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached when execv fails. _exit leaves the output buffers inherited from the parent
            // unflushed, so nothing is printed twice; the parent then sees status 127 as a child
            // that ended by itself.
            _exit(127);
        }
        // With this copy of the write end open, reading would never meet the end of the pipe after
        // the child's death.
        close(fds[1]);

        // Read the marks until the moment of the kill.
        std::string pending;
        bool ended = false;
        bool savedThisRun = false;  // a save-all completed since the last kill
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
        // Takes whole lines and leaves a partial one: "monkey-sa" waits in pending until the rest
        // of its line arrives.
        auto takeLines = [&](bool atEnd) {
            std::size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                if (ParseMark(pending.substr(0, nl), mark, &torn)) savedThisRun = true;
                pending.erase(0, nl + 1);
            }
            if (atEnd) pending.clear();  // a line cut by the kill was never a completed save
        };
        // True means go on, also when the time ran out with nothing to read; false means the pipe
        // has ended or failed.
        auto readSome = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) == 0) return true;
            char buf[4096];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) return false;
            pending.append(buf, static_cast<std::size_t>(n));
            takeLines(false);
            return true;
        };
        // The wait shrinks with the time left, so frequent output does not push back the moment of
        // the kill.
        while (!ended) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            ended = !readSome(static_cast<int>(left.count()));
        }
        ::kill(pid, SIGKILL);
        // waitpid returns once the child is gone, so nothing writes to the profile while it is
        // being checked.
        int status = 0;
        waitpid(pid, &status, 0);
        // What the runner wrote before it died is still in the pipe.
        for (int i = 0; i < 10000 && readSome(100);) ++i;
        takeLines(true);
        close(fds[0]);
        // Death by any other signal, or an exit however tidy, fails the loop: the child should
        // have been running until the kill.
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            err << "kill loop: kill " << kill << ": the runner ended by itself (status " << status
                << ") before " << delayMs << " ms; seed " << childSeed << "; its log:\n"
                << Tail(log, 6000) << "\n";
            return 1;
        }

        // Starting from the current clock keeps time from going back when no record is stored.
        // With clock 1000, newest record 1040 and mark 1030, the next child starts at 1041.
        std::int64_t latest = clock;
        std::string problem = torn.empty() ? CheckProfile(profile, mark, &latest) : torn;
        if (!problem.empty()) {
            err << "kill loop: kill " << kill << " after " << delayMs << " ms (monkey seed " << childSeed
                << "): " << problem << "\n";
            return 1;
        }
        if (savedThisRun) ++saved;
        // The next run's clock starts after every stamp, so stamps only grow.
        clock = std::max(latest, mark.time) + 1;
        out << "kill " << kill << " after " << delayMs << " ms: "
            << (savedThisRun ? "last completed save at " + std::to_string(mark.time)
                : mark.seen  ? "no save since the last kill (the last at " + std::to_string(mark.time) + ")"
                             : std::string("no save yet"))
            << "; the profile holds\n";
        out.flush();
    }
    out << "kill loop: " << options.killLoop << " kills held (" << saved
        << " with a save-all completed since the kill before)\n";
    // Failures return earlier, so a scratch folder stays behind for a look after one.
    if (scratch) fs::remove_all(work, ec);
    return 0;
}

}  // namespace runner
