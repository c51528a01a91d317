#pragma once
// The list pages' small bank with what the global search needs besides: concepts, user-data
// rows for most items (an item without one cannot be found), texts that match only in columns
// the search leaves out, and accented capitals.

#include "pages/PagesTestSupport.h"

namespace SearchTest {

inline const char* const kSearchRows = R"SQL(
CREATE TABLE Concepts (Concept_ID INTEGER PRIMARY KEY, ConceptTitle TEXT, ConceptQuestion TEXT, Diagram1Name TEXT DEFAULT '',
  ConceptContent1 TEXT DEFAULT '', Diagram2Name TEXT DEFAULT '', ConceptContent2 TEXT DEFAULT '', Diagram3Name TEXT DEFAULT '',
  ConceptContent3 TEXT DEFAULT '', Diagram1Base64 TEXT DEFAULT '', Diagram2Base64 TEXT DEFAULT '', Diagram3Base64 TEXT DEFAULT '',
  TypeFlag INTEGER DEFAULT 0);
CREATE TABLE ud.UserDataConcept (Concept_ID INTEGER PRIMARY KEY, Completed INTEGER);

INSERT INTO LearningObjectives (LO_ID, Code, LearningObjective) VALUES
  (105, 'BT 3.2', 'Échocardiography of the heart'), (106, 'AT 1.1', 'Preload without progress row'),
  (107, 'AR 3.1', 'Describe preload');
INSERT INTO ud.UserDataLO VALUES (102, 0), (103, 0), (104, 0), (105, 0), (107, 1);

INSERT INTO ud.UserDataSAQ VALUES (202, 0), (203, 1);
INSERT INTO MultipleChoiceQuestions (MCQ_ID, Paper_fID, Question, Answer, Reason, Subtopic_fID) VALUES
  (305, '2016A', 'Stroke volume', 'C', 'preload only in the reason', 11);
INSERT INTO ud.UserDataMCQ VALUES (302, 0, 'C'), (305, 0, NULL);
INSERT INTO Vivas (Viva_ID, Paper_fID, OpeningQuestion, Comment, Subtopic_fID) VALUES
  (405, '2016A', 'Cardiac cycle', 'preload only in the comment', 11);

INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptQuestion, ConceptContent1) VALUES
  (500, 'Preload', 'What is preload?', 'End-diastolic stretch'),
  (501, 'Preload reserve', '', 'Never asked'),
  (502, 'Afterload', 'Define afterload', 'It opposes ejection, unlike preload'),
  (503, 'Starling''s law', 'State Starling''s law', 'Stretch and force');
INSERT INTO ud.UserDataConcept VALUES (500, 1), (501, 0), (502, 0), (503, 0);
)SQL";

class SearchTest : public PagesTest::PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::PagesTest::SetUp();
        Bank().Execute(QString::fromUtf8(kSearchRows));
    }
};

} // namespace SearchTest
