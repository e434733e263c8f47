/*
 * Fetches report data from the service, keeps array replies in a file per user and folder, and
 * reads those files back. The two cached fetches share cachedFetch and the two local reads share
 * cacheRead; both find their file through cacheFile, so a fetch and its read must name the same
 * folder. currentUserID decides whether there is a file at all, and an empty path stands for no
 * usable user.
 */
#include "reports/ReportRequestData.h"

#include <system_error>

#include "app/DateHelpers.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"

namespace zorbe {

namespace {

// A failure to create the folder isn't reported here; it shows up when the file is written or
// read.
std::filesystem::path cacheFile(const char* folder) {
  const std::string user = ReportRequestData::currentUserID();
  if (user.empty()) return {};
  const std::filesystem::path dir =
      std::filesystem::path(Single::sharedSingle().documentsDirectory()) / folder;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  return dir / (user + ".txt");
}

// Blocks until the reply arrives. An empty subject leaves out the subjectid parameter altogether,
// which differs from sending "0".
std::optional<std::string> cachedFetch(const ServiceEndpoint& endpoint, const std::string& subject,
                                       const char* folder) {
  const auto window = ReportRequestData::windowAt(platform::time::now());
  auto request = ServiceRequest(endpoint);
  if (!subject.empty()) request.query("subjectid", subject);
  const auto outcome =
      request.query("begindate", window.begin).query("enddate", window.end).tokenLast().runSynchronous();
  if (outcome.isTransportFailure()) return std::nullopt;
  // Only the reply's expected form replaces the cache; the caller judges any reply.
  if (!outcome.json.is_array()) return outcome.reply;
  const auto file = cacheFile(folder);
  // The path is tested first, so nothing is written without a user. Either failure is logged and
  // drops the reply, so an array handed to the caller has also been stored.
  if (file.empty() || !platform::writeFileAtomically(file, outcome.reply)) {
    platform::log::error("报告缓存写入失败: {}", file.string());
    return std::nullopt;
  }
  return outcome.reply;
}

std::optional<std::string> cacheRead(const char* folder) {
  const auto file = cacheFile(folder);
  if (file.empty()) return std::nullopt;
  return platform::readFile(file);
}

}  // namespace

// Counts from the first of the month, because a day such as the 31st doesn't exist in every month
// reached. Any moment in 202403 gives 202310 to 202404, across the year's end.
ReportRequestData::Window ReportRequestData::windowAt(platform::time::Date now) {
  const auto first = monthStartDate(now);
  return {dateStringWithFormat(dateByAddingMonths(first, -5), "yyyyMM"),
          dateStringWithFormat(dateByAddingMonths(first, 1), "yyyyMM")};
}

std::optional<std::string> ReportRequestData::getReportSubjectPrFromServer() {
  return cachedFetch(endpoints::report_mysubjectgrouppr, {}, "report/subjectPr");
}

std::optional<std::string> ReportRequestData::getPointsPrFromServer() {
  return cachedFetch(endpoints::report_getusersubjectgoodandbadoutlineprs, "0", "report/pointsPr");
}

std::optional<std::string> ReportRequestData::getReportSubjectPrFromLocalPath() {
  return cacheRead("report/subjectPr");
}

std::optional<std::string> ReportRequestData::getPointsPrFromLocal() { return cacheRead("report/pointsPr"); }

std::optional<std::string> ReportRequestData::getPointsPrFromServerWithBeginTime(
    const std::string& begin, const std::string& end, const std::string& subjectID) {
  const auto outcome = ServiceRequest(endpoints::report_getusersubjectgoodandbadoutlineprs)
                           .query("subjectid", subjectID)
                           .query("begindate", begin)
                           .query("enddate", end)
                           .tokenLast()
                           .runSynchronous();
  if (outcome.isTransportFailure()) return std::nullopt;
  return outcome.reply;
}

// The id becomes part of file names, so one that isn't well formed is treated as no user.
std::string ReportRequestData::currentUserID() {
  const auto user = Single::sharedSingle().userInfo();
  if (!user || !platform::Url::isWellFormedId(user->userID)) return {};
  return user->userID;
}

// The prefix stands directly before the id: "Line" with id 42 gives Line42.plist.
std::filesystem::path ReportRequestData::reportFile(const std::string& folder, const std::string& prefix) {
  const std::string user = currentUserID();
  if (user.empty()) return {};
  const std::filesystem::path dir =
      std::filesystem::path(Single::sharedSingle().documentsDirectory()) / folder;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  return dir / (prefix + user + ".plist");
}

// The search for "error" covers the whole text, so an array with that word inside a value is
// refused too. Text that isn't an array and the empty array "[]" also give false.
bool ReportRequestData::isUsableRanks(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->find("error") != std::string::npos) return false;
  const auto json = ServiceRequest::parseReply(*text);
  return json.is_array() && !json.empty();
}

}  // namespace zorbe
