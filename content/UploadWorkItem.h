#pragma once

#include <memory>
#include <nlohmann/json.hpp>

namespace zorbe {

class Paper;
class Question;

// One answer on its way to the service: the paper it belongs to, the question whose answer record
// is marked committed once the service has it (the part, for a part of a compound question), and
// the request body of "/exam/answer".
struct UploadWorkItem {
  std::shared_ptr<Paper> paperModel;
  std::shared_ptr<Question> questionModel;
  nlohmann::ordered_json postDic;
};

}  // namespace zorbe
