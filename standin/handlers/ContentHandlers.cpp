// "/exam/updatelonganswer" (the pupil's notes) and the question pictures of the demo bank.
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinQuestions.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;

// The match is on the exact extension, dot included and case as written: "a.png" gives image/png,
// while "a.PNG" or a name with no extension falls through to application/octet-stream.
std::string contentTypeOf(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".gif") return "image/gif";
  if (extension == ".css") return "text/css; charset=utf-8";
  if (extension == ".js") return "application/javascript; charset=utf-8";
  return "application/octet-stream";
}

// Only plain file names inside the bank's picture folder are served.
bool isPlainName(const std::string& name) {
  // Refusing a leading dot keeps out "..", which the character check below would let pass, along
  // with hidden files.
  if (name.empty() || name.front() == '.') return false;
  // The loop variable is unsigned char because std::isalnum is undefined for negative values,
  // which a plain char can hold for UTF-8 bytes. A slash, a backslash or a percent sign ends in a
  // refusal.
  for (unsigned char c : name) {
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.')) return false;
  }
  return true;
}

// The bank picture a name stands for: generated questions give each of their pictures an address
// of its own, "g<question id>-<n>-<file>", which serves the bank's <file>.
std::string bankPictureName(const std::string& name) {
  if (name.size() < 2 || name[0] != 'g') return name;
  const auto first = name.find('-');
  // Without the npos test, first + 1 would wrap round to 0 and the search would start again from
  // the front.
  const auto second = first == std::string::npos ? first : name.find('-', first + 1);
  // Both number parts must hold at least one character, since digits() returns true for an empty
  // range. "g-1-a.png" (first is 1) and "g7--a.png" (second is first + 1) are therefore taken as
  // ordinary file names.
  if (second == std::string::npos || first < 2 || second == first + 1) return name;
  auto digits = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
  };
  // For "g1000001-2-a.png" first is 8 and second is 10, so characters 1 to 7 and character 9 are
  // checked and substr(11) leaves "a.png". A bank file such as "graph-1-a.png" fails the digit
  // check and keeps its whole name.
  return digits(1, first) && digits(first + 1, second) ? name.substr(second + 1) : name;
}

// Notes are filed under the token, not the pupil; finishedAnswers finds them by joining
// access_tokens. The ids are TEXT here, which is why that query casts question_id before
// comparing. The ON CONFLICT clause in updateLongAnswer needs exactly this primary key.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS long_answers ("
    " token TEXT NOT NULL, paper_id TEXT NOT NULL, question_id TEXT NOT NULL, long_answer TEXT,"
    " PRIMARY KEY (token, paper_id, question_id));";

// The pupil's note on a question of a paper; {"result": 1} once stored.
StandinReply updateLongAnswer(const StandinRequest& request, StandinContext& context) {
  const std::string token = request.accessToken();
  if (token.empty()) return StandinReply::error("invalid_token", "缺少 accessToken", 401);
  ordered_json body = request.json();
  if (!body.is_object()) return StandinReply::error("invalid_body", "请求内容不是 JSON 对象");
  for (const char* key : {"paperid", "questionid", "longanswer"}) {
    // The first key that is missing or null is named in "msg", and nothing is stored. An empty
    // text is neither, so it passes this check.
    if (!body.contains(key) || body[key].is_null()) return StandinReply::json({{"result", 0}, {"msg", key}});
  }
  // A second note on the same question replaces the first, unlike an answer, where the first one
  // received stays.
  context.store.execute(
      "INSERT INTO long_answers (token, paper_id, question_id, long_answer) VALUES (?, ?, ?, ?)"
      " ON CONFLICT (token, paper_id, question_id) DO UPDATE SET long_answer = excluded.long_answer",
      {token, platform::text::valueText(body["paperid"]), platform::text::valueText(body["questionid"]),
       platform::text::valueText(body["longanswer"])});
  return StandinReply::json({{"result", 1}});
}

// Question pictures: "/upload/q/<file>" from the bank's "pictures" folder.
StandinReply questionPicture(const StandinRequest& request, StandinContext& context) {
  const std::string name = request.path.substr(std::string("/upload/q/").size());
  if (!isPlainName(name)) return StandinReply::error("not_found", "no such picture", 404);
  const auto file = StandinQuestions::bankFolder(context.bank) / "pictures" / bankPictureName(name);
  auto bytes = platform::readFile(file);
  if (!bytes) return StandinReply::error("not_found", "no such picture", 404);
  StandinReply reply;
  reply.body = std::move(*bytes);
  reply.contentType = contentTypeOf(file);
  return reply;
}

}  // namespace

void addContentHandlers(StandinHandlers& handlers) {
  handlers.addSchema(kTables);
  handlers.add("POST", "/exam/updatelonganswer", &updateLongAnswer);
  handlers.add("GET", "/upload/q/*", &questionPicture);
}

}  // namespace zorbe::standin
