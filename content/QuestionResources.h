#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe {

// One learning resource of a question: a video lesson with its title, a document and a picture.
class QuestionResources {
 public:
  // From the service's resource object ("id", "video", "doc", "image", "title").
  static std::shared_ptr<QuestionResources> initWithDictionary(const nlohmann::ordered_json& dictionary,
                                                               const std::string& pointIDs);

  // The stored columns and their fields.
  static const RecordTable<QuestionResources>& columns();

  // Inserts the resource unless a row with its ID exists (one step); true when it was inserted.
  static bool AddQuestionResources(const QuestionResources& resource);
  static bool IsQuestionResourcesExistWithResourcesID(const std::string& resourcesID);
  // The rows of the IDs (joined by ","), in storage order.
  static std::vector<std::shared_ptr<QuestionResources>> GetQuestionResourcesFromSQLWithResourcesIDs(
      const std::string& resourcesIDs);
  static bool DeleteQuestionResourcesFromSQLWithResourcesID(const std::string& resourcesID);

  std::string resourcesID;
  std::string resourcesVideoURL;
  std::string resourcesDocURL;
  std::string resourcesImageURL;
  std::string pointIDs;
  std::string resourcesTitle;
};

}  // namespace zorbe
