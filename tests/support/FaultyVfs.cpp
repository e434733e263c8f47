#include "tests/support/FaultyVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace zorbe::test {

namespace {

FaultyVfs* active = nullptr;
sqlite3_vfs* base = nullptr;
sqlite3_vfs shim{};

// A file of the shim: its own methods first, the base VFS's file after it.
struct ShimFile {
  sqlite3_file header;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
ShimFile* of(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }
const sqlite3_io_methods* realMethods(sqlite3_file* f) { return of(f)->real()->pMethods; }

int xClose(sqlite3_file* f) { return realMethods(f)->xClose(of(f)->real()); }
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return realMethods(f)->xRead(of(f)->real(), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (int failure = active ? active->onWrite() : 0) return failure;
  return realMethods(f)->xWrite(of(f)->real(), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return realMethods(f)->xTruncate(of(f)->real(), size); }
int xSync(sqlite3_file* f, int flags) {
  if (int failure = active ? active->onSync() : 0) return failure;
  return realMethods(f)->xSync(of(f)->real(), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return realMethods(f)->xFileSize(of(f)->real(), size); }
int xLock(sqlite3_file* f, int level) { return realMethods(f)->xLock(of(f)->real(), level); }
int xUnlock(sqlite3_file* f, int level) { return realMethods(f)->xUnlock(of(f)->real(), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return realMethods(f)->xCheckReservedLock(of(f)->real(), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  return realMethods(f)->xFileControl(of(f)->real(), op, arg);
}
int xSectorSize(sqlite3_file* f) { return realMethods(f)->xSectorSize(of(f)->real()); }
int xDeviceCharacteristics(sqlite3_file* f) { return realMethods(f)->xDeviceCharacteristics(of(f)->real()); }
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return realMethods(f)->xShmMap(of(f)->real(), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realMethods(f)->xShmLock(of(f)->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { realMethods(f)->xShmBarrier(of(f)->real()); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
  return realMethods(f)->xShmUnmap(of(f)->real(), deleteFlag);
}

// Version 2: no memory-mapped reads, so that every change goes through xWrite.
const sqlite3_io_methods methods = {2,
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
                                    nullptr,
                                    nullptr};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = of(f);
  std::memset(file->real(), 0, static_cast<std::size_t>(base->szOsFile));
  int code = base->xOpen(base, name, file->real(), flags, outFlags);
  file->header.pMethods = file->real()->pMethods ? &methods : nullptr;
  return code;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return base->xDelete(base, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return base->xAccess(base, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return base->xFullPathname(base, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return base->xDlOpen(base, name); }
void xDlError(sqlite3_vfs*, int size, char* out) { base->xDlError(base, size, out); }
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return base->xDlSym(base, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) { base->xDlClose(base, handle); }
int xRandomness(sqlite3_vfs*, int size, char* out) { return base->xRandomness(base, size, out); }
int xSleep(sqlite3_vfs*, int micro) { return base->xSleep(base, micro); }
int xCurrentTime(sqlite3_vfs*, double* out) { return base->xCurrentTime(base, out); }
int xGetLastError(sqlite3_vfs*, int size, char* out) { return base->xGetLastError(base, size, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return base->xCurrentTimeInt64(base, out); }

}  // namespace

FaultyVfs::FaultyVfs() {
  if (active) throw std::logic_error("one FaultyVfs at a time");
  sqlite3_initialize();
  base = sqlite3_vfs_find(nullptr);
  shim = sqlite3_vfs{};
  shim.iVersion = 2;
  shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + base->szOsFile;
  shim.mxPathname = base->mxPathname;
  shim.zName = "zorbe-faulty";
  shim.xOpen = xOpen;
  shim.xDelete = xDelete;
  shim.xAccess = xAccess;
  shim.xFullPathname = xFullPathname;
  shim.xDlOpen = xDlOpen;
  shim.xDlError = xDlError;
  shim.xDlSym = xDlSym;
  shim.xDlClose = xDlClose;
  shim.xRandomness = xRandomness;
  shim.xSleep = xSleep;
  shim.xCurrentTime = xCurrentTime;
  shim.xGetLastError = xGetLastError;
  shim.xCurrentTimeInt64 = xCurrentTimeInt64;
  active = this;
  sqlite3_vfs_register(&shim, /*makeDefault=*/1);
}

FaultyVfs::~FaultyVfs() {
  sqlite3_vfs_unregister(&shim);
  sqlite3_vfs_register(base, /*makeDefault=*/1);
  active = nullptr;
}

void FaultyVfs::failAt(Kind kind, int n, int code, bool persistent) {
  armedAt_ = (kind == Kind::Write ? writes_.load() : syncs_.load()) + n;
  code_ = code;
  persistent_ = persistent;
  armedKind_ = static_cast<int>(kind);
}

void FaultyVfs::disarm() { armedKind_ = -1; }

int FaultyVfs::check(Kind kind, std::atomic<int>& counter) {
  const int call = ++counter;
  if (armedKind_ != static_cast<int>(kind) || call < armedAt_) return 0;
  if (call > armedAt_ && !persistent_) return 0;
  ++failures_;
  return code_;
}

int FaultyVfs::onWrite() { return check(Kind::Write, writes_); }
int FaultyVfs::onSync() { return check(Kind::Sync, syncs_); }

}  // namespace zorbe::test
