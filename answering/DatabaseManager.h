#pragma once

#include <filesystem>
#include <string>

namespace zorbe {

// Where the pupil left each video lesson: "playRecord.plist" in the documents folder, an XML
// property list whose root is an array of records, oldest first, each a dictionary of "identifier"
// (string), "date" (date, when it was added) and "progress" (real, the position as a fraction of the
// lesson's length). At most 50 records are kept; the newest record of an identifier counts. Every
// call reads the whole file and an add rewrites it (a temporary file renamed over it). Main thread.
class DatabaseManager {
 public:
  static constexpr std::size_t kMaximumRecords = 50;

  static DatabaseManager& defaultDatabaseManager();
  static std::filesystem::path pathOfArchiveFile();

  // Appends a record dated now, dropping the oldest when 50 are stored. A missing or unreadable file
  // starts a new list; a failed write loses the position without a word.
  void addPlayRecordWithIdentifier(const std::string& identifier, double progress);
  // The newest stored position of `identifier`, read in single precision; 0 when there is none or
  // when it is below 0.05 or above 0.9 (the lesson starts from the beginning).
  double getProgressByIdentifier(const std::string& identifier) const;
};

}  // namespace zorbe
