#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe {

// One dated notice for one pupil, a row of the table MessageNotice. Every field is text; the three
// times are "yyyy-MM-dd HH:mm:ss" so that they compare as text. Kinds (TypeID): "1" needs a newer
// application, "2" a web link (Url), "3" an HTML page (Body), "9999" the local welcome notice.
class MessageNotice {
 public:
  std::string NoticeID, UserID, TypeID, Title, Note, Url, Body, BeginTime, EndTime, CreateTime, CreateUser,
      Icon, Status, IsRead;

  MessageNotice() = default;
  // One item of the "/question/GetMissionList" reply for the user: value texts of the item's keys
  // (a missing "Url" is the empty text), the times with "/" turned into "-", IsRead "0".
  static MessageNotice initWithDictionary(const nlohmann::ordered_json& item, const std::string& userID);
  // Every "/" replaced by "-".
  static std::string getTimeStr(const std::string& text);

  // The address a link notice opens: "http://" in front when the text has no scheme; the first
  // "{param1}" replaced by the access token only when the address's host is one of the product's
  // web hosts (settings), so the token never goes to another site.
  std::string linkAddress(const std::string& accessToken) const;

  // --- the table (every value bound) ---
  // The stored columns and their fields.
  static const RecordTable<MessageNotice>& columns();
  // Schema upgrade: creates the table; a table that exists already is left alone.
  static void CreatMessageNoticeTableToSQL();
  static bool IsMessageNoticeAtSQLFormNoticeID(const std::string& noticeID, const std::string& userID);
  static bool AddMessageNoticeToSQLFromModel(const MessageNotice& notice);
  // Rewrites every column of the rows with the notice's NoticeID and UserID (marking read).
  static bool UpdateMessageNotice(const MessageNotice& notice);
  // The user's notices whose window holds `nowDate` (strictly), newest BeginTime first; `isRead` is
  // "0", "1" or "all" (anything else lists nothing). Rows whose NoticeID or UserID is not a
  // positive integer are left out.
  static std::vector<MessageNotice> GetMessageNoticeFromSQLWithUserID(const std::string& userID,
                                                                      const std::string& nowDate,
                                                                      const std::string& isRead);
  // Fetches the current user's notices and stores them, synchronously on the calling (background)
  // thread. A notice stored already takes the service's values but keeps its read state. Failures
  // are silent.
  static void GetTheMsgNoticeFromServer();
  // Stores the items of a fetch reply for the user (the second half of the fetch).
  static void StoreNoticesFromReply(const nlohmann::ordered_json& reply, const std::string& userID);

 private:
  static bool updateFromService(const MessageNotice& notice);
};

}  // namespace zorbe
