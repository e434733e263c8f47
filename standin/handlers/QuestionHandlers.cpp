// "/update/questions1": the question objects of the bank, loaded into the store when the service
// starts (StandinQuestions), for the ids asked, in the order asked.
#include <nlohmann/json.hpp>

#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinQuestions.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;

StandinReply questions(const StandinRequest& request, StandinContext& context) {
  if (!StandinAccounts::userOfToken(context.store, request.accessToken()))
    return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  const auto ids =
      StandinQuestions::idsOf(body.is_object() && body.contains("qids") ? body["qids"] : ordered_json());
  ordered_json list = ordered_json::array();
  for (auto& question : StandinQuestions::objects(context.store, ids)) list.push_back(std::move(question));
  return StandinReply::json(list);
}

}  // namespace

void addQuestionHandlers(StandinHandlers& handlers) {
  handlers.addSchema(StandinQuestions::schema());
  handlers.addSeed([](StandinStore& store, const std::filesystem::path& bank) {
    StandinQuestions::loadBank(store, bank);
  });
  handlers.add("POST", "/update/questions1", &questions);
}

}  // namespace zorbe::standin
