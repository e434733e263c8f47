/*
 * Supplies the bad replies as factories, and the measures by which a sweep judges what they did. A
 * sweep dumps the database to text, scripts the reply a factory makes for the endpoint, runs the
 * call against the time allowed, then dumps again and compares the two texts. Where an endpoint's
 * own test may accept a bad reply, the expected result is worked out by putting the same body
 * through the request code's depth check, parser and test.
 */
#include "tests/replies/BadReplies.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/DataBase.h"
#include "app/ServiceRequest.h"
#include "app/SqlStatement.h"
#include "platform/text/BoundedJson.h"
#include "tests/support/StandinServerFixture.h"

namespace zorbe::test {

using nlohmann::ordered_json;
using standin::StandinScript;

namespace {

std::string htmlPage(int status) {
  return "<!DOCTYPE html><html><head><title>" + std::to_string(status) +
         "</title></head><body><h1>Service unavailable</h1><p>Please try later.</p></body></html>";
}

StandinScript htmlReply(int status) {
  auto script = StandinScript::text(htmlPage(status), status);
  script.contentType = "text/html; charset=utf-8";
  return script;
}

}  // namespace

const std::vector<BadReply>& badReplies() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<BadReply> replies = {
      {"empty body", Kind::unreadable, [](auto&) { return StandinScript::text(""); }},
      {"text that is no JSON", Kind::unreadable,
       [](auto&) { return StandinScript::text("the service is busy"); }},
      {"JSON array", Kind::wrongJson, [](auto&) { return StandinScript::text("[1,\"two\",{\"three\":3}]"); }},
      {"JSON number", Kind::wrongJson, [](auto&) { return StandinScript::text("42"); }},
      {"JSON text", Kind::wrongJson, [](auto&) { return StandinScript::text("\"done\""); }},
      {"JSON null", Kind::wrongJson, [](auto&) { return StandinScript::text("null"); }},
      {"object without the expected members", Kind::wrongJson,
       [](auto&) { return StandinScript::text(R"({"unexpected":true})"); }},
      {"members of the wrong type", Kind::wrongJson,
       [](auto&) {
         // The members the replies of the service carry, each with a value of another type.
         return StandinScript::json({{"result", ordered_json::array({1})},
                                     {"msg", {{"text", "成功"}}},
                                     {"access_token", 12345},
                                     {"UserID", ordered_json::array()},
                                     {"PaperInfos", "none"},
                                     {"VersionNum", {{"v", 1}}},
                                     {"PaperID", ordered_json::array({1, 2})},
                                     {"QuestionIDs", "1,2"},
                                     {"Questions", 7},
                                     {"LstQuestion", "x"},
                                     {"Ranks", 3},
                                     {"MyRanking", "first"},
                                     {"list", {{"a", 1}}},
                                     {"data", false},
                                     {"Pizhu", ordered_json::array({nullptr})},
                                     {"MsgID", 1.5}});
       }},
      {"body of 8 MB", Kind::wrongJson,
       [](auto&) { return StandinScript::text("{\"padding\":\"" + std::string(8 << 20, 'x') + "\"}"); }},
      {"nesting 10,000 deep", Kind::unreadable,
       [](auto&) { return StandinScript::text(std::string(10000, '[') + std::string(10000, ']')); }},
      {"invalid UTF-8", Kind::unreadable,
       [](auto&) { return StandinScript::text("{\"msg\":\"\xff\xfe\xc3\x28\",\"result\":\"\x80\"}"); }},
      {"status 500 with an HTML page", Kind::unreadable, [](auto&) { return htmlReply(500); }},
      {"status 404 with an HTML page", Kind::unreadable, [](auto&) { return htmlReply(404); }},
      {"connection closed mid-body", Kind::transport,
       [](auto&) {
         // Read whole, this body looks like a good answer: result 1 and version 9, above the "5"
         // of the sweep's stored papers. The broken connection has to fail it, not its text.
         return StandinScript::cut(R"({"result":1,"msg":"成功","PaperInfos":[],"VersionNum":9})");
       }},
      {"delay past the time-out", Kind::transport,
       [](const ServiceEndpoint& endpoint) {
         // The delay depends on the endpoint's own time-out, which is why a factory is given the
         // endpoint.
         return StandinScript::delayed(StandinServerFixture::pastTimeOut(endpoint.timeOutSeconds));
       }},
  };
  return replies;
}

// What a caller may take beyond its (scaled) time-out to read and judge a reply; an unoptimised
// AddressSanitizer build reads an 8 MB body several times slower.
namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::seconds kReadingTime{15};
#else
constexpr std::chrono::seconds kReadingTime{5};
#endif
}  // namespace

std::chrono::steady_clock::duration allowance(const ServiceEndpoint& endpoint) {
  // Multiplied out to milliseconds before the cast, so fractions of a second survive. If the scale
  // were 0.1, a time-out of 10 s would give 1000 ms, and 6 s with a margin of 5 s.
  return std::chrono::milliseconds(
             static_cast<long long>(endpoint.timeOutSeconds * StandinServerFixture::kTimeOutScale * 1000)) +
         kReadingTime;
}

bool passesTheEndpointsTest(const ServiceEndpoint& endpoint, const BadReply& bad) {
  // Decided before the body is looked at: the body cut off by the connection would itself pass for
  // a success.
  if (bad.kind == Kind::transport) return false;
  const StandinScript script = bad.make(endpoint);
  // The HTML pages hold no "error", so a test that only looks for that word would accept them; the
  // status has to rule them out.
  if (script.status < 200 || script.status > 299) return false;
  // Checked on the raw text, before the parser sees the 10,000 open brackets.
  if (platform::BoundedJson::nestsTooDeep(script.body, ServiceRequest::kMaxReplyDepth)) return false;
  return ServiceRequest::passes(endpoint, script.body, ServiceRequest::parseReply(script.body));
}

bool readable(const std::string& text) {
  try {
    (void)ordered_json(text).dump();
  } catch (const ordered_json::exception&) {
    // dump() throws on bytes that are not valid UTF-8; building the JSON value alone does not
    // check them.
    return false;
  }
  // The limit counts bytes: at three bytes for a common Chinese character, 200 allows about 66. An
  // empty text counts as readable.
  return text.find('<') == std::string::npos && text.size() <= 200;
}

std::string changedRows(const std::string& before, const std::string& after) {
  auto rowsOf = [](const std::string& text) {
    // A multiset keeps duplicates, so losing one of two equal rows still shows. Row order does not
    // count.
    std::multiset<std::string> rows;
    std::istringstream lines(text);
    std::string table;
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("[")) {
        table = line;
      } else {
        // The table's heading goes in front, so equal rows of two tables stay apart: a new paper
        // row reads "+ [paper] 62|7|".
        rows.insert(table + " " + line);
      }
    }
    return rows;
  };
  const auto was = rowsOf(before), is = rowsOf(after);
  std::vector<std::string> changes;
  // set_difference needs sorted input, which the multisets give. A changed row comes out twice, as
  // one added and one removed.
  std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(changes));
  for (auto& row : changes) row = "+ " + row;
  std::vector<std::string> removed;
  std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(removed));
  for (auto& row : removed) changes.push_back("- " + row);
  std::string text;
  // Additions come first, so ten of them crowd out the removals, but the text is empty only when
  // no row differs.
  for (std::size_t i = 0; i < changes.size() && i < 10; ++i) text += changes[i] + "\n";
  return text;
}

std::string databaseText() {
  std::ostringstream text;
  // Sorting by name here and by rowid below makes two dumps of an unchanged database equal.
  SqlStatement tables(DataBase::openDB(), "select name from sqlite_master where type='table' order by name");
  std::vector<std::string> names;
  while (tables.next()) names.push_back(tables.text(0));
  for (const auto& name : names) {
    text << "[" << name << "]\n";
    SqlStatement rows(DataBase::openDB(), "select * from \"" + name + "\" order by rowid");
    while (rows.next()) {
      // NULL is spelled out so that a change between NULL and an empty text shows.
      for (int c = 0; c < rows.columnCount(); ++c) text << (rows.isNull(c) ? "NULL" : rows.text(c)) << "|";
      text << "\n";
    }
  }
  return text.str();
}

}  // namespace zorbe::test
