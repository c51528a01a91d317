-- Past examinations: code = four-digit year and a letter, compared as text. Papers from "2013A"
-- on belong to the current syllabus; "2013C" was a supplementary sitting that never serves as a
-- template paper. Pass marks and rates are fractions of 1; viva counts of 0 mean not reported.
-- "2025A" has sat but its figures are not published yet: -1 marks and rates, no counts.

INSERT INTO ExamPapers (Paper, MCQPassMark, SAQPassMark, MCQPassRate, SAQPassRate, TotalCandidates, InvitedToViva, PassedOverall, Comment) VALUES
  ('2008A', 0.65, 0.50, 0.58, 0.52, 212, 118, 96, ''),
  ('2010B', 0.64, 0.50, 0.55, 0.49, 198, 104, 85, ''),
  ('2012A', 0.66, 0.50, 0.60, 0.47, 240, 121, 101, 'Last sitting of the previous syllabus.'),
  ('2013A', 0.65, 0.50, 0.57, 0.50, 251, 132, 110, 'First paper of the current syllabus.'),
  ('2013C', 0.60, 0.50, 0.62, 0.55, 64, 38, 30, 'Supplementary sitting after a venue failure; not a standard paper.'),
  ('2015B', 0.66, 0.52, 0.59, 0.46, 276, 140, 117, ''),
  ('2017A', 0.67, 0.52, 0.54, 0.48, 301, 150, 122, ''),
  ('2018A', 0.66, 0.52, 0.60, 0.51, 315, 166, 139, ''),
  ('2019B', 0.68, 0.52, 0.52, 0.44, 322, 151, 128, 'The SAQ pass mark was raised after standard setting.'),
  ('2021A', 0.67, 0.52, 0.56, 0.47, 289, 0, 0, 'Vivas postponed; viva figures not reported.'),
  ('2022B', 0.66, 0.52, 0.58, 0.50, 334, 171, 144, ''),
  ('2024B', 0.67, 0.53, 0.55, 0.49, 341, 175, 150, ''),
  ('2025A', -1, -1, -1, -1, NULL, NULL, NULL, 'Results not yet published.');

-- Blueprint of a random practice MCQ paper: MCQCount questions per condition. Topic_fID and
-- Subtopic_fID hold one key or a comma-separated list; a non-empty topic text wins.
INSERT INTO MCQCountPerPaper (MCQCountPerPaper_ID, MCQCount, Topic_fID, Subtopic_fID) VALUES
  (1, 8, '2', ''),
  (2, 6, '5', ''),
  (3, 8, '20,21', ''),
  (4, 4, '', '11,12'),
  (5, 3, '34', ''),
  (6, 1, '', '15'),
  (7, 1, '', '16');
