// Child processes for the tests and benchmarks that run real programs (the
// runner in a window, Xvfb, xdotool): start one with extra environment
// entries and its output in a file, wait for it with a time limit, stop it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace childproc {

// Starts argv[0] with this process's environment, the entries of env
// ("NAME=value") in place of those of the same name; stdout and stderr go
// to log. keepFd, when given, is the child's descriptor 3. -1 on failure.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& log, int keepFd = -1) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& mine : env)
            replaced = replaced || entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!replaced) envStore.push_back(entry);
    }
    for (const auto& e : env) envStore.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Forked by hand rather than spawned: the child is killed when this
    // process dies (a test stopped by its time limit leaves no game, display
    // or window manager behind, holding files or locks it inherited).
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return -1;
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
        if (dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
        if (keepFd >= 0 && keepFd != 3 && dup2(keepFd, 3) < 0) _exit(127);
        if (keepFd == 3) fcntl(3, F_SETFD, 0);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(out);
    return pid;
}

// Waits for the child up to the time limit: its exit status (128 when a
// signal ended it), -1 when it did not end.
inline int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Asks the child to end, and kills it when it has not within 3 s.
inline void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (WaitFor(pid, std::chrono::milliseconds(3000)) < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace childproc
