#include <gtest/gtest.h>

#include <set>

#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TestSandbox.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using platform::HttpRequest;
using standin::StandinRequest;
using standin::StandinScript;

// The headers a request sets of its own: those beyond what the HTTP client always sends.
std::set<std::string> ownHeaders(const StandinRequest& request) {
  // Names are matched exactly, letter case included, so a differently spelled variant of one of
  // these counts as the request's own header.
  static const std::set<std::string> standard = {"Host", "User-Agent", "Accept", "Content-Length"};
  std::set<std::string> own;
  for (const auto& [name, value] : request.headers) {
    // Name and value are joined so that one set comparison checks both. A set ignores the order of
    // headers, and an identical header sent twice shows up once.
    if (!standard.contains(name)) own.insert(name + ": " + value);
  }
  return own;
}

// USER_AGENT is a different name from User-Agent, so ownHeaders() does not filter it out and it
// has to be listed here.
const std::set<std::string> kJsonHeaders = {"Content-type: application/json", "USER_AGENT: User-Agent"};

class ServiceRequestTest : public ::testing::Test {
 protected:
  ServiceRequestTest() {
    auto config = std::make_shared<SystemConfig>();
    config->setAccessToken("tok-123");
    Single::sharedSingle().setSystemConfig(config);
  }
  ~ServiceRequestTest() override { Single::sharedSingle().resetForTesting(); }

  // Returns the recorded request for a path and fails the test unless there was exactly one. It
  // uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  // With nothing recorded it hands back a default request, since front() on an empty vector is
  // undefined.
  StandinRequest only(const std::string& path) {
    auto recorded = standin.requestsTo(path);
    EXPECT_EQ(recorded.size(), 1u) << path;
    return recorded.empty() ? StandinRequest{} : recorded.front();
  }

  TestSandbox sandbox;
  test::ManualTime time;
  test::StandinFixture standin;
};

// The rows cover where the token goes: into the body, into the query beside a JSON body, into the
// query of a GET, or nowhere. The two rows with client keys carry no token.
TEST_F(ServiceRequestTest, EachFormSendsItsMethodHeadersTokenAndBody) {
  struct Case {
    const ServiceEndpoint& endpoint;
    const char* method;
    std::set<std::string> headers;
    ordered_json body;  // null: no body
    // A vector of pairs rather than a map, so the order of the parameters is checked too.
    std::vector<std::pair<std::string, std::string>> query;
  };
  const Case cases[] = {
      {endpoints::msg_send, "POST", kJsonHeaders, {{"content", "你好"}, {"accessToken", "tok-123"}}, {}},
      {endpoints::exam_insertshareresource, "POST", kJsonHeaders, {{"content", "你好"}}, {}},
      {endpoints::msg_savepushuser,
       "POST",
       kJsonHeaders,
       {{"content", "你好"}},
       {{"accessToken", "tok-123"}}},
      {endpoints::oauth2_access_token,
       "POST",
       kJsonHeaders,
       {{"client_id", "982985"}, {"client_secret", "00000000000000000000000000000000"}, {"content", "你好"}},
       {}},
      {endpoints::msg_getall, "GET", {}, nullptr, {{"accessToken", "tok-123"}}},
      {endpoints::user_bindmyvisitid, "GET", kJsonHeaders, nullptr, {{"accessToken", "tok-123"}}},
      {endpoints::oauth2_authtmpuser,
       "GET",
       {},
       nullptr,
       {{"client_id", "982985"}, {"client_secret", "00000000000000000000000000000000"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endpoint.path);
    ServiceRequest request(c.endpoint);
    // Rows without a body get no field, so their requests carry nothing but what the endpoint
    // itself adds.
    if (!c.body.is_null()) request.field("content", "你好");
    request.runSynchronous();
    StandinRequest recorded = only(c.endpoint.path);
    EXPECT_EQ(recorded.method, c.method);
    EXPECT_EQ(recorded.host, "api.zorbe.test");
    EXPECT_EQ(ownHeaders(recorded), c.headers);
    EXPECT_EQ(recorded.query, c.query);
    if (c.body.is_null()) {
      EXPECT_TRUE(recorded.body.empty());
    } else {
      // Compared as text, so key order counts. An ordered_json dumps its keys in insertion order:
      // the token has to follow the caller's content, while the client keys have to come before
      // it.
      EXPECT_EQ(recorded.body, c.body.dump());  // compact JSON, UTF-8
    }
  }
}

// A field set to nullptr or an empty optional disappears instead of being sent as null. The number
// 42 stays a number inside its array, and the token is still appended after the last field.
TEST_F(ServiceRequestTest, MissingFieldsAreLeftOutAndValuesKeepTheirTypes) {
  ServiceRequest(endpoints::update_paperquestionids)
      .field("paperids", ordered_json::array({42}))
      .optionalField("ChannelID", std::nullopt)
      .field("gone", nullptr)
      .optionalField("name", std::string("x"))
      .runSynchronous();
  EXPECT_EQ(only("/update/paperquestionids").body, R"({"paperids":[42],"name":"x","accessToken":"tok-123"})");
}

TEST_F(ServiceRequestTest, QueryValuesAndPathIdsStayOneValueEach) {
  // The id and the values contain characters that have a meaning in a URL. Unencoded, the slashes
  // would split the id into several path segments, the & would start a second accessToken
  // parameter, and many servers would read the + as a space.
  ServiceRequest(endpoints::user_delete)
      .pathId("7/../8")
      .query("date", "2014-05-01 10:00:00")
      .query("q", "a&accessToken=evil")
      .accessToken("t+k=")
      .runSynchronous();
  // The recording is looked up by its decoded path, while target holds the raw form that was sent.
  // The token leads the query although accessToken() was called last.
  auto recorded = only("/user/delete/7/../8");
  EXPECT_EQ(
      recorded.target,
      "/user/delete/7%2F..%2F8?accessToken=t%2Bk%3D&date=2014-05-01%2010%3A00%3A00&q=a%26accessToken%3Devil");
  EXPECT_EQ(recorded.param("accessToken"), "t+k=");
  EXPECT_EQ(recorded.param("q"), "a&accessToken=evil");
  // Well-formed ids and tokens come out as they are.
  EXPECT_EQ(ServiceRequest(endpoints::user_getinfo).query("userID", "1001").url(),
            "http://api.zorbe.test/user/getinfo?accessToken=tok-123&userID=1001");
}

TEST_F(ServiceRequestTest, TheOtherSpellingOfTheTokenParameter) {
  // The last argument replaces the parameter name accessToken; the value still comes from the
  // stored configuration.
  ServiceEndpoint friendDetail("/user/getinfo", RequestForm::GetTokenInQuery, 10, SuccessTest::None, "",
                               "accesstoken");
  ServiceRequest(friendDetail).runSynchronous();
  EXPECT_EQ(only("/user/getinfo").query,
            (std::vector<std::pair<std::string, std::string>>{{"accesstoken", "tok-123"}}));
}

TEST_F(ServiceRequestTest, TimeOutsFollowTheEndpointAndTransportFailuresAreNotRead) {
  // Both replies are held back just past a limit of 10. The first endpoint gives up at that point,
  // while the second allows more time and still gets its answer.
  standin.script("/msg/send", StandinScript::delayed(test::StandinFixture::pastTimeOut(10)));
  standin.script("/update/getupsimplepapers", StandinScript::delayed(test::StandinFixture::pastTimeOut(10)));

  ServiceOutcome quick = ServiceRequest(endpoints::msg_send).runSynchronous();
  // This has to be an ASSERT, because the next line dereferences transportError.
  ASSERT_TRUE(quick.isTransportFailure());
  EXPECT_EQ(*quick.transportError, HttpRequest::RequestTimedOutErrorType);
  EXPECT_TRUE(quick.reply.empty());
  EXPECT_FALSE(quick.succeeded);

  ServiceOutcome patient = ServiceRequest(endpoints::update_getupsimplepapers).runSynchronous();
  EXPECT_FALSE(patient.isTransportFailure());
  EXPECT_TRUE(patient.succeeded);
}

TEST_F(ServiceRequestTest, TheLoginRoadNamesConnectionAndTimeOutFailures) {
  struct Case {
    int code;
    const char* text;
  };
  // Codes 1 and 2 have a text of their own; the other codes tried here, 4 and 6, give an empty
  // string.
  for (const Case& c : {Case{1, "无网络连接"}, Case{2, "网络链接超时"}, Case{4, ""}, Case{6, ""}}) {
    EXPECT_EQ(ServiceRequest::loginFailureText(c.code), c.text) << c.code;
  }
  // A refused connection is code 1.
  HttpRequest::mapHost("api.zorbe.test", "127.0.0.1:1");
  // The host name now leads to a port where the connection is refused, so the real error code
  // passes through the same lookup as the first row of the table.
  ServiceOutcome refused = ServiceRequest(endpoints::user_getinfo).runSynchronous();
  ASSERT_TRUE(refused.isTransportFailure());
  EXPECT_EQ(ServiceRequest::loginFailureText(*refused.transportError), "无网络连接");
}

TEST_F(ServiceRequestTest, EachSuccessTestJudgesTheReply) {
  struct Case {
    SuccessTest test;
    const char* reply;
    bool passes;
  };
  // ContainsError depends on the shape of the reply. In an object the key "error" fails it even
  // with an empty value, while the word inside another value does not. An array passes even if its
  // elements have that key. Text that is not JSON is searched as a whole. ResultIsOne reads
  // leading digits after spaces and a sign, so " +1 done" gives 1 but "x1" does not.
  const Case cases[] = {
      {SuccessTest::ContainsError, R"({"error":""})", false},
      {SuccessTest::ContainsError, R"({"msg":"ok","error":"10001"})", false},
      {SuccessTest::ContainsError, "Server error", false},
      {SuccessTest::ContainsError, "terrorism", false},  // a plain text search, also inside words
      {SuccessTest::ContainsError, R"({"msg":"no error here"})", true},
      {SuccessTest::ContainsError, R"([{"error":"x"}])", true},
      {SuccessTest::ContainsError, "ok", true},
      {SuccessTest::ResultIsOne, R"({"result":1})", true},
      {SuccessTest::ResultIsOne, R"({"result":"1"})", true},
      {SuccessTest::ResultIsOne, R"({"result":0})", false},
      {SuccessTest::ResultIsOne, R"({"result":2})", false},
      {SuccessTest::ResultIsOne, "[]", false},
      // "result" read as the platform reads an integer value.
      {SuccessTest::ResultIsOne, R"({"result":true})", true},
      {SuccessTest::ResultIsOne, R"({"result":"01"})", true},
      {SuccessTest::ResultIsOne, R"({"result":" +1 done"})", true},
      {SuccessTest::ResultIsOne, R"({"result":1.0})", true},
      {SuccessTest::ResultIsOne, R"({"result":false})", false},
      {SuccessTest::ResultIsOne, R"({"result":"1x"})", true},
      {SuccessTest::ResultIsOne, R"({"result":"x1"})", false},
      {SuccessTest::ResultIsOne, R"({"result":"-1"})", false},
      {SuccessTest::ResultIsOne, R"({"result":[1]})", false},
      {SuccessTest::ResultIsOne, R"({"result":null})", false},
      {SuccessTest::ResultIsOne, R"({"ok":1})", false},
      {SuccessTest::MsgIs, R"({"msg":"ok"})", true},
      {SuccessTest::MsgIs, R"({"msg":"用户不存在"})", false},
      {SuccessTest::MsgIs, "ok", false},
      {SuccessTest::ErrorIsEmpty, R"({"error":""})", true},
      {SuccessTest::ErrorIsEmpty, R"({"access_token":"a"})", true},
      {SuccessTest::ErrorIsEmpty, R"({"error":"10002"})", false},
      {SuccessTest::ErrorIsEmpty, R"({"error":10002})", false},
      {SuccessTest::IsArray, "[]", true},
      {SuccessTest::IsArray, "{}", false},
      {SuccessTest::IsArray, "not json", false},
      {SuccessTest::IsObject, "{}", true},
      {SuccessTest::IsObject, "[]", false},
      {SuccessTest::None, "anything at all: error", true},
  };
  for (const auto& c : cases) {
    // The final "ok" is the text that the MsgIs rows compare "msg" with.
    ServiceEndpoint endpoint("/x", RequestForm::PostTokenInBody, 10, c.test, "ok");
    // With exceptions turned off, a reply such as "not json" parses to a discarded value, so
    // passes() has to cope with that as well as with real JSON.
    auto json = ordered_json::parse(c.reply, nullptr, false);
    EXPECT_EQ(ServiceRequest::passes(endpoint, c.reply, json), c.passes)
        << static_cast<int>(c.test) << " " << c.reply;
  }
}

// A reply nested about 120 KB deep, as a hostile or broken service might send.
std::string deeplyNested(const std::string& around = R"({"a":%,"b":1})") {
  // 60,000 opening and as many closing brackets make 120,000 bytes. They balance, so the reply is
  // valid JSON and only its depth can be the reason to turn it down.
  const std::size_t depth = 60'000;
  const std::string nested = std::string(depth, '[') + std::string(depth, ']');
  std::string reply = around;
  // The template needs a % to mark the place: without one, find() returns npos and replace()
  // throws. The copy is there because replace() edits in place and the parameter is const.
  return reply.replace(reply.find('%'), 1, nested);
}

TEST_F(ServiceRequestTest, ADeeplyNestedReplyIsAFailedReplyWhateverTheTest) {
  const SuccessTest tests[] = {SuccessTest::None,    SuccessTest::ContainsError, SuccessTest::ResultIsOne,
                               SuccessTest::MsgIs,   SuccessTest::ErrorIsEmpty,  SuccessTest::IsArray,
                               SuccessTest::IsObject};
  // The second reply has the result and msg that ResultIsOne and MsgIs look for, and the third is
  // an array, so those tests would pass if depth were not checked first.
  const std::string replies[] = {deeplyNested(), deeplyNested(R"({"result":1,"msg":"ok","a":%})"),
                                 deeplyNested("%")};
  for (const auto& reply : replies) {
    for (SuccessTest test : tests) {
      SCOPED_TRACE(static_cast<int>(test));
      standin.script("/msg/send", StandinScript::text(reply));
      ServiceEndpoint send("/msg/send", RequestForm::PostTokenInBody, 10, test, "ok");
      ServiceOutcome outcome = ServiceRequest(send).runSynchronous();
      EXPECT_FALSE(outcome.isTransportFailure());
      // The raw text is kept in full even though its JSON is discarded. Comparing sizes keeps 120
      // KB of brackets out of a failure message.
      EXPECT_EQ(outcome.reply.size(), reply.size());
      EXPECT_TRUE(outcome.json.is_discarded());
      EXPECT_FALSE(outcome.succeeded);
    }
  }
  // The text has no "error" in it, so the answer comes from the nesting alone.
  EXPECT_TRUE(ServiceRequest::replyContainsError(deeplyNested()));
  // Replies as deep as real ones are read as they are.
  const std::string deep = std::string(100, '[') + "1" + std::string(100, ']');
  EXPECT_EQ(ServiceRequest::parseReply(deep).dump(), deep);
  EXPECT_TRUE(ServiceRequest::parseReply("{").is_discarded());
}

TEST_F(ServiceRequestTest, AFieldCutInsideACharacterGoesOutReplaced) {
  const std::string cut = std::string("名字").substr(0, 4);  // "名" and the first byte of "字"
  ServiceOutcome outcome;
  // By default nlohmann's dump() throws on invalid UTF-8, so building this body must use a more
  // lenient mode. The outcome is declared outside the macro so that it can be checked afterwards.
  EXPECT_NO_THROW(outcome = ServiceRequest(endpoints::msg_send).field("content", cut).runSynchronous());
  EXPECT_FALSE(outcome.isTransportFailure());
  // The three escaped bytes are U+FFFD, the Unicode replacement character, standing where the lone
  // first byte was. The whole character before it is untouched.
  EXPECT_EQ(only("/msg/send").body, "{\"content\":\"名\xEF\xBF\xBD\",\"accessToken\":\"tok-123\"}");
}

TEST_F(ServiceRequestTest, ATokenThatIsNotStoredIsLeftOutOfBodiesAndEmptyInQueries) {
  // Empties the token in the configuration the fixture installed; the configuration object itself
  // stays in place.
  Single::sharedSingle().systemConfig()->setAccessToken("");
  struct Case {
    const ServiceEndpoint& endpoint;
    const char* body;  // nullptr: no body
    std::vector<std::pair<std::string, std::string>> query;
  };
  // In a body the accessToken key vanishes altogether, whereas in a query the parameter stays with
  // an empty value.
  const Case cases[] = {
      {endpoints::msg_send, R"({"content":"x"})", {}},
      {endpoints::msg_savepushuser, R"({"content":"x"})", {{"accessToken", ""}}},
      {endpoints::msg_getall, nullptr, {{"accessToken", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endpoint.path);
    ServiceRequest request(c.endpoint);
    if (c.body) request.field("content", "x");
    request.runSynchronous();
    StandinRequest recorded = only(c.endpoint.path);
    EXPECT_EQ(recorded.body, c.body ? c.body : "");
    EXPECT_EQ(recorded.query, c.query);
  }
  // The logout's explicit token is sent as given.
  ServiceRequest(endpoints::msg_setread).accessToken("gone").runSynchronous();
  EXPECT_EQ(only("/msg/setread").body, R"({"accessToken":"gone"})");
}

// Calling clientKeys() fixes the position of the pair among the values around it. Without the call
// the keys go first, as in the checkmobile request. Either way the pair appears once.
TEST_F(ServiceRequestTest, ClientKeysGoWhereTheCallerPlacesThem) {
  using Query = std::vector<std::pair<std::string, std::string>>;
  const std::string id = "982985", secret = "00000000000000000000000000000000";
  ServiceRequest(endpoints::oauth2_authtmpuser)
      .query("n", "1")
      .clientKeys()
      .query("gradeid", "7")
      .runSynchronous();
  EXPECT_EQ(only("/oauth2/authtmpuser").query,
            (Query{{"n", "1"}, {"client_id", id}, {"client_secret", secret}, {"gradeid", "7"}}));
  ServiceRequest(endpoints::oauth2_checkmobile).field("mobile", "13800000000").runSynchronous();
  EXPECT_EQ(only("/oauth2/checkmobile").body,
            R"({"client_id":"982985","client_secret":")" + secret + R"(","mobile":"13800000000"})");
  ServiceRequest(endpoints::oauth2_checkcode).field("a", "1").clientKeys().field("b", "2").runSynchronous();
  EXPECT_EQ(only("/oauth2/checkcode").body,
            R"({"a":"1","client_id":"982985","client_secret":")" + secret + R"(","b":"2"})");
}

TEST_F(ServiceRequestTest, APathIdNamingAFolderIsRefusedAndNothingIsSent) {
  // Percent-encoding leaves dots alone, so "." and ".." would still act as folder steps in the
  // URL, unlike "7/../8", whose slashes can be encoded. An empty id would leave its segment blank.
  for (const char* id : {".", "..", ""}) {
    SCOPED_TRACE(id);
    ServiceRequest request(endpoints::user_delete);
    // The acceptable id comes first to show that a later bad one still spoils the whole request.
    request.pathId("42").pathId(id);
    EXPECT_EQ(request.url(), "");
    ServiceOutcome outcome = request.runSynchronous();
    ASSERT_TRUE(outcome.isTransportFailure());
    EXPECT_EQ(*outcome.transportError, HttpRequest::UnableToCreateRequestErrorType);
    EXPECT_FALSE(outcome.succeeded);
  }
  EXPECT_TRUE(standin.requests().empty());
}

// The judging of a real reply, through the stand-in.
TEST_F(ServiceRequestTest, ASuccessfulLookingReplyContainingErrorFails) {
  standin.script("/msg/send", StandinScript::text("ok, no error"));
  ServiceEndpoint send("/msg/send", RequestForm::PostTokenInBody, 10, SuccessTest::ContainsError);
  // The reply is not JSON, so the plain text search applies and finds the word despite the
  // friendly wording. The text is still handed back to the caller.
  ServiceOutcome outcome = ServiceRequest(send).runSynchronous();
  EXPECT_FALSE(outcome.isTransportFailure());
  EXPECT_EQ(outcome.reply, "ok, no error");
  EXPECT_FALSE(outcome.succeeded);
}

// Holds on to the requests it is given, so a test can look at their tag and reply after the
// callbacks have returned.
class TaggedDelegate : public platform::HttpRequestDelegate {
 public:
  void requestFinished(const std::shared_ptr<HttpRequest>& request) override { finished.push_back(request); }
  void requestFailed(const std::shared_ptr<HttpRequest>& request) override { failed.push_back(request); }
  std::vector<std::shared_ptr<HttpRequest>> finished, failed;
};

TEST_F(ServiceRequestTest, AsynchronousRequestsCarryTheirTagBackToTheDelegate) {
  standin.script("/exam/makequizbyrule_m", StandinScript::json({{"result", 1}}));
  auto delegate = std::make_shared<TaggedDelegate>();
  ServiceEndpoint quiz("/exam/makequizbyrule_m", RequestForm::PostTokenInBody, 10, SuccessTest::ResultIsOne);
  auto request = ServiceRequest(quiz).field("outlineID", "5").startAsynchronous(4001, delegate);
  // Completion is delivered through the main run loop, so the loop has to be turned until the
  // request reports that it is finished.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return request->isFinished(); }));
  ASSERT_EQ(delegate->finished.size(), 1u);
  EXPECT_EQ(delegate->finished[0]->tag(), 4001);
  // The success test belongs to the endpoint, so the endpoint is passed again to judge the
  // finished request. Here {"result":1} satisfies ResultIsOne.
  EXPECT_TRUE(ServiceRequest::outcomeOf(quiz, delegate->finished[0]).succeeded);
  EXPECT_EQ(only("/exam/makequizbyrule_m").body, R"({"outlineID":"5","accessToken":"tok-123"})");
}

}  // namespace
}  // namespace zorbe
