#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe {

class ServiceRequest;
struct ServiceOutcome;

// A message of the local message store (table MsgItem). Every field is text. A root message has
// ParentID "0", a reply the MsgID of its thread's root. A row belongs to a user when its ToUser or
// its FromUser is that user's id; every read but the lookup by message id is limited to one user.
// Kinds (MsgType): "0" announcement, "1" chat, "2" feedback thread, "3" error-report notice,
// "4" homework notice, "8" friend request. Rows enter the store only from the service's message
// fetch ("/msg/getall"); they are never deleted.
class MsgModel {
 public:
  std::string MsgID, ParentID, CreateTime, FromUser, IsPublic, IsRead, MsgContent, MsgType, ToUser, otherName,
      otherPic, expandInfo, IsReply;

  MsgModel() = default;
  // One item of the fetch reply: each key's value as text (a number as its decimal digits); an
  // absent key, a JSON null and an item that is no object give the empty text. "ExpandInfo" is kept
  // as sent (a value that is not text as its compact JSON). A "CreateTime" holding the service's
  // milliseconds since 1970 becomes "yyyy-MM-dd HH:mm:ss" in the device's time zone; the sender name
  // "系统" becomes "小禾老师".
  static MsgModel initWithDictionary(const nlohmann::ordered_json& item);

  // --- the table (every value bound; statements that fail are logged, never shown) ---
  static const RecordTable<MsgModel>& columns();

  // Inserts the record, without a duplicate test; false when the row was not written.
  static bool AddMsgToSQLFromModel(const MsgModel& model);
  // Whether a row of the user carries the message id (false when the statement fails).
  static bool IsMsgItemAtSQLFormMsgID(const std::string& msgID, const std::string& userID);
  // Stores the record for the user unless a row of the user carries its id already: the test and
  // the insert are one step under the database lock, so overlapping fetches store a message once.
  // True when it was inserted.
  static bool AddMsgToSQLUnlessStored(const MsgModel& model, const std::string& userID);

  // The messages between the current user and the other user, 20 to a page counted from the newest
  // (page "0" the newest 20), each page oldest first; equal times order by the id as a number.
  static std::vector<MsgModel> GetMsgItemArrayToSQLWithOtherUser(const std::string& otherUserID,
                                                                 const std::string& page);
  // The replies of the thread `parentID` that belong to the user, paged as the chat above (page "0"
  // the newest 20, oldest first); the root is not among them.
  static std::vector<MsgModel> GetMsgItemArrayToSQLFromParentIDToSQL(const std::string& parentID,
                                                                     const std::string& userID,
                                                                     const std::string& page);
  // The row with the message id, whoever it belongs to; of several, the oldest.
  static std::optional<MsgModel> GetMsgModelToSQLWithMsgID(const std::string& msgID);
  // The newest chat message between the current user and the other user, in either direction; with
  // `isOther` only those the other user sent to the current user.
  static std::optional<MsgModel> GetLastMsgWithUserID(const std::string& otherUserID, bool isOther);
  // The chat list of the message centre: one entry per chat partner of the user (newest root chat
  // first), the newest message with that partner, with the partner's name and picture from the
  // newest message the partner sent (empty when the partner never wrote).
  static std::vector<MsgModel> GetTalkMsgItemArrayToSQLWithUserID(const std::string& userID);
  // The user's rows of the kind with the parent id, newest first; with `isSingle` at most one.
  static std::vector<MsgModel> GetMsgItemArrayToSQLWithMsgType(const std::string& msgType,
                                                               const std::string& parentID,
                                                               const std::string& userID, bool isSingle);
  // The number of the user's unread rows of every kind, those the user sent included, as decimal
  // text ("0" when the statement fails).
  static std::string UnReadMsgModelCountFormUserID(const std::string& userID);
  // The unread number a list row shows, as decimal text. A chat row: the unread replies of its thread
  // among the user's rows, plus 1 when the row itself is unread. A row of another kind: the user's
  // unread rows of that kind (the row among them). When the count cannot be made, 1 or 0 by the
  // row's own state.
  static std::string UnReadMsgModelCountFormUserID(const std::string& userID, const MsgModel& parentMsgModel);
  // Marks read the root `msgID` and its thread's replies among the user's rows; true when the
  // statement completed.
  static bool UpdateMsgModelIsReadWithMsgID(const std::string& msgID, const std::string& userID);
  // Marks read the thread of every root chat between the user and the partner, among the user's
  // rows (opening the chat with the partner); true when the statement completed.
  static bool UpdateChatIsReadWithPartner(const std::string& partnerID, const std::string& userID);
  // Marks the message replied (an accepted friend request), whoever it belongs to.
  static bool updateMsgModelIsReplyWithMsgID(const std::string& msgID);
  // The highest MsgID, compared as whole numbers (an id that is no number counts as 0), among the
  // rows of the given users (one id, or several joined by ","), as decimal text; "0" when none.
  static std::string GetLastMsgIDFormSQLWithUserIDs(const std::string& userIDs);

  // Schema upgrade: add the columns ExpandInfo and IsReply (default ''); a column that exists
  // already is left alone.
  static void AlteExpandInfo();
  static void AlteIsReply();

  // --- the fetch of new messages ---

  // The GET of "/msg/getall" for the messages after `maxID`, with the access token the settings
  // hold now.
  static ServiceRequest newMessageRequest(const std::string& maxID);
  // Stores a fetch reply for the user whose fetch it was: only a reply that did not fail (the
  // "contains error" rule) and is a non-empty JSON array counts; each element not yet stored for
  // the user is stored once. The number of rows stored.
  static int storeFetchReply(const ServiceOutcome& outcome, const std::string& userID);
  // The whole fetch for the user, blocking (background threads only): the highest stored id,
  // the request, the reply stored. The number of rows stored.
  static int fetchNewMessages(const std::string& userID);

  // --- sending ---

  // The POST of "/msg/send" for the record: "touser", "content", "msgtype" and "parentid" from its
  // fields (an empty field is left out), "ispublic" "1" whatever the record holds, "objectType"
  // "21", with the access token the settings hold now.
  static ServiceRequest sendRequest(const MsgModel& model);
  // Sends the record in the background, once, never retried, and runs exactly one of the blocks on
  // the main thread: `sent` for a 2xx reply that does not contain error, `notSent` for anything else
  // (transport failure, error page, error object). Nothing is stored: the message arrives with a
  // later fetch.
  static void sendMsgModelWithMsgModel(const MsgModel& model, std::function<void()> sent,
                                       std::function<void()> notSent);
  // Whether a finished send counts as sent.
  static bool sendSucceeded(const ServiceOutcome& outcome);

 private:
  static std::optional<MsgModel> lastChat(const std::string& userID, const std::string& otherUserID,
                                          bool isOther);
};

}  // namespace zorbe
