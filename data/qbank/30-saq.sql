-- Short-answer questions. PaperQuestionNo is the paper code (see 70-papers.sql) followed by a
-- two-digit question number. PassRate is a fraction of 1, -1 when not published. Comment holds
-- the examiners' report as plain text lines: "•" bullets and section titles on lines of their
-- own ("Learning outcome(s)", "Answer domains", "Additional credit", "Problems or errors").
-- QuestionImage and ImageBase64 hold HTML <img> fragments with width and data in single quotes.
-- Questions that share a model-answer link (same slot) are related; so are questions whose
-- user-submitted answers share TopicFolder and PDFName. Archived: NULL for current questions.

INSERT INTO ShortAnswerQuestions (SAQ_ID, PaperQuestionNo, Question, PassRate, Comment, QuestionImage, ImageBase64,
    LinkModelAnswer1, LinkModelAnswer2, LinkModelAnswer3, LinkModelAnswer4, QuestionSupplement, Archived) VALUES
  (1, '2008A03', 'Describe the factors that determine cardiac output.', -1, '', '', '',
     '', '', '', '', '', NULL),
  (2, '2010B05', 'Explain how carbon dioxide is carried in the blood.', -1, '', '', '',
     '', '', '', '', '', 1),
  (3, '2012A11', 'Define clearance. Describe the factors that affect the hepatic clearance of drugs.', 0.38,
     'Many candidates defined clearance correctly but could not relate hepatic clearance to blood flow and extraction ratio.', '', '',
     'https://primarynotes.example/saq/2012A11', '', '', '', '', NULL),
  (4, '2013A02', 'Describe the baroreceptor reflex response to a sudden fall in arterial pressure.', 0.52,
     'Learning outcome(s)
• BT 2.10 Describe the baroreceptor reflex and its part in the short-term control of arterial pressure
Answer domains
• Receptors: site in the carotid sinus and aortic arch, response to stretch
• Afferent pathways and the medullary centres
• Efferent responses: heart rate, contractility, venous tone and arteriolar resistance
Additional credit
• A sketch of receptor firing rate against mean arterial pressure
Problems or errors
• Describing the chemoreceptor reflex instead
• Omitting the time course of the response', '', '',
     'https://primarynotes.example/saq/baroreflex', 'https://marrowanswers.example/view?paper=2013A&q=02', '', '', '', NULL),
  (5, '2013A14', 'Outline the pharmacology of suxamethonium.', 0.61,
     'Answer domains
• Structure and mechanism of the depolarising block
• Metabolism by plasma cholinesterase
• Adverse effects, with their mechanisms
Problems or errors
• Confusing plasma cholinesterase with acetylcholinesterase', '', '',
     'https://primarynotes.example/saq/suxamethonium', '', '', '', '', NULL),
  (6, '2013C06', 'Explain the sources of error in invasive arterial pressure measurement.', 0.29,
     'Few candidates explained resonance and damping with reference to the natural frequency of the system.', '', '',
     '', '', 'https://vivavault.example/written/2013C06', '', '', NULL),
  (7, '2015B08', 'Explain how the volume of distribution of a drug is determined, and its clinical significance.', 0.44,
     '', '', '',
     'https://primarynotes.example/saq/2015B08', '', '', '', '', NULL),
  (8, '2017A01', 'Describe the oxygen-haemoglobin dissociation curve.', 0.71,
     'A labelled graph with the P50 and the main points of the curve was expected.',
     '<img width=''240'' src=''data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAHgAAABaCAAAAABWa80zAAABGklEQVR42u3aWw7CMAwF0dn/po3EBwgofcSxR2ob/nuI2jiPG0Jq3PCVYCQYuBYMvfIbfv4u9XGdA2atFcBfD+/p8cFhMQk+PhanwCMVYAI8Vnjy8GC9S8M443i8vGdhp3JlprMcLNXqVKlLwLkSOw6jwdJ8nJ1ER2E0WFr65FcrYzAaLK0y0WBpXY0GSzsJNFjaO6HB0m4RDZb2x2iwdCKABktnIGhwODAaHA6MBocDo8HhwGhwODAaHA48/RR9J4wGhwMXxBW7YDQ4HLgkF9oB1+RR2zASXJW/bcFIcF3euApXBsorcG2Q/Reuzs+X4YbY/hduuizwAdN4Q6E7qn/1q/2OwFJU39b6urne47DecfM/uOEbPh38AMBXpozgyOQ+AAAAAElFTkSuQmCC''>', '',
     '', '', '', '', '', NULL),
  (9, '2017A09', 'Outline the neural control of arterial pressure when a person stands up from lying down.', 0.47,
     'Answer domains
• Venous pooling and the fall in stroke volume
• Baroreceptor unloading and the efferent response
• Time course of the correction', '', '',
     'https://primarynotes.example/saq/baroreflex', '', '', '', '', NULL),
  (10, '2018A01', 'Describe the Starling forces across a capillary and their part in the formation of oedema.', 0.55,
     '', '', '',
     '', 'https://marrowanswers.example/view?paper=2018A&q=01', '', '', '', NULL),
  (11, '2018A12', 'Compare the mean and the median as ways to describe a set of data.', 0.66,
     'Better answers used an example of skewed data.', '', '',
     '', '', '', '', '', NULL),
  (12, '2019B07', 'Explain context-sensitive half-time and its relevance to infusions of sedative drugs.', 0.33,
     'Learning outcome(s)
• AT 1.3 Explain elimination half-life and context-sensitive half-time with reference to compartment models
Answer domains
• Definition
• Dependence on the duration of the infusion
• Role of redistribution from peripheral compartments
Additional credit
• A sketch comparing two drugs', '<img width=''200'' src=''data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAHgAAABaCAAAAABWa80zAAABGklEQVR42u3ZUQ7DIAwDUN//ALtuJu1nm7RRQhwbidIDPNICsQrCNHDDJ8EwwQDOggGt/IZfz1GL60gYx8FKeRNYKB8P6+RtYJm8EQwTHDZYJO8Ea+S9YJjgsMEKeTNYIP+DYYLDB8MEhw3ulgcwTHDY4F55CMMEhw3ulC86A2wwTHCffNmEbXCXPBE74IJ75KmgBRccDxsMW8X0/Tz9qtny/Dcmy4nFxZVTq5pJ57YTUU7uY95NTfoAYckLJxeHXjoyGfTiWV2nl5tElS50p9oKL7XFyj1otR8v24QgsGaTEkj+9pkYfXI4O3MBk35P2AMuJ9CcMvE5XPH2ewLqXA2kKmZmrR8Vy4auzHHFIlf6YaW/dW74hl3wE442rDum5twqAAAAAElFTkSuQmCC''>', '',
     'https://primarynotes.example/saq/2019B07', '', '', '', '2019B07 Supplement.pdf', NULL),
  (13, '2019B13', 'Describe the factors that determine the work of breathing.', 0.58,
     '', '', '',
     '', '', '', '', '', NULL),
  (14, '2021A04', 'Outline the principles of the reversal of neuromuscular blockade.', 0.41,
     'Candidates who described both anticholinesterases and encapsulation scored well.', '', '',
     '', 'https://marrowanswers.example/view?paper=2021A&q=04', '', '', '', NULL),
  (15, '2021A10', 'Explain type I and type II errors, and how sample size affects them.', 0.25,
     '', '', '',
     '', '', '', '', '', NULL),
  (16, '2022B03', 'Describe the endocrine and metabolic response to major surgery.', -1,
     '', '', '',
     '', '', '', '', '', NULL),
  (17, '2022B09', 'Explain the principles of measuring blood flow with an ultrasound Doppler probe.', 0.36,
     'The Doppler equation and the importance of the angle of insonation were expected.',
     '', '<img width=''280'' src=''data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAIwAAAA8CAAAAACRYQ2XAAABLUlEQVR42u2Y7Q7CIAxFz/u/9PxIFhM3unuhVRPLDzP10BwQoYXthxot0zIt8ycylA0G93vuTY+eC3PooI82Heatx+tVCJ8Nc/YGZwEkwucyOPHzYA5TKY62Aub0WRhtBXwusznx8+CRDE78LBjh2eq4Ao+cLzfLCnj4a3qbZQ5MvBlbO/cyPF7nhKMogQOZ58GGesBmwATJxKMXauaRARNmNsO5r4EDmS049WtgLv9xyB8uw9cyV+s+EcbaiophJdHASfNXYEkGJ/4CLKVgTvwV2M8HC+GJtL0OFguOz6QXavXDdM1swHIphpOBT8Lo5QZObTIFo9eoOAXtFGzI1MNWl/0uoQr2ZLYghUqA0W8SdrIQtibGE5+Ev3enOA9Xt5ZpmZZpmZZpmZYJ2g2wB25GdZSNjwAAAABJRU5ErkJggg==''>',
     '', '', '', '', '', NULL),
  (18, '2024B05', 'Describe the mechanisms of heat loss during general anaesthesia and the ways to reduce them.', -1,
     '', '', '',
     '', '', '', '', '', NULL),
  (19, '2024B11', 'Describe the cardiac cycle of the left ventricle with reference to a pressure-volume loop.', -1,
     '', '', '',
     '', '', '', '', '', NULL),
  (20, '2015B12', 'Outline the adverse effects of suxamethonium.', 0.68,
     '', '', '',
     'https://primarynotes.example/saq/suxamethonium', '', '', '', '', 0),
  (21, '2025A01', 'Describe the control of cerebral blood flow.', -1,
     '', '', '',
     '', '', '', '', '', NULL),
  (22, '2025A02', 'Explain the context-sensitive half-time of intravenous anaesthetic agents.', -1,
     '', '', '',
     '', '', '', '', '', NULL),
  (23, '2025A03', 'Outline the sources of error in pulse oximetry.', -1,
     '', '', '',
     '', '', '', '', '', NULL),
  (24, '2025A04', 'Describe the physiological changes of pregnancy that affect the conduct of anaesthesia.', -1,
     '', '', '',
     '', '', '', '', '', NULL);

-- A question's first link (lowest Join_ID) names its topic where one is needed.
INSERT INTO tblJoinSubtopicSAQ (Join_ID, SAQ_fID, Subtopic_fID) VALUES
  (1, 1, 1), (2, 2, 5), (3, 3, 7), (4, 4, 2), (5, 5, 9), (6, 6, 11), (7, 7, 6), (8, 8, 5),
  (9, 9, 2), (10, 10, 3), (11, 11, 13), (12, 12, 8), (13, 13, 4), (14, 14, 10), (15, 15, 14),
  (16, 16, 15), (17, 17, 12), (18, 18, 16), (19, 19, 1), (20, 20, 9),
  (21, 7, 8), (22, 16, 2),
  (23, 21, 3), (24, 22, 8), (25, 23, 11), (26, 24, 15), (27, 24, 1);

INSERT INTO USModelAnswers (US_ID, SAQ_fID, AuthorNickname, DateSubmitted, PDFName, TopicFolder) VALUES
  (1, 14, 'quietbeaker', '2024-05-11', '2021A04 reversal.pdf', 'topic21'),
  (2, 5, 'nightshiftnavi', '2023-09-02', 'suxamethonium overview.pdf', 'topic21'),
  (3, 13, 'quietbeaker', '2024-01-20', 'work of breathing.pdf', 'topic5'),
  (4, 20, 'nightshiftnavi', '2023-09-02', 'suxamethonium overview.pdf', 'topic21');

INSERT INTO USModelAnswerLinks (USLink_ID, SAQ_fID, Title, URL) VALUES
  (1, 11, 'Mean versus median: a worked example', 'https://studyshare.example/mean-median'),
  (2, 12, 'Context-sensitive half-time summary table', 'https://studyshare.example/csht');

-- The glossary of words used in SAQ stems.
INSERT INTO SAQKeywords (Word, Meaning) VALUES
  ('Classify', 'Arrange into groups by shared features, naming the basis of the grouping.'),
  ('Compare', 'Set out the similarities and the differences; a table is often clearest.'),
  ('Define', 'Give the precise meaning, with units where they apply.'),
  ('Describe', 'Give a detailed account of the features or steps, in a logical order.'),
  ('Evaluate', 'Weigh the strengths and weaknesses and come to a judgement.'),
  ('Explain', 'Give the reasons or mechanisms that account for something.'),
  ('List', 'Give the items briefly, without discussion.'),
  ('Outline', 'Give the main points only, without detail.'),
  ('Relevance', 'Say why it matters in clinical practice.');
