/*
 * Draws one mission record as a grid tile, and draws the fixed tile that opens new practice. A
 * tile is recycled between records, so updateUIWithModel first empties the text fields, lets the
 * setup method for a paper or a notice fill them, copies them into the labels and ends with
 * updateFrame. That order matters because the layout measures the label texts. Font sizes and
 * positions derive from the tile's bounds, so the caller must set the frame before it passes a
 * record.
 */
#include "practice/MissionCollectionViewCell.h"

#include <array>

#include "app/ApplicationFont.h"
#include "app/Util.h"
#include "content/Subject.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using platform::Color;
using platform::ImageView;
using platform::Label;
using platform::Picture;
using platform::Rect;
using platform::TextAlignment;

namespace {

constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";
const Color kDoneColour = Color::rgb255(157, 127, 91);

// "MM-dd" of a time text, or nothing when it does not read as a time.
std::optional<std::string> shortDate(const std::string& time) {
  // Text that does not parse gives nothing, which lets each caller choose its own fallback.
  auto date = platform::time::parse(time, kTimePattern);
  if (!date) return std::nullopt;
  return platform::time::format(*date, "MM-dd");
}

// The kind label of a homework paper (kinds 5 to 10).
std::string homeworkKind(const Paper& paper) {
  switch (platform::text::intValue(paper.examType)) {
    case 5:
      return "检测";
    case 6: {
      // Papers of kind 6 created before the cutover are labelled 随堂练习. Those created at that
      // moment or later, or with an unreadable time, are labelled 作业.
      auto created = platform::time::parse(paper.createTime, kTimePattern);
      auto cutover = platform::time::parse("2015-05-22 00:00:00", kTimePattern);
      return created && cutover && *created < *cutover ? "随堂练习" : "作业";
    }
    case 7:
      return "课后作业";
    case 8:
      return "公共试卷";
    case 9:
      return "高考真题";
    default:
      return "学校作业";
  }
}

std::shared_ptr<ImageView> pictureView(const char* name) {
  auto view = std::make_shared<ImageView>();
  view->setImage(Picture::named(name));
  return view;
}

}  // namespace

// Builds the views once, without texts or frames; those come with each updateUIWithModel call.
MissionCollectionViewCell::MissionCollectionViewCell(std::string reuseIdentifier)
    : CollectionViewCell(std::move(reuseIdentifier)) {
  auto background = pictureView("home_base.png");
  background->highlightedImage = Picture::named("home_exercise.png");
  setBackgroundView(background);
  setSelectedBackgroundView(pictureView("hoem_base_s.png"));
  typeImageView = std::make_shared<ImageView>();
  addSubview(typeImageView);
  for (auto* label : {&subjectLabel, &missionTypeLabel, &pointsLabel, &timeLabel, &countLabel}) {
    *label = std::make_shared<Label>();
    (*label)->setBackgroundColor(Color::clear());
    addSubview(*label);
  }
  countLabel->textAlignment = TextAlignment::Right;
  missionTypeLabel->textColor = pointsLabel->textColor = kDoneColour;
  timeLabel->textColor = countLabel->textColor = Color::rgb255(173, 173, 168);
}

void MissionCollectionViewCell::updateUIWithModel(const MissionRecord& record) {
  // The setup methods skip fields that do not apply: a notice sets neither missionType nor count.
  // Without this clearing, a recycled tile would keep those of its previous paper.
  for (auto* text : {&type, &subjectName, &missionType, &points, &time, &count, &imageName}) text->clear();
  subjectLabelColor = Color::black();
  if (const auto* paper = std::get_if<std::shared_ptr<Paper>>(&record)) {
    // A null paper leaves every text empty, so the tile shows only its background.
    if (*paper) setupPaperModelData(**paper);
  } else {
    setupMessageNoticeData(std::get<MessageNotice>(record));
  }
  if (platform::text::length(points) > kPointsLimit)
    points = platform::text::prefixOfWholeCharacters(points, kPointsLimit);
  // An empty name sets an empty picture, which removes the icon left by the previous record.
  typeImageView->setImage(imageName.empty() ? Picture() : Picture::named(imageName));
  subjectLabel->text = subjectName;
  missionTypeLabel->text = missionType;
  pointsLabel->text = points;
  timeLabel->text = time;
  countLabel->text = count;
  updateFrame();
}

void MissionCollectionViewCell::setupPaperModelData(const Paper& paper) {
  using platform::text::intValue;
  type = paper.examType;
  subjectName = Subject::GetSubjectNameWithSubjectID(paper.subjectID);
  // A name of four characters or more carries the school stage in front ("初中数学").
  if (platform::text::length(subjectName) >= 4)
    subjectName = platform::text::substringFromIndex(subjectName, 2);
  const bool done = intValue(paper.isComplete) != 0;
  const Color subjectColour = done ? kDoneColour : Util::GetSubjectColorWithSubjectID(paper.subjectID);
  const int kind = intValue(paper.examType);
  // Kinds 5 to 10 are homework, 21 is the weekly practice and 0 is own practice. Only homework and
  // the last branch set missionType; for the others it stays empty.
  if (kind >= 5 && kind <= 10) {
    imageName = done ? "home_homework_done.png" : "home_homework.png";
    subjectLabelColor = subjectColour;
    missionType = homeworkKind(paper);
    points = paper.paperName;
  } else if (kind == 21) {
    imageName = done ? "home_recommend_done.png" : "home_recommend.png";
    subjectLabelColor = subjectColour;
    points = "每周高频错题";
  } else if (kind == 0) {
    imageName = done ? "home_exercise_done.png" : "home_exercise.png";
    subjectLabelColor = subjectColour;
    points = paper.paperName;
  } else {
    // For the remaining kinds the teacher's name takes the place of the kind label, and neither
    // icon nor colour depends on completion.
    imageName = "home_homework.png";
    subjectLabelColor = Color::rgb255(239, 60, 60);
    missionType = paper.teacherName;
  }
  // "2015-05-22 08:00:00" shows as "05-22"; a time that cannot be read is shown as stored.
  time = shortDate(paper.createTime).value_or(paper.createTime);
  // A weekly placeholder has no paper id and so shows no count. An untouched paper of 20 questions
  // shows "20题"; with 5 left unfinished it shows "15/20".
  if (paper.paperID.empty()) {
    count.clear();
  } else if (intValue(paper.questionCount) == intValue(paper.unFinishCount)) {
    count = paper.questionCount + "题";
  } else {
    count = std::to_string(intValue(paper.questionCount) - intValue(paper.unFinishCount)) + "/" +
            paper.questionCount;
  }
}

void MissionCollectionViewCell::setupMessageNoticeData(const MessageNotice& notice) {
  const bool read = platform::text::intValue(notice.IsRead) == 1;
  imageName = read ? "home_notice_done.png" : "home_notice.png";
  subjectLabelColor = read ? kDoneColour : Color::rgb255(125, 189, 13);
  subjectName = notice.Title;
  points = notice.Note;
  time = shortDate(notice.BeginTime).value_or(notice.CreateTime);
}

void MissionCollectionViewCell::updateFrame() {
  // A tile 90 wide and 110 high gets a 16.2 point subject font, the subject at y 27.5 and the date
  // at y 93.
  const double w = bounds().width(), h = bounds().height();
  subjectLabel->font = applicationFont(0.18 * w);
  missionTypeLabel->font = applicationFont(0.12 * w);
  pointsLabel->font = applicationFont(0.15 * w);
  timeLabel->font = applicationFont(0.14 * w);
  countLabel->font = applicationFont(0.14 * w);
  typeImageView->sizeToFit();
  for (auto& label : {subjectLabel, missionTypeLabel, pointsLabel, timeLabel, countLabel}) {
    // Shrinking may still be on from an earlier long title, so it is reset before the label is
    // measured.
    label->adjustsFontSizeToFitWidth = false;
    label->sizeToFit();
  }
  // Moves a view but keeps the size that sizeToFit gave it.
  auto place = [](platform::View& view, double x, double y) {
    Rect f = view.frame();
    view.setFrame({x, y, f.width(), f.height()});
  };
  place(*typeImageView, 2, 5);
  place(*subjectLabel, 5, 0.25 * h);
  Rect subject = subjectLabel->frame();
  // The kind label stands right of the subject and the name below it, so the subject has to be
  // placed first.
  place(*missionTypeLabel, subject.maxX() + 2, subject.y() + 4);
  Rect pointsFrame = pointsLabel->frame();
  pointsLabel->setFrame({5, subject.maxY() + 8, w, pointsFrame.height()});
  place(*timeLabel, 5, h - 17);
  Rect countFrame = countLabel->frame();
  // Ends the count 10 points before the right edge: 30 wide on a 90 wide tile starts at x 50.
  place(*countLabel, w - countFrame.width() - 10, timeLabel->frame().y());
  Rect kind = missionTypeLabel->frame();
  // A kind label that reaches the tile's edge is narrowed to end 3 points before it: starting at x
  // 60 on a 90 wide tile, it becomes 27 wide.
  if (static_cast<float>(w) <= static_cast<float>(kind.maxX()))
    missionTypeLabel->setFrame({kind.x(), kind.y(), w - kind.x() - 3, kind.height()});
  subjectLabel->textColor = subjectLabelColor;
  // A title at least as wide as the tile is held to the tile's width and shrinks its font instead.
  if (subject.width() >= w) {
    subjectLabel->setFrame({subject.x(), subject.y(), w, subject.height()});
    subjectLabel->adjustsFontSizeToFitWidth = true;
  }
}

// Both pictures are fixed, so a recycled tile needs no update.
AddMissionCollectionViewCell::AddMissionCollectionViewCell(std::string reuseIdentifier)
    : CollectionViewCell(std::move(reuseIdentifier)) {
  setBackgroundView(pictureView("add"));
  setSelectedBackgroundView(pictureView("add_hover"));
}

}  // namespace zorbe
