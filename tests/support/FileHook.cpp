/*
 * Puts a wrapper in front of SQLite's default file layer, so that a callback runs before each
 * write and sync. The constructor registers a copy of the default layer whose open function is
 * replaced; files opened through it carry a method table that forwards each call to the real
 * handle, with Write and Sync calling the hook first. The saved layer, the copy and the hook are
 * globals shared by the functions here, so a second instance would overwrite the first one's
 * state.
 */
#include "support/FileHook.h"

#include <sqlite3.h>

#include <utility>

namespace testsupport {
namespace {

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs{};
FileHook::Hook g_hook;

// SQLite sees only a sqlite3_file pointer, so base must stay the first member for the cast in
// Real() to hold.
struct File {
    sqlite3_file base;
    sqlite3_file* real;  // right after this struct, g_base->szOsFile bytes
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int Close(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return Real(f)->pMethods->xRead(Real(f), buf, n, at);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    // Runs before the bytes reach the real file, so the hook sees the file as it was before this
    // write.
    if (g_hook) g_hook(FileHook::Op::Write);
    return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    if (g_hook) g_hook(FileHook::Op::Sync);
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), at, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), at, p);
}

// Version 3 tells SQLite that the shared-memory and memory-mapping entries exist, so they are
// forwarded too. The order is fixed by sqlite3_io_methods.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->base.pMethods = nullptr;
    const int rc = g_base->xOpen(g_base, name, file->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Following the real
    // handle's pMethods instead of rc keeps the two in step.
    if (file->real->pMethods) file->base.pMethods = &kMethods;
    return rc;
}

}  // namespace

FileHook::FileHook(Hook hook) {
    g_hook = std::move(hook);
    g_base = sqlite3_vfs_find(nullptr);
    // The copy keeps pAppData and the functions for deleting, access checks and paths, so those go
    // straight to the default layer's code.
    g_vfs = *g_base;
    g_vfs.zName = "ef-file-hook";
    // SQLite allocates szOsFile bytes per file, which must hold both handles: with 8-byte
    // pointers, 16 for File plus the real layer's own size.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_base->szOsFile;
    g_vfs.xOpen = Open;
    sqlite3_vfs_register(&g_vfs, 1);
}

FileHook::~FileHook() {
    sqlite3_vfs_unregister(&g_vfs);
    // Registering a layer that is already known just makes it the default again.
    sqlite3_vfs_register(g_base, 1);
    g_hook = nullptr;
}

}  // namespace testsupport
