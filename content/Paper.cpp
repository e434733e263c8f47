#include "content/Paper.h"

#include "app/DataBase.h"
#include "app/SqlStatement.h"

namespace zorbe {

void Paper::AlterIsDeletePaper() {
  executeSql(DataBase::openDB(), "alter table Paper add column isDelete TEXT DEFAULT '0'");
}

void Paper::AltePaperName() {
  executeSql(DataBase::openDB(), "alter table Paper add column PaperName TEXT DEFAULT ''");
}

}  // namespace zorbe
