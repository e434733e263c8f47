#pragma once

namespace zorbe {

// A dated notice for one pupil (table MessageNotice).
class MessageNotice {
 public:
  // Schema upgrade: creates the table; a table that exists already is left alone.
  static void CreatMessageNoticeTableToSQL();
};

}  // namespace zorbe
