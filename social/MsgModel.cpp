/*
 * Turns the service's message items into rows of the table MsgItem, reads them back as lists,
 * pages and unread counts, and sends new messages. A fetch sends the highest stored id as maxID,
 * and storeFetchReply makes a model of each item and inserts it unless the user has it already.
 * One column table serves both select and insert, so the two stay in step. A ParentID of "0" marks
 * a thread's root, and replies carry the root's MsgID there. Database calls run on the calling
 * thread; sendMsgModelWithMsgModel works on a background queue and reports on the main one.
 */
#include "social/MsgModel.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "app/DataBase.h"
#include "app/DateHelpers.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/SqlStatement.h"
#include "app/Util.h"
#include "content/CurrentUser.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace text = platform::text;
namespace log = platform::log;

namespace {

// Fixed widths with the largest unit first let the queries sort CreateTime as plain text. An
// unknown time is stored empty and sorts as the oldest.
constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";
// The newest row first; of equal times, the higher message id.
constexpr const char* kNewestFirst = "CreateTime desc, cast(MsgID as integer) desc";

// The item's value under `key` as text; absent, null or no object: the empty text.
std::string valueOf(const nlohmann::ordered_json& item, const char* key) {
  if (!item.is_object()) return {};
  const auto it = item.find(key);
  if (it == item.end() || it->is_null()) return {};
  return text::valueText(*it);
}

// Whether the service's date text holds a figure of milliseconds where the date conversion reads
// it: after the first "(", before the first "+", after white space and a sign.
bool holdsMilliseconds(std::string value) {
  // "/Date(1420041600000+0800)/" is cut to "1420041600000" and passes, while "/Date(+0800)/" is
  // cut to nothing and fails.
  if (const auto open = value.find('('); open != std::string::npos) value.erase(0, open + 1);
  if (const auto plus = value.find('+'); plus != std::string::npos) value.erase(plus);
  std::size_t i = 0;
  while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
  // A minus is allowed, so times before 1970 count as times. Only the first character after it is
  // tested for a digit.
  if (i < value.size() && value[i] == '-') ++i;
  return i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]));
}

// The statement must yield the columns in the order of columns(), as read() takes them from there.
// The "select *" in pageOldestFirst keeps that order because its inner query sets it.
std::vector<MsgModel> modelsFrom(SqlStatement& statement) {
  std::vector<MsgModel> models;
  while (statement.next()) {
    MsgModel model;
    MsgModel::columns().read(statement, model);
    models.push_back(std::move(model));
  }
  return models;
}

// The rows of "select <columns> from MsgItem <rest>" with the values bound in order.
std::vector<MsgModel> selectModels(const std::string& rest, const std::vector<std::string>& values) {
  // The text of `rest` goes into the SQL as it stands, so callers keep it fixed and pass ids and
  // kinds through the question marks.
  SqlStatement statement(DataBase::openDB(), MsgModel::columns().select() + " " + rest);
  // A statement that cannot be prepared gives an empty list, which callers cannot tell from having
  // no rows; only the log shows the difference.
  if (!statement.ok()) {
    log::error(" MsgItem count failed with result:{}", statement.prepareCode());
    return {};
  }
  statement.bindAll(values);
  return modelsFrom(statement);
}

// A page of 20 rows counted from the newest ("0" the newest 20), the page's rows oldest first. Equal
// times order by the message id as a number.
std::vector<MsgModel> pageOldestFirst(const std::string& where, const std::vector<std::string>& values,
                                      const std::string& page) {
  // The inner query picks the page from the newest end and the outer one turns it round for
  // display. Page "2" skips the newest 40 rows and returns the next 20, oldest first. Sorting
  // oldest first inside would page from the wrong end.
  SqlStatement statement(DataBase::openDB(), "select * from (" + MsgModel::columns().select() + " " + where +
                                                 " order by " + kNewestFirst +
                                                 " limit ?*20,20) order by CreateTime asc, "
                                                 "cast(MsgID as integer) asc");
  if (!statement.ok()) {
    log::error(" MsgItem count failed with result:{}", statement.prepareCode());
    return {};
  }
  // The page number takes the place after the values of `where`: with four values it is parameter
  // 5. A negative page counts as 0.
  statement.bindAll(values).bindInteger(static_cast<int>(values.size()) + 1,
                                        std::max(0LL, text::integerValue(page)));
  return modelsFrom(statement);
}

std::optional<MsgModel> firstModel(const std::string& rest, const std::vector<std::string>& values) {
  auto models = selectModels(rest, values);
  if (models.empty()) return std::nullopt;
  return std::move(models.front());
}

// A count(*) statement with its values; nullopt when it cannot be prepared or yields no row.
std::optional<long long> countOf(const std::string& sql, const std::vector<std::string>& values) {
  SqlStatement statement(DataBase::openDB(), sql);
  if (!statement.ok()) {
    log::error(" MsgItem count failed with result:{}", statement.prepareCode());
    return std::nullopt;
  }
  statement.bindAll(values);
  if (!statement.next()) return std::nullopt;
  return statement.integer(0);
}

}  // namespace

// Pairs each column with its field, built once at the first call. Select and insert name every
// column listed here, so the table must have them all before a row is read or written;
// AlteExpandInfo and AlteIsReply add two of them.
const RecordTable<MsgModel>& MsgModel::columns() {
  using M = MsgModel;
  // A field without a value is stored as the empty text, as the reply items give it; ExpandInfo
  // alone stays NULL when the service sent none.
  static const RecordTable<M> table("MsgItem", {{"MsgID", &M::MsgID, ""},
                                                {"ParentID", &M::ParentID, ""},
                                                {"CreateTime", &M::CreateTime, ""},
                                                {"FromUser", &M::FromUser, ""},
                                                {"IsPublic", &M::IsPublic, ""},
                                                {"IsRead", &M::IsRead, ""},
                                                {"MsgContent", &M::MsgContent, ""},
                                                {"MsgType", &M::MsgType, ""},
                                                {"ToUser", &M::ToUser, ""},
                                                {"otherName", &M::otherName, ""},
                                                {"otherPic", &M::otherPic, ""},
                                                {"ExpandInfo", &M::expandInfo},
                                                {"IsReply", &M::IsReply, ""}});
  return table;
}

// The service's keys differ from the field names: "ID" becomes MsgID, "RefferID" ParentID,
// "RealName" otherName and "UserFace" otherPic. Numbers become text, because the queries compare
// ids as text.
MsgModel MsgModel::initWithDictionary(const nlohmann::ordered_json& item) {
  MsgModel m;
  m.MsgID = valueOf(item, "ID");
  m.ParentID = valueOf(item, "RefferID");
  m.IsReply = valueOf(item, "IsReply");
  m.CreateTime = valueOf(item, "CreateTime");
  m.FromUser = valueOf(item, "FromUser");
  m.IsPublic = valueOf(item, "IsPublic");
  m.IsRead = valueOf(item, "IsRead");
  m.MsgContent = valueOf(item, "MsgContent");
  m.MsgType = valueOf(item, "MsgType");
  m.ToUser = valueOf(item, "ToUser");
  m.otherName = valueOf(item, "RealName");
  m.otherPic = valueOf(item, "UserFace");
  m.expandInfo = valueOf(item, "ExpandInfo");
  if (!m.CreateTime.empty()) {
    // A time without a figure of milliseconds is no time: it stays unknown rather than 1970.
    m.CreateTime =
        holdsMilliseconds(m.CreateTime)
            ? dateStringWithFormat(Util::ConvertServerTimeIntervalToNSDate(m.CreateTime), kTimePattern)
            : std::string();
  }
  // Replaced before the row is stored, so the lists can show the stored name without a case of
  // their own.
  if (m.otherName == "系统") m.otherName = "小禾老师";
  return m;
}

// Inserts without looking for a row with the same id; AddMsgToSQLUnlessStored makes that test
// first. False means the statement could not be prepared or run.
bool MsgModel::AddMsgToSQLFromModel(const MsgModel& model) {
  SqlStatement statement(DataBase::openDB(), columns().insert());
  if (!statement.ok()) {
    log::error(" MsgItem insert failed with result:{}", statement.prepareCode());
    return false;
  }
  columns().bind(statement, model);
  return statement.run();
}

// The id alone is not enough: the user must also be sender or receiver. A message from 7 to 12 is
// found for both of them, but not for user 9. A failed count reads as not stored.
bool MsgModel::IsMsgItemAtSQLFormMsgID(const std::string& msgID, const std::string& userID) {
  auto count = countOf("select count(*) from MsgItem where MsgID=? and (ToUser=? or FromUser=?)",
                       {msgID, userID, userID});
  return count && *count > 0;
}

bool MsgModel::AddMsgToSQLUnlessStored(const MsgModel& model, const std::string& userID) {
  // The transaction holds the connection's lock from the test to the insert.
  DataBase::Transaction transaction(DataBase::openDB());
  // Nothing has been written at this point, so leaving without a commit loses nothing.
  if (IsMsgItemAtSQLFormMsgID(model.MsgID, userID)) return false;
  const bool inserted = AddMsgToSQLFromModel(model);
  // When no transaction was begun here, the insert's result counts alone. storeFetchReply calls
  // this inside a transaction of its own and commits at the end.
  return transaction.began() ? transaction.commit() && inserted : inserted;
}

std::vector<MsgModel> MsgModel::GetMsgItemArrayToSQLWithOtherUser(const std::string& otherUserID,
                                                                  const std::string& page) {
  // The first pair of tests asks for the current user on either side, the second for the partner.
  // Neither kind nor thread is tested, so a page can mix several threads.
  const std::string me = currentUserID();
  return pageOldestFirst("where (ToUser=? or FromUser=?) and (ToUser=? or FromUser=?)",
                         {me, me, otherUserID, otherUserID}, page);
}

std::vector<MsgModel> MsgModel::GetMsgItemArrayToSQLFromParentIDToSQL(const std::string& parentID,
                                                                      const std::string& userID,
                                                                      const std::string& page) {
  // Returns replies only: the root has "0" as its ParentID and so does not match its own id.
  // GetMsgModelToSQLWithMsgID fetches the root.
  return pageOldestFirst("where ParentID=? and (ToUser=? or FromUser=?)", {parentID, userID, userID}, page);
}

std::optional<MsgModel> MsgModel::GetMsgModelToSQLWithMsgID(const std::string& msgID) {
  auto models = selectModels(std::string("where MsgID=? order by ") + kNewestFirst, {msgID});
  if (models.empty()) return std::nullopt;
  // The rows come newest first, so if an id is stored more than once the last one, the oldest, is
  // returned.
  return std::move(models.back());
}

std::optional<MsgModel> MsgModel::lastChat(const std::string& userID, const std::string& otherUserID,
                                           bool isOther) {
  // With isOther only messages the partner wrote to the user count; without it, messages in both
  // directions do.
  if (isOther) {
    return firstModel(
        "where FromUser=? and ToUser=? and MsgType='1' order by " + std::string(kNewestFirst) + " limit 0,1",
        {otherUserID, userID});
  }
  // The values follow the question marks: first the partner as receiver and the user as sender,
  // then the reverse. Changing the order of the tests means changing the list below as well.
  return firstModel(
      "where ((ToUser=? and FromUser=?) or (ToUser=? and FromUser=?)) and MsgType='1'"
      " order by " +
          std::string(kNewestFirst) + " limit 0,1",
      {otherUserID, userID, userID, otherUserID});
}

std::optional<MsgModel> MsgModel::GetLastMsgWithUserID(const std::string& otherUserID, bool isOther) {
  return lastChat(currentUserID(), otherUserID, isOther);
}

std::vector<MsgModel> MsgModel::GetTalkMsgItemArrayToSQLWithUserID(const std::string& userID) {
  // One read of the store for the whole list.
  DataBase::Transaction transaction(DataBase::openDB());
  std::vector<std::string> partners;
  {
    // The inner block ends this statement before the queries for each partner start. Roots alone
    // decide who is listed and in what order: with a root to A at 10:00, answered at 12:00, and a
    // root to B at 11:00, B comes first.
    SqlStatement statement(
        DataBase::openDB(),
        "select FromUser,ToUser from MsgItem where (ToUser=? or FromUser=?) and MsgType='1'"
        " and +ParentID='0' order by " +
            std::string(kNewestFirst));
    if (!statement.ok()) {
      log::error(" MsgItem count failed with result:{}", statement.prepareCode());
      return {};
    }
    statement.bindAll({userID, userID});
    std::set<std::string> seen;
    while (statement.next()) {
      // The partner is whichever side is not the user. The comparison is by text, so userID must
      // be written as it is stored.
      std::string partner = statement.text(0) == userID ? statement.text(1) : statement.text(0);
      // Several root chats with one partner show as one entry: each would show the same message.
      if (seen.insert(partner).second) partners.push_back(std::move(partner));
    }
  }
  std::vector<MsgModel> entries;
  for (const auto& partner : partners) {
    auto entry = lastChat(userID, partner, false);
    if (!entry) continue;
    // Name and picture come from the partner's own last message, since the newest message may be
    // the user's. A partner who has written nothing leaves both empty.
    auto written = lastChat(userID, partner, true);
    entry->otherName = written ? written->otherName : std::string();
    entry->otherPic = written ? written->otherPic : std::string();
    entries.push_back(std::move(*entry));
  }
  // Nothing was changed; the commit only ends the shared read.
  transaction.commit();
  return entries;
}

// Most rows are roots: the tests of ParentID against "0" below ("+ParentID") do not choose its
// index, so that the user's rows are found through ToUser and FromUser.
std::vector<MsgModel> MsgModel::GetMsgItemArrayToSQLWithMsgType(const std::string& msgType,
                                                                const std::string& parentID,
                                                                const std::string& userID, bool isSingle) {
  // The limit is added after the same ordering, so the single row is the first of the full list,
  // the newest.
  return selectModels(std::string("where MsgType=? and +ParentID=? and (ToUser=? or FromUser=?)"
                                  " order by ") +
                          kNewestFirst + (isSingle ? " limit 0,1" : ""),
                      {msgType, parentID, userID, userID});
}

// Counts across all kinds and threads of the user; a failed count gives "0".
std::string MsgModel::UnReadMsgModelCountFormUserID(const std::string& userID) {
  auto count =
      countOf("select count(*) from MsgItem where (ToUser=? or FromUser=?) and IsRead=0", {userID, userID});
  return std::to_string(count.value_or(0));
}

std::string MsgModel::UnReadMsgModelCountFormUserID(const std::string& userID,
                                                    const MsgModel& parentMsgModel) {
  // The chat query below finds replies only, so the row itself is added by hand. An unread root 57
  // with two unread replies gives "3"; once the root is read it gives "2".
  const int own = parentMsgModel.IsRead == "0" ? 1 : 0;
  if (text::intValue(parentMsgModel.MsgType) == 1) {
    auto replies =
        countOf("select count(*) from MsgItem where (ToUser=? or FromUser=?) and ParentID=? and IsRead=0",
                {userID, userID, parentMsgModel.MsgID});
    return std::to_string(replies.value_or(0) + own);
  }
  // Another kind: the user's unread rows of that kind, the row itself among them.
  auto ofKind =
      countOf("select count(*) from MsgItem where (ToUser=? or FromUser=?) and IsRead=0 and MsgType=?",
              {userID, userID, parentMsgModel.MsgType});
  // The row is already in this count, so adding `own` would count it twice; it only stands in when
  // the count fails.
  return std::to_string(ofKind.value_or(own));
}

// Given the root's id, marks the root through MsgID and its replies through ParentID: 57 covers
// row 57 and the rows with parent 57. A reply's id would leave the rest of the thread unread. The
// test on the user keeps other users' rows unchanged.
bool MsgModel::UpdateMsgModelIsReadWithMsgID(const std::string& msgID, const std::string& userID) {
  SqlStatement statement(
      DataBase::openDB(),
      "update MsgItem set IsRead='1' where (MsgID=? or ParentID=?) and (ToUser=? or FromUser=?)");
  if (!statement.ok()) return false;
  statement.bindAll({msgID, msgID, userID, userID});
  return statement.run();
}

bool MsgModel::UpdateChatIsReadWithPartner(const std::string& partnerID, const std::string& userID) {
  // The roots of the chats between the two, and every row of their threads among the user's rows.
  SqlStatement statement(
      DataBase::openDB(),
      "update MsgItem set IsRead='1' where (ToUser=?1 or FromUser=?1) and (MsgID in (select "
      "MsgID from MsgItem where MsgType='1' and +ParentID='0' and ((ToUser=?1 and "
      "FromUser=?2) or (ToUser=?2 and FromUser=?1))) or ParentID in (select MsgID from "
      "MsgItem where MsgType='1' and +ParentID='0' and ((ToUser=?1 and FromUser=?2) or "
      "(ToUser=?2 and FromUser=?1))))");
  if (!statement.ok()) return false;
  // The numbered parameters let two values fill every place, so the order matters: ?1 is the user
  // and ?2 the partner. Swapped, the same chats would be found, but the outer test would look at
  // the partner's rows.
  statement.bindAll({userID, partnerID});
  return statement.run();
}

// There is no test on the user here: every stored row with this id is marked as replied.
bool MsgModel::updateMsgModelIsReplyWithMsgID(const std::string& msgID) {
  SqlStatement statement(DataBase::openDB(), "update MsgItem set IsReply='1' where MsgID=?");
  if (!statement.ok()) return false;
  statement.bind(1, msgID);
  return statement.run();
}

std::string MsgModel::GetLastMsgIDFormSQLWithUserIDs(const std::string& userIDs) {
  std::vector<std::string> ids;
  for (auto& id : text::split(userIDs, ",")) {
    // Empty parts are dropped, so "12,,7," gives the two ids 12 and 7. A list with no ids left
    // returns "0" without asking the database.
    if (!id.empty()) ids.push_back(id);
  }
  if (ids.empty()) return "0";
  const std::string in = "(" + sqlPlaceholders(ids.size()) + ")";
  // The cast makes the comparison numeric; as text, "99" would rank above "100" and the fetch
  // would start from too low an id.
  const std::string sql =
      "select max(cast(MsgID as integer)) from MsgItem where ToUser in " + in + " or FromUser in " + in;
  SqlStatement statement(DataBase::openDB(), sql);
  if (!statement.ok()) {
    log::error(" MsgItem count failed with result:{}", sql);
    return "0";
  }
  // The id list stands twice in the SQL, so it is bound twice: with two ids, first at 1 and 2,
  // then from 3 on.
  statement.bindAll(ids).bindAll(ids, static_cast<int>(ids.size()) + 1);
  // max() over no rows still yields a row, holding NULL, so a user without messages needs this
  // test to get "0".
  if (!statement.next() || statement.isNull(0)) return "0";
  return std::to_string(statement.integer(0));
}

// SQLite refuses to add a column that exists already, so this succeeds once per table. Rows stored
// earlier read as the empty text.
void MsgModel::AlteExpandInfo() {
  executeSql(DataBase::openDB(), "alter table MsgItem add column ExpandInfo TEXT DEFAULT ''");
}

// Must have run before columns() is used on a table without IsReply, as its select and insert name
// that column.
void MsgModel::AlteIsReply() {
  executeSql(DataBase::openDB(), "alter table MsgItem add column IsReply TEXT DEFAULT ''");
}

ServiceRequest MsgModel::newMessageRequest(const std::string& maxID) {
  // The token of the moment the fetch starts, whatever the settings hold when it is sent.
  ServiceRequest request(endpoints::msg_getall);
  request.accessToken(ServiceRequest::currentAccessToken()).query("maxID", maxID);
  return request;
}

int MsgModel::storeFetchReply(const ServiceOutcome& outcome, const std::string& userID) {
  if (!outcome.succeeded || !outcome.json.is_array() || outcome.json.empty()) return 0;
  log::debug("1001-msg:{}", text::valueText(outcome.json));
  int stored = 0;
  // One transaction covers the whole reply, so its rows are kept together or, if the commit fails,
  // not at all.
  DataBase::Transaction transaction(DataBase::openDB());
  for (const auto& item : outcome.json) {
    if (!item.is_object()) continue;  // no message
    MsgModel model = initWithDictionary(item);
    if (!platform::Url::isWellFormedId(model.MsgID)) continue;  // no message either: no id to keep it by
    if (AddMsgToSQLUnlessStored(model, userID)) ++stored;
  }
  // Counts new rows only: of five items, two known already and one without a usable id, the result
  // is 2. A failed commit gives 0, whatever was counted.
  return transaction.commit() ? stored : 0;
}

// Blocks the calling thread until the reply has been stored, so it belongs on a background thread.
// The same user id serves for the highest id and for the duplicate test.
int MsgModel::fetchNewMessages(const std::string& userID) {
  return storeFetchReply(newMessageRequest(GetLastMsgIDFormSQLWithUserIDs(userID)).runSynchronous(), userID);
}

namespace {

// Turns an empty text into no value, so that sendRequest does not pass an empty field as if it had
// been filled in.
std::optional<std::string> unlessEmpty(const std::string& value) {
  return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace

ServiceRequest MsgModel::sendRequest(const MsgModel& model) {
  ServiceRequest request(endpoints::msg_send);
  // Read once and used both for accessToken() and for the form field, so the two cannot differ
  // within one request.
  const std::string token = ServiceRequest::currentAccessToken();
  request.accessToken(token)
      .optionalField("accessToken", unlessEmpty(token))
      .optionalField("touser", unlessEmpty(model.ToUser))
      .optionalField("content", unlessEmpty(model.MsgContent))
      .field("ispublic", "1")
      .optionalField("msgtype", unlessEmpty(model.MsgType))
      .optionalField("parentid", unlessEmpty(model.ParentID))
      .field("objectType", "21");
  return request;
}

// Needs both a successful outcome and an HTTP status from 200 to 299: 201 passes, 302 does not.
// The text of the reply is not looked at.
bool MsgModel::sendSucceeded(const ServiceOutcome& outcome) {
  if (!outcome.succeeded || !outcome.request) return false;
  const int status = outcome.request->responseStatusCode();
  return status >= 200 && status < 300;
}

void MsgModel::sendMsgModelWithMsgModel(const MsgModel& model, std::function<void()> sent,
                                        std::function<void()> notSent) {
  // Built here, with the token of the moment the pupil sends.
  auto request = std::make_shared<ServiceRequest>(sendRequest(model));
  platform::dispatchGlobal(
      platform::QueuePriority::High,
      [request, content = model.MsgContent, sent = std::move(sent), notSent = std::move(notSent)]() mutable {
        log::debug("发送:{}", content);
        const ServiceOutcome outcome = request->runSynchronous();
        const bool ok = sendSucceeded(outcome);
        if (ok) log::debug("1001-msg:{}", outcome.reply);
        // Exactly one of the two outcomes is reported, on the main queue, so the callbacks may
        // touch views. An empty callback is skipped. The sent message is not written to MsgItem
        // here.
        platform::dispatchMain([ok, sent = std::move(sent), notSent = std::move(notSent)] {
          if (ok && sent) sent();
          if (!ok && notSent) notSent();
        });
      });
}

}  // namespace zorbe
