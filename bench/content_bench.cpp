// Loading a paper of 50 questions (five of them compound), its first load that creates the answer
// records, and the wrong-question queries over 100,000 answer records (the count, a subject's outline
// rows, its compound pairs, and the 300 entries of a temporary paper with their options), each against
// a bare baseline doing the same work with statements prepared once, in the same run; the ratios are
// printed last.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "bench/BenchPupil.h"
#include "bench/RatioReporter.h"
#include "content/OutLineInfo.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionItem.h"
#include "content/QuestionResources.h"
#include "content/QuestionUserAttributes.h"
#include "content/User.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"

namespace zorbe {
namespace {

constexpr int kQuestions = 50;
// Indices 45 to 49, tested throughout as i >= kQuestions - kCompound.
constexpr int kCompound = 5;  // the last five questions have two parts each
constexpr int kAnswers = 100'000;
const std::string kPaper = "810000";
const std::string kUser = "7";
// The question of the outline 720202 answered wrong in 300 papers: a temporary paper of 300 entries.
const std::string kDrillQuestion = "930000";
// Both the number of rows populate() inserts for kDrillQuestion and the list size
// BM_TemporaryPaper insists on.
constexpr int kDrillEntries = 300;
// Set near the end of populate(); the paper benchmarks split or pass it on, so they need
// populate() to have run.
std::string paperQuestionIDs;

// Questions run from 910000 to 910049.
std::string idOf(int i) { return std::to_string(910000 + i); }
// Two consecutive numbers per question, so parts never collide: question 45 has 920090 and 920091,
// question 49 has 920098 and 920099.
std::string partOf(int i, int part) { return std::to_string(920000 + 2 * i + part); }

// Builds a question in memory only; the caller stores it. Parts get the index of their parent, and
// so the same body and resource list, but their own ID and option IDs.
std::shared_ptr<Question> makeQuestion(const std::string& id, int i, const std::string& parentID) {
  auto q = std::make_shared<Question>();
  q->questionID = id;
  q->answer = "A";
  q->questionBody = "<p>第 " + std::to_string(i) + " 题：下列各数中哪个最大？</p>";
  q->comment = "<p>比较大小。</p>";
  q->questionType = "单选题";
  q->parentID = parentID;
  q->parentTopic = Question::kOrdinary;
  q->templateID = "1";
  q->subjectID = "202";
  q->outLineID = "720201";
  q->pointIDs = "7202011";
  // Neighbours share a resource: question 3 lists 60003 and 60004, question 4 lists 60004 and
  // 60005. The last question reaches 60050.
  q->resourcesIDs = std::to_string(60000 + i) + "," + std::to_string(60001 + i);
  q->isDownLoad = "1";
  q->imageUrlList = "[]";
  for (const char* letter : {"A", "B", "C", "D"}) {
    q->questionItemArray.push_back(
        QuestionItem::initWithItemID(id + letter, id, letter, std::string("<p>") + letter + "</p>"));
  }
  return q;
}

// Fills the database in an order that matters: questions with their resources and notes, then the
// answer records of kPaper, then the answer history. The history uses paper numbers from 600000
// and 700000 up, apart from kPaper, so it adds rows to the table without adding any to the
// measured paper.
void populate() {
  {
    auto drilled = makeQuestion(kDrillQuestion, 0, "0");
    // An outline of its own, since the other questions are all in 720201; the temporary paper asks
    // for 720202 and so gets this question alone.
    drilled->outLineID = "720202";
    Question::AddQuestionToSQLFormQuestion(*drilled);
  }
  std::vector<std::string> ids;
  for (int i = 0; i < kQuestions; ++i) {
    auto q = makeQuestion(idOf(i), i, "0");
    if (i >= kQuestions - kCompound) {
      q->parentTopic = Question::kCompound;
      for (int part = 0; part < 2; ++part)
        q->smallQuestionArray.push_back(makeQuestion(partOf(i, part), i, q->questionID));
    }
    Question::AddQuestionToSQLFormQuestion(*q);
    // Stores the two resources the question lists. As neighbours overlap, 60001 to 60049 each come
    // up twice.
    for (int r = 0; r < 2; ++r) {
      QuestionResources resource;
      resource.resourcesID = std::to_string(60000 + i + r);
      resource.resourcesVideoURL = "http://download.zorbe.test/video/" + resource.resourcesID + ".mp4";
      resource.resourcesTitle = "微课";
      QuestionResources::AddQuestionResources(resource);
    }
    // Notes go to the 50 top-level questions of kPaper; the parts get none.
    QuestionExpand note;
    note.currentPaperID = kPaper;
    note.currentQuestionID = q->questionID;
    note.beizhuContent = "备注";
    QuestionExpandTool::addQuestionExpand(note);
    ids.push_back(q->questionID);
  }
  paperQuestionIDs = platform::text::join(ids, ",");
  Question::GetQuestionArrayFromSQLFromPaperID(kPaper, paperQuestionIDs);  // creates the answer records

  // The answer history: 100,000 records of the pupil over the 50 questions, one in four wrong.
  sqlite3* db = DataBase::openDB();
  // One transaction around all the history rows, since SQLite would otherwise commit each insert
  // by itself.
  DataBase::Transaction transaction(db);
  SqlStatement insert(
      db,
      "insert into QuestionUserAttributes (paperID, userResult, isDingCai, isCommit, questionID, "
      "isRight, userID, parentID) values (?, 'B', '0', '1', ?, ?, ?, '0')");
  // Papers 700000 to 701999 hold 50 answers each. For n = 123 the row is paper 700002, question
  // 910023, right, user 7. Every tenth row goes to user 8, so queries have another user's rows to
  // filter out. Of the 25,000 wrong rows, 5,000 (n divisible by 20) are user 8's, which leaves
  // 20,000 for user 7.
  for (int n = 0; n < kAnswers; ++n) {
    insert.bind(1, std::to_string(700000 + n / kQuestions))
        .bind(2, idOf(n % kQuestions))
        .bind(3, n % 4 == 0 ? "0" : "1")
        .bind(4, n % 10 == 0 ? "8" : "7");
    insert.run();
    // A statement has to be reset before it can be bound and run again.
    insert.reset();
  }
  // Wrong parts of the compound questions, 100 papers each, and the 300 wrong answers of one question.
  SqlStatement part(
      db,
      "insert into QuestionUserAttributes (paperID, userResult, isDingCai, isCommit, questionID, "
      "isRight, userID, parentID) values (?, 'B', '0', '1', ?, '0', '7', ?)");
  // Each paper gets one wrong part per compound question, part 0 in even papers and part 1 in odd
  // ones. For i = 45 and n = 3 that is part 920091 of question 910045 in paper 700003. The result
  // is 500 different pairs of question and paper.
  for (int i = kQuestions - kCompound; i < kQuestions; ++i)
    for (int n = 0; n < 100; ++n) {
      part.bind(1, std::to_string(700000 + n)).bind(2, partOf(i, n % 2)).bind(3, idOf(i));
      part.run();
      part.reset();
    }
  // The same question in papers 600000 to 600299, with parent "0" because it is a top-level
  // question.
  for (int n = 0; n < kDrillEntries; ++n) {
    part.bind(1, std::to_string(600000 + n)).bind(2, kDrillQuestion).bind(3, "0");
    part.run();
    part.reset();
  }
  transaction.commit();
}

// The answer records of kPaper already exist when this runs, so it times a repeated load;
// BM_FirstLoad covers the load that creates them.
void BM_LoadPaper(benchmark::State& state) {
  for (auto _ : state) {
    auto list = Question::GetQuestionArrayFromSQLFromPaperID(kPaper, paperQuestionIDs);
    benchmark::DoNotOptimize(list);
  }
}

// A raw statement prepared once for the baseline.
struct Raw {
  // Owned by this object and finalized with it. Hand a Raw on by reference, as readQuestion takes
  // it, because a copy would finalize the same statement twice.
  sqlite3_stmt* statement = nullptr;
  Raw(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr); }
  ~Raw() { sqlite3_finalize(statement); }
  void bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a value may be a temporary,
    // such as the string made from "202".
    sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  // NULL reads as an empty string. The text is fetched before its length, so that the byte count
  // belongs to the UTF-8 form, and the text stays valid only until the next step or reset, hence
  // the copy.
  std::string text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : "";
  }
  // True only when a row is there; the end of the rows and an error both give false. It also runs
  // statements that return no rows, such as BEGIN or an insert, where the result is ignored.
  bool next() { return sqlite3_step(statement) == SQLITE_ROW; }
  // Rewinds the statement for another run. SQLite keeps the bound values, so only those that
  // change need binding again.
  void reset() { sqlite3_reset(statement); }
};

// The number of placeholders is fixed when the statement is prepared, so count must be the size of
// the list that is bound later.
std::string inList(std::size_t count) { return "(" + sqlPlaceholders(count) + ")"; }

// The same rows of the same tables as the paper load (questions, parts, options, resources, answer
// records, notes), values bound, objects built and linked, in one read transaction, by statements
// prepared once outside the timing and read by hand.
void BM_LoadPaperBaseline(benchmark::State& state) {
  sqlite3* db = DataBase::openDB();
  std::vector<std::string> ids = platform::text::split(paperQuestionIDs, ",");
  std::vector<std::string> partIDs;
  // The parts' IDs are worked out beforehand, so the option query can take questions and parts in
  // a single list of 60 IDs.
  for (int i = kQuestions - kCompound; i < kQuestions; ++i) {
    for (int part = 0; part < 2; ++part) partIDs.push_back(partOf(i, part));
  }
  std::vector<std::string> all = ids;
  all.insert(all.end(), partIDs.begin(), partIDs.end());
  std::vector<std::string> resourceIDs;
  // The upper bound is inclusive because question 49 also lists 60050: 51 resources for 50
  // questions.
  for (int i = 0; i <= kQuestions; ++i) resourceIDs.push_back(std::to_string(60000 + i));
  // The order of these 18 columns must match the field list in readQuestion, which assigns by
  // position.
  const std::string columns =
      "questionID, answer, questionBody, parentTopic, parentID, questionType, comment, templateID, ding, "
      "cai, "
      "subjectID, outLineID, pointIDs, resourcesIDs, isDownLoad, fileCode, imageUrlList, version";
  Raw tops(db, "select " + columns +
                   " from Question where parentID='0' and isDownLoad='1' and questionID in " +
                   inList(ids.size()));
  Raw parts(db, "select " + columns + " from Question where parentID in " + inList(ids.size()) +
                    " and isDownLoad='1' order by rowid");
  // Grouping by all four columns drops repeated options, and min(rowid) keeps the rest in the
  // order they were first stored.
  Raw options(db, "select itemID, questionID, itemValue, itemContent from QuestionItem where questionID in " +
                      inList(all.size()) +
                      " group by itemID, questionID, itemValue, itemContent order by min(rowid)");
  Raw resources(db,
                "select resourcesID, resourcesVideoURL, pointIDs, resourcesTitle, resourcesDocURL, "
                "resourcesImageURL from QuestionResources where resourcesID in " +
                    inList(resourceIDs.size()) + " order by rowid");
  Raw answers(db,
              "select paperID, userResult, isDingCai, isCommit, questionID, isRight, userID, parentID from "
              "QuestionUserAttributes where paperID=? and userID=? order by _id");
  Raw notes(db,
            "select id, currentPaperID, currentQuestionID, beizhuContent, pizhuContent, commitBeizhu, "
            "updateBeizhu, commitPizhu, updatePizhu, otherInfo from t_question_expand where currentPaperID=? "
            "and userID=? order by id");
  Raw begin(db, "BEGIN"), commit(db, "COMMIT");
  // Copies the current row into a new question. The caller must have stepped to a row with next()
  // first.
  auto readQuestion = [](Raw& row) {
    auto q = std::make_shared<Question>();
    // Pointers to the members in the order of the select list, so a column added there needs an
    // entry here and a higher loop bound.
    std::string* fields[] = {&q->questionID,   &q->answer,       &q->questionBody, &q->parentTopic,
                             &q->parentID,     &q->questionType, &q->comment,      &q->templateID,
                             &q->ding,         &q->cai,          &q->subjectID,    &q->outLineID,
                             &q->pointIDs,     &q->resourcesIDs, &q->isDownLoad,   &q->fileCode,
                             &q->imageUrlList, &q->version};
    for (int c = 0; c < 18; ++c) *fields[c] = row.text(c);
    return q;
  };
  for (auto _ : state) {
    // Opens the transaction that holds all six reads, so that SQLite does not start and end one
    // for each. The reset makes BEGIN ready for the next iteration.
    begin.next();
    begin.reset();
    std::vector<std::shared_ptr<Question>> list;
    // Holds top-level questions and parts alike, so that options, resources, answers and notes
    // find their owner by ID, whichever kind it is.
    std::unordered_map<std::string, std::shared_ptr<Question>> byID;
    // SQLite numbers parameters from 1, the vector from 0.
    for (std::size_t i = 0; i < ids.size(); ++i) tops.bind(static_cast<int>(i) + 1, ids[i]);
    while (tops.next()) {
      auto q = readQuestion(tops);
      byID[q->questionID] = q;
      list.push_back(q);
    }
    tops.reset();
    for (std::size_t i = 0; i < ids.size(); ++i) parts.bind(static_cast<int>(i) + 1, ids[i]);
    while (parts.next()) {
      auto q = readQuestion(parts);
      // Needs the parents in byID already, so the top-level questions are read first. With an
      // unknown parent, operator[] would add a null pointer and this line would follow it.
      byID[q->parentID]->smallQuestionArray.push_back(q);
      byID[q->questionID] = q;
    }
    parts.reset();
    for (std::size_t i = 0; i < all.size(); ++i) options.bind(static_cast<int>(i) + 1, all[i]);
    while (options.next()) {
      // Relies on every question and part being in byID by now, as the lookup does not test for a
      // missing one.
      byID[options.text(1)]->questionItemArray.push_back(
          QuestionItem::initWithItemID(options.text(0), options.text(1), options.text(2), options.text(3)));
    }
    options.reset();
    for (std::size_t i = 0; i < resourceIDs.size(); ++i)
      resources.bind(static_cast<int>(i) + 1, resourceIDs[i]);
    std::vector<std::shared_ptr<QuestionResources>> loaded;
    while (resources.next()) {
      auto r = std::make_shared<QuestionResources>();
      r->resourcesID = resources.text(0);
      r->resourcesVideoURL = resources.text(1);
      r->pointIDs = resources.text(2);
      r->resourcesTitle = resources.text(3);
      r->resourcesDocURL = resources.text(4);
      r->resourcesImageURL = resources.text(5);
      loaded.push_back(r);
    }
    resources.reset();
    // Goes through the IDs in the order each question lists them. Every match is copied, because a
    // resource such as 60001 belongs to both question 0 and question 1, and each is to own its
    // object.
    for (auto& [id, q] : byID) {
      for (const auto& listed : platform::text::split(q->resourcesIDs, ",")) {
        for (const auto& r : loaded) {
          if (r->resourcesID == listed)
            q->questionResourcesArray.push_back(std::make_shared<QuestionResources>(*r));
        }
      }
    }
    answers.bind(1, kPaper);
    answers.bind(2, kUser);
    while (answers.next()) {
      auto a = std::make_shared<QuestionUserAttributes>();
      a->paperID = answers.text(0);
      a->userResult = answers.text(1);
      a->isDingCai = answers.text(2);
      a->isCommit = answers.text(3);
      a->questionID = answers.text(4);
      a->isRight = answers.text(5);
      a->userID = answers.text(6);
      a->parentID = answers.text(7);
      // Rows come in _id order, so the oldest record of a question is kept and later ones are
      // passed over, as are records of questions outside the paper.
      if (auto found = byID.find(a->questionID); found != byID.end() && !found->second->userAttributes) {
        found->second->userAttributes = a;
      }
    }
    answers.reset();
    notes.bind(1, kPaper);
    notes.bind(2, kUser);
    while (notes.next()) {
      auto e = std::make_shared<QuestionExpand>();
      e->ID = sqlite3_column_int64(notes.statement, 0);
      e->currentPaperID = notes.text(1);
      e->currentQuestionID = notes.text(2);
      e->beizhuContent = notes.text(3);
      e->pizhuContent = notes.text(4);
      // The flags are read as integers, any value but zero counting as true; SQLite gives 0 for
      // NULL.
      e->commitBeizhu = sqlite3_column_int64(notes.statement, 5) != 0;
      e->updateBeizhu = sqlite3_column_int64(notes.statement, 6) != 0;
      e->commitPizhu = sqlite3_column_int64(notes.statement, 7) != 0;
      e->updatePizhu = sqlite3_column_int64(notes.statement, 8) != 0;
      e->otherInfo = notes.text(9);
      // A note hangs on the answer record, not on the question, so the answers must be linked
      // before this loop. With several notes for one question, the one with the highest id stays.
      if (auto found = byID.find(e->currentQuestionID);
          found != byID.end() && found->second->userAttributes) {
        found->second->userAttributes->questionExpand = e;
      }
    }
    notes.reset();
    commit.next();
    commit.reset();
    benchmark::DoNotOptimize(list);
  }
}

// Shared by both first-load benchmarks and never set back, so each load gets a new paper number,
// from 500001 on. The library may call a benchmark function several times, and a counter local to
// it would return to papers that already have records.
int firstLoads = 0;

// A paper loaded for the first time: its answer records are created.
void BM_FirstLoad(benchmark::State& state) {
  for (auto _ : state) {
    auto list =
        Question::GetQuestionArrayFromSQLFromPaperID(std::to_string(500000 + ++firstLoads), paperQuestionIDs);
    benchmark::DoNotOptimize(list);
  }
}

// The same inserts (one record per question and part) done bare in one transaction.
void BM_FirstLoadBaseline(benchmark::State& state) {
  sqlite3* db = DataBase::openDB();
  // Each ID with its parent, 60 in all: 910045 with "0", for example, is followed by 920090 and
  // 920091 with parent 910045.
  std::vector<std::pair<std::string, std::string>> questions;
  for (int i = 0; i < kQuestions; ++i) {
    questions.emplace_back(idOf(i), "0");
    if (i >= kQuestions - kCompound) {
      for (int part = 0; part < 2; ++part) questions.emplace_back(partOf(i, part), idOf(i));
    }
  }
  // An unanswered record: no result, and isRight '-1'. The wrong-answer queries look for '0', so
  // the rows added here make the table longer but do not change their counts.
  Raw insert(
      db,
      "insert into QuestionUserAttributes (paperID, userResult, isDingCai, isCommit, questionID, isRight, "
      "userID, parentID) values (?, NULL, '0', '0', ?, '-1', ?, ?)");
  Raw begin(db, "BEGIN"), commit(db, "COMMIT");
  for (auto _ : state) {
    // One new paper number for all 60 inserts of the iteration.
    const std::string paper = std::to_string(500000 + ++firstLoads);
    begin.next();
    begin.reset();
    for (const auto& [id, parent] : questions) {
      insert.bind(1, paper);
      insert.bind(2, id);
      insert.bind(3, kUser);
      insert.bind(4, parent);
      insert.next();
      insert.reset();
    }
    // The commit is inside the timing, since writing the records out is part of what a first load
    // costs.
    commit.next();
    commit.reset();
  }
}

void BM_WrongCount(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        QuestionUserAttributes::GetErrorQuestionUserAttributesSubjectCountFormUserID("7", "202"));
  }
}

void BM_WrongCountBaseline(benchmark::State& state) {
  // The conditions on b discard answers without a question, so the left join yields the same rows
  // as an inner one. Pupil 7 has 20,800 seeded wrong answers: 20,000 from the history, 500 to
  // parts and 300 to the drill question.
  Raw statement(DataBase::openDB(),
                "select count(*) from QuestionUserAttributes a left join Question b on "
                "a.questionID=b.questionID where a.userID=? and b.subjectID=? and a.isRight='0' "
                "and b.isDownLoad='1'");
  for (auto _ : state) {
    statement.bind(1, kUser);
    statement.bind(2, "202");
    // An aggregate without group by gives exactly one row, even when nothing matches, so the
    // result of next() needs no test.
    statement.next();
    benchmark::DoNotOptimize(sqlite3_column_int64(statement.statement, 0));
    // Only after the column is read, as a reset ends the row.
    statement.reset();
  }
}

void BM_OutlineRows(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        QuestionUserAttributes::GetErrorQuestionUserAttributesOutLineCountFormUserID(kUser, "202"));
}

// The outline counts read by hand: one grouped count per outline of the subject in the grade.
void BM_OutlineRowsBaseline(benchmark::State& state) {
  // Parts are left out by parentID='0'. The seeded wrong answers then fall into two groups, 20,000
  // for outline 720201 and 300 for 720202.
  Raw statement(DataBase::openDB(),
                "select count(*), b.outLineID from QuestionUserAttributes a join Question b on "
                "a.questionID=b.questionID where a.userID=? and a.isRight='0' and b.subjectID=? and "
                "b.parentID='0' and b.isDownLoad='1' group by b.outLineID");
  Raw names(DataBase::openDB(), "select OutLineName from OutLineInfo where OutLineID=? and GradeID='7'");
  for (auto _ : state) {
    statement.bind(1, kUser);
    statement.bind(2, "202");
    std::vector<std::shared_ptr<OutLineInfo>> rows;
    while (statement.next()) {
      auto row = std::make_shared<OutLineInfo>();
      row->errorOutlineQuestionCount = statement.text(0);
      row->OutLineID = statement.text(1);
      // The name lookup runs while the count query is still on its row. That works because the two
      // are separate statements; the lookup is reset each time for the next outline. An outline
      // without a name keeps the row, with OutLineName as constructed.
      names.bind(1, row->OutLineID);
      if (names.next()) row->OutLineName = names.text(0);
      names.reset();
      rows.push_back(std::move(row));
    }
    statement.reset();
    benchmark::DoNotOptimize(rows);
  }
}

void BM_CompoundPairs(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Question::GetBigErrorQuestionIDandPaperIDFromUserID(kUser, "202"));
}

void BM_CompoundPairsBaseline(benchmark::State& state) {
  // Here only parts count, the opposite of the outline query. Distinct folds several wrong parts
  // of one question in one paper into a single pair; the seeded rows give 500 pairs.
  Raw statement(DataBase::openDB(),
                "select distinct b.parentID, a.paperID from QuestionUserAttributes a join Question b on "
                "a.questionID=b.questionID where a.isRight='0' and a.userID=? and b.subjectID=? and "
                "b.parentID!='0'");
  for (auto _ : state) {
    statement.bind(1, kUser);
    statement.bind(2, "202");
    // Filled as (paper, parent question), the reverse of the select order.
    std::vector<std::pair<std::string, std::string>> pairs;
    while (statement.next()) pairs.emplace_back(statement.text(1), statement.text(0));
    statement.reset();
    benchmark::DoNotOptimize(pairs);
  }
}

void BM_TemporaryPaper(benchmark::State& state) {
  for (auto _ : state) {
    auto list = Question::GetErrorQuestionFromUserID(kUser, "720202", "202", "0");
    // Guards the comparison: a list of any other length would mean that less or other work was
    // timed than in the baseline.
    if (list.size() != kDrillEntries) state.SkipWithError("not every entry was read");
    benchmark::DoNotOptimize(list);
  }
}

// The entries, their options and their (absent) parts read by hand with statements prepared once.
void BM_TemporaryPaperBaseline(benchmark::State& state) {
  sqlite3* db = DataBase::openDB();
  // Newest answers first, by falling _id. All four filters are bound, the last one as "0" to take
  // top-level questions only.
  Raw wrong(db,
            "select a.paperID, a.userResult, a.isRight, b.questionID, b.questionBody, b.answer, b.subjectID "
            "from QuestionUserAttributes a join Question b on a.questionID=b.questionID where a.isRight='0' "
            "and a.userID=? and b.subjectID=? and b.outLineID=? and b.parentID=? order by a._id desc");
  Raw options(db, "select itemID, questionID, itemValue, itemContent from QuestionItem where questionID=?");
  // The drill question has no parts, so this finds nothing, but it is still run for each entry so
  // that the cost of looking is included.
  Raw parts(db, "select questionID from Question where parentID=? and isDownLoad='1'");
  for (auto _ : state) {
    std::vector<std::shared_ptr<Question>> list;
    wrong.bind(1, kUser);
    wrong.bind(2, "202");
    wrong.bind(3, "720202");
    wrong.bind(4, "0");
    while (wrong.next()) {
      auto q = std::make_shared<Question>();
      // Each entry has its own question object and answer record, although all 300 show the same
      // question and differ in the paper.
      q->userAttributes = std::make_shared<QuestionUserAttributes>();
      q->userAttributes->paperID = wrong.text(0);
      q->userAttributes->userResult = wrong.text(1);
      q->userAttributes->isRight = wrong.text(2);
      q->questionID = wrong.text(3);
      q->questionBody = wrong.text(4);
      q->answer = wrong.text(5);
      q->subjectID = wrong.text(6);
      list.push_back(std::move(q));
    }
    wrong.reset();
    // The options are fetched again for every entry: 300 queries of four rows, 1,200 option
    // objects in each iteration.
    for (auto& q : list) {
      options.bind(1, q->questionID);
      while (options.next())
        q->questionItemArray.push_back(
            QuestionItem::initWithItemID(options.text(0), options.text(1), options.text(2), options.text(3)));
      options.reset();
      parts.bind(1, q->questionID);
      while (parts.next()) q->smallQuestionArray.push_back(std::make_shared<Question>());
      parts.reset();
    }
    benchmark::DoNotOptimize(list);
  }
}

BENCHMARK(BM_LoadPaper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadPaperBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstLoadBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrongCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrongCountBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineRowsBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompoundPairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompoundPairsBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TemporaryPaper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TemporaryPaperBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  using namespace zorbe;
  // The temporary root must be set by signInBenchPupil before anything opens the database, so that
  // the rows go into a folder that can be deleted at the end.
  const auto root = platform::Sandbox::makeTemporaryRoot();
  bench::signInBenchPupil(root);
  // Runs once, outside every measurement, and whichever benchmarks the command line selects.
  populate();

  benchmark::Initialize(&argc, argv);
  // The names must match the registered functions exactly. A pair of which one side did not run,
  // for instance because of a filter, prints no ratio.
  bench::RatioReporter reporter({{"BM_LoadPaper", "BM_LoadPaperBaseline"},
                                 {"BM_FirstLoad", "BM_FirstLoadBaseline"},
                                 {"BM_WrongCount", "BM_WrongCountBaseline"},
                                 {"BM_OutlineRows", "BM_OutlineRowsBaseline"},
                                 {"BM_CompoundPairs", "BM_CompoundPairsBaseline"},
                                 {"BM_TemporaryPaper", "BM_TemporaryPaperBaseline"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Closed before its folder is removed.
  DataBase::closeDB();
  std::error_code error;
  std::filesystem::remove_all(root, error);
  return 0;
}
