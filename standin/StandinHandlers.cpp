/*
 * Collects the service's endpoints, table definitions and seeds in one object and finds the entry
 * for a request. Registration order counts, since the first match wins among equal paths and among
 * overlapping prefixes.
 */
#include "standin/StandinHandlers.h"

#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

StandinHandlers StandinHandlers::standard() {
  StandinHandlers handlers;
  addAccountHandlers(handlers);
  addAccountChangeHandlers(handlers);
  addContentHandlers(handlers);
  addQuestionHandlers(handlers);
  addQuestionFeedbackHandlers(handlers);
  addVideoHandlers(handlers);
  addPaperHandlers(handlers);
  addRecommendHandlers(handlers);
  addAnswerHandlers(handlers);
  addLessonHandlers(handlers);
  addMessageHandlers(handlers);
  addNoticeHandlers(handlers);
  addPhotoUploadHandlers(handlers);
  addPushHandlers(handlers);
  addWebPageHandlers(handlers);
  addReportHandlers(handlers);
  addReportTabHandlers(handlers);
  addControlHandlers(handlers);
  return handlers;
}

void StandinHandlers::add(std::string method, std::string path, StandinHandler handler) {
  entries_.push_back({std::move(method), std::move(path), std::move(handler)});
}

void StandinHandlers::addSchema(std::string sql) { schemas_.push_back(std::move(sql)); }

void StandinHandlers::addSeed(StandinSeed seed) { seeds_.push_back(std::move(seed)); }

const StandinHandlers::Entry* StandinHandlers::find(const std::string& method,
                                                    const std::string& path) const {
  for (const auto& entry : entries_) {
    if (entry.method == method && entry.path == path) return &entry;
  }
  // A path ending in "*" serves every path that begins with the text before it.
  for (const auto& entry : entries_) {
    if (entry.method != method || entry.path.empty() || entry.path.back() != '*') continue;
    if (path.compare(0, entry.path.size() - 1, entry.path, 0, entry.path.size() - 1) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace zorbe::standin
