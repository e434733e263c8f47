#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/OutLineInfo.h"
#include "content/Paper.h"
#include "content/Subject.h"
#include "platform/ui/Picture.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class BookView;
class NavHeaderView;
class Question;
class SIAlertView;
class VBTitleButton;

// New practice by outline: a subject of the pupil's grade (a drop-down under the title), its outlines
// with their question counts and the pupil's rank on each, and a practice paper made for a tapped
// outline after the settings dialog, opened in the answering screen (origin code 6). Main thread,
// except the rank request and the storing after the bodies are fetched.
class NewExamViewController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
 public:
  static constexpr const char* kNoQuestionsText = "o(︶︿︶)o  没有找到试题，请尝试选择其他题型";
  static constexpr const char* kFailureText = "o(︶︿︶)o  获取试题失败，请稍后再试";
  static constexpr const char* kOfflineText = "网络异常，请稍后再试";

  NewExamViewController();
  std::string typeName() const override { return "NewExamViewController"; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // The subject shown when the screen loads: the one asked for (or saved) when the grade has it,
  // else the grade's second subject (the first when there is only one; none when there are none).
  static std::shared_ptr<Subject> subjectToShow(int subjectId,
                                                const std::vector<std::shared_ptr<Subject>>& grade);

  void subjectBtnClick();
  void bgCoverBtnClick() { subjectBtnClick(); }
  void chooseSubject(const std::shared_ptr<Subject>& subject);
  // The pupil's ranks of the shown subject from the service (background work), then the list again.
  void updatePrInterfaceWithTap();
  void outlineTableViewCellClick(const std::shared_ptr<OutLineInfo>& outline);
  // "开始测评" of the settings dialog.
  void startPractice(const std::shared_ptr<OutLineInfo>& outline);
  void CreatePaperWithSubjectID(const std::string& subjectID, const std::string& outLineID,
                                const std::string& pointIDs, const std::string& usedPercent,
                                const std::string& count, const std::string& templateIDs);
  void back();

  long numberOfRowsInSection(platform::TableView& table, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

  int currentSubjectId = 0;
  std::shared_ptr<Subject> currentSubject;
  std::vector<std::shared_ptr<Subject>> subjectData;
  std::vector<std::shared_ptr<OutLineInfo>> outLineData;
  double subjectTabelH = 0;
  platform::Picture arrowDown, arrowUp;
  std::shared_ptr<VBTitleButton> subjectChoiceBtn;
  std::shared_ptr<platform::View> bgCover;
  std::shared_ptr<platform::TableView> subjectTable, outLineTable;
  std::shared_ptr<NavHeaderView> navView;
  std::shared_ptr<BookView> bookView;
  std::shared_ptr<Paper> papermodel;
  std::shared_ptr<Question> questionModel;
  std::shared_ptr<SIAlertView> shownAlert;

 private:
  void setupNav();
  void closeSubjectList();
  void showFailure(const std::string& message);
  void storeAndOpen(const std::shared_ptr<Paper>& paper);
  unsigned long rankGeneration_ = 0;
};

}  // namespace zorbe
