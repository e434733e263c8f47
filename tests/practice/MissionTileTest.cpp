// The mission tile: what a paper or a notice shows, and where.
#include "app/Util.h"
#include "practice/MissionCollectionViewCell.h"
#include "tests/practice/MissionFixture.h"

namespace zorbe::test {
namespace {

using platform::Color;

// The subject colour expected for finished papers and read notices.
const Color kBrown = Color::rgb255(157, 127, 91);

// Starts from an unfinished practice paper with ten questions, none answered, so a row lists only
// what differs from that.
std::shared_ptr<Paper> paperWith(const std::map<std::string, std::string>& fields) {
  auto paper = std::make_shared<Paper>();
  paper->paperID = "5";
  paper->subjectID = "202";
  paper->createTime = "2015-06-01 08:00:00";
  paper->examType = "0";
  paper->isComplete = "0";
  paper->questionCount = "10";
  paper->unFinishCount = "10";
  paper->paperName = "一元一次方程";
  for (const auto& [key, value] : fields) {
    // The name and the ID are set here directly; other keys are looked up through paperField.
    if (key == "paperName")
      paper->paperName = value;
    else if (key == "paperID")
      paper->paperID = value;
    else
      *paperField(*paper, key) = value;
  }
  return paper;
}

using MissionTileTest = MissionTest;

// The count label follows unFinishCount and not isComplete. With 10 questions and 7 open, 10 - 7 =
// 3 gives "3/10"; with all 10 open it reads "10题". The finished test keeps the default of 10 open
// and so still shows "10题", although its icon and colour are those of a finished paper.
TEST_F(MissionTileTest, APaperShowsItsKindStateSubjectNameDateAndCount) {
  // Taken from the same lookup the app uses, so a change to a subject's colour does not break
  // these rows.
  const Color math = Util::GetSubjectColorWithSubjectID("202");
  struct Row {
    const char* what;
    std::map<std::string, std::string> fields;
    std::string icon, subject, kind, points, time, count;
    Color subjectColour;
  };
  // Kind "6" changes its label at 2015-05-22 00:00:00: one second earlier it is 随堂练习, from then on
  // 作业. A time that cannot be read counts as 作业 and is shown as it stands. Names are cut at ten
  // UTF-16 units without splitting a pair: nine characters and an emoji of two units make 11, so
  // the cut would fall inside the emoji and only the nine characters stay.
  const Row rows[] = {
      {"own practice, nothing answered",
       {},
       "home_exercise.png",
       "数学",
       "",
       "一元一次方程",
       "06-01",
       "10题",
       math},
      {"own practice, three answered",
       {{"unFinishCount", "7"}},
       "home_exercise.png",
       "数学",
       "",
       "一元一次方程",
       "06-01",
       "3/10",
       math},
      {"own practice, finished",
       {{"isComplete", "1"}, {"unFinishCount", "0"}},
       "home_exercise_done.png",
       "数学",
       "",
       "一元一次方程",
       "06-01",
       "10/10",
       kBrown},
      {"classwork before the cut-over",
       {{"examType", "6"}, {"createTime", "2015-05-21 23:59:59"}},
       "home_homework.png",
       "数学",
       "随堂练习",
       "一元一次方程",
       "05-21",
       "10题",
       math},
      {"homework from the cut-over on",
       {{"examType", "6"}, {"createTime", "2015-05-22 00:00:00"}},
       "home_homework.png",
       "数学",
       "作业",
       "一元一次方程",
       "05-22",
       "10题",
       math},
      {"kind 6 with a time that does not read",
       {{"examType", "6"}, {"createTime", "昨天"}},
       "home_homework.png",
       "数学",
       "作业",
       "一元一次方程",
       "昨天",
       "10题",
       math},
      {"finished test",
       {{"examType", "5"}, {"isComplete", "1"}},
       "home_homework_done.png",
       "数学",
       "检测",
       "一元一次方程",
       "06-01",
       "10题",
       kBrown},
      {"after-class homework",
       {{"examType", "7"}},
       "home_homework.png",
       "数学",
       "课后作业",
       "一元一次方程",
       "06-01",
       "10题",
       math},
      {"public paper",
       {{"examType", "8"}},
       "home_homework.png",
       "数学",
       "公共试卷",
       "一元一次方程",
       "06-01",
       "10题",
       math},
      {"past paper",
       {{"examType", "9"}},
       "home_homework.png",
       "数学",
       "高考真题",
       "一元一次方程",
       "06-01",
       "10题",
       math},
      {"school homework",
       {{"examType", "10"}},
       "home_homework.png",
       "数学",
       "学校作业",
       "一元一次方程",
       "06-01",
       "10题",
       math},
      {"recommended",
       {{"examType", "21"}},
       "home_recommend.png",
       "数学",
       "",
       "每周高频错题",
       "06-01",
       "10题",
       math},
      {"weekly placeholder",
       {{"examType", "21"}, {"paperID", ""}, {"createTime", "2015-05-30 00:00:00"}},
       "home_recommend.png",
       "数学",
       "",
       "每周高频错题",
       "05-30",
       "",
       math},
      {"another kind with a teacher",
       {{"examType", "3"}, {"teacherName", "王老师"}},
       "home_homework.png",
       "数学",
       "王老师",
       "",
       "06-01",
       "10题",
       Color::rgb255(239, 60, 60)},
      {"a name of 12 characters shows its first 10",
       {{"paperName", "一二三四五六七八九十甲乙"}},
       "home_exercise.png",
       "数学",
       "",
       "一二三四五六七八九十",
       "06-01",
       "10题",
       math},
      {"a name of 12 UTF-16 units with a pair across the cut",
       {{"paperName", "一二三四五六七八九😀乙"}},
       "home_exercise.png",
       "数学",
       "",
       "一二三四五六七八九",
       "06-01",
       "10题",
       math},
      {"a subject name of four characters loses the stage",
       {{"subjectID", "105"}},
       "home_exercise.png",
       "竞赛",
       "",
       "一元一次方程",
       "06-01",
       "10题",
       Util::GetSubjectColorWithSubjectID("105")},
  };
  for (const auto& row : rows) {
    MissionCollectionViewCell cell;
    // The frame is set first, because fonts and positions are worked out from the tile's size when
    // the model is shown.
    cell.setFrame({0, 0, 90, 110});
    cell.updateUIWithModel(paperWith(row.fields));
    EXPECT_EQ(cell.imageName, row.icon) << row.what;
    EXPECT_EQ(cell.subjectLabel->text, row.subject) << row.what;
    EXPECT_EQ(cell.missionTypeLabel->text, row.kind) << row.what;
    EXPECT_EQ(cell.pointsLabel->text, row.points) << row.what;
    EXPECT_EQ(cell.timeLabel->text, row.time) << row.what;
    EXPECT_EQ(cell.countLabel->text, row.count) << row.what;
    EXPECT_EQ(cell.subjectLabel->textColor, row.subjectColour) << row.what;
  }
}

// A notice uses the same labels as a paper: its title goes where the subject is and its text where
// the paper name is, while kind and count stay empty.
TEST_F(MissionTileTest, ANoticeShowsTitleTextAndBeginDayAndIsGreenUntilRead) {
  struct Row {
    const char* what;
    std::string isRead, begin;
    std::string icon, time;
    Color subjectColour;
  };
  // The day comes from the begin time. "2015/06/03" is not in the expected form, so the tile falls
  // back to CreateTime and shows it whole, not cut to a month and day.
  const Row rows[] = {
      {"unread", "0", "2015-06-03 09:00:00", "home_notice.png", "06-03", Color::rgb255(125, 189, 13)},
      {"read", "1", "2015-06-03 09:00:00", "home_notice_done.png", "06-03", kBrown},
      {"a begin time that does not read", "0", "2015/06/03", "home_notice.png", "2015-06-01 08:00:00",
       Color::rgb255(125, 189, 13)},
  };
  for (const auto& row : rows) {
    MessageNotice notice;
    notice.Title = "期末考试安排";
    notice.Note = "请同学们按时到校参加考试";
    notice.CreateTime = "2015-06-01 08:00:00";
    notice.BeginTime = row.begin;
    notice.IsRead = row.isRead;
    MissionCollectionViewCell cell;
    cell.setFrame({0, 0, 90, 110});
    cell.updateUIWithModel(notice);
    EXPECT_EQ(cell.imageName, row.icon) << row.what;
    EXPECT_EQ(cell.subjectLabel->text, "期末考试安排") << row.what;
    // The text has twelve characters and is cut to the first ten, the same limit as for a paper
    // name.
    EXPECT_EQ(cell.pointsLabel->text, "请同学们按时到校参加") << row.what << ": ten units of the text";
    EXPECT_EQ(cell.timeLabel->text, row.time) << row.what;
    EXPECT_EQ(cell.countLabel->text, "") << row.what;
    EXPECT_EQ(cell.missionTypeLabel->text, "") << row.what;
    EXPECT_EQ(cell.subjectLabel->textColor, row.subjectColour) << row.what;
  }
}

// Collection views hand used cells out again. The paper first fills the kind label with 作业 and the
// count with 7/10, from 10 - 3; the notice has neither, so both must be cleared and not merely
// left unset.
TEST_F(MissionTileTest, AReusedTileKeepsNothingOfItsEarlierRecord) {
  MissionCollectionViewCell cell;
  cell.setFrame({0, 0, 90, 110});
  cell.updateUIWithModel(paperWith({{"examType", "6"}, {"unFinishCount", "3"}}));
  MessageNotice notice;
  notice.Title = "通知";
  cell.updateUIWithModel(notice);
  EXPECT_EQ(cell.missionTypeLabel->text, "");
  EXPECT_EQ(cell.countLabel->text, "");
  EXPECT_EQ(cell.type, "");
  // The notice has no text, so the paper's name must be gone as well.
  EXPECT_EQ(cell.pointsLabel->text, "");
}

// Kind "7" and three answered questions are chosen so that the kind and count labels both have
// text to lay out.
TEST_F(MissionTileTest, TheTileIsLaidOutFromItsSizeAndFonts) {
  MissionCollectionViewCell cell;
  cell.setFrame({0, 0, 90, 110});
  cell.updateUIWithModel(paperWith({{"examType", "7"}, {"unFinishCount", "7"}}));
  // Fonts: subject 0.18 w, kind 0.12 w, points 0.15 w, time and count 0.14 w.
  EXPECT_DOUBLE_EQ(cell.subjectLabel->font.size, 16.2);
  EXPECT_DOUBLE_EQ(cell.missionTypeLabel->font.size, 10.8);
  EXPECT_DOUBLE_EQ(cell.pointsLabel->font.size, 13.5);
  EXPECT_DOUBLE_EQ(cell.countLabel->font.size, 12.6);
  const auto subject = cell.subjectLabel->frame();
  EXPECT_DOUBLE_EQ(subject.x(), 5);
  EXPECT_DOUBLE_EQ(subject.y(), 27.5);
  const auto kind = cell.missionTypeLabel->frame();
  // The kind label is placed from the subject's right edge and the points label from its lower
  // edge, so these checks hold whatever size the subject text turns out to have.
  EXPECT_DOUBLE_EQ(kind.x(), subject.maxX() + 2);
  EXPECT_DOUBLE_EQ(kind.y(), subject.y() + 4);
  const auto points = cell.pointsLabel->frame();
  EXPECT_DOUBLE_EQ(points.x(), 5);
  EXPECT_DOUBLE_EQ(points.y(), subject.maxY() + 8);
  EXPECT_DOUBLE_EQ(points.width(), 90);
  EXPECT_DOUBLE_EQ(cell.timeLabel->frame().y(), 110 - 17);
  const auto count = cell.countLabel->frame();
  // The count is aligned by its right edge, 10 inside the tile's 90, so a longer count grows to
  // the left. Its top, 93, is the same as the time label's 110 - 17.
  EXPECT_DOUBLE_EQ(count.maxX(), 80);
  EXPECT_DOUBLE_EQ(count.y(), 93);
  EXPECT_DOUBLE_EQ(cell.typeImageView->frame().x(), 2);
  EXPECT_DOUBLE_EQ(cell.typeImageView->frame().y(), 5);
}

// On a tile 60 wide the kind font is 0.12 * 60 = 7.2, and eight full-width characters need about
// 57.6. Starting after the subject they would run past the edge, so the label is cut to end at 57,
// 3 inside the tile.
TEST_F(MissionTileTest, AKindLabelPastTheTileEdgeIsCutToFit) {
  MissionCollectionViewCell cell;
  cell.setFrame({0, 0, 60, 73});
  cell.updateUIWithModel(paperWith({{"examType", "3"}, {"teacherName", "王老师的课后作业"}}));
  const auto kind = cell.missionTypeLabel->frame();
  EXPECT_DOUBLE_EQ(kind.maxX(), 57);
}

// The add tile shows no model; its normal and pressed looks are only the two background pictures.
TEST_F(MissionTileTest, TheAddTileShowsItsPictures) {
  AddMissionCollectionViewCell cell;
  cell.setFrame({0, 0, 90, 110});
  EXPECT_EQ(cell.backgroundView()->pictureName(), "add");
  EXPECT_EQ(cell.selectedBackgroundView()->pictureName(), "add_hover");
  EXPECT_EQ(cell.reuseIdentifier(), "AddMissionCollectionViewCell");
}

}  // namespace
}  // namespace zorbe::test
