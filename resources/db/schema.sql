-- Schema version 15 of the local database "qoz_zorbe.sqlite". Every column the system writes is text
-- (declared TEXT, so comparisons such as isRight=0 compare texts). Reloaded reference tables
-- (SubjectInfo, OutLineInfo, PointList) are read by position: keep their column order. Columns that
-- the schema upgrade adds to older copies (Paper.isDelete, Paper.PaperName, UserInfo.status,
-- UserInfo.tempid, MsgItem.ExpandInfo, MsgItem.IsReply) come last, in the order the upgrade adds
-- them, so an upgraded copy has exactly this shape.

CREATE TABLE Paper (paperID TEXT, userID TEXT, subjectID TEXT, createTime TEXT, isComplete TEXT,
  isCommit TEXT, questionCount TEXT, rightCount TEXT, hasAllQues TEXT, submitTime TEXT, hasQuestion TEXT,
  gradeID TEXT, ratio TEXT, pointID TEXT, teacherName TEXT, unFinishCount TEXT, allQuestionCount TEXT,
  clientType TEXT, outLineID TEXT, examType TEXT, version TEXT, questionIDs TEXT,
  isDelete TEXT DEFAULT '0', PaperName TEXT DEFAULT '');

CREATE TABLE Question (questionID TEXT, answer TEXT, questionBody TEXT, parentTopic TEXT, parentID TEXT,
  questionType TEXT, comment TEXT, templateID TEXT, ding TEXT, cai TEXT, subjectID TEXT, outLineID TEXT,
  pointIDs TEXT, resourcesIDs TEXT, isDownLoad TEXT, fileCode TEXT, imageUrlList TEXT, version TEXT);

CREATE TABLE QuestionItem (itemID TEXT, questionID TEXT, itemValue TEXT, itemContent TEXT);

CREATE TABLE QuestionResources (resourcesID TEXT, resourcesVideoURL TEXT, pointIDs TEXT,
  resourcesTitle TEXT, resourcesDocURL TEXT, resourcesImageURL TEXT);

CREATE TABLE QuestionUserAttributes (_id INTEGER PRIMARY KEY AUTOINCREMENT, paperID TEXT,
  userResult TEXT, isDingCai TEXT, isCommit TEXT, questionID TEXT, isRight TEXT, userID TEXT,
  parentID TEXT);

CREATE TABLE t_question_expand (id INTEGER PRIMARY KEY AUTOINCREMENT, currentPaperID TEXT,
  currentQuestionID TEXT, beizhuContent TEXT, pizhuContent TEXT,
  commitBeizhu INTEGER NOT NULL DEFAULT 0, updateBeizhu INTEGER NOT NULL DEFAULT 0,
  commitPizhu INTEGER NOT NULL DEFAULT 0, updatePizhu INTEGER NOT NULL DEFAULT 0, otherInfo TEXT,
  userID TEXT);

CREATE TABLE UserPrInfoWithOutLine (UserID TEXT, OutLineID TEXT, Pr TEXT, SubjectID TEXT, GradeID TEXT);

CREATE TABLE SubjectInfo (id INTEGER PRIMARY KEY AUTOINCREMENT, Gradeid TEXT, SubjectID TEXT,
  SubjectName TEXT, Pr TEXT, Sort TEXT, subjecttype TEXT, gradename TEXT, logoName TEXT);

CREATE TABLE GradeInfo (GradeID TEXT, GradeName TEXT, Alias TEXT);

CREATE TABLE OutLineInfo (id INTEGER PRIMARY KEY AUTOINCREMENT, SubjectID TEXT, GradeID TEXT,
  PointCount TEXT, QuestionCount TEXT, MaterialCount TEXT, OutLineName TEXT, OutLineID TEXT,
  UnAudQuestionCount TEXT, Pr TEXT, oldPr TEXT, lastTapDate TEXT);

CREATE TABLE PointList (id INTEGER PRIMARY KEY AUTOINCREMENT, OutLineID TEXT, PointName TEXT,
  Unaudquestioncount TEXT, PointID TEXT, QuestionCount TEXT, HardLevel TEXT, Position TEXT, Rate TEXT,
  RequireLevel TEXT);

CREATE TABLE UserInfo (BirthDay TEXT, Email TEXT, GradeID TEXT, GradeName TEXT, GradeType TEXT,
  IsBindPhone TEXT, Picture TEXT, RealName TEXT, School TEXT, Sex TEXT, Tel TEXT, UserID TEXT, Area TEXT,
  Caption TEXT, City TEXT, Domain TEXT, IsAdmin TEXT, LastLoginTime TEXT, Latitude TEXT, Longitude TEXT,
  Password TEXT, Province TEXT, Phone TEXT, Role TEXT, ScreenName TEXT, ThirdUserName TEXT,
  UserName TEXT, Weibo TEXT, UserLevel TEXT, score TEXT, wenliType TEXT, status TEXT DEFAULT '0',
  tempid TEXT DEFAULT '0');

-- The level of a score: level n begins at the score of level n-1 plus 80 x n (level 1 at 80).
CREATE TABLE LevelScore (level INTEGER, score INTEGER);

CREATE TABLE MsgItem (MsgID text,ParentID text,CreateTime text,FromUser text,IsPublic text,IsRead text,
  MsgContent text,MsgType text,ToUser text,otherName text,otherPic text, ExpandInfo TEXT DEFAULT '',
  IsReply TEXT DEFAULT '');

CREATE TABLE MessageNotice (id integer NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE, BeginTime TEXT,
  CreateTime TEXT, CreateUser TEXT, EndTime TEXT, NoticeID TEXT, Icon TEXT, Note TEXT, Status TEXT,
  Title TEXT, Url TEXT, Body TEXT, TypeID TEXT, UserID TEXT, IsRead TEXT);

-- Indexes of the lookups. The schema upgrade creates every index of this copy in the working copy;
-- a UNIQUE one whose old rows break the rule is created there without uniqueness.
CREATE UNIQUE INDEX idx_Paper_user_paper ON Paper(userID, paperID);
CREATE INDEX idx_Paper_user_createTime ON Paper(userID, createTime);
CREATE UNIQUE INDEX idx_Question_id ON Question(questionID);
CREATE INDEX idx_Question_parent ON Question(parentID);
CREATE INDEX idx_QuestionItem_question ON QuestionItem(questionID);
CREATE UNIQUE INDEX idx_QuestionResources_id ON QuestionResources(resourcesID);
CREATE UNIQUE INDEX idx_QuestionUserAttributes_key ON QuestionUserAttributes(questionID, userID, paperID);
CREATE INDEX idx_QuestionUserAttributes_paper ON QuestionUserAttributes(paperID, userID);
-- Covers the wrong-answer counts: they read the question id from the index, never the row.
CREATE INDEX idx_QuestionUserAttributes_user_right_question ON QuestionUserAttributes(userID, isRight, questionID);
CREATE UNIQUE INDEX idx_question_expand_key ON t_question_expand(userID, currentPaperID, currentQuestionID);
CREATE INDEX idx_UserPr_user_outline ON UserPrInfoWithOutLine(UserID, OutLineID, GradeID);
CREATE INDEX idx_UserPr_user_subject ON UserPrInfoWithOutLine(UserID, SubjectID, GradeID);
CREATE INDEX idx_SubjectInfo_grade ON SubjectInfo(Gradeid);
CREATE INDEX idx_OutLineInfo_subject_grade ON OutLineInfo(SubjectID, GradeID);
CREATE INDEX idx_OutLineInfo_outline_grade ON OutLineInfo(OutLineID, GradeID);
CREATE UNIQUE INDEX idx_PointList_point ON PointList(PointID, OutLineID);
CREATE INDEX idx_UserInfo_user ON UserInfo(UserID);
CREATE INDEX idx_UserInfo_name ON UserInfo(UserName);
CREATE INDEX idx_MsgItem_id ON MsgItem(MsgID);
CREATE INDEX idx_MsgItem_to ON MsgItem(ToUser);
CREATE INDEX idx_MsgItem_from ON MsgItem(FromUser);
CREATE INDEX idx_MsgItem_parent ON MsgItem(ParentID);
