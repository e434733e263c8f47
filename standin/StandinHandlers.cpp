#include "standin/StandinHandlers.h"

namespace zorbe::standin {

std::vector<StandinHandlers::Entry>& StandinHandlers::entries() {
  static auto* list = new std::vector<Entry>;
  return *list;
}

std::vector<std::string>& StandinHandlers::schemaList() {
  static auto* list = new std::vector<std::string>;
  return *list;
}

void StandinHandlers::add(std::string method, std::string path, StandinHandler handler) {
  entries().push_back({std::move(method), std::move(path), std::move(handler)});
}

void StandinHandlers::addSchema(std::string sql) { schemaList().push_back(std::move(sql)); }

const StandinHandlers::Entry* StandinHandlers::find(const std::string& method, const std::string& path) {
  for (const auto& entry : entries()) {
    if (entry.method == method && entry.path == path) return &entry;
  }
  // A path ending in "*" serves every path that begins with the text before it.
  for (const auto& entry : entries()) {
    if (entry.method != method || entry.path.empty() || entry.path.back() != '*') continue;
    if (path.compare(0, entry.path.size() - 1, entry.path, 0, entry.path.size() - 1) == 0) return &entry;
  }
  return nullptr;
}

const std::vector<std::string>& StandinHandlers::schemas() { return schemaList(); }

}  // namespace zorbe::standin
