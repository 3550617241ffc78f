/*
 * Wraps SQLite's default file layer: vfsName registers a copy of it whose xOpen puts a File in
 * front of the real file, and the methods in kMethods forward to that real file. Only a log ever
 * has bytes gathered: xWrite appends them, writeGathered empties them, and reads, syncs and the
 * like call writeGathered before they forward. An error in that write goes back to SQLite from
 * whichever call set it off. No lock guards a File, so calls on one open file must come one at a
 * time.
 */
#include "server/SqliteWalBuffer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>

namespace server {
namespace {

constexpr const char* kName = "hoglet-wal";
// A log starts with one 32-byte header at offset 0; after it each frame is 24 bytes of header
// followed by its page.
constexpr int kFrameHeaderBytes = 24;
constexpr int kLogHeaderBytes = 32;
// A longer transaction goes out in pieces of this size. SQLite's own file layer writes at most 128 KB
// less one byte per call (it masks larger sizes, and a write it cuts short reads as a full disk).
constexpr size_t kMostGathered = 64 * 1024;

// Set once in vfsName before the layer is registered, so xOpen finds it filled in.
sqlite3_vfs* realVfs = nullptr;

// SQLite allocates this as raw bytes and runs no constructor, so xOpen fills in each field and
// xClose destroys the string. base has to stay first: self casts SQLite's pointer straight to a
// File.
struct File {
    sqlite3_file base;   // what SQLite sees; pMethods is ours
    sqlite3_file* real;  // the underlying file, in the same allocation right after this struct
    bool log;            // a write-ahead log: its writes are gathered
    // The previous write was a commit frame's header, so the next one is that frame's page.
    bool afterCommitHeader;
    // File offset of the first gathered byte; it means something only while gathered is not empty.
    sqlite3_int64 gatheredAt;
    std::string gathered;
};

File* self(sqlite3_file* file) {
    return reinterpret_cast<File*>(file);
}

// Writes the gathered bytes in order and stops at the first failing piece. With 4096-byte pages a
// frame takes 4120 bytes, so the sixteenth page brings the total to 65920, which goes out as 65536
// and then 384. With nothing gathered it does nothing and returns SQLITE_OK, as it does for files
// that are not logs.
int writeGathered(File* f) {
    int rc = SQLITE_OK;
    for (size_t done = 0; done < f->gathered.size() && rc == SQLITE_OK; done += kMostGathered) {
        const size_t piece = std::min(kMostGathered, f->gathered.size() - done);
        rc = f->real->pMethods->xWrite(f->real, f->gathered.data() + done, static_cast<int>(piece),
                                       f->gatheredAt + static_cast<sqlite3_int64>(done));
    }
    f->gathered.clear();  // on failure too: SQLite gives the transaction up and never counts those frames
    return rc;
}

bool isCommitFrameHeader(const void* data, int amount, sqlite3_int64 offset) {
    // The size tells a frame header from a page, which has at least 512 bytes; the offset rules
    // out the log's own header.
    if (amount != kFrameHeaderBytes || offset < kLogHeaderBytes) return false;
    // Bytes 4-7 of a frame header: the database's size in pages after the commit, 0 for other frames.
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Only zero or not matters here, so the byte order of the number does not.
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int xClose(sqlite3_file* file) {
    File* f = self(file);
    int rc = writeGathered(f);
    // The real file is closed even when the last write failed, or its handle would leak; the
    // write's error is still the one reported.
    const int closed = f->real->pMethods->xClose(f->real);
    // SQLite frees the memory without running a destructor, so the string's own buffer has to be
    // released here.
    f->gathered.~basic_string();
    return rc != SQLITE_OK ? rc : closed;
}

int xRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    File* f = self(file);
    // Without this, a read of a frame that is still in memory would find old bytes or the end of
    // the file.
    if (int rc = writeGathered(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xRead(f->real, data, amount, offset);
}

int xWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    File* f = self(file);
    if (!f->log) return f->real->pMethods->xWrite(f->real, data, amount, offset);
    // The buffer stands for one unbroken range. With 4120 bytes gathered from offset 32, a write
    // at 4152 joins them, while a write at 0 sends them out first and starts a new range.
    if (!f->gathered.empty() && offset != f->gatheredAt + static_cast<sqlite3_int64>(f->gathered.size())) {
        if (int rc = writeGathered(f); rc != SQLITE_OK) return rc;
    }
    if (f->gathered.empty()) f->gatheredAt = offset;
    f->gathered.append(static_cast<const char*>(data), static_cast<size_t>(amount));
    // Read before the next line replaces it: the flag left by the previous write describes this
    // one.
    const bool commitPage = f->afterCommitHeader;
    f->afterCommitHeader = isCommitFrameHeader(data, amount, offset);
    // The commit frame's page ends the transaction: it all goes to the file before the commit returns.
    if (commitPage || f->gathered.size() >= kMostGathered) return writeGathered(f);
    // The bytes are only in memory yet; if writing them fails, a later call reports it.
    return SQLITE_OK;
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = self(file);
    if (int rc = writeGathered(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xTruncate(f->real, size);
}

int xSync(sqlite3_file* file, int flags) {
    File* f = self(file);
    if (int rc = writeGathered(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xSync(f->real, flags);
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
    File* f = self(file);
    if (int rc = writeGathered(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xFileSize(f->real, size);
}

// Locking and shared-memory calls carry no file content, so they go on without writing the
// gathered bytes first.
int xLock(sqlite3_file* file, int level) {
    return self(file)->real->pMethods->xLock(self(file)->real, level);
}

int xUnlock(sqlite3_file* file, int level) {
    return self(file)->real->pMethods->xUnlock(self(file)->real, level);
}

int xCheckReservedLock(sqlite3_file* file, int* out) {
    return self(file)->real->pMethods->xCheckReservedLock(self(file)->real, out);
}

int xFileControl(sqlite3_file* file, int op, void* arg) {
    File* f = self(file);
    if (int rc = writeGathered(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int xSectorSize(sqlite3_file* file) {
    return self(file)->real->pMethods->xSectorSize(self(file)->real);
}

int xDeviceCharacteristics(sqlite3_file* file) {
    return self(file)->real->pMethods->xDeviceCharacteristics(self(file)->real);
}

int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return self(file)->real->pMethods->xShmMap(self(file)->real, region, size, extend, out);
}

int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return self(file)->real->pMethods->xShmLock(self(file)->real, offset, n, flags);
}

void xShmBarrier(sqlite3_file* file) {
    self(file)->real->pMethods->xShmBarrier(self(file)->real);
}

int xShmUnmap(sqlite3_file* file, int deleteFlag) {
    return self(file)->real->pMethods->xShmUnmap(self(file)->real, deleteFlag);
}

int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return self(file)->real->pMethods->xFetch(self(file)->real, offset, amount, out);
}

int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return self(file)->real->pMethods->xUnfetch(self(file)->real, offset, page);
}

// One table per version of the underlying file's methods, so SQLite never calls what it lacks.
sqlite3_io_methods methodsFor(int version) {
    // Zeroed first, so the methods a lower version lacks stay null; iVersion tells SQLite not to
    // call them.
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = xShmMap;
        m.xShmLock = xShmLock;
        m.xShmBarrier = xShmBarrier;
        m.xShmUnmap = xShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = xFetch;
        m.xUnfetch = xUnfetch;
    }
    return m;
}

// Indexed by version - 1. Open files keep pointing into this table, so it has to outlive them.
const sqlite3_io_methods kMethods[3] = {methodsFor(1), methodsFor(2), methodsFor(3)};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = self(file);
    f->base.pMethods = nullptr;  // SQLite closes nothing if the open fails
    // The room behind the struct exists because vfsName adds sizeof(File) to szOsFile.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->real->pMethods = nullptr;
    const int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // A layer may set pMethods even when its open fails, and then expects a close. SQLite sees
        // our null and will not ask for one, so it is done here.
        if (f->real->pMethods != nullptr) f->real->pMethods->xClose(f->real);
        return rc;
    }
    if (f->real->pMethods == nullptr) return SQLITE_CANTOPEN;
    f->log = (flags & SQLITE_OPEN_WAL) != 0;
    f->afterCommitHeader = false;
    f->gatheredAt = 0;
    // Built only once the open has succeeded, since a failed open never reaches xClose, which
    // destroys it.
    new (&f->gathered) std::string();
    const int version = f->real->pMethods->iVersion;
    // Versions outside 1 to 3 are clamped: a layer of version 4 gets the table for 3, at index 2.
    f->base.pMethods = &kMethods[(version < 1 ? 1 : version > 3 ? 3 : version) - 1];
    return SQLITE_OK;
}

}  // namespace

const char* SqliteWalBuffer::vfsName() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        realVfs = sqlite3_vfs_find(nullptr);
        // Static because SQLite keeps the pointer after registration. What is not replaced below,
        // such as deleting files or reading the clock, stays the real layer's own.
        static sqlite3_vfs vfs = *realVfs;
        vfs.szOsFile = static_cast<int>(sizeof(File)) + realVfs->szOsFile;
        vfs.zName = kName;
        vfs.pNext = nullptr;
        vfs.xOpen = xOpen;
        sqlite3_vfs_register(&vfs, 0);
    });
    return kName;
}

}  // namespace server
