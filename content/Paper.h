#pragma once

namespace zorbe {

// A paper of one subject that belongs to one user (table Paper).
class Paper {
 public:
  // Schema upgrade: add the columns isDelete (default '0') and PaperName (default ''); a column
  // that exists already is left alone.
  static void AlterIsDeletePaper();
  static void AltePaperName();
};

}  // namespace zorbe
