#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "standin/StandinRequest.h"
#include "standin/StandinStore.h"

namespace zorbe::standin {

// What a handler may use besides the request.
struct StandinContext {
  StandinStore& store;
  const std::filesystem::path& bank;  // the demo question bank's folder (may be empty)
  platform::TimePoint now{};          // the service's time of the request (its clock)
};

using StandinHandler = std::function<StandinReply(const StandinRequest&, StandinContext&)>;
// Fills the store once its tables exist, when the service starts (the demo bank's questions).
using StandinSeed = std::function<void(StandinStore&, const std::filesystem::path& bank)>;

// The endpoints of the stand-in service and the tables they keep. Each family of endpoints lives in
// its own small file under standin/handlers/ and adds itself in one function, declared in
// standin/handlers/StandinEndpoints.h; standard() calls each of them once, in a plain list.
class StandinHandlers {
 public:
  struct Entry {
    std::string method;  // "GET", "POST", ...
    std::string path;    // exact path, or a prefix followed by "*"
    StandinHandler handler;
  };

  // Every endpoint of the service.
  static StandinHandlers standard();

  void add(std::string method, std::string path, StandinHandler handler);
  void addSchema(std::string sql);
  void addSeed(StandinSeed seed);
  // The handler of a request: the entry of its exact path, else the first prefix entry that covers it.
  const Entry* find(const std::string& method, const std::string& path) const;
  const std::vector<std::string>& schemas() const { return schemas_; }
  const std::vector<StandinSeed>& seeds() const { return seeds_; }

 private:
  std::vector<Entry> entries_;
  std::vector<std::string> schemas_;
  std::vector<StandinSeed> seeds_;
};

}  // namespace zorbe::standin
