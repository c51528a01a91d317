-- The question bank's tables. The program reads every column named here; the content update
-- finds each table's key by its PRIMARY KEY flag and fills only INTEGER, TEXT and REAL columns,
-- so keep those declared types. Content columns allow NULL, as an update may send it. Integer
-- links are declared as REFERENCES so that PRAGMA foreign_key_check can prove them; the program
-- never switches foreign keys on.

-- Syllabus hierarchy ---------------------------------------------------------------------

CREATE TABLE Categories (
  Category_ID INTEGER PRIMARY KEY,
  CategoryName TEXT NOT NULL,
  CategoryShortName TEXT NOT NULL,
  CategoryOrder INTEGER NOT NULL
);

CREATE TABLE Topics (
  Topic_ID INTEGER PRIMARY KEY,
  TopicName TEXT NOT NULL,
  TopicShortName TEXT NOT NULL,
  TopicOrder INTEGER NOT NULL,
  Category_fID INTEGER NOT NULL REFERENCES Categories (Category_ID)
);

CREATE TABLE Subtopics (
  Subtopic_ID INTEGER PRIMARY KEY,
  SubtopicName TEXT NOT NULL,
  SubtopicOrder INTEGER NOT NULL,
  Topic_fID INTEGER NOT NULL REFERENCES Topics (Topic_ID)
);

-- Learning objectives ----------------------------------------------------------------------

CREATE TABLE LearningObjectives (
  LO_ID INTEGER PRIMARY KEY,
  Code TEXT,
  LearningObjective TEXT,
  LinkResource1 TEXT DEFAULT '',
  LinkResource2 TEXT DEFAULT '',
  LinkResource3 TEXT DEFAULT ''
);

CREATE TABLE tblJoinSubtopicLO (
  Join_ID INTEGER PRIMARY KEY,
  LO_fID INTEGER NOT NULL REFERENCES LearningObjectives (LO_ID),
  Subtopic_fID INTEGER NOT NULL REFERENCES Subtopics (Subtopic_ID)
);

-- Short-answer questions -------------------------------------------------------------------

CREATE TABLE ShortAnswerQuestions (
  SAQ_ID INTEGER PRIMARY KEY,
  PaperQuestionNo TEXT,
  Question TEXT,
  PassRate REAL DEFAULT -1,        -- -1: not published
  Comment TEXT DEFAULT '',         -- plain text lines; bullets start with "•"
  QuestionImage TEXT DEFAULT '',   -- HTML placed unchanged after the question
  ImageBase64 TEXT DEFAULT '',     -- HTML placed unchanged in the examiners' report
  LinkModelAnswer1 TEXT DEFAULT '',
  LinkModelAnswer2 TEXT DEFAULT '',
  LinkModelAnswer3 TEXT DEFAULT '',
  LinkModelAnswer4 TEXT DEFAULT '',
  QuestionSupplement TEXT DEFAULT '',
  Archived INTEGER DEFAULT NULL             -- NULL: current; any value keeps it out of tests
);

CREATE TABLE tblJoinSubtopicSAQ (
  Join_ID INTEGER PRIMARY KEY,
  SAQ_fID INTEGER NOT NULL REFERENCES ShortAnswerQuestions (SAQ_ID),
  Subtopic_fID INTEGER NOT NULL REFERENCES Subtopics (Subtopic_ID)
);

CREATE TABLE USModelAnswers (
  US_ID INTEGER PRIMARY KEY,
  SAQ_fID INTEGER NOT NULL REFERENCES ShortAnswerQuestions (SAQ_ID),
  AuthorNickname TEXT DEFAULT '',
  DateSubmitted TEXT DEFAULT '',
  PDFName TEXT DEFAULT '',
  TopicFolder TEXT DEFAULT ''
);

CREATE TABLE USModelAnswerLinks (
  USLink_ID INTEGER PRIMARY KEY,
  SAQ_fID INTEGER NOT NULL REFERENCES ShortAnswerQuestions (SAQ_ID),
  Title TEXT DEFAULT '',
  URL TEXT DEFAULT ''
);

CREATE TABLE SAQKeywords (
  Word TEXT NOT NULL PRIMARY KEY,
  Meaning TEXT DEFAULT ''
);

-- Multiple-choice questions and vivas ------------------------------------------------------

-- Paper_fID is a paper code, empty or NULL when the question came from no paper; it is checked
-- by the builder rather than declared, since the empty text names no paper.
CREATE TABLE MultipleChoiceQuestions (
  MCQ_ID INTEGER PRIMARY KEY,
  Paper_fID TEXT,
  Question TEXT,
  A_Option TEXT DEFAULT '',
  B_Option TEXT DEFAULT '',
  C_Option TEXT DEFAULT '',
  D_Option TEXT DEFAULT '',
  E_Option TEXT DEFAULT '',
  Answer TEXT,                               -- letter A to E; empty or NULL when not given
  Reason TEXT,
  ImageBase64 TEXT DEFAULT '',      -- an <img width='..' src='data:...;base64,..'> fragment
  Subtopic_fID INTEGER NOT NULL REFERENCES Subtopics (Subtopic_ID),
  Archived INTEGER DEFAULT NULL
);

CREATE TABLE Vivas (
  Viva_ID INTEGER PRIMARY KEY,
  Paper_fID TEXT,
  DUZORVivaTopic TEXT DEFAULT '',
  OpeningQuestion TEXT DEFAULT '',
  Comment TEXT DEFAULT '',
  RARAImageBase64 TEXT DEFAULT '',  -- HTML fragment, placed unchanged
  Subtopic_fID INTEGER NOT NULL REFERENCES Subtopics (Subtopic_ID)
);

CREATE TABLE SubtopicKeywords (
  Keyword_ID INTEGER PRIMARY KEY,
  Regex TEXT,                       -- comma-separated patterns, all must match
  Type TEXT CHECK (Type IN ('mcq', 'viva')),
  Subtopic_fID INTEGER NOT NULL REFERENCES Subtopics (Subtopic_ID)
);

-- Examinations -----------------------------------------------------------------------------

CREATE TABLE ExamPapers (
  Paper TEXT NOT NULL PRIMARY KEY,           -- year and letter, compared as text
  MCQPassMark REAL,
  SAQPassMark REAL,
  MCQPassRate REAL,
  SAQPassRate REAL,
  TotalCandidates INTEGER,
  InvitedToViva INTEGER,
  PassedOverall INTEGER,
  Comment TEXT DEFAULT ''
);

-- The practice MCQ paper's blueprint: Topic_fID and Subtopic_fID hold one key or a
-- comma-separated list, pasted into an IN (...) by the reader; the topic text wins when set.
CREATE TABLE MCQCountPerPaper (
  MCQCountPerPaper_ID INTEGER PRIMARY KEY,
  MCQCount INTEGER NOT NULL,
  Topic_fID TEXT NOT NULL DEFAULT '',
  Subtopic_fID TEXT NOT NULL DEFAULT ''
);

-- Study notes ------------------------------------------------------------------------------

CREATE TABLE ConceptGroups (
  ConceptGroup_ID INTEGER PRIMARY KEY,
  ConceptGroupTitle TEXT,
  Topic_fID INTEGER NOT NULL REFERENCES Topics (Topic_ID),
  SortIndex INTEGER NOT NULL
);

CREATE TABLE Concepts (
  Concept_ID INTEGER PRIMARY KEY,
  ConceptTitle TEXT,
  ConceptGroup_fID INTEGER NOT NULL REFERENCES ConceptGroups (ConceptGroup_ID),
  SortIndex INTEGER NOT NULL,
  TypeFlag TEXT DEFAULT '',         -- Definition, Equation, Law, Diagram or other
  ConceptQuestion TEXT DEFAULT '',
  ConceptContent1 TEXT DEFAULT '',
  ConceptContent2 TEXT DEFAULT '',
  ConceptContent3 TEXT DEFAULT '',
  Diagram1Name TEXT DEFAULT '',     -- file name; its extension gives the picture type
  Diagram2Name TEXT DEFAULT '',
  Diagram3Name TEXT DEFAULT '',
  Diagram1Base64 TEXT DEFAULT '',
  Diagram2Base64 TEXT DEFAULT '',
  Diagram3Base64 TEXT DEFAULT ''
);

CREATE TABLE tblJoinLOConcept (
  Join_ID INTEGER PRIMARY KEY,               -- related concepts are shown in this order
  LO_fID INTEGER NOT NULL REFERENCES LearningObjectives (LO_ID),
  Concept_fID INTEGER NOT NULL REFERENCES Concepts (Concept_ID)
);

CREATE TABLE CrypticClues (
  Clue_ID INTEGER PRIMARY KEY,
  Type TEXT,                        -- data, buzzword, significance or diagram
  Prompt TEXT,                      -- base64 picture for diagram clues
  Answer TEXT DEFAULT '',
  Concept_fID INTEGER NOT NULL REFERENCES Concepts (Concept_ID)
);

-- Other content ----------------------------------------------------------------------------

CREATE TABLE InspirationalQuotes (
  Quote_ID INTEGER PRIMARY KEY,
  Quote TEXT
);

-- Template of the default study plan, copied whole into the user data.
CREATE TABLE Event1 (
  Event1_ID INTEGER PRIMARY KEY,
  StudyTopic TEXT NOT NULL,
  Category INTEGER NOT NULL,
  Duration INTEGER NOT NULL,                 -- days
  HoursRequired INTEGER NOT NULL,
  SortIndex INTEGER NOT NULL,
  Offset INTEGER NOT NULL DEFAULT 0,         -- free days before the topic
  StartDate_ID INTEGER                       -- day key; set once the user sets the plan
);

-- One row per day: Date_ID is the day key (days since 1904-01-01), FirstDayOfWeek_ID the key
-- of that week's Monday.
CREATE TABLE Calendar (
  Date_ID INTEGER PRIMARY KEY,
  FirstDayOfWeek_ID INTEGER NOT NULL,
  SQLDate TEXT NOT NULL UNIQUE
);

CREATE TABLE ContributorGroups (
  ContributorGroup_ID INTEGER PRIMARY KEY,
  GroupTitle TEXT NOT NULL,
  SortIndex INTEGER NOT NULL
);

CREATE TABLE Contributors (
  Contributor_ID INTEGER PRIMARY KEY,
  ContributorGroup_fID INTEGER NOT NULL REFERENCES ContributorGroups (ContributorGroup_ID),
  ContributorTitle TEXT,
  Content TEXT DEFAULT '',          -- HTML; {{img1}} to {{img5}} take the pictures
  Image1Base64 TEXT DEFAULT '',
  Image2Base64 TEXT DEFAULT '',
  Image3Base64 TEXT DEFAULT '',
  Image4Base64 TEXT DEFAULT '',
  Image5Base64 TEXT DEFAULT '',
  SortIndex INTEGER NOT NULL
);

-- Exactly one row. The version columns record which program accepted the working copy; the
-- shipped file carries 0.0.0 so that any program takes a fresh copy as older than itself.
CREATE TABLE Globals (
  Globals_ID INTEGER PRIMARY KEY CHECK (Globals_ID = 1),
  ProgramMajorVersion INTEGER NOT NULL DEFAULT 0,
  ProgramMinorVersion INTEGER NOT NULL DEFAULT 0,
  ProgramBugVersion INTEGER NOT NULL DEFAULT 0,
  CurriculumVersion TEXT NOT NULL DEFAULT '',
  WrittenExamSQLDate TEXT NOT NULL DEFAULT '',
  StudyPlanStartSQLDate TEXT NOT NULL DEFAULT '',
  StudyPlanTotalHours INTEGER NOT NULL DEFAULT 0,
  StudyPlanDaysOfStudy INTEGER NOT NULL DEFAULT 0,
  StudyPlanSet INTEGER NOT NULL DEFAULT 0,
  LatestNewRecordPackage_fID INTEGER NOT NULL DEFAULT 0,
  LatestEditedRecordPackage_fID INTEGER NOT NULL DEFAULT 0,
  LatestUSModelAnswerLink_fID INTEGER NOT NULL DEFAULT 0,
  LatestUSMCQUpdate_fID INTEGER NOT NULL DEFAULT 0
);

-- Indexes for the joins the pages make on the link columns ---------------------------------

CREATE INDEX idx_Topics_Category ON Topics (Category_fID);
CREATE INDEX idx_Subtopics_Topic ON Subtopics (Topic_fID);
CREATE INDEX idx_JoinSubtopicLO_LO ON tblJoinSubtopicLO (LO_fID);
CREATE INDEX idx_JoinSubtopicLO_Subtopic ON tblJoinSubtopicLO (Subtopic_fID);
CREATE INDEX idx_JoinSubtopicSAQ_SAQ ON tblJoinSubtopicSAQ (SAQ_fID);
CREATE INDEX idx_JoinSubtopicSAQ_Subtopic ON tblJoinSubtopicSAQ (Subtopic_fID);
CREATE INDEX idx_USModelAnswers_SAQ ON USModelAnswers (SAQ_fID);
CREATE INDEX idx_USModelAnswerLinks_SAQ ON USModelAnswerLinks (SAQ_fID);
CREATE INDEX idx_MCQ_Subtopic ON MultipleChoiceQuestions (Subtopic_fID);
CREATE INDEX idx_MCQ_Paper ON MultipleChoiceQuestions (Paper_fID);
CREATE INDEX idx_Vivas_Subtopic ON Vivas (Subtopic_fID);
CREATE INDEX idx_Vivas_Paper ON Vivas (Paper_fID);
CREATE INDEX idx_SubtopicKeywords_Subtopic ON SubtopicKeywords (Subtopic_fID, Type);
CREATE INDEX idx_SAQ_PaperQuestionNo ON ShortAnswerQuestions (PaperQuestionNo);
CREATE INDEX idx_ConceptGroups_Topic ON ConceptGroups (Topic_fID);
CREATE INDEX idx_Concepts_Group ON Concepts (ConceptGroup_fID);
CREATE INDEX idx_JoinLOConcept_LO ON tblJoinLOConcept (LO_fID);
CREATE INDEX idx_JoinLOConcept_Concept ON tblJoinLOConcept (Concept_fID);
CREATE INDEX idx_CrypticClues_Concept ON CrypticClues (Concept_fID);
CREATE INDEX idx_Contributors_Group ON Contributors (ContributorGroup_fID);

-- Covering indexes for the lookups the program builds at each start: they read these columns of
-- every row, which otherwise lie among the rows' long texts and pictures. The definitions' index
-- holds only the concepts of those kinds, so the others are not read at every start.
CREATE INDEX idx_SAQ_Links ON ShortAnswerQuestions (SAQ_ID, LinkModelAnswer1, LinkModelAnswer2, LinkModelAnswer3, LinkModelAnswer4);
CREATE INDEX idx_Concepts_Definitions ON Concepts (Concept_ID, ConceptTitle) WHERE TypeFlag IN ('Definition', 'Equation', 'Law');
