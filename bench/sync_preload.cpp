// Loaded into a process under test (LD_PRELOAD): counts its fsync and
// fdatasync calls in an 8-byte file named by EF_SYNC_COUNT_FILE, shared with
// the benchmark that started it, and passes each call on to the C library.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t>* Counter() {
    static std::atomic<std::uint64_t>* counter = []() -> std::atomic<std::uint64_t>* {
        const char* path = std::getenv("EF_SYNC_COUNT_FILE");
        if (!path) return nullptr;
        int fd = ::open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0) return nullptr;
        void* p = ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return p == MAP_FAILED ? nullptr : static_cast<std::atomic<std::uint64_t>*>(p);
    }();
    return counter;
}

void Count() {
    if (std::atomic<std::uint64_t>* c = Counter()) c->fetch_add(1);
}

}  // namespace

extern "C" {

int fsync(int fd) {
    using Fn = int (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    Count();
    return real ? real(fd) : 0;
}

int fdatasync(int fd) {
    using Fn = int (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fdatasync"));
    Count();
    return real ? real(fd) : 0;
}
}
