#include <gtest/gtest.h>

#include <filesystem>

#include "platform/net/HttpRequest.h"
#include "platform/net/MultipartBody.h"
#include "platform/store/Sandbox.h"
#include "platform/text/BoundedJson.h"
#include "standin/Multipart.h"
#include "standin/StandinServer.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using platform::HttpRequest;

struct Reply {
  int status;
  std::string body;
};

// Sends the body as given and sets no content type, so tests can post broken JSON or plain text.
Reply send(const std::string& method, const std::string& target, const std::string& body = {}) {
  auto request = HttpRequest::requestWithURL("http://api.zorbe.test" + target);
  request->setRequestMethod(method);
  request->appendPostData(body);
  request->startSynchronous();
  return {request->responseStatusCode(), request->responseString()};
}

class StandinServerTest : public ::testing::Test {
 protected:
  // Here test:: means zorbe::test. Including StandinCalls.h would bring in zorbe::standin::test,
  // which hides it, so the name would then have to be written in full.
  test::StandinFixture standin;
};

TEST_F(StandinServerTest, RecordsEveryRequestAndListsThemOverHttp) {
  send("POST", "/a/b?x=1&y=%E6%95%B0", "raw body");
  send("GET", "/c");
  auto listed = ordered_json::parse(send("GET", "/_standin/requests").body);
  ASSERT_EQ(listed.size(), 2u);  // its own path is not recorded
  EXPECT_EQ(listed[0]["method"], "POST");
  EXPECT_EQ(listed[0]["host"], "api.zorbe.test");
  EXPECT_EQ(listed[0]["path"], "/a/b");
  // The target keeps the percent encoding as sent, while the query is decoded into a list of pairs
  // in their order.
  EXPECT_EQ(listed[0]["target"], "/a/b?x=1&y=%E6%95%B0");
  EXPECT_EQ(listed[0]["query"], ordered_json::parse(R"([["x","1"],["y","数"]])"));
  EXPECT_EQ(listed[0]["body"], "raw body");
  EXPECT_EQ(listed[1]["path"], "/c");
}

TEST(StandinServerRequestsTest, KeepsOnlyTheMostRecentRequestsInTheOrderSent) {
  struct Row {
    std::size_t keep;
    int sent;
    std::vector<std::string> kept;
  };
  // With room for 3 and 5 sent, /r0 and /r1 fall out and the rest stay oldest first. Room for 0
  // records nothing.
  const Row rows[] = {
      {3, 5, {"/r2", "/r3", "/r4"}},
      {3, 3, {"/r0", "/r1", "/r2"}},
      {10, 2, {"/r0", "/r1"}},
      {0, 2, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("keep " + std::to_string(row.keep) + ", sent " + std::to_string(row.sent));
    StandinServer::Options options;
    options.keepRequests = row.keep;
    // A new server for each row, so no requests carry over from the row before.
    test::StandinFixture standin(options);
    for (int i = 0; i < row.sent; ++i) send("GET", "/r" + std::to_string(i));
    std::vector<std::string> kept;
    for (const auto& request : standin.requests()) kept.push_back(request.path);
    EXPECT_EQ(kept, row.kept);
    std::vector<std::string> listed;
    // Listing is not recorded itself, so it cannot push out one of the requests being checked.
    for (const auto& request : ordered_json::parse(send("GET", "/_standin/requests").body))
      listed.push_back(request["path"]);
    EXPECT_EQ(listed, row.kept);
  }
}

// A body nested past the limit gets a clear refusal from any endpoint, and the service goes on;
// one at the limit reaches its handler.
TEST_F(StandinServerTest, ADeeplyNestedBodyIsRefusedInsteadOfEndingTheService) {
  // Gives an array nested depth levels deep: deep(2) is [[]].
  auto deep = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const int limit = platform::BoundedJson::kMaxDepth;
  struct Row {
    std::string target;
    std::string body;
    int status;
  };
  // The object around x is a level of its own, so deep(limit) makes limit + 1 levels and is
  // refused, while deep(limit - 1) lands exactly on the limit. The 120000 rows put the nesting at
  // the top, in the middle and at the start of a body.
  const Row rows[] = {
      {"/msg/savepushuser?accessToken=t", deep(120000), 400},
      {"/exam/updatelonganswer?accessToken=t",
       R"({"paperid":)" + deep(120000) + R"(,"questionid":"1","longanswer":"x"})", 400},
      {"/oauth2/access_token", R"({"a":)" + deep(120000) + R"(,"b":1})", 400},
      {"/msg/ExitPushUser?accessToken=t", R"({"UserID":"1","x":)" + deep(limit) + "}", 400},
      {"/msg/ExitPushUser?accessToken=t", R"({"UserID":"1","x":)" + deep(limit - 1) + "}", 200},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target + " " + std::to_string(row.body.size()) + " bytes");
    Reply reply = send("POST", row.target, row.body);
    EXPECT_EQ(reply.status, row.status);
    // With exceptions off, a reply that is not JSON gives a discarded value instead of throwing
    // here.
    auto json = ordered_json::parse(reply.body, nullptr, false);
    if (row.status == 400) {
      EXPECT_EQ(json["error"], "too_deep");
      EXPECT_EQ(json["msg"], "the request body nests deeper than " + std::to_string(limit) + " levels");
    } else {
      EXPECT_EQ(json["result"], 1);
    }
  }
  EXPECT_EQ(standin.requests().size(), std::size(rows));  // each was recorded as sent
  // An ordinary request still gets its answer after all the refusals.
  EXPECT_EQ(send("GET", "/user/getinfo?accessToken=x").status, 200);
}

TEST_F(StandinServerTest, ScriptsAnswerTheNextCallOrEveryCall) {
  standin.script("/once", StandinScript::text("scripted", 503));
  // The last argument keeps the script for every later call; without it the script is used up by
  // the first.
  standin.script("/always", StandinScript::json({{"result", 1}}), true);
  Reply first = send("GET", "/once");
  EXPECT_EQ(first.status, 503);
  EXPECT_EQ(first.body, "scripted");
  EXPECT_EQ(send("GET", "/once").status, 404);  // back to the rule for paths without a handler
  for (int i = 0; i < 3; ++i) EXPECT_EQ(send("POST", "/always", "{}").body, R"({"result":1})");
}

TEST_F(StandinServerTest, APathWithoutAHandlerAnswersAClearError) {
  Reply reply = send("POST", "/exam/nothing", "{}");
  EXPECT_EQ(reply.status, 404);
  auto json = ordered_json::parse(reply.body);
  EXPECT_EQ(json["error"], "not_found");
  EXPECT_EQ(json["msg"], "the stand-in service has no endpoint POST /exam/nothing");
}

TEST_F(StandinServerTest, PushUsersAreKeptPerChannelAndRemovedPerUser) {
  // Only the user and the channel vary, the two values that decide which row is replaced or
  // removed.
  auto registration = [](const char* user, const char* channel) {
    return ordered_json{{"UserID", user},    {"BaiduUserID", "u"}, {"ChannelID", channel},
                        {"AppID", "100008"}, {"DeviceType", "4"},  {"BaiduAppID", "0000000"},
                        {"ProductID", "2"}}
        .dump();
  };
  auto users = [&] {
    std::vector<std::string> ids;
    // Sorted by user, so the comparison does not depend on the order of the inserts.
    for (auto& row : standin.server().store().query("SELECT user_id FROM push_users ORDER BY user_id")) {
      ids.push_back(*row["user_id"]);
    }
    return ids;
  };
  EXPECT_EQ(send("POST", "/msg/savepushuser?accessToken=t", registration("1", "c1")).body,
            R"({"result":1,"msg":"ok"})");
  // Registering c1 again replaces its row, so user 1 disappears. With c2 added, user 2 holds two
  // rows. The token is also accepted under the name accesstoken.
  send("POST", "/msg/savepushuser?accesstoken=t", registration("2", "c1"));  // the channel moves
  send("POST", "/msg/savepushuser?accessToken=t", registration("2", "c2"));
  EXPECT_EQ(users(), (std::vector<std::string>{"2", "2"}));

  Reply refused = send("POST", "/msg/savepushuser", registration("3", "c3"));
  EXPECT_EQ(refused.status, 401);
  // With a token present, the body is what gets refused, hence 400 and not 401.
  EXPECT_EQ(send("POST", "/msg/savepushuser?accessToken=t", "not json").status, 400);

  Reply removed = send("POST", "/msg/ExitPushUser?accessToken=t", R"({"UserID":"2","AppID":"100008"})");
  // The request names no channel, so both rows of user 2 go.
  EXPECT_EQ(ordered_json::parse(removed.body)["removed"], 2);
  EXPECT_TRUE(users().empty());
}

TEST_F(StandinServerTest, TheStoreOfADataFolderOutlivesTheServer) {
  auto folder = platform::Sandbox::makeTemporaryRoot();
  {
    // The block ends the first server before the second opens the same folder, so the row can only
    // come from what was written there.
    StandinServer server({.bank = {}, .data = folder});
    server.store().execute("INSERT INTO push_users (user_id) VALUES (?)", {std::string("9")});
  }
  StandinServer again({.bank = {}, .data = folder});
  EXPECT_EQ(again.store().query("SELECT user_id FROM push_users").size(), 1u);
  std::filesystem::remove_all(folder);
}

TEST(MultipartTest, ReadsTheUploadAsTheApplicationWritesItAndClosedBodiesAlike) {
  const std::string b = "-----7d4a6d158c9";
  // Ends in a plain delimiter without the closing dashes. The file's data has a line break inside,
  // which must survive; only the one right before a delimiter belongs to the delimiter.
  const std::string open =
      "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"accessToken\"\r\n\r\ntok" + "\r\n--" + b +
      "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"p.jpg\"\r\n" +
      "Content-Type: image/jpeg\r\n\r\n\xFF\xD8jpeg\r\nbytes\xFF\xD9" + "\r\n--" + b + "\r\n";
  // Cuts the final line break and adds the two dashes, turning the last delimiter into a proper
  // end.
  std::string closed = open.substr(0, open.size() - 2) + "--\r\n";
  for (const std::string& body : {open, closed}) {
    auto parts = Multipart::parse(body, b);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ(Multipart::find(*parts, "accessToken")->data, "tok");
    const MultipartPart* upload = Multipart::find(*parts, "upload");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->fileName, "p.jpg");
    EXPECT_EQ(upload->contentType, "image/jpeg");
    EXPECT_EQ(upload->data, "\xFF\xD8jpeg\r\nbytes\xFF\xD9");
  }
  EXPECT_FALSE(Multipart::parse("no delimiter here", b));
  // Leaving out the closing dashes is accepted, but a part with no delimiter after it is not,
  // since its end is unknown.
  EXPECT_FALSE(
      Multipart::parse("--" + b + "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nunterminated", b));
  EXPECT_EQ(Multipart::boundaryOf("multipart/form-data; boundary=" + b), b);
  EXPECT_FALSE(Multipart::boundaryOf("application/json"));
}

TEST(MultipartTest, ABodyOfMorePartsThanAnyFormIsRefused) {
  // Every part is complete and the body is closed, so the number of parts is the only reason to
  // refuse it.
  auto body = [](std::size_t parts) {
    std::string text;
    for (std::size_t i = 0; i < parts; ++i)
      text += "--B\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\nx\r\n";
    return text + "--B--\r\n";
  };
  auto most = Multipart::parse(body(Multipart::kMaxParts), "B");
  ASSERT_TRUE(most);
  EXPECT_EQ(most->size(), Multipart::kMaxParts);
  EXPECT_FALSE(Multipart::parse(body(Multipart::kMaxParts + 1), "B"));
  // A million parts make about 52 MB of text.
  EXPECT_FALSE(Multipart::parse(body(1000000), "B"));
}

TEST(MultipartTest, TheClientsBodiesReadBackPartForPart) {
  platform::MultipartBody form;
  form.addField("accessToken", "tok");
  // The length is given because the data holds a zero byte, at which a plain literal would end. It
  // also holds a line break and two dashes, which look like the start of a delimiter but must stay
  // data.
  form.addFile("upload", "a\"b.jpg", "image/jpeg", std::string("\xFF\xD8\r\n--x\0z", 9));
  auto boundary = Multipart::boundaryOf(form.contentType());
  ASSERT_TRUE(boundary);
  auto parts = Multipart::parse(form.body(), *boundary);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].data, "tok");
  // The writer encodes the quote as %22 and the reader leaves it so; the name does not come back
  // in its first form.
  EXPECT_EQ((*parts)[1].fileName, "a%22b.jpg");  // a quote cannot end the parameter early
  EXPECT_EQ((*parts)[1].data, std::string("\xFF\xD8\r\n--x\0z", 9));
  EXPECT_TRUE(form.body().ends_with("--" + *boundary + "--\r\n"));
}

TEST_F(StandinServerTest, AnUnclosedMultipartBodyReachesTheHandlerWhole) {
  // The same ending as the open body above: a last delimiter without dashes.
  const std::string body = "\r\n--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B\r\n";
  auto request = HttpRequest::requestWithURL("http://res.zorbe.test/upload/unclaimed");
  request->addRequestHeader("Content-Type", "multipart/form-data; boundary=B");
  request->setRequestMethod("POST");
  request->appendPostData(body);
  request->startSynchronous();
  EXPECT_EQ(request->responseStatusCode(), 404);  // no handler yet, but not refused as malformed
  // This host leads to the same server as api.zorbe.test, and the record keeps the name that was
  // asked for.
  auto recorded = standin.requestsTo("/upload/unclaimed");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].host, "res.zorbe.test");
  EXPECT_EQ(recorded[0].body, body);
  EXPECT_EQ(recorded[0].header("Content-Type"), "multipart/form-data; boundary=B");
}

}  // namespace
}  // namespace zorbe::standin
