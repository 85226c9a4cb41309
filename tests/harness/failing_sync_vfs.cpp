/*
 * Wraps SQLite's default file system in one registered as the default. Its files forward every
 * call to the real file stored right behind them, except xSync. xSync returns SQLITE_IOERR_FSYNC
 * while an armed count lasts and the file's name ends with the armed text. Every file shares the
 * fault's state, guarded by a mutex. The constructor must run before connections open; the
 * destructor makes the real file system the default again and disarms the fault.
 */
#include "tests/harness/failing_sync_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

namespace testsupport {

namespace {

// State shared by every file: left counts down with each refusal, and failed only ever rises.
struct Fault {
    std::mutex mutex;
    QByteArray nameEnd;
    int left = 0;
    std::atomic<int> failed{0};
};

// A function-local static, built on first use.
Fault& fault() {
    static Fault f;
    return f;
}

// real is whichever file system was the default at construction; shim copies it and replaces only
// the fields the constructor sets.
sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;

// The real file lives right after ours; every call but a refused sync goes to it.
struct File {
    sqlite3_file base;
    QByteArray name;  // the fault may be armed after the file opened
};
// SQLite allots szOsFile bytes per file, and the constructor makes that our File plus the real
// one. One File past the start is where the real file lives.
sqlite3_file* inner(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
}
const sqlite3_io_methods* m(sqlite3_file* f) {
    return inner(f)->pMethods;
}

int xClose(sqlite3_file* f) {
    const int rc = m(f)->xClose(inner(f));
    // name was built by placement new in xOpen, so its destructor is called by hand after the real
    // close.
    reinterpret_cast<File*>(f)->name.~QByteArray();
    return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return m(f)->xRead(inner(f), b, n, o);
}
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return m(f)->xWrite(inner(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 n) {
    return m(f)->xTruncate(inner(f), n);
}
int xSync(sqlite3_file* f, int flags) {
    {
        Fault& x = fault();
        const std::lock_guard lock(x.mutex);
        // Both an armed count and a non-empty name end are needed. The name kept at open is used,
        // so a fault armed after the file opened still applies to it.
        if (x.left > 0 && !x.nameEnd.isEmpty() && reinterpret_cast<File*>(f)->name.endsWith(x.nameEnd)) {
            --x.left;
            ++x.failed;
            return SQLITE_IOERR_FSYNC;
        }
    }
    // Runs after the lock is released, so the real sync does not hold the fault's mutex.
    return m(f)->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* n) {
    return m(f)->xFileSize(inner(f), n);
}
int xLock(sqlite3_file* f, int l) {
    return m(f)->xLock(inner(f), l);
}
int xUnlock(sqlite3_file* f, int l) {
    return m(f)->xUnlock(inner(f), l);
}
int xCheckReservedLock(sqlite3_file* f, int* r) {
    return m(f)->xCheckReservedLock(inner(f), r);
}
int xFileControl(sqlite3_file* f, int op, void* a) {
    return m(f)->xFileControl(inner(f), op, a);
}
int xSectorSize(sqlite3_file* f) {
    return m(f)->xSectorSize(inner(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return m(f)->xDeviceCharacteristics(inner(f));
}
int xShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) {
    return m(f)->xShmMap(inner(f), i, s, e, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) {
    return m(f)->xShmLock(inner(f), o, n, fl);
}
void xShmBarrier(sqlite3_file* f) {
    m(f)->xShmBarrier(inner(f));
}
int xShmUnmap(sqlite3_file* f, int d) {
    return m(f)->xShmUnmap(inner(f), d);
}
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return m(f)->xFetch(inner(f), o, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return m(f)->xUnfetch(inner(f), o, p);
}

// Version 3 fills every slot through xFetch and xUnfetch, each forwarding to the real file's
// method.
const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // Left null until the real open succeeds, so SQLite does not call our xClose on a file that
    // failed to open.
    file->base.pMethods = nullptr;
    const int rc = real->xOpen(real, name, inner(f), flags, outFlags);
    // A failure, or a real open that set no methods, is passed back with our methods still null.
    if (rc != SQLITE_OK || !inner(f)->pMethods) return rc;
    // A null name is kept as empty, which no armed name end matches.
    new (&file->name) QByteArray(name ? name : "");
    file->base.pMethods = &kMethods;
    return SQLITE_OK;
}

}  // namespace

FailingSyncVfs::FailingSyncVfs() {
    real = sqlite3_vfs_find(nullptr);
    if (!real) throw std::runtime_error("no default file system");
    shim = *real;
    shim.zName = "failing-sync";
    // Room for our File followed by the real file system's own.
    shim.szOsFile = int(sizeof(File)) + real->szOsFile;
    shim.xOpen = xOpen;
    shim.pNext = nullptr;
    // Registered as the default, so connections opened without naming a file system use it.
    sqlite3_vfs_register(&shim, 1);
}

FailingSyncVfs::~FailingSyncVfs() {
    sqlite3_vfs_unregister(&shim);
    // Registering the real one again makes it the default once more.
    sqlite3_vfs_register(real, 1);
    // Disarms the fault; the failed count is kept.
    failSyncs({}, 0);
}

// Replaces any earlier arming; a count of 0 or an empty name disarms it.
void FailingSyncVfs::failSyncs(const QByteArray& nameEnd, int count) {
    Fault& x = fault();
    const std::lock_guard lock(x.mutex);
    x.nameEnd = nameEnd;
    x.left = count;
}

// Refusals since the first arming, across every instance, since failed is never reset.
int FailingSyncVfs::failed() const {
    return fault().failed.load();
}

}  // namespace testsupport
