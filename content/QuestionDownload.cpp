// The download of question bodies ("/update/questions1"): the single fetch of the practice screens,
// the batches of the paper download, and the pre-fetch of their pictures.

#include <nlohmann/json.hpp>
#include <set>
#include <unordered_set>

#include "app/CustomURLCache.h"
#include "app/DataBase.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;
namespace text = platform::text;

namespace {

// The count must equal the number of ids bound to the statement afterwards, so callers take it
// from the very list they bind and leave out the query when that list is empty.
std::string inList(std::size_t count) { return "(" + sqlPlaceholders(count) + ")"; }

// The ids of a comma list; the empty text holds none.
std::vector<std::string> listedIds(const std::string& questionIDs) {
  // Returning here keeps an empty text at zero ids, so the counts and the empty checks below do
  // not depend on what split makes of it.
  if (questionIDs.empty()) return {};
  return text::split(questionIDs, ",");
}

// Starts from an explicit array because a default json value is null: with no ids the field is
// still written as [].
ordered_json qidsOf(const std::vector<long long>& ids) {
  ordered_json qids = ordered_json::array();
  for (long long id : ids) qids.push_back(id);
  return qids;
}

// The first number of a one-column query over the ids, each bound as its own parameter.
long long countOver(const std::string& query, const std::vector<std::string>& ids) {
  SqlStatement statement(DataBase::openDB(), query);
  return statement.bindAll(ids).next() ? statement.integer(0) : 0;
}

// A question object of a reply: an object whose "QuestionID" is an id (anything else would become
// a row under no question, or under a made-up one).
bool isQuestionObject(const ordered_json& object) {
  return object.is_object() && platform::Url::isWellFormedId(text::valueText(object, "QuestionID"));
}

}  // namespace

// Asks for the unknown questions asynchronously and answers through the three stored callbacks,
// which a second call on the same object replaces. The request gets only a weak reference to this
// Question, so the object must be owned by a shared_ptr that the caller keeps until a callback has
// come.
void Question::GetCreatePaperQuestionsFromAPIwithPaper(
    const std::shared_ptr<Paper>& paper, const std::string& accessToken,
    std::function<void(const QuestionList*)> finish, std::function<void(const std::string&)> fail,
    std::function<void(const std::shared_ptr<platform::HttpRequest>&, const std::string&)> receiveData) {
  getCreatePaperQuestionsFormAPIFinishBlock = std::move(finish);
  getCreatePaperQuestionsFormAPIFailedBlock = std::move(fail);
  getCreatePaperQuestionsFormAPIReceiveDataBlock = std::move(receiveData);

  // Only the questions the table does not know at all: stubs and downloaded rows are not asked for.
  std::vector<long long> missing;
  std::set<std::string> asked;
  for (const auto& id : listedIds(paper ? paper->questionIDs : std::string())) {
    // Skips empty pieces and repeats before the table is queried: "12,,12,15" looks up 12 and 15
    // once each.
    if (id.empty() || !asked.insert(id).second) continue;
    if (text::intValue(IsQuestionAtSQLFormQuestionID(id)) == -1) missing.push_back(text::integerValue(id));
  }
  if (missing.empty()) {
    // A null list means that nothing had to be fetched; a fetch that ran passes a non-null list,
    // which may be empty.
    if (getCreatePaperQuestionsFormAPIFinishBlock) getCreatePaperQuestionsFormAPIFinishBlock(nullptr);
    return;
  }
  // Holds the paper while the request runs; requestFailed and requestFinished both release it.
  requestPaper_ = paper;
  ServiceRequest(endpoints::update_questions1_single)
      .field("qids", qidsOf(missing))
      .accessToken(accessToken)
      .startAsynchronous(kSingleFetchTag, weak_from_this());
}

void Question::requestDidReceiveData(const std::shared_ptr<platform::HttpRequest>& request,
                                     std::string_view chunk) {
  if (request->tag() != kSingleFetchTag) return;
  if (getCreatePaperQuestionsFormAPIReceiveDataBlock)
    getCreatePaperQuestionsFormAPIReceiveDataBlock(request, std::string(chunk));
}

// Passes the same "0" as an unusable reply does in requestFinished, so the failure callback cannot
// tell the two cases apart.
void Question::requestFailed(const std::shared_ptr<platform::HttpRequest>& request) {
  if (request->tag() != kSingleFetchTag) return;
  requestPaper_.reset();
  if (getCreatePaperQuestionsFormAPIFailedBlock) getCreatePaperQuestionsFormAPIFailedBlock("0");
}

// Stores the valid question objects of the reply in one transaction and then hands them to the
// finish callback. A reply that is not an array goes to the failure callback instead, and elements
// that are not question objects are skipped without failing the rest.
void Question::requestFinished(const std::shared_ptr<platform::HttpRequest>& request) {
  if (request->tag() != kSingleFetchTag) return;
  requestPaper_.reset();
  const auto reply = ServiceRequest::parseReply(request->responseString());
  if (!reply.is_array()) {
    if (getCreatePaperQuestionsFormAPIFailedBlock) getCreatePaperQuestionsFormAPIFailedBlock("0");
    return;
  }
  QuestionList questions;
  {
    DataBase::Transaction transaction(DataBase::openDB());
    for (const auto& object : reply) {
      if (!isQuestionObject(object)) continue;
      auto question = initWithDictionary(object);
      // Adds rather than updates, since the ids asked for had no row when the request was made.
      AddQuestionToSQLFormQuestion(*question);
      questions.push_back(std::move(question));
    }
    transaction.commit();
  }
  // Called after the transaction's scope has closed, so the callback can already read the
  // committed rows. The list is a local of this method: the pointer holds only during the call,
  // and a callback that needs the questions later must copy them.
  if (getCreatePaperQuestionsFormAPIFinishBlock) getCreatePaperQuestionsFormAPIFinishBlock(&questions);
}

// Downloads the given questions batch by batch on the calling thread, blocking until the last
// reply, and then records the paper's counts if no stub is left. An empty questionIDs means that
// nothing is left to fetch and goes straight to the counts.
void Question::GetQuestionFromAPIwithQuestionIDsArray(const std::vector<long long>& questionIDs,
                                                      const std::shared_ptr<Paper>& paper,
                                                      const std::string& accessToken) {
  if (!paper) return;
  // A paper whose id list could not be fetched has no questions to count: it stays to download.
  if (paper->questionIDs.empty()) {
    platform::log::info("试卷{} 没有questionIDs,不更新试题数", paper->paperID);
    return;
  }
  if (!questionIDs.empty()) {
    // Rounds up so that a partial batch gets its own request. If kBatchSize were 50, 120 ids would
    // give (120 + 49) / 50 = 3 batches, the last cut by std::min to positions 100 to 119, while
    // 100 ids would give exactly 2.
    const std::size_t batches = (questionIDs.size() + kBatchSize - 1) / kBatchSize;
    platform::log::info("试卷{} 共{}道试题需要下载,分{}次请求试题主体", paper->paperID, questionIDs.size(),
                        batches);
    for (std::size_t i = 0; i < batches; ++i) {
      QuestionBatch batch;
      const auto first = questionIDs.begin() + static_cast<std::ptrdiff_t>(i * kBatchSize);
      const auto last = questionIDs.begin() +
                        static_cast<std::ptrdiff_t>(std::min(questionIDs.size(), (i + 1) * kBatchSize));
      batch.questionIDsArray.assign(first, last);
      batch.accessToken = accessToken;
      batch.index = static_cast<int>(i);
      batch.paper = paper;
      // Each batch finishes before the next one starts. A failed batch does not end the loop, so
      // the later ones still get stored.
      std::make_shared<Question>()->addQuestionBodyToSQL(batch);
    }
    platform::log::info("试卷{} 试题主体请求结束", paper->paperID);
    // The batches return no result, so the table decides: while a listed question is still a stub,
    // the paper is not marked as having its questions.
    if (const auto left = GetQuesiotnIDArrayForQuestionNotDownloadForPaper(*paper); !left.empty()) {
      platform::log::info("试卷{} 仍有{}道试题未下载", paper->paperID, left.size());
      return;
    }
  }
  // Counts the listed ids, a compound question being one, while allQuestionCount below counts its
  // parts instead.
  paper->questionCount = std::to_string(listedIds(paper->questionIDs).size());
  paper->allQuestionCount = std::to_string(CountAllQuestionCountFormSQLwithQuestionIDs(paper->questionIDs));
  paper->hasQuestion = "1";
  // Writes the values just set on the object, so the paper in memory and its row carry the same
  // counts.
  Paper::UpdatePaperToSQLFormDictionary({{"hasQuestion", paper->hasQuestion},
                                         {"allQuestionCount", paper->allQuestionCount},
                                         {"questionCount", paper->questionCount}},
                                        paper->paperID, paper->userID);
}

// Fetches one batch synchronously, fills its rows and then queues the pictures. It reports failure
// only in the log: the stubs stay as they are, and the caller finds them by querying the table.
void Question::addQuestionBodyToSQL(const QuestionBatch& batch) {
  const std::string paperID = batch.paper ? batch.paper->paperID : std::string();
  const auto outcome = ServiceRequest(endpoints::update_questions1)
                           .field("qids", qidsOf(batch.questionIDsArray))
                           .accessToken(batch.accessToken)
                           .runSynchronous();
  const int status = outcome.request->responseStatusCode();
  // A completed exchange with a status outside 200 to 299 is a failure too, so an error page is
  // not taken for questions.
  if (outcome.isTransportFailure() || status < 200 || status > 299) {
    platform::log::info("试卷{} 第{}次 请求试题主体失败", paperID, batch.index);
    return;
  }
  platform::log::info("试卷{} 第{}次 请求试题主体成功", paperID, batch.index + 1);
  if (!outcome.json.is_array()) return;

  QuestionList stored;
  {
    // The batch's rows in one transaction.
    DataBase::Transaction transaction(DataBase::openDB());
    for (const auto& object : outcome.json) {
      if (!isQuestionObject(object)) continue;
      auto question = initWithDictionary(object);
      UpdateQuestionToSQLFormQuestion(*question);  // fills the stub in place, with its options
      // The parts arrive nested in their compound question and need rows of their own, because
      // CountAllQuestionCountFormSQLwithQuestionIDs counts them as rows by parentID.
      if (question->parentTopic == kCompound) {
        for (const auto& part : question->smallQuestionArray) AddQuestionToSQLFormQuestion(*part);
      }
      stored.push_back(std::move(question));
    }
    transaction.commit();
  }
  // Pictures only once the rows are written: their downloads never hold up the storing.
  for (const auto& question : stored) GetPictureToWebCache(*question);
}

// Collects the stubs among the paper's ids with one query, then walks the paper's own list, so the
// result keeps the paper's order and not the order of the rows. With "7,3,9" and stubs 9 and 7 it
// returns 7, 9. An id without a row is not reported.
std::vector<long long> Question::GetQuesiotnIDArrayForQuestionNotDownloadForPaper(const Paper& paper) {
  std::vector<long long> ids;
  const auto listed = listedIds(paper.questionIDs);
  if (listed.empty()) return ids;
  std::unordered_set<std::string> stubs;
  {
    SqlStatement statement(DataBase::openDB(),
                           "select questionID from Question where isDownLoad='0' and "
                           "questionID in " +
                               inList(listed.size()));
    statement.bindAll(listed);
    while (statement.next()) stubs.insert(statement.text(0));
  }
  for (const auto& id : listed) {
    if (stubs.count(id)) ids.push_back(text::integerValue(id));
  }
  return ids;
}

// Counts each downloaded compound question by its parts instead of by itself. Five listed ids, one
// of them a downloaded compound with three downloaded parts, give 5 + 3 - 1 = 7. A compound that
// is still a stub counts as one.
int Question::CountAllQuestionCountFormSQLwithQuestionIDs(const std::string& questionIDs) {
  const auto ids = listedIds(questionIDs);
  if (ids.empty()) return 0;
  const std::string in = inList(ids.size());
  const long long parts =
      countOver("select count(*) from Question where isDownLoad='1' and parentID in " + in, ids);
  const long long compound = countOver(
      "select count(*) from Question where isDownLoad='1' and parentTopic='复合题' and questionID in " + in,
      ids);
  return static_cast<int>(static_cast<long long>(ids.size()) + parts - compound);
}

void Question::GetPictureToWebCache(const Question& question) {
  auto queue = Single::sharedSingle().getPictureQueue();
  // A compound question lists its parts' pictures too: each address is looked at once.
  std::set<std::string> seen;
  for (const auto& address : question.pictureAddresses()) {
    // The insert comes first, so a repeated address is dropped before the cache is asked.
    if (!seen.insert(address).second || CustomURLCache::isCached(address)) continue;
    if (!queue) {
      // Never on the shared global queues: without the picture queue the page fetches it itself.
      platform::log::debug("no picture queue");
      return;
    }
    // The address is captured by value because the operation may run after the question is gone.
    queue->addOperation([address] { downLoadPicture(address); });
  }
}

bool Question::downLoadPicture(const std::string& address) { return CustomURLCache::fetchIntoCache(address); }

// Compares the number of downloaded rows with the number of listed ids, so an empty list counts as
// fully downloaded (0 >= 0). Each id should be listed once: a repeat adds to the size but not to
// the rows matched.
bool Question::AllQuestionIsDownLoadFormSQLwithQuestionIDs(const std::string& questionIDs) {
  const auto ids = listedIds(questionIDs);
  const long long downloaded =
      ids.empty() ? 0
                  : countOver("select count(*) from Question where isDownLoad='1' and questionID in " +
                                  inList(ids.size()),
                              ids);
  return downloaded >= static_cast<long long>(ids.size());
}

// Covers the stubs of the whole table, not those of one paper.
std::vector<long long> Question::GetRequestArrayForQuestionNotDownload() {
  std::vector<long long> ids;
  SqlStatement statement(DataBase::openDB(), "select questionID from Question where isDownLoad='0'");
  while (statement.next()) ids.push_back(text::integerValue(statement.text(0)));
  return ids;
}

}  // namespace zorbe
