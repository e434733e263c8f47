#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "app/DataBase.h"
#include "app/RecordTable.h"
#include "app/SqlStatement.h"

namespace zorbe::test {

// The column's value in the record as text ("" for a blank column).
template <class R>
std::string valueOf(const R& record, const typename RecordTable<R>::Column& column) {
  return std::visit(
      [&](const auto& field) -> std::string {
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, typename RecordTable<R>::Text>) {
          return record.*field;
        } else if constexpr (std::is_same_v<Field, typename RecordTable<R>::Flag>) {
          return record.*field ? "1" : "0";
        } else if constexpr (std::is_same_v<Field, typename RecordTable<R>::Integer>) {
          return std::to_string(record.*field);
        } else {
          return "";
        }
      },
      column.field);
}

// Gives the column the value `n` stands for: the text "v<n>", the flag n % 2, the integer 100 + n.
template <class R>
void assign(R& record, const typename RecordTable<R>::Column& column, int n) {
  std::visit(
      [&](const auto& field) {
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, typename RecordTable<R>::Text>) {
          record.*field = "v" + std::to_string(n);
        } else if constexpr (std::is_same_v<Field, typename RecordTable<R>::Flag>) {
          record.*field = n % 2 == 1;
        } else if constexpr (std::is_same_v<Field, typename RecordTable<R>::Integer>) {
          record.*field = 100 + n;
        }
      },
      column.field);
}

template <class R>
R readRow(const RecordTable<R>& table, long long rowid) {
  R record = R();
  SqlStatement select(DataBase::openDB(), table.select() + " where rowid=?");
  select.bindInteger(1, rowid);
  EXPECT_TRUE(select.next()) << table.table();
  table.read(select, record);
  return record;
}

// Insert, select, and the update of each single column, through the record's column table; a record
// whose fields were never set stores NULL in its unmarked text columns.
template <class R>
void roundTrip(const RecordTable<R>& table) {
  SCOPED_TRACE(table.table());
  std::set<std::string> names;
  for (const auto& column : table.columns()) EXPECT_TRUE(names.insert(column.name).second) << column.name;

  R record = R();
  int n = 0;
  for (const auto& column : table.columns()) assign(record, column, ++n);
  long long rowid = 0;
  {
    SqlStatement insert(DataBase::openDB(), table.insert());
    ASSERT_TRUE(insert.ok()) << sqlite3_errmsg(DataBase::openDB());
    table.bind(insert, record);
    ASSERT_TRUE(insert.run()) << sqlite3_errmsg(DataBase::openDB());
    rowid = sqlite3_last_insert_rowid(DataBase::openDB());
  }
  const R stored = readRow(table, rowid);
  std::set<std::string> values;
  for (const auto& column : table.columns()) {
    EXPECT_EQ(valueOf(stored, column), valueOf(record, column)) << column.name;
    // Every member holds its own value: no two columns read into one member.
    if (std::holds_alternative<typename RecordTable<R>::Text>(column.field)) {
      EXPECT_TRUE(values.insert(valueOf(stored, column)).second) << column.name;
    }
  }

  n = 100;
  for (const auto& column : table.columns()) {
    R changed = stored;
    assign(changed, column, ++n);
    const auto one = table.only({column.name});
    {
      SqlStatement update(DataBase::openDB(), one.update() + " where rowid=?");
      update.bindInteger(one.bind(update, changed), rowid);
      ASSERT_TRUE(update.run()) << column.name;
    }
    const R after = readRow(table, rowid);
    for (const auto& other : table.columns()) {
      const R& expected = other.name == column.name ? changed : stored;
      EXPECT_EQ(valueOf(after, other), valueOf(expected, other)) << column.name << " changed, " << other.name;
    }
    // Back to the stored row for the next column.
    SqlStatement restore(DataBase::openDB(), one.update() + " where rowid=?");
    restore.bindInteger(one.bind(restore, stored), rowid);
    restore.run();
  }

  SqlStatement insertEmpty(DataBase::openDB(), table.insert());
  table.bind(insertEmpty, R());
  ASSERT_TRUE(insertEmpty.run());
  const long long emptyRow = sqlite3_last_insert_rowid(DataBase::openDB());
  for (const auto& column : table.columns()) {
    if (!std::holds_alternative<typename RecordTable<R>::Text>(column.field)) continue;
    SqlStatement probe(DataBase::openDB(), "select " + column.name + " is null, " + column.name + " from " +
                                               table.table() + " where rowid=?");
    probe.bindInteger(1, emptyRow);
    ASSERT_TRUE(probe.next());
    if (column.absent) {
      EXPECT_EQ(probe.text(1), column.absent) << column.name;
    } else {
      EXPECT_EQ(probe.integer(0), 1) << column.name << " of a record never given a value is not NULL";
    }
  }
  // NULL reads back as the empty text (a marked column as its marker).
  const R empty = readRow(table, emptyRow);
  for (const auto& column : table.columns()) {
    if (!std::holds_alternative<typename RecordTable<R>::Text>(column.field)) continue;
    EXPECT_EQ(valueOf(empty, column), column.absent ? column.absent : "") << column.name;
  }
}

}  // namespace zorbe::test
