#include "social/MsgModel.h"

#include "app/DataBase.h"
#include "app/SqlStatement.h"

namespace zorbe {

void MsgModel::AlteExpandInfo() {
  executeSql(DataBase::openDB(), "alter table MsgItem add column ExpandInfo TEXT DEFAULT ''");
}

void MsgModel::AlteIsReply() {
  executeSql(DataBase::openDB(), "alter table MsgItem add column IsReply TEXT DEFAULT ''");
}

}  // namespace zorbe
