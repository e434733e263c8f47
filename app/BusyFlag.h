#pragma once

#include <atomic>

namespace zorbe {

// A flag that threads race to take: tryBegin takes it and answers whether it was free, in one
// atomic step. `Flag` is std::atomic<bool>; a test puts a flag there whose plain reads wait for
// each other, which makes the interleaving of a read-then-write deterministic.
template <class Flag = std::atomic<bool>>
class BasicBusyFlag {
 public:
  bool isSet() const { return flag_.load(); }
  void set(bool value) { flag_.store(value); }
  bool tryBegin() { return !flag_.exchange(true); }

 private:
  Flag flag_{false};
};

using BusyFlag = BasicBusyFlag<>;

}  // namespace zorbe
