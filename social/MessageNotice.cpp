#include "social/MessageNotice.h"

#include "app/DataBase.h"
#include "app/SqlStatement.h"

namespace zorbe {

void MessageNotice::CreatMessageNoticeTableToSQL() {
  executeSql(DataBase::openDB(),
             "CREATE TABLE MessageNotice (id integer NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE, "
             "BeginTime TEXT, CreateTime TEXT, CreateUser TEXT, EndTime TEXT, NoticeID TEXT, Icon TEXT, "
             "Note TEXT, Status TEXT, Title TEXT, Url TEXT, Body TEXT, TypeID TEXT, UserID TEXT, "
             "IsRead TEXT)");
}

}  // namespace zorbe
