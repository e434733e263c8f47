#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/SqlStatement.h"

namespace zorbe {

// The columns of one table and the record members they hold, written once per record: the insert,
// the update, the select and the reading of a row all come from it, with or without a table alias.
// Text members are the record's text fields; an empty text is a field that was never given a value
// and is stored as NULL (read back as the empty text), unless the column names a marker text that
// stands for the absent value in that table. Flags are stored as 0 and 1, integers as integers.
template <class Record>
class RecordTable {
 public:
  using Text = std::string Record::*;
  using Flag = bool Record::*;
  using Integer = std::int64_t Record::*;
  // A column that always holds the empty text and is read into nothing.
  struct Blank {};

  struct Column {
    std::string name;
    std::variant<Text, Flag, Integer, Blank> field;
    // The stored text of an empty field (and the field's text for NULL); nullptr stores NULL.
    const char* absent = nullptr;
  };

  RecordTable(std::string table, std::vector<Column> columns)
      : table_(std::move(table)), columns_(std::move(columns)) {}

  const std::string& table() const { return table_; }
  const std::vector<Column>& columns() const { return columns_; }
  std::size_t size() const { return columns_.size(); }

  bool has(std::string_view name) const {
    for (const auto& column : columns_) {
      if (column.name == name) return true;
    }
    return false;
  }

  // The same table with only / without the named columns, in this table's order.
  RecordTable only(std::initializer_list<std::string_view> names) const { return filtered(names, true); }
  RecordTable without(std::initializer_list<std::string_view> names) const { return filtered(names, false); }

  // "a, b, c", or "p.a, p.b, p.c" with the alias "p".
  std::string names(std::string_view alias = "") const {
    std::string list;
    for (const auto& column : columns_) {
      if (!list.empty()) list += ", ";
      if (!alias.empty()) list.append(alias).append(".");
      list += column.name;
    }
    return list;
  }
  std::vector<std::string> nameList() const {
    std::vector<std::string> list;
    for (const auto& column : columns_) list.push_back(column.name);
    return list;
  }
  std::string placeholders() const { return sqlPlaceholders(columns_.size()); }
  // "a=?, b=?, c=?"
  std::string assignments() const {
    std::string list;
    for (const auto& column : columns_) list += (list.empty() ? "" : ", ") + column.name + "=?";
    return list;
  }
  // "insert into T (a, b) values (?,?)"
  std::string insert() const {
    return "insert into " + table_ + " (" + names() + ") values (" + placeholders() + ")";
  }
  // "select a, b from T", or "select p.a, p.b from T p" with an alias.
  std::string select(std::string_view alias = "") const {
    std::string text = "select " + names(alias) + " from " + table_;
    if (!alias.empty()) text.append(" ").append(alias);
    return text;
  }
  // "update T set a=?, b=?"
  std::string update() const { return "update " + table_ + " set " + assignments(); }

  // Binds the record's values from parameter `first` on; the next free parameter.
  int bind(SqlStatement& statement, const Record& record, int first = 1) const {
    int index = first;
    for (const auto& column : columns_) {
      std::visit(
          [&](const auto& field) {
            using Field = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, Text>) {
              const std::string& value = record.*field;
              if (!value.empty()) {
                statement.bind(index, value);
              } else if (column.absent) {
                statement.bind(index, column.absent);
              } else {
                statement.bindNull(index);
              }
            } else if constexpr (std::is_same_v<Field, Flag>) {
              statement.bindInteger(index, record.*field ? 1 : 0);
            } else if constexpr (std::is_same_v<Field, Integer>) {
              statement.bindInteger(index, record.*field);
            } else {
              statement.bind(index, "");
            }
          },
          column.field);
      ++index;
    }
    return index;
  }

  // Reads the row's columns from column `first` on into the record; the next unread column.
  int read(const SqlStatement& row, Record& record, int first = 0) const {
    int index = first;
    for (const auto& column : columns_) {
      std::visit(
          [&](const auto& field) {
            using Field = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, Text>) {
              record.*field =
                  column.absent && row.isNull(index) ? std::string(column.absent) : row.text(index);
            } else if constexpr (std::is_same_v<Field, Flag>) {
              record.*field = row.integer(index) != 0;
            } else if constexpr (std::is_same_v<Field, Integer>) {
              record.*field = row.integer(index);
            }
          },
          column.field);
      ++index;
    }
    return index;
  }

 private:
  RecordTable filtered(std::initializer_list<std::string_view> names, bool keep) const {
    std::vector<Column> kept;
    for (const auto& column : columns_) {
      bool named = false;
      for (auto name : names) named = named || column.name == name;
      if (named == keep) kept.push_back(column);
    }
    return RecordTable(table_, std::move(kept));
  }

  std::string table_;
  std::vector<Column> columns_;
};

}  // namespace zorbe
