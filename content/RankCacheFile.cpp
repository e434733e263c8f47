/*
 * Keeps a user's rank dictionary as a text file and runs every file access through one serial
 * queue. Callers get control back at once. A read queued after a store sees that store's result,
 * and its callback runs on the queue, not on the caller's thread.
 */
#include "content/RankCacheFile.h"

#include <memory>
#include <system_error>

#include "app/Single.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"

namespace zorbe {

namespace fs = std::filesystem;

namespace {

fs::path folder() {
  const std::string documents = Single::sharedSingle().documentsDirectory();
  return (documents.empty() ? platform::Sandbox::documents() : fs::path(documents)) / "myRank";
}

// One store at a time, in order, so the file always ends with the latest dictionary.
platform::OperationQueue& writes() {
  static platform::OperationQueue queue(1, "myRank");
  return queue;
}

void makeFolder(const fs::path& where) {
  std::error_code error;
  // The error_code overload keeps a failure from throwing on the queue; a missing folder then
  // shows up as the failed write.
  fs::create_directories(where, error);
}

}  // namespace

fs::path RankCacheFile::path(const std::string& userID) {
  if (!platform::Url::isWellFormedId(userID)) return {};
  return folder() / (userID + ".plist");
}

void RankCacheFile::store(const std::string& userID, const nlohmann::ordered_json& rank) {
  // The captures are evaluated on the calling thread, so the dictionary is turned into text before
  // the call returns and later changes to it don't reach the file.
  writes().addOperation([where = folder(), file = path(userID), text = rank.dump()] {
    makeFolder(where);
    if (file.empty()) {
      platform::log::warn("排名缓存没有可用的用户编号，不写文件");
      return;
    }
    if (!platform::writeFileAtomically(file, text)) platform::log::warn("写入排名缓存失败");
  });
}

void RankCacheFile::read(const std::string& userID, std::function<void(std::optional<std::string>)> then) {
  writes().addOperation([where = folder(), file = path(userID), then = std::move(then)] {
    makeFolder(where);
    then(file.empty() ? std::nullopt : platform::readFile(file));
  });
}

void RankCacheFile::createFolder() {
  std::error_code error;
  // An existing folder costs no queue entry; a failed check counts as missing.
  if (fs::is_directory(folder(), error)) return;
  writes().addOperation([where = folder()] { makeFolder(where); });
}

// Reads share the queue, so this waits for their callbacks too.
void RankCacheFile::waitForStores() { writes().waitUntilAllOperationsAreFinished(); }

}  // namespace zorbe
