#pragma once

namespace zorbe {

// A message of the local message store (table MsgItem).
class MsgModel {
 public:
  // Schema upgrade: add the columns ExpandInfo and IsReply (default ''); a column that exists
  // already is left alone.
  static void AlteExpandInfo();
  static void AlteIsReply();
};

}  // namespace zorbe
