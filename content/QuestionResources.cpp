/*
 * Turns the service's resource objects into records and keeps them in the local QuestionResources
 * table, one row per resourcesID. The insert carries its own existence test, so a resource shared
 * by several questions is stored once. Lookups take a comma-joined ID list and bind each ID as a
 * parameter.
 */
#include "content/QuestionResources.h"

#include "app/DataBase.h"
#include "platform/text/Text.h"

namespace zorbe {

using platform::text::valueText;

// The point IDs come from the caller, as the service's object is not asked for them; a later
// insert of the same resource does not replace those already stored.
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

const RecordTable<QuestionResources>& QuestionResources::columns() {
  // The order here sets the column order in the SQL and may differ from that of the fields in the
  // class, because each name is paired with its field.
  static const RecordTable<QuestionResources> table(
      "QuestionResources", {{"resourcesID", &QuestionResources::resourcesID},
                            {"resourcesVideoURL", &QuestionResources::resourcesVideoURL},
                            {"pointIDs", &QuestionResources::pointIDs},
                            {"resourcesTitle", &QuestionResources::resourcesTitle},
                            {"resourcesDocURL", &QuestionResources::resourcesDocURL},
                            {"resourcesImageURL", &QuestionResources::resourcesImageURL}});
  return table;
}

bool QuestionResources::AddQuestionResources(const QuestionResources& r) {
  // One row per resource: the first question that brings it keeps its point IDs.
  SqlStatement statement(DataBase::openDB(),
                         "insert into QuestionResources (" + columns().names() + ") select " +
                             columns().placeholders() +
                             " where not exists (select 1 from QuestionResources where resourcesID=?)");
  // Binding the record returns the next free parameter number: the six columns take 1 to 6, so the
  // ID of the existence test goes to 7.
  statement.bind(columns().bind(statement, r), r.resourcesID);
  // The statement also succeeds when the row exists and nothing is inserted; the change count
  // tells the two apart.
  return statement.run() && statement.changes() > 0;
}

bool QuestionResources::IsQuestionResourcesExistWithResourcesID(const std::string& resourcesID) {
  SqlStatement statement(DataBase::openDB(), "select 1 from QuestionResources where resourcesID=? limit 1");
  return statement.bind(1, resourcesID).next();
}

std::vector<std::shared_ptr<QuestionResources>>
QuestionResources::GetQuestionResourcesFromSQLWithResourcesIDs(const std::string& resourcesIDs) {
  std::vector<std::shared_ptr<QuestionResources>> list;
  if (resourcesIDs.empty()) return list;
  // One placeholder is made per ID, so "a,b,c" gives three. An ID named twice still yields its row
  // once, and an unknown ID yields none, so the result need not match the list in length or order.
  auto ids = platform::text::split(resourcesIDs, ",");
  SqlStatement statement(DataBase::openDB(), columns().select() + " where resourcesID in (" +
                                                 sqlPlaceholders(ids.size()) + ") order by rowid");
  statement.bindAll(ids);
  while (statement.next()) {
    auto resource = std::make_shared<QuestionResources>();
    columns().read(statement, *resource);
    list.push_back(std::move(resource));
  }
  return list;
}

bool QuestionResources::DeleteQuestionResourcesFromSQLWithResourcesID(const std::string& resourcesID) {
  SqlStatement statement(DataBase::openDB(), "delete from QuestionResources where resourcesID=?");
  // True means that the statement ran, not that a row was there to delete.
  return statement.bind(1, resourcesID).run();
}

}  // namespace zorbe
