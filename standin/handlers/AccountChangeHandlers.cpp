// Verification codes, registration, conversion of temporary users, inviters and passwords:
// "/oauth2/checkmobile", "/oauth2/sendvalidatecode", "/oauth2/checkcode", "/oauth2/authuser",
// "/oauth2/updateuser", "/user/bindmyvisitid/<id>", "/oauth2/forgetpwd", "/oauth2/changepassword",
// the profile update "/user/updatestudent", and the control endpoints "/_standin/codes" (the codes
// handed out) and "/_standin/codes/next".
#include <sodium.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "platform/log/Log.h"
#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;
namespace text = platform::text;

// One row per address and purpose carries a code through its life: sendCode writes it, checkCode
// sets verified, consume sets used, and the next sendCode starts it over. next_codes is a queue
// read in rowid order, and inviters holds at most one inviter per user. The handlers here also
// read and write accounts and student_profiles, which the schema in addAccountHandlers creates, so
// both schemas must be in the same store.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS verification_codes ("
    " address TEXT NOT NULL, purpose TEXT NOT NULL, code TEXT NOT NULL, verified INTEGER NOT NULL DEFAULT 0,"
    " used INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (address, purpose));"
    "CREATE TABLE IF NOT EXISTS next_codes (code TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS inviters (user_id TEXT PRIMARY KEY, inviter_id TEXT NOT NULL,"
    " invite_text TEXT);";

constexpr const char* kRegistration = "registration";
constexpr const char* kRecovery = "recovery";

// Accepts numbers as well as strings, so a client may send an id in either form. A missing key,
// null, a boolean, an array or a body that is not an object gives nullopt. The contains check has
// to come first, because operator[] on a const JSON object is undefined for an absent key.
std::optional<std::string> textOf(const ordered_json& body, const char* key) {
  if (!body.is_object() || !body.contains(key)) return std::nullopt;
  const auto& v = body[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return text::valueText(v);
  return std::nullopt;
}

// A NULL column and a column absent from the row both come back as empty text, so a caller that
// must tell them apart has to look at the row itself.
std::string value(const StandinStore::Row& row, const char* column) {
  auto it = row.find(column);
  return it != row.end() && it->second ? *it->second : std::string();
}

// regex_match covers the whole text: "13800000000" passes, while a country prefix, a space or a
// twelfth digit fails.
bool isMobile(const std::string& s) {
  static const std::regex pattern("1[0-9]{10}");
  return std::regex_match(s, pattern);
}

bool isEmail(const std::string& s) {
  static const std::regex pattern("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
  return std::regex_match(s, pattern);
}

// Applied when a password is reset or changed. Registration in authUser measures the length alone,
// so a password with punctuation can be registered there but not chosen here.
bool isPassword(const std::string& s) {
  static const std::regex pattern("[A-Za-z0-9]{6,16}");
  return std::regex_match(s, pattern);
}

// Temporary users have a NULL username, which "=" never matches in SQL, so they never make a name
// count as taken.
bool nameTaken(StandinStore& store, const std::string& name) {
  return !store.query("SELECT user_id FROM accounts WHERE username = ?", {name}).empty();
}

// The next code: the one a control request fixed, else six random digits not starting with 0.
std::string newCode(StandinStore& store) {
  // Fixed codes are served oldest first and are deleted as they are handed out, so two queued
  // codes serve the next two requests. The rowid is bound as text; SQLite applies the column's
  // integer affinity to the comparison, so it still matches.
  auto fixed = store.query("SELECT rowid, code FROM next_codes ORDER BY rowid LIMIT 1");
  if (!fixed.empty()) {
    store.execute("DELETE FROM next_codes WHERE rowid = ?", {value(fixed.front(), "rowid")});
    return value(fixed.front(), "code");
  }
  // sodium_init answers 1 when the library is already initialised, so a negative result alone
  // means failure. It must succeed before the randombytes calls below.
  if (sodium_init() < 0) return "123456";
  // randombytes_uniform(9) yields 0 to 8, which makes the first digit 1 to 9. Five digits from 0
  // to 9 follow, so the code lies between 100000 and 999999 and keeps six digits even if it is
  // read as a number.
  std::string code(1, static_cast<char>('1' + randombytes_uniform(9)));
  for (int i = 0; i < 5; ++i) code += static_cast<char>('0' + randombytes_uniform(10));
  return code;
}

// The reply shape of the code, conversion, inviter and recovery endpoints: 1 for success, 0 for a
// refusal. authUser, changePassword and updateStudent answer with msg alone, so the two shapes are
// not interchangeable.
ordered_json result(int result, const std::string& msg) { return {{"result", result}, {"msg", msg}}; }

// Hands out a code to `address` for `purpose`, replacing the last one.
StandinReply sendCode(StandinContext& context, const std::string& address, const std::string& purpose,
                      const char* sentText) {
  // The two purposes have opposite preconditions: registration needs a free name, recovery an
  // existing one. Both are checked before newCode, so a refused request does not use up a code
  // queued by fixNextCode.
  if (purpose == kRegistration && nameTaken(context.store, address)) {
    return StandinReply::json(result(0, "该账号已注册"));
  }
  if (purpose == kRecovery && !nameTaken(context.store, address)) {
    return StandinReply::json(result(0, "该账号不存在"));
  }
  const std::string code = newCode(context.store);
  // The primary key (address, purpose) makes this replace the earlier row and reset both flags, so
  // an older code stops matching at once. A registration code and a recovery code for one address
  // live in separate rows. The replacement gets a new rowid, which puts it last in listCodes.
  context.store.execute(
      "INSERT OR REPLACE INTO verification_codes (address, purpose, code, verified, used) VALUES (?, ?, ?, "
      "0, 0)",
      {address, purpose, code});
  platform::log::info("stand-in: verification code {} for {} ({})", code, address, purpose);
  return StandinReply::json(result(1, sentText));
}

StandinReply checkMobile(const StandinRequest& request, StandinContext& context) {
  const ordered_json body = request.json();
  const std::string mobile = textOf(body, "mobile").value_or("");
  if (!isMobile(mobile)) return StandinReply::json(result(0, "手机号码格式错误"));
  // Type "1" asks for recovery; another value or no type at all means registration. checkCode
  // reads the type the same way, and the two must stay in step or it would look up the code under
  // the wrong purpose.
  return sendCode(context, mobile,
                  textOf(body, "type") == std::optional<std::string>("1") ? kRecovery : kRegistration,
                  "短信发送成功");
}

StandinReply sendValidateCode(const StandinRequest& request, StandinContext& context) {
  const ordered_json body = request.json();
  const std::string email = textOf(body, "email").value_or("");
  if (!isEmail(email)) return StandinReply::json(result(0, "邮箱格式错误"));
  // The presence of displayName decides, not its content: an empty string still means
  // registration, while a missing or null one means recovery.
  return sendCode(context, email, textOf(body, "displayName") ? kRegistration : kRecovery, "发送成功");
}

// The latest code of the address and purpose, when it is `code` and has not been used.
bool isLatestCode(StandinStore& store, const std::string& address, const std::string& purpose,
                  const std::string& code) {
  // An empty code is refused without a query. The verified flag plays no part, so authUser and
  // forgetPassword can accept a code that never went through checkCode.
  return !code.empty() && !store
                               .query(
                                   "SELECT code FROM verification_codes WHERE address = ? AND purpose = ? "
                                   "AND code = ? AND used = 0",
                                   {address, purpose, code})
                               .empty();
}

// For updateUser, whose request is not asked for the code again: it relies on an earlier checkCode
// call having set the flag. A newly sent code clears the flag, and the check must then be
// repeated.
bool isVerified(StandinStore& store, const std::string& address, const std::string& purpose) {
  return !store
              .query(
                  "SELECT code FROM verification_codes WHERE address = ? AND purpose = ? AND verified = 1 "
                  "AND used = 0",
                  {address, purpose})
              .empty();
}

// Marks the row instead of deleting it, so listCodes can still show the code. The callers run this
// inside their transaction, so the code is spent if and only if the account change commits.
void consume(StandinStore& store, const std::string& address, const std::string& purpose) {
  store.execute("UPDATE verification_codes SET used = 1 WHERE address = ? AND purpose = ?",
                {address, purpose});
}

StandinReply checkCode(const StandinRequest& request, StandinContext& context) {
  const ordered_json body = request.json();
  const std::string address = textOf(body, "mobile").value_or("");
  const std::string purpose =
      textOf(body, "type") == std::optional<std::string>("1") ? kRecovery : kRegistration;
  // The address is taken from "mobile" without a format check, so an email address that received a
  // code through sendValidateCode is found as well.
  if (!isLatestCode(context.store, address, purpose, textOf(body, "code").value_or(""))) {
    return StandinReply::json(result(0, "验证码错误"));
  }
  // Sets verified but leaves used at 0, so the same code can still be presented to authUser or
  // forgetPassword afterwards.
  context.store.execute("UPDATE verification_codes SET verified = 1 WHERE address = ? AND purpose = ?",
                        {address, purpose});
  return StandinReply::json(result(1, "验证成功"));
}

// Counts the accounts and adds 20001: with the three demo accounts alone, the next id is 20004.
// Call it in the same transaction as the insert, or two registrations could count the same rows.
// It also relies on accounts never being deleted, since a lower count would repeat an id.
// temporaryUser uses the same formula and must keep to it.
std::string nextUserID(StandinStore& store) {
  auto rows = store.query("SELECT COUNT(*) AS n FROM accounts");
  return std::to_string(20001 + text::integerValue(rows.empty() ? "0" : value(rows.front(), "n")));
}

// "7" stays "7", while a missing grade, "0", "14" and "10" become "1". Grade 10 is left out
// because it has no name in kGradeNames. Registration thus never fails over a grade, unlike the
// profile update, which refuses a bad one.
std::string gradeOrFirst(const std::optional<std::string>& grade) {
  const long long id = grade ? text::integerValue(*grade) : 0;
  return id >= 1 && id <= 13 && id != 10 ? std::to_string(id) : "1";
}

StandinReply authUser(const StandinRequest& request, StandinContext& context) {
  const ordered_json body = request.json();
  if (!textOf(body, "client_id")) return StandinReply::json({{"msg", "缺少 client_id"}});
  const std::string name = textOf(body, "username").value_or("");
  const std::string password = textOf(body, "password").value_or("");
  // The transaction body can return nothing but a bool, so the reason for a refusal and the new id
  // travel out through these captured variables.
  std::optional<ordered_json> refusal;
  std::string userID;
  // Checking the code, inserting the account and consuming the code form one write transaction.
  // Other writers wait, so two simultaneous requests with the same code cannot both find it
  // unused.
  context.store.transaction([&] {
    if (!isLatestCode(context.store, name, kRegistration, textOf(body, "checkcode").value_or(""))) {
      refusal = ordered_json{{"msg", "验证码错误"}};
      return false;
    }
    if (nameTaken(context.store, name)) {
      refusal = ordered_json{{"msg", "该账号已注册"}};
      return false;
    }
    const long long length = text::length(password);
    if (length < 6 || length > 16) {
      refusal = ordered_json{{"msg", "密码长度应为6-16位"}};
      return false;
    }
    userID = nextUserID(context.store);
    // Turns an empty text into nullopt, so that province and city are stored as NULL and userInfo
    // reports them as null instead of "".
    auto given = [&](const char* key) -> StandinStore::Value {
      auto v = textOf(body, key);
      if (!v || v->empty()) return std::nullopt;
      return v;
    };
    // The login name also serves as the first real_name, until a profile update changes it. Status
    // '0' marks a registered account, as opposed to '-1' for a temporary one.
    if (!context.store.execute(
            "INSERT INTO accounts (user_id, username, password, status, domain, real_name, grade_id, "
            "grade_type,"
            " wenli_type, province, city) VALUES (?, ?, ?, '0', 'zorbe.com', ?, ?, '0', '3', ?, ?)",
            {userID, name, password, name, gradeOrFirst(textOf(body, "gradeid")), given("province"),
             given("city")})) {
      refusal = ordered_json{{"msg", "注册失败"}};
      return false;
    }
    // Here the inviter is given by username, while bindInviter takes a user id. An unknown name is
    // passed over and the registration still succeeds. The typed text is kept in invite_text
    // beside the id it resolved to.
    if (auto inviter = given("inviteid")) {
      auto rows = context.store.query("SELECT user_id FROM accounts WHERE username = ?", {inviter});
      if (!rows.empty()) {
        context.store.execute(
            "INSERT OR IGNORE INTO inviters (user_id, inviter_id, invite_text) VALUES (?, ?, ?)",
            {userID, value(rows.front(), "user_id"), inviter});
      }
    }
    consume(context.store, name, kRegistration);
    return true;
  });
  if (refusal) return StandinReply::json(*refusal);
  return StandinReply::json(
      {{"msg", "ok"}, {"accessToken", StandinAccounts::issueToken(context.store, userID)}});
}

StandinReply updateUser(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  const std::string name = textOf(body, "username").value_or("");
  std::optional<ordered_json> refusal;
  context.store.transaction([&] {
    auto rows = context.store.query("SELECT status, domain FROM accounts WHERE user_id = ?", {userID});
    // Both sides of the userid comparison are optionals, so a body without userid differs from the
    // token's user and is refused. Requiring status "-1" means an account can be converted once,
    // since the update below sets it to '0'.
    if (rows.empty() || value(rows.front(), "status") != "-1" || textOf(body, "userid") != userID) {
      refusal = result(0, "该用户不是临时用户");
      return false;
    }
    if (!isVerified(context.store, name, kRegistration)) {
      refusal = result(0, "验证码错误");
      return false;
    }
    if (nameTaken(context.store, name)) {
      refusal = result(0, "该账号已注册");
      return false;
    }
    const std::string password = textOf(body, "password").value_or("");
    if (password.empty()) {
      refusal = result(0, "请输入密码");
      return false;
    }
    // The user_id stays the same, so tokens and profile data keyed by it remain attached. Clearing
    // device_code releases the device: its next temporaryUser request creates a fresh temporary
    // account instead of signing in to this one.
    context.store.execute(
        "UPDATE accounts SET username = ?, password = ?, status = '0', real_name = ?, device_code = NULL"
        " WHERE user_id = ?",
        {name, password, name, userID});
    consume(context.store, name, kRegistration);
    return true;
  });
  if (refusal) return StandinReply::json(*refusal);
  return StandinReply::json(result(1, "转正成功"));
}

StandinReply bindInviter(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const std::string prefix = "/user/bindmyvisitid/";
  // The id is whatever follows the prefix: "/user/bindmyvisitid/10002" gives "10002". The size
  // check gives an empty inviter for a path that ends at the prefix, which is refused below.
  const std::string inviter = request.path.size() > prefix.size() ? request.path.substr(prefix.size()) : "";
  if (inviter.empty() || inviter == *userID ||
      context.store.query("SELECT user_id FROM accounts WHERE user_id = ?", {inviter}).empty()) {
    return StandinReply::json(result(0, "邀请人不存在"));
  }
  // user_id is the primary key of inviters, so the first link stays and a second insert is ignored
  // without an error. This is why the row count is examined: 0 means a link already exists,
  // possibly one made during registration.
  auto changed = context.store.update("INSERT OR IGNORE INTO inviters (user_id, inviter_id) VALUES (?, ?)",
                                      {userID, inviter});
  if (!changed || *changed == 0) return StandinReply::json(result(0, "已建立过关联"));
  return StandinReply::json(result(1, "关联成功"));
}

StandinReply forgetPassword(const StandinRequest& request, StandinContext& context) {
  const ordered_json body = request.json();
  const std::string name = textOf(body, "username").value_or("");
  const std::string password = textOf(body, "newPassword").value_or("");
  std::optional<ordered_json> refusal;
  context.store.transaction([&] {
    // The recovery code comes with this request, so no prior checkCode call is needed. It is
    // consumed after the password check, so a badly formed password leaves the code usable for
    // another try.
    if (!isLatestCode(context.store, name, kRecovery, textOf(body, "code").value_or(""))) {
      refusal = result(0, "验证码错误");
      return false;
    }
    if (!isPassword(password)) {
      refusal = result(0, "密码应为6-16位数字或字母");
      return false;
    }
    context.store.execute("UPDATE accounts SET password = ? WHERE username = ?", {password, name});
    consume(context.store, name, kRecovery);
    return true;
  });
  if (refusal) return StandinReply::json(*refusal);
  return StandinReply::json(result(1, "重置密码成功"));
}

StandinReply changePassword(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  if (textOf(body, "userId") != userID) return StandinReply::json({{"msg", "用户不匹配"}});
  const std::string password = textOf(body, "newpassword").value_or("");
  if (!isPassword(password)) return StandinReply::json({{"msg", "新密码应为6-16位数字或字母"}});
  // The old password is part of the WHERE clause, so checking and replacing it are one atomic
  // statement, and zero changed rows means it did not match. A temporary user's password is NULL
  // and matches nothing, not even a missing oldpassword, which is sent as "".
  auto changed = context.store.update("UPDATE accounts SET password = ? WHERE user_id = ? AND password = ?",
                                      {password, userID, textOf(body, "oldpassword").value_or("")});
  if (!changed || *changed == 0) return StandinReply::json({{"msg", "原密码错误"}});
  return StandinReply::json({{"msg", "成功"}});
}

// One field group of a profile update, checked and stored; the text of a refusal otherwise.
std::optional<std::string> storeProfileGroup(StandinStore& store, const std::string& userID,
                                             const ordered_json& body) {
  auto has = [&](const char* key) { return body.contains(key); };
  auto given = [&](const char* key) { return textOf(body, key).value_or(""); };
  // Province and City together count as one group, and each further has() adds 0 or 1. {Province,
  // City} gives 1 and is accepted; {Sex, Email} gives 2, and a body with none of these keys gives
  // 0, so both are refused.
  const int groups = (has("Province") || has("City") ? 1 : 0) + has("GradeID") + has("GradeType") +
                     has("WenLiType") + has("RealName") + has("Email") + has("Sex") + has("BirthDay") +
                     has("Picture");
  if (groups != 1) return "一次只能修改一项";
  // Appends the user id as the last value, so the statement passed in must have its "user_id = ?"
  // as the final placeholder.
  auto setAccount = [&](const char* sql,
                        std::vector<StandinStore::Value> values) -> std::optional<std::string> {
    values.push_back(userID);
    if (!store.execute(sql, values)) return "更新失败";
    return std::nullopt;
  };
  // Creates the profile row on first use and then updates one column, so the other fields keep
  // their values; a replacing insert would reset them to NULL. A column name cannot be bound as a
  // parameter and is joined into the SQL, so pass string literals here and never request data.
  auto setProfile = [&](const char* column, const std::string& v) -> std::optional<std::string> {
    store.execute("INSERT OR IGNORE INTO student_profiles (user_id) VALUES (?)", {userID});
    if (!store.execute(std::string("UPDATE student_profiles SET ") + column + " = ? WHERE user_id = ?",
                       {v, userID})) {
      return "更新失败";
    }
    return std::nullopt;
  };
  // A positive number without leading zeros: "27" passes, "0" and "027" do not. A missing key
  // reads as "" and fails too, so Province and City have to be sent together.
  static const std::regex id("[1-9][0-9]*");
  if (has("Province") || has("City")) {
    if (!std::regex_match(given("Province"), id) || !std::regex_match(given("City"), id)) return "地区无效";
    return setAccount("UPDATE accounts SET province = ?, city = ? WHERE user_id = ?",
                      {given("Province"), given("City")});
  }
  if (has("GradeID")) {
    const long long grade = text::integerValue(given("GradeID"));
    if (grade < 1 || grade > 13 || grade == 10) return "年级无效";
    // Stores the parsed number and not the text received, so grade_id has one spelling per grade.
    return setAccount("UPDATE accounts SET grade_id = ? WHERE user_id = ?", {std::to_string(grade)});
  }
  if (has("GradeType")) {
    if (given("GradeType") != "0" && given("GradeType") != "1") return "学制无效";
    return setAccount("UPDATE accounts SET grade_type = ? WHERE user_id = ?", {given("GradeType")});
  }
  if (has("WenLiType")) {
    const std::string stream = given("WenLiType");
    if (stream != "1" && stream != "2" && stream != "3") return "文理科无效";
    return setAccount("UPDATE accounts SET wenli_type = ? WHERE user_id = ?", {stream});
  }
  if (has("RealName")) {
    if (given("RealName").empty()) return "姓名不能为空";
    return setAccount("UPDATE accounts SET real_name = ? WHERE user_id = ?", {given("RealName")});
  }
  if (has("Email")) {
    // An empty Email is allowed and clears the stored address.
    if (!given("Email").empty() && !isEmail(given("Email"))) return "邮箱格式错误";
    return setProfile("email", given("Email"));
  }
  if (has("Sex")) {
    if (given("Sex") != "男" && given("Sex") != "女") return "性别无效";
    return setProfile("sex", given("Sex"));
  }
  if (has("BirthDay")) return setProfile("birthday", given("BirthDay"));
  // Picture needs no test of its own: exactly one group is present and the others have already
  // returned. A new group must be added to the count above and handled before this line.
  return setProfile("picture", given("Picture"));
}

StandinReply updateStudent(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  // This also establishes that the body is a JSON object, since textOf gives nullopt for anything
  // else. The erase calls below depend on it: erasing a key from a non-object throws, whereas
  // erasing an absent key from an object does nothing.
  if (textOf(body, "UserID") != userID) return StandinReply::json({{"msg", "用户不匹配"}});
  ordered_json group = body;
  group.erase("UserID");
  group.erase("accessToken");
  group.erase("accesstoken");
  if (auto refusal = storeProfileGroup(context.store, *userID, group))
    return StandinReply::json({{"msg", *refusal}});
  return StandinReply::json({{"msg", "更新成功"}});
}

StandinReply listCodes(const StandinRequest&, StandinContext& context) {
  ordered_json codes = ordered_json::array();
  // Rowid order puts the most recently sent code last. The flags arrive as the texts "0" and "1"
  // and are turned into JSON booleans.
  for (const auto& row : context.store.query(
           "SELECT address, purpose, code, verified, used FROM verification_codes ORDER BY rowid")) {
    codes.push_back({{"address", value(row, "address")},
                     {"purpose", value(row, "purpose")},
                     {"code", value(row, "code")},
                     {"verified", value(row, "verified") == "1"},
                     {"used", value(row, "used") == "1"}});
  }
  return StandinReply::json(codes);
}

StandinReply fixNextCode(const StandinRequest& request, StandinContext& context) {
  const std::string code = textOf(request.json(), "code").value_or("");
  // The same form that newCode generates, so a fixed code cannot be told from a random one.
  // Repeated calls queue up, and each code is used by one later send, whatever its address or
  // purpose.
  static const std::regex sixDigits("[1-9][0-9]{5}");
  if (!std::regex_match(code, sixDigits)) {
    return StandinReply::error("bad_code", "a code is six digits not starting with 0");
  }
  context.store.execute("INSERT INTO next_codes (code) VALUES (?)", {code});
  return StandinReply::json({{"ok", true}});
}

}  // namespace

void addAccountChangeHandlers(StandinHandlers& handlers) {
  handlers.addSchema(kTables);
  handlers.add("POST", "/oauth2/checkmobile", &checkMobile);
  handlers.add("POST", "/oauth2/sendvalidatecode", &sendValidateCode);
  handlers.add("POST", "/oauth2/checkcode", &checkCode);
  handlers.add("POST", "/oauth2/authuser", &authUser);
  handlers.add("POST", "/oauth2/updateuser", &updateUser);
  // The trailing * stands for the inviter's id, which bindInviter cuts out of the path itself.
  handlers.add("GET", "/user/bindmyvisitid/*", &bindInviter);
  handlers.add("POST", "/oauth2/forgetpwd", &forgetPassword);
  handlers.add("POST", "/oauth2/changepassword", &changePassword);
  handlers.add("POST", "/user/updatestudent", &updateStudent);
  handlers.add("GET", "/_standin/codes", &listCodes);
  handlers.add("POST", "/_standin/codes/next", &fixNextCode);
}

}  // namespace zorbe::standin
