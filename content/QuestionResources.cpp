#include "content/QuestionResources.h"

#include "content/SqlRows.h"
#include "platform/text/Text.h"

namespace zorbe {

using platform::text::valueText;

std::shared_ptr<QuestionResources> QuestionResources::initWithDictionary(
    const nlohmann::ordered_json& dictionary, const std::string& pointIDs) {
  auto resource = std::make_shared<QuestionResources>();
  resource->resourcesID = valueText(dictionary, "id");
  resource->resourcesVideoURL = valueText(dictionary, "video");
  resource->resourcesDocURL = valueText(dictionary, "doc");
  resource->resourcesImageURL = valueText(dictionary, "image");
  resource->resourcesTitle = valueText(dictionary, "title");
  resource->pointIDs = pointIDs;
  return resource;
}

bool QuestionResources::AddQuestionResources(const QuestionResources& r) {
  // One row per resource: the first question that brings it keeps its point IDs.
  auto result = sql::run(
      "insert into QuestionResources (resourcesID, resourcesVideoURL, pointIDs, resourcesTitle, "
      "resourcesDocURL, resourcesImageURL) select ?,?,?,?,?,? "
      "where not exists (select 1 from QuestionResources where resourcesID=?)",
      {r.resourcesID, r.resourcesVideoURL, r.pointIDs, r.resourcesTitle, r.resourcesDocURL,
       r.resourcesImageURL, r.resourcesID});
  return result.ok && result.changes > 0;
}

bool QuestionResources::IsQuestionResourcesExistWithResourcesID(const std::string& resourcesID) {
  return sql::exists("select 1 from QuestionResources where resourcesID=? limit 1", {resourcesID});
}

std::vector<std::shared_ptr<QuestionResources>>
QuestionResources::GetQuestionResourcesFromSQLWithResourcesIDs(const std::string& resourcesIDs) {
  std::vector<std::shared_ptr<QuestionResources>> list;
  if (resourcesIDs.empty()) return list;
  auto ids = platform::text::split(resourcesIDs, ",");
  std::vector<sql::Value> values;
  sql::append(values, ids);
  auto result = sql::run(
      "select resourcesID, resourcesVideoURL, pointIDs, resourcesTitle, resourcesDocURL, resourcesImageURL "
      "from QuestionResources where resourcesID in (" +
          sql::placeholders(ids.size()) + ") order by rowid",
      values);
  for (const auto& row : result.rows) {
    auto resource = std::make_shared<QuestionResources>();
    resource->resourcesID = row[0];
    resource->resourcesVideoURL = row[1];
    resource->pointIDs = row[2];
    resource->resourcesTitle = row[3];
    resource->resourcesDocURL = row[4];
    resource->resourcesImageURL = row[5];
    list.push_back(std::move(resource));
  }
  return list;
}

bool QuestionResources::DeleteQuestionResourcesFromSQLWithResourcesID(const std::string& resourcesID) {
  return sql::run("delete from QuestionResources where resourcesID=?", {resourcesID}).ok;
}

}  // namespace zorbe
