#pragma once

#include <string>

namespace zorbe::standin {

class StandinHandlers;

// The teacher's lesson code of a lesson (Base64 of {"T":"09","LessonID":id}); the demo
// account's lesson of every day is lesson kDemoLesson.
class StandinLessons {
 public:
  static constexpr long long kDemoLesson = 1;
  static std::string code(long long lessonID);
};

// Each adds one family of endpoints (and the tables they keep) to the service's handlers.
void addAccountHandlers(StandinHandlers& handlers);
void addAnswerHandlers(StandinHandlers& handlers);
void addContentHandlers(StandinHandlers& handlers);
void addControlHandlers(StandinHandlers& handlers);
void addLessonHandlers(StandinHandlers& handlers);
void addMessageHandlers(StandinHandlers& handlers);
void addNoticeHandlers(StandinHandlers& handlers);
void addPaperHandlers(StandinHandlers& handlers);
void addPhotoUploadHandlers(StandinHandlers& handlers);
void addPushHandlers(StandinHandlers& handlers);
void addQuestionHandlers(StandinHandlers& handlers);
void addWebPageHandlers(StandinHandlers& handlers);
void addReportHandlers(StandinHandlers& handlers);
void addReportTabHandlers(StandinHandlers& handlers);
void addRecommendHandlers(StandinHandlers& handlers);
void addQuestionFeedbackHandlers(StandinHandlers& handlers);
void addVideoHandlers(StandinHandlers& handlers);
void addAccountChangeHandlers(StandinHandlers& handlers);

}  // namespace zorbe::standin
