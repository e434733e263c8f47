/*
 * Gives the mission tests a common ground: a database with one pupil signed in, a window with a
 * navigation stack, and helpers that store papers and notices and read columns back. The helpers
 * write into the tables the screens read, so a test stores records, triggers a refresh and then
 * calls settleWork before it looks at the views. The shared Single and the database are
 * process-wide state, which the constructor prepares and the destructor resets.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/Sandbox.h"
#include "platform/time/Time.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "social/MessageNotice.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/TimeZoneGuard.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {

inline constexpr const char* kPupil = "7";  // grade 7: 初中一年级, mathematics is subject 202

// The field of a paper that holds a stored column (those the tests change).
inline std::string* paperField(Paper& paper, const std::string& column) {
  // Built anew on each call because it points into the paper passed in. The returned pointer is
  // valid only as long as that paper lives.
  const std::map<std::string, std::string*> fields = {{"userID", &paper.userID},
                                                      {"createTime", &paper.createTime},
                                                      {"examType", &paper.examType},
                                                      {"isComplete", &paper.isComplete},
                                                      {"hasQuestion", &paper.hasQuestion},
                                                      {"hasAllQues", &paper.hasAllQues},
                                                      {"teacherName", &paper.teacherName},
                                                      {"subjectID", &paper.subjectID},
                                                      {"questionIDs", &paper.questionIDs},
                                                      {"questionCount", &paper.questionCount},
                                                      {"unFinishCount", &paper.unFinishCount},
                                                      {"isCommit", &paper.isCommit}};
  auto it = fields.find(column);
  // An unknown column fails the test but does not stop it; the null result makes storePaper leave
  // that change out.
  EXPECT_NE(it, fields.end()) << column;
  return it == fields.end() ? nullptr : it->second;
}

// A fresh database with pupil 7 signed in (no chosen subjects, so no weekly placeholders unless a
// test chooses some), a window with a navigation stack, and helpers that store papers and notices.
class MissionTest : public UiTest {
 protected:
  MissionTest() {
    // The reset comes first, as it would otherwise undo the directory and the configuration set
    // below. The database member already exists here, since members are built before the
    // constructor's body.
    Single::sharedSingle().resetForTesting();
    Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
    Single::sharedSingle().setSystemConfig(database_.config());
    database_.signInAs(kPupil, "7");
    database_.config()->setChosenSubjects("{}");
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  ~MissionTest() override {
    // Background work may still use the database and the Single, so it has to finish before either
    // is reset.
    platform::waitForGlobalQueues();
    SIAlertView::resetForTesting();
    DataBase::resetForTesting();
    Single::sharedSingle().resetForTesting();
  }

  static std::string timeText(platform::time::Date date) {
    return platform::time::format(date, "yyyy-MM-dd HH:mm:ss");
  }
  // A time `seconds` before `from` as stored text.
  static std::string before(platform::time::Date from, long long seconds) {
    // A negative count gives a later time: before(now, -3600) is one hour ahead.
    return timeText(from - std::chrono::seconds(seconds));
  }

  // Stores a paper of the pupil ready to be shown (questions stored, unfinished) with changes.
  static std::shared_ptr<Paper> storePaper(const std::string& paperID, const std::string& createTime,
                                           const std::map<std::string, std::string>& changes = {}) {
    // The defaults describe an unfinished practice paper that the tile list shows if it is recent
    // enough. The changes are applied last and override any default they name, even the pupil; the
    // id comes only from the parameter.
    Paper paper;
    paper.paperID = paperID;
    paper.userID = kPupil;
    paper.subjectID = "202";
    paper.createTime = createTime;
    paper.examType = "0";
    paper.isComplete = "0";
    paper.isCommit = "1";
    paper.hasQuestion = "1";
    paper.hasAllQues = "1";
    paper.questionCount = "10";
    paper.unFinishCount = "10";
    paper.paperName = "练习" + paperID;
    for (const auto& [column, value] : changes) {
      if (auto* field = paperField(paper, column)) *field = value;
    }
    EXPECT_TRUE(Paper::AddPaperToSQLFormUserID(paper.userID, paper));
    // Read back under the paper's own userID, which a change may have replaced. The caller gets
    // what the table holds, or null if no row is found.
    auto stored = Paper::GetPaperArrayFromSQLFrom({{"paperID", paperID}, {"userID", paper.userID}}, false);
    return stored.empty() ? nullptr : stored.front();
  }
  // A question of the stand-in's bank as the service sends it.
  static nlohmann::ordered_json bankQuestion(long long id) {
    // The file is read and parsed once, on the first call. If it cannot be read the bank is an
    // empty array, and each lookup ends in the failure below with a null value.
    static const auto bank = nlohmann::ordered_json::parse(
        platform::readFile(std::string(ZORBE_SOURCE_DIR) + "/standin/bank/questions.json").value_or("[]"));
    for (const auto& q : bank)
      if (q["QuestionID"] == id) return q;
    ADD_FAILURE() << "no bank question " << id;
    return {};
  }
  static MessageNotice storeNotice(const std::string& noticeID, const std::string& typeID,
                                   const std::string& begin, const std::string& end,
                                   const std::string& isRead, const std::string& createTime) {
    // All the parameters are strings, so the compiler cannot catch a swap: the notice's begin and
    // end come before isRead, and the creation time, which decides its place in a list, comes
    // last.
    MessageNotice notice;
    notice.NoticeID = noticeID;
    notice.UserID = kPupil;
    notice.TypeID = typeID;
    notice.Title = "通知" + noticeID;
    notice.Note = "内容" + noticeID;
    notice.Url = "www.example.com/page?token={param1}";
    notice.Body = "<p>正文</p>";
    notice.BeginTime = begin;
    notice.EndTime = end;
    notice.CreateTime = createTime;
    notice.IsRead = isRead;
    EXPECT_TRUE(MessageNotice::AddMessageNoticeToSQLFromModel(notice));
    return notice;
  }
  static std::string paperColumn(const std::string& column, const std::string& paperID) {
    SqlStatement statement(DataBase::openDB(),
                           "select " + column + " from Paper where paperID=? and userID=?");
    statement.bind(1, paperID);
    statement.bind(2, std::string(kPupil));
    return statement.next() ? statement.text(0) : std::string("<none>");
  }
  // Runs the loop until the background work and what it hands back to the main thread are done.
  void settleWork() {
    // Background work can queue a step on the main thread, and that step can start more background
    // work. Each pass carries one such round trip, so a chain of more than five would not be
    // finished on return.
    for (int i = 0; i < 5; ++i) {
      platform::waitForGlobalQueues();
      runPending();
    }
  }

  // Order matters here: members are built from top to bottom and destroyed in reverse. The
  // database is there before the views and outlives them, and root must precede nav, whose
  // initialiser uses it.
  TimeZoneGuard zone_;
  DatabaseSandbox database_;
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  std::shared_ptr<platform::NavigationController> nav =
      std::make_shared<platform::NavigationController>(root);
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
};

}  // namespace zorbe::test
