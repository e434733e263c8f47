#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "standin/StandinRequest.h"
#include "standin/StandinStore.h"

namespace zorbe::standin {

// What a handler may use besides the request.
struct StandinContext {
  StandinStore& store;
  const std::filesystem::path& bank;  // the demo question bank's folder (may be empty)
};

using StandinHandler = std::function<StandinReply(const StandinRequest&, StandinContext&)>;

// The endpoints of the stand-in service. Each endpoint lives in its own small file under
// standin/handlers/ and adds itself with ZORBE_STANDIN_HANDLER (and its tables with
// ZORBE_STANDIN_SCHEMA); the server asks this registry for every request.
class StandinHandlers {
 public:
  struct Entry {
    std::string method;  // "GET", "POST", ...
    std::string path;    // exact path, or a prefix followed by "*"
    StandinHandler handler;
  };

  static void add(std::string method, std::string path, StandinHandler handler);
  static void addSchema(std::string sql);
  static const Entry* find(const std::string& method, const std::string& path);
  static const std::vector<std::string>& schemas();

 private:
  static std::vector<Entry>& entries();
  static std::vector<std::string>& schemaList();
};

struct StandinRegistration {
  StandinRegistration(const char* method, const char* path, StandinHandler handler) {
    StandinHandlers::add(method, path, std::move(handler));
  }
  explicit StandinRegistration(const char* schemaSql) { StandinHandlers::addSchema(schemaSql); }
};

}  // namespace zorbe::standin

#define ZORBE_STANDIN_CONCAT2(a, b) a##b
#define ZORBE_STANDIN_CONCAT(a, b) ZORBE_STANDIN_CONCAT2(a, b)

// ZORBE_STANDIN_HANDLER("POST", "/msg/send") { ... return StandinReply::json(...); }
// The body sees `request` (const StandinRequest&) and `context` (StandinContext&).
#define ZORBE_STANDIN_HANDLER(method, path)                                                                \
  static ::zorbe::standin::StandinReply ZORBE_STANDIN_CONCAT(standinHandler_, __LINE__)(                   \
      const ::zorbe::standin::StandinRequest& request, ::zorbe::standin::StandinContext& context);         \
  static const ::zorbe::standin::StandinRegistration ZORBE_STANDIN_CONCAT(standinRegistration_, __LINE__)( \
      method, path, &ZORBE_STANDIN_CONCAT(standinHandler_, __LINE__));                                     \
  static ::zorbe::standin::StandinReply ZORBE_STANDIN_CONCAT(standinHandler_, __LINE__)(                   \
      [[maybe_unused]] const ::zorbe::standin::StandinRequest& request,                                    \
      [[maybe_unused]] ::zorbe::standin::StandinContext& context)

// ZORBE_STANDIN_SCHEMA("CREATE TABLE IF NOT EXISTS ...;")
#define ZORBE_STANDIN_SCHEMA(sql) \
  static const ::zorbe::standin::StandinRegistration ZORBE_STANDIN_CONCAT(standinSchema_, __LINE__)(sql)
