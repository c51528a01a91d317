-- Dashboard quotes, the study-plan template, the About window's contributors and the one
-- Globals row.

INSERT INTO InspirationalQuotes (Quote_ID, Quote) VALUES
  (1, 'Small steps taken every day add up to a pass.'),
  (2, 'Understanding outlasts memorising: ask why, then ask why again.'),
  (3, 'The examiners want to see you think, not recite.'),
  (4, 'A tired mind learns little; sleep is part of the study plan.'),
  (5, 'Every question you get wrong today is one you will get right on the day.');

-- One study topic per syllabus topic plus revision. Durations share the 350 days of study in
-- proportion to HoursRequired (which sums to 1000); Category 1 to 4 colours the topic name.
INSERT INTO Event1 (Event1_ID, StudyTopic, Category, Duration, HoursRequired, SortIndex, Offset, StartDate_ID) VALUES
  (1, 'Cardiovascular Physiology', 1, 63, 180, 0, 0, NULL),
  (2, 'Respiratory Physiology', 1, 56, 160, 1, 0, NULL),
  (3, 'Pharmacokinetics', 2, 52, 150, 2, 0, NULL),
  (4, 'Neuromuscular Blocking Drugs', 2, 31, 90, 3, 0, NULL),
  (5, 'Pressure and Flow Measurement', 3, 35, 100, 4, 0, NULL),
  (6, 'Statistics and Study Design', 3, 28, 80, 5, 0, NULL),
  (7, 'The Perioperative Patient', 4, 31, 90, 6, 0, NULL),
  (8, 'Revision and Practice Papers', 4, 52, 150, 7, 0, NULL);

INSERT INTO ContributorGroups (ContributorGroup_ID, GroupTitle, SortIndex) VALUES
  (1, 'Question Writers', 1),
  (2, 'Reviewers', 2),
  (3, 'Software', 3);

INSERT INTO Contributors (Contributor_ID, ContributorGroup_fID, ContributorTitle, Content,
    Image1Base64, Image2Base64, Image3Base64, Image4Base64, Image5Base64, SortIndex) VALUES
  (1, 1, 'Dr Wren Albury', '<p>Wrote the cardiovascular and respiratory questions.</p><p><img src=''data:image/png;base64,{{img1}}'' width=''48'' alt=''''></p>',
     'iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAAAAAByaaZbAAAAnklEQVR42u2WSw6AIAxE3/0vPa6MJPY3XRpZYcsrUGQKMhs/cBvvNgOOcQHCO3j5LbLgmZFBClKALGWng0kkhQCMNsdw++SdJp0pIA9AHfB2E5/GFgjmJz7wAsAEZABoDJw3jcfSLimcZwYgA8AEVAHZmpj+Gj0QClR0v2oAeQAV0IlmqxqZk0r3KHVpoXy2ti7U264Piwq0qXHffwlchxZLJlzVvM8AAAAASUVORK5CYII=', '', '', '', '', 1),
  (2, 1, 'Dr Okoro Lindqvist', '<p>Wrote the pharmacology questions and study notes.</p>',
     '', '', '', '', '', 2),
  (3, 2, 'The Pinewood Study Group', '<p>Checked every answer of the starter bank.</p>',
     '', '', '', '', '', 1);

-- The shipped file carries version 0.0.0: the program replaces its working copy when the
-- stored version is older than its own and then writes its own version here, so a fresh copy
-- whose first start was cut short is still taken again and realigned at the next start.
INSERT INTO Globals (Globals_ID, ProgramMajorVersion, ProgramMinorVersion, ProgramBugVersion, CurriculumVersion,
    WrittenExamSQLDate, StudyPlanStartSQLDate, StudyPlanTotalHours, StudyPlanDaysOfStudy, StudyPlanSet,
    LatestNewRecordPackage_fID, LatestEditedRecordPackage_fID, LatestUSModelAnswerLink_fID, LatestUSMCQUpdate_fID) VALUES
  (1, 0, 0, 0, 'DUZOR Primary Curriculum, 2023 revision',
     '2027-02-23', '2026-03-10', 1000, 350, 0,
     0, 0, 0, 0);
