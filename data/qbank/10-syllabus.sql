-- Syllabus: categories, topics and subtopics. Topic ids 2, 20 and 33 are the edition's
-- default selections of categories 1 to 3; keep them. Orders leave gaps for later topics.

INSERT INTO Categories (Category_ID, CategoryName, CategoryShortName, CategoryOrder) VALUES
  (1, 'Physiology', 'Physiology', 1),
  (2, 'Pharmacology', 'Pharmacology', 2),
  (3, 'Physics, Measurement & Statistics', 'Physics', 3),
  (4, 'Integrated Clinical Science', 'Integrated', 4);

INSERT INTO Topics (Topic_ID, TopicName, TopicShortName, TopicOrder, Category_fID) VALUES
  (2, 'Cardiovascular Physiology', 'CVS', 2, 1),
  (5, 'Respiratory Physiology', 'Resp', 5, 1),
  (20, 'Pharmacokinetics', 'PK', 20, 2),
  (21, 'Neuromuscular Blocking Drugs', 'NMB', 21, 2),
  (33, 'Pressure and Flow Measurement', 'Pressure', 33, 3),
  (34, 'Statistics and Study Design', 'Stats', 34, 3),
  (40, 'The Perioperative Patient', 'Periop', 40, 4);

INSERT INTO Subtopics (Subtopic_ID, SubtopicName, SubtopicOrder, Topic_fID) VALUES
  (1, 'Cardiac Cycle and Cardiac Output', 1, 2),
  (2, 'Control of Arterial Pressure', 2, 2),
  (3, 'Capillary Exchange and Oedema', 3, 2),
  (4, 'Mechanics of Ventilation', 1, 5),
  (5, 'Carriage of Oxygen and Carbon Dioxide', 2, 5),
  (6, 'Absorption, Bioavailability and Distribution', 1, 20),
  (7, 'Clearance and Elimination', 2, 20),
  (8, 'Compartment Models and Infusions', 3, 20),
  (9, 'Suxamethonium', 1, 21),
  (10, 'Non-depolarising Agents and Reversal', 2, 21),
  (11, 'Invasive Arterial Pressure', 1, 33),
  (12, 'Flow and Fluid Dynamics', 2, 33),
  (13, 'Describing Data', 1, 34),
  (14, 'Hypothesis Testing and Error', 2, 34),
  (15, 'Stress Response to Surgery', 1, 40),
  (16, 'Temperature Regulation under Anaesthesia', 2, 40);
