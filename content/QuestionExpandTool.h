#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/RecordTable.h"
#include "content/QuestionExpand.h"

namespace zorbe {

// The notes table "t_question_expand" and the note upload. Every operation works on the current
// user's rows; a row is found by its paper, its question and the user.
class QuestionExpandTool {
 public:
  // The stored columns and their fields (the row's user is the current user's id, bound apart).
  static const RecordTable<QuestionExpand>& columns();

  // Creates the table when it does not exist, before the first use of the others (until it has
  // succeeded once); a failure is logged with the database's message.
  static void initialize();
  // Tests: the next initialize creates the table again.
  static void resetForTesting();

  // Inserts the record unless the user has a row for its paper and question; true when inserted.
  static bool addQuestionExpand(const QuestionExpand& expand);
  // The user's row, or a new empty record (ID 0) when there is none.
  static std::shared_ptr<QuestionExpand> getQuestionExpandWithPaperID(const std::string& paperID,
                                                                      const std::string& questionID);
  static bool isQuestionExpandExists(const QuestionExpand& expand);
  // A new note text also marks the note as not sent, so that the edit reaches the service.
  static bool updateQuestionExpandBeizhuContent(const QuestionExpand& expand,
                                                const std::string& beizhuContent);
  static bool updateQuestionExpandPizhuContent(const QuestionExpand& expand, const std::string& pizhuContent);
  static bool updateQuestionExpandIsBeizhuCommit(const QuestionExpand& expand, bool isBeizhuCommit);
  static bool updateQuestionExpandIsBeizhuUpdate(const QuestionExpand& expand, bool isBeizhuUpdate);
  // The user's notes the service has not accepted yet, in table order.
  static std::vector<std::shared_ptr<QuestionExpand>> allNeedUplodQuestionExpands();
  // Every row of every user.
  static std::vector<std::shared_ptr<QuestionExpand>> getAllQuestionExpands();

  // How many notes have sends running or waiting (each holds a send lock until its sends end).
  static std::size_t notesBeingSent();

  // A note's photo that the resource service has not accepted yet: its upload name, kept in the
  // row's otherInfo; its picture is the picture cache's entry of its public address. The note is
  // not sent before its photo has been accepted. An empty name clears it.
  static bool updateQuestionExpandPendingPhoto(const QuestionExpand& expand, const std::string& photoName);
  // The pending photo's name of a record as read ("" for none).
  static std::string pendingPhotoOf(const QuestionExpand& expand);
  // The public address of an uploaded note photo.
  static std::string photoAddress(const std::string& photoName);

  // Queues the upload on the note-upload queue, for the pupil signed in now and with that pupil's
  // token (sent only while that pupil is still signed in): a pending photo first, then the note
  // once the photo is accepted. `photoOutcome` (when given, on the sending thread) hears whether a pending
  // photo was accepted; it is not called when there was none.
  static void uploadBeizhu(const QuestionExpand& expand,
                           std::function<void(bool accepted)> photoOutcome = {});
  // The queued operation's body: hands the request to a block on the default global queue.
  static void uploadToSever(const QuestionExpand& expand,
                            std::function<void(bool accepted)> photoOutcome = {});
};

}  // namespace zorbe
