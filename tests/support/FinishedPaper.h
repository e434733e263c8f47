#pragma once

#include <memory>

#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"

namespace zorbe::test {

// A finished paper of one wrongly answered question (paper 850001 of subject 202, question 950001),
// as the result screen shows it.
inline std::shared_ptr<Paper> finishedPaper() {
  auto paper = std::make_shared<Paper>();
  paper->paperID = "850001";
  paper->subjectID = "202";
  paper->rightCount = "0";
  paper->allQuestionCount = "1";
  auto question = std::make_shared<Question>();
  question->questionID = "950001";
  question->parentID = "0";
  question->userAttributes = QuestionUserAttributes::initWithCreatePaper("850001", "950001", "0");
  question->userAttributes->isRight = "0";
  paper->questionArray = {question};
  return paper;
}

}  // namespace zorbe::test
