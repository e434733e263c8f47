#pragma once

#include <atomic>
#include <string>

namespace zorbe::test {

// A SQLite VFS over the default one that fails a chosen write or sync: registered as the default VFS
// while an instance lives (connections opened meanwhile use it), then the previous default again.
// Nothing fails until `failAt` arms it; the armed call fails with the chosen code, and with
// `persistent` every later one of the same kind too (a full disk stays full) until `disarm`. Counts reach
// every file of every connection opened through it (database, journal, WAL).
class FaultyVfs {
 public:
  enum class Kind { Write, Sync };

  FaultyVfs();
  ~FaultyVfs();
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  // The `n`th call of `kind` from now (1 for the next one) and the later ones fail with `code`
  // (SQLITE_IOERR_WRITE, SQLITE_IOERR_FSYNC or SQLITE_FULL).
  void failAt(Kind kind, int n, int code, bool persistent = true);
  void disarm();
  // The calls of each kind since construction, and the failures returned.
  int writes() const { return writes_; }
  int syncs() const { return syncs_; }
  int failures() const { return failures_; }

  // Called by the shim's file methods: 0 to go on, else the error to return.
  int onWrite();
  int onSync();

 private:
  int check(Kind kind, std::atomic<int>& counter);
  std::atomic<int> writes_{0}, syncs_{0}, failures_{0};
  std::atomic<int> armedKind_{-1}, armedAt_{0}, code_{0};
  std::atomic<bool> persistent_{true};
};

}  // namespace zorbe::test
