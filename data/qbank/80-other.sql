-- Dashboard quotes, the About window's contributors and the one
-- Globals row.

INSERT INTO InspirationalQuotes (Quote_ID, Quote) VALUES
  (1, 'Small steps taken every day add up to a pass.'),
  (2, 'Understanding outlasts memorising: ask why, then ask why again.'),
  (3, 'The examiners want to see you think, not recite.'),
  (4, 'A tired mind learns little; sleep is part of the study plan.'),
  (5, 'Every question you get wrong today is one you will get right on the day.');

-- The study-plan template (Event1) covers every topic, so it is generated with them: see
-- 81-other-gen.sql.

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

-- The study plan has no start date: a new user's plan starts on the day they choose, never on
-- a day of the maker's past.
-- The shipped file carries version 0.0.0: the program replaces its working copy when the
-- stored version is older than its own and then writes its own version here, so a fresh copy
-- whose first start was cut short is still taken again and realigned at the next start.
INSERT INTO Globals (Globals_ID, ProgramMajorVersion, ProgramMinorVersion, ProgramBugVersion, CurriculumVersion,
    WrittenExamSQLDate, StudyPlanStartSQLDate, StudyPlanTotalHours, StudyPlanDaysOfStudy, StudyPlanSet,
    LatestNewRecordPackage_fID, LatestEditedRecordPackage_fID, LatestUSModelAnswerLink_fID, LatestUSMCQUpdate_fID) VALUES
  (1, 0, 0, 0, 'DUZOR Primary Curriculum, 2023 revision',
     '2027-02-23', '', 1000, 350, 0,
     0, 0, 0, 0);
