#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "standin/StandinStore.h"

namespace zorbe::standin {

// The stand-in's question bank in its store: question objects exactly as "/update/questions1" sends
// them, with what paper generation draws by (subject, kind, knowledge points and their outlines).
// The demo bank's questions are loaded when the service starts; tests and benchmarks add more here.
// A knowledge point's outline is the point id without its last digit (7202011 belongs to 720201),
// as in the shipped reference data.
class StandinQuestions {
 public:
  // The tables (created by the service's handlers when it starts).
  static const char* schema();

  // Stores one question object and its sub-questions ("LstQuestion"); a question of the same id is
  // replaced. False when the object has no numeric "QuestionID" or the store refuses it.
  static bool add(StandinStore& store, const nlohmann::ordered_json& question);
  // The bank's "questions.json" (an empty folder: the source tree's standin/bank); how many stored.
  static std::size_t loadBank(StandinStore& store, const std::filesystem::path& bank);
  static std::filesystem::path bankFolder(const std::filesystem::path& bank);

  // Made-up questions of one kind and knowledge point, with options and pictures.
  struct Generated {
    std::size_t count = 1;
    long long firstID = 1000001;  // ids firstID, firstID + 1, ...
    long long subjectID = 202;
    long long pointID = 7202011;
    int templateID = 1;            // 3 (true or false) gets no options of its own
    std::size_t options = 4;       // "A", "B", ...
    std::size_t pictures = 1;      // pictures in each question's body
    bool distinctPictures = true;  // each question's picture addresses are its own (all served)
  };
  // The question object of the `index`th generated question (0-based).
  static nlohmann::ordered_json generated(const Generated& rule, std::size_t index);
  // Stores rule.count generated questions in one transaction; their ids, empty when it failed.
  static std::vector<long long> addGenerated(StandinStore& store, const Generated& rule);

  // The stored objects of the ids, in the order asked; unknown ids are left out.
  static std::vector<nlohmann::ordered_json> objects(StandinStore& store, const std::vector<long long>& ids);
  // The top-level questions of a subject, in id order (at most `limit`).
  static std::vector<long long> ofSubject(StandinStore& store, const std::string& subjectID,
                                          std::size_t limit);

  // The whole-number ids of a request value: a JSON array of numbers or decimal texts, a comma list
  // text ("1,2,3") or one number; what is not a whole number is left out.
  static std::vector<long long> idsOf(const nlohmann::ordered_json& value);

  // The picture host and path the question objects name ("/upload/q/<file>" is served from the
  // bank's pictures; "g<n>-<file>" serves <file> under a name of its own).
  static constexpr const char* kPictureBase = "http://pic.zorbe.test/upload/q/";
};

}  // namespace zorbe::standin
