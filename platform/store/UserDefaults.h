#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace zorbe::platform {

// The user-defaults store: typed values under text keys, one JSON file per domain, kept in memory
// and written atomically (a temporary file renamed over the domain file). Values survive a restart;
// a crash in the middle of a write loses nothing that an earlier write stored. Thread-safe.
//
// Reading converts like the phone platform: integerForKey of a text "12" is 12, of a float 3.9 is 3,
// of true is 1; stringForKey of a number is its decimal text; boolForKey of "YES"/"true"/nonzero is
// true; a missing key reads 0 / 0.0 / false / nullopt / null. Setting null removes the key.
//
// Writing: a change is written once at the end of the main run loop's turn in which it was made, so
// a burst of changes (a start-up's settings) costs one write; synchronize() writes at once; and a
// store that goes away (a normal end of the process, resetStandard) writes what it still holds.
// Only a process killed before the turn's end loses the changes of that turn.
//
// A file that cannot be read as a domain loads as empty, is reported in the log and, when it is
// not valid JSON, kept beside the domain file as "<file>.corrupt".
class UserDefaults {
 public:
  // The standard store of the bundle's domain, in the sandbox's Preferences folder. It is created on
  // first use; resetStandard() drops it so the next call reloads from disk (tests, restart).
  static UserDefaults& standard();
  static void resetStandard();

  explicit UserDefaults(std::filesystem::path file);
  ~UserDefaults();

  bool hasKey(const std::string& key) const;
  nlohmann::ordered_json objectForKey(const std::string& key) const;  // null when missing
  std::optional<std::string> stringForKey(const std::string& key) const;
  long long integerForKey(const std::string& key) const;
  double floatForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;
  std::optional<nlohmann::ordered_json> dictionaryForKey(const std::string& key) const;  // objects only
  std::optional<nlohmann::ordered_json> arrayForKey(const std::string& key) const;       // arrays only

  void setObject(const std::string& key, const nlohmann::ordered_json& value);
  void setString(const std::string& key, const std::string& value);
  void setInteger(const std::string& key, long long value);
  void setFloat(const std::string& key, double value);
  void setBool(const std::string& key, bool value);
  void removeObjectForKey(const std::string& key);

  // Writes the domain to its file now; false when the write failed (the file keeps its last
  // contents, and the changes are written again later).
  bool synchronize();
  // Removes every key of the domain, in memory and on disk.
  void removePersistentDomain();

 private:
  struct State;
  void changed();
  std::shared_ptr<State> state_;
};

}  // namespace zorbe::platform
