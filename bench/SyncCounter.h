#pragma once
// Counts the disk syncs a benchmark process makes: fsync and fdatasync are
// taken over here (the executable's own definitions come first for every
// library, SQLite included) and passed on to the C library. Include in one
// source file of a benchmark only.
//
// syncs::Total() counts every sync of the process, syncs::OnThisThread()
// those made on the thread that asks (the frame thread).

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

namespace syncs {

inline std::atomic<std::uint64_t> g_total{0};
inline thread_local std::uint64_t t_here = 0;

inline std::uint64_t Total() {
    return g_total.load();
}
inline std::uint64_t OnThisThread() {
    return t_here;
}

inline void Count() {
    ++g_total;
    ++t_here;
}

}  // namespace syncs

extern "C" {

int fsync(int fd) {
    using Fn = int (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    syncs::Count();
    return real ? real(fd) : 0;
}

int fdatasync(int fd) {
    using Fn = int (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fdatasync"));
    syncs::Count();
    return real ? real(fd) : 0;
}
}
