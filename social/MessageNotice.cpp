/*
 * Brings notices from the service into the local table and lists those in force for a user. A
 * fetch passes its array to StoreNoticesFromReply, which makes a record of each item and inserts
 * or updates it, with NoticeID and UserID together as the key. The statements that write and list
 * records are made from columns(), so the fields are named in one place. The table has to be
 * created before the other calls can work.
 */
#include "social/MessageNotice.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "app/AppSettings.h"
#include "app/DataBase.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/text/Regex.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace {

namespace text = platform::text;

// The cast to unsigned char is needed: std::tolower is undefined for the negative values that
// bytes above 127 have where char is signed.
std::string asciiLower(std::string value) {
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value;
}

}  // namespace

const RecordTable<MessageNotice>& MessageNotice::columns() {
  using N = MessageNotice;
  // An empty time is stored as the empty text, so that the window's text comparisons hold for it.
  static const RecordTable<N> table("MessageNotice", {{"BeginTime", &N::BeginTime, ""},
                                                      {"CreateTime", &N::CreateTime, ""},
                                                      {"CreateUser", &N::CreateUser, ""},
                                                      {"EndTime", &N::EndTime, ""},
                                                      {"NoticeID", &N::NoticeID, ""},
                                                      {"Icon", &N::Icon, ""},
                                                      {"Note", &N::Note, ""},
                                                      {"Status", &N::Status, ""},
                                                      {"Title", &N::Title, ""},
                                                      {"Url", &N::Url, ""},
                                                      {"UserID", &N::UserID, ""},
                                                      {"Body", &N::Body, ""},
                                                      {"TypeID", &N::TypeID, ""},
                                                      {"IsRead", &N::IsRead, ""}});
  return table;
}

MessageNotice MessageNotice::initWithDictionary(const nlohmann::ordered_json& item,
                                                const std::string& userID) {
  MessageNotice n;
  n.NoticeID = text::valueText(item, "ID");
  n.CreateUser = text::valueText(item, "CreateUser");
  n.Icon = text::valueText(item, "Icon");
  n.Note = text::valueText(item, "Note");
  n.Status = text::valueText(item, "Status");
  n.Title = text::valueText(item, "Title");
  n.Url = item.is_object() && item.contains("Url") ? text::valueText(item["Url"]) : std::string();
  n.BeginTime = getTimeStr(text::valueText(item, "BeginTime"));
  n.CreateTime = getTimeStr(text::valueText(item, "CreateTime"));
  n.EndTime = getTimeStr(text::valueText(item, "EndTime"));
  n.Body = text::valueText(item, "Body");
  n.TypeID = text::valueText(item, "TypeID");
  n.UserID = userID;
  // New records start unread. On the fetch path this "0" is stored only by an insert, since
  // updateFromService leaves the column out.
  n.IsRead = "0";
  return n;
}

// Times are compared as text in the list query, so their separators must agree: yyyy/MM/dd becomes
// yyyy-MM-dd. The nowDate given to that query needs the same layout.
std::string MessageNotice::getTimeStr(const std::string& value) { return text::replaceAll(value, "/", "-"); }

// Gives the address to open for a notice. The access token is put in only when the address lies on
// one of the three configured hosts; for another host "{param1}" stays in the text as it is.
std::string MessageNotice::linkAddress(const std::string& accessToken) const {
  static const platform::Regex scheme("^[A-Za-z][A-Za-z0-9+.-]*://");
  // An address without a scheme gets one first, because the host is then read from the completed
  // address.
  std::string address = scheme.search(Url) ? Url : "http://" + Url;
  const std::string host = asciiLower(platform::Url::host(address));
  const auto& settings = AppSettings::shared();
  bool productHost = false;
  for (const std::string& webHost :
       {settings.webAppsHost(), settings.webSiteHost(), settings.downloadHost()}) {
    // Hosts must be equal as a whole, in lower case since host names ignore case. An empty host
    // matches nothing, so an address without one never receives the token.
    productHost = productHost || (!host.empty() && asciiLower(platform::Url::host(webHost)) == host);
  }
  if (productHost) {
    address = text::replaceFirst(address, "{param1}", platform::Url::encode(accessToken));
  }
  return address;
}

// A field added to columns() needs a column of the same name here. On a database that already has
// the table this statement fails and changes nothing, so it adds no column there.
void MessageNotice::CreatMessageNoticeTableToSQL() {
  executeSql(DataBase::openDB(),
             "CREATE TABLE MessageNotice (id integer NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE, "
             "BeginTime TEXT, CreateTime TEXT, CreateUser TEXT, EndTime TEXT, NoticeID TEXT, Icon TEXT, "
             "Note TEXT, Status TEXT, Title TEXT, Url TEXT, Body TEXT, TypeID TEXT, UserID TEXT, "
             "IsRead TEXT)");
}

bool MessageNotice::IsMessageNoticeAtSQLFormNoticeID(const std::string& noticeID, const std::string& userID) {
  SqlStatement statement(DataBase::openDB(),
                         "select count(*) from MessageNotice where NoticeID=? and UserID=?");
  // A statement that cannot be prepared gives the same false as a notice that is not stored.
  if (!statement.ok()) return false;
  statement.bind(1, noticeID).bind(2, userID);
  return statement.next() && statement.integer(0) > 0;
}

bool MessageNotice::AddMessageNoticeToSQLFromModel(const MessageNotice& notice) {
  SqlStatement statement(DataBase::openDB(), columns().insert());
  if (!statement.ok()) {
    platform::log::error("MessageNotice insert failed with result:{}", statement.prepareCode());
    return false;
  }
  columns().bind(statement, notice);
  statement.run();
  return true;
}

bool MessageNotice::UpdateMessageNotice(const MessageNotice& notice) {
  SqlStatement statement(DataBase::openDB(), columns().update() + " where NoticeID=? and UserID=?");
  if (!statement.ok()) return false;
  // The placeholders of the 14 columns come before the 2 of the where clause. The inner bind runs
  // first and its result tells bindAll where to go on.
  statement.bindAll({notice.NoticeID, notice.UserID}, columns().bind(statement, notice));
  return statement.run();
}

bool MessageNotice::updateFromService(const MessageNotice& notice) {
  // Every column but IsRead: a notice the pupil has read stays read.
  static const auto fromService = columns().without({"IsRead"});
  SqlStatement statement(DataBase::openDB(), fromService.update() + " where NoticeID=? and UserID=?");
  if (!statement.ok()) return false;
  statement.bindAll({notice.NoticeID, notice.UserID}, fromService.bind(statement, notice));
  return statement.run();
}

std::vector<MessageNotice> MessageNotice::GetMessageNoticeFromSQLWithUserID(const std::string& userID,
                                                                            const std::string& nowDate,
                                                                            const std::string& isRead) {
  std::string condition;
  // Only fixed texts are joined to the SQL, so the caller's isRead never becomes part of it. A
  // value other than "0", "1" and "all" gives an empty list without a query.
  if (isRead == "0") {
    condition = " and IsRead='0'";
  } else if (isRead == "1") {
    condition = " and IsRead='1'";
  } else if (isRead != "all") {
    return {};
  }
  // Both bounds are strict: a notice whose begin or end equals nowDate is not listed. An empty
  // begin sorts before any date and passes, while an empty end is never later than a date, so such
  // a notice stays out.
  SqlStatement statement(DataBase::openDB(), columns().select() +
                                                 " where UserID=? and BeginTime<? and EndTime>?" + condition +
                                                 " order by BeginTime desc");
  if (!statement.ok()) {
    platform::log::error("MessageNotice list failed with result:{}", statement.prepareCode());
    return {};
  }
  statement.bind(1, userID).bind(2, nowDate).bind(3, nowDate);
  std::vector<MessageNotice> notices;
  while (statement.next()) {
    MessageNotice notice;
    columns().read(statement, notice);
    // Rows whose notice or user id does not read as a number above 0 are dropped here, so the list
    // can be shorter than the query's result.
    if (text::integerValue(notice.NoticeID) > 0 && text::integerValue(notice.UserID) > 0) {
      notices.push_back(std::move(notice));
    }
  }
  return notices;
}

void MessageNotice::StoreNoticesFromReply(const nlohmann::ordered_json& reply, const std::string& userID) {
  if (!reply.is_array()) return;
  for (const auto& item : reply) {
    // One unusable item is passed over and the rest of the array is still stored.
    if (!item.is_object()) continue;
    MessageNotice notice = initWithDictionary(item, userID);
    if (!platform::Url::isWellFormedId(notice.NoticeID)) continue;  // no notice: no id to keep it by
    // The table has no unique rule for notice and user, so this lookup is what keeps one row per
    // pair. Without it each fetch would add the same notices again.
    if (IsMessageNoticeAtSQLFormNoticeID(notice.NoticeID, notice.UserID)) {
      updateFromService(notice);
    } else {
      AddMessageNoticeToSQLFromModel(notice);
    }
  }
}

void MessageNotice::GetTheMsgNoticeFromServer() {
  // This call waits for the reply, so it belongs on a thread that may block.
  auto outcome = ServiceRequest(endpoints::question_GetMissionList).runSynchronous();
  // A failed or unexpected reply leaves the stored notices as they were. A good one only adds and
  // updates: notices missing from it are not deleted.
  if (outcome.isTransportFailure() || outcome.reply.empty() ||
      ServiceRequest::replyContainsError(outcome.reply) || !outcome.json.is_array()) {
    return;
  }
  auto user = Single::sharedSingle().userInfo();
  StoreNoticesFromReply(outcome.json, user ? user->userID : std::string());
}

}  // namespace zorbe
