#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The content records' one way to the shared database connection: one statement prepared, bound,
// stepped and finalised per call, every value bound as text (or NULL), never pasted into the SQL.
namespace zorbe::sql {

using Value = std::optional<std::string>;  // nullopt binds NULL

// One result row; a NULL column reads as nullopt through at() and as the empty text through [].
struct Row {
  std::vector<std::optional<std::string>> columns;
  std::string operator[](std::size_t index) const { return columns.at(index).value_or(std::string()); }
  const std::optional<std::string>& at(std::size_t index) const { return columns.at(index); }
};

// The outcome of one statement: ok when it was prepared and ran to its end.
struct Result {
  bool ok = false;
  int code = 0;     // the library's result code of the failing step (0 when ok)
  int changes = 0;  // rows written by this statement
  std::vector<Row> rows;
};

Result run(std::string_view statement, const std::vector<Value>& values = {});

// Whether the query gives at least one row (false also when it fails).
bool exists(std::string_view statement, const std::vector<Value>& values);

// Runs `work` while this thread holds the connection for itself, so that a test and the write that
// follows it are one step for every other thread.
void locked(const std::function<void()>& work);

// "?,?,?" for `count` parameters.
std::string placeholders(std::size_t count);

// Values of a list of texts, to append to a statement's values.
void append(std::vector<Value>& values, const std::vector<std::string>& texts);

}  // namespace zorbe::sql
