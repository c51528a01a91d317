-- Vivas. Paper_fID: the examination's paper code, empty or NULL when none. An empty opening
-- question shows the topic line instead. RARAImageBase64 holds an <img> fragment, placed as is.

INSERT INTO Vivas (Viva_ID, Paper_fID, DUZORVivaTopic, OpeningQuestion, Comment, RARAImageBase64, Subtopic_fID) VALUES
  (1, '2013A', 'Cardiovascular: cardiac output', 'How would you measure the cardiac output of a ventilated patient?',
     'Candidates were expected to explain the Fick principle and thermodilution.', '', 1),
  (2, '2017A', 'Cardiovascular: baroreceptor reflex', 'What happens to the heart rate when a patient stands up quickly?',
     'Good candidates described the time course of the response.', '', 2),
  (3, '2019B', 'Respiratory: oxygen carriage', '',
     'Drawing the oxygen-haemoglobin dissociation curve was expected.', '', 5),
  (4, '2018A', 'Respiratory: capnography', 'What does this capnograph show?',
     'Candidates should relate each phase to the emptying of alveoli.',
     '<img width=''280'' src=''data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAIwAAAA8CAAAAACRYQ2XAAAAs0lEQVR42u3YQQ6DMAxE0X//S7tVN12RejyBVnS8Rp+HCIhA/dAQTDDBBBPM4vjneCdcBJAqrxAGYx1AqUzvbDeAUtExWgClomAmAfRV2ljBw8Dk2nGf0WB2YCgTMw0EE8z/YVztUYALXyMfjwgmmGDOwzS+KnF3P/fF4GLYhykXU8HcCdPaL+L+1wgmmK9icDHsw5SL6e3xm7+lMC3BTDC8p9k6nmFAuJBrJphgggnm7HkAWpOZG7y0YCQAAAAASUVORK5CYII=''>', 4),
  (5, '2015B', 'Pharmacokinetics: clearance', 'What do you understand by the term clearance?',
     '', '', 7),
  (6, '2012A', 'Pharmacokinetics: volume of distribution', 'What determines the loading dose of a drug?',
     'An old-syllabus viva, kept for practice.', '', 6),
  (7, '2021A', 'Neuromuscular blockade: suxamethonium', 'Tell me about the adverse effects of suxamethonium.',
     'Hyperkalaemia and its mechanism were expected.', '', 9),
  (8, '2022B', 'Measurement: arterial pressure', 'This is an arterial pressure trace. What do you notice about it?',
     'Recognising an underdamped trace was the key point.',
     '<img width=''280'' src=''data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAIwAAAA8CAAAAACRYQ2XAAABLUlEQVR42u2Y7Q7CIAxFz/u/9PxIFhM3unuhVRPLDzP10BwQoYXthxot0zIt8ycylA0G93vuTY+eC3PooI82Heatx+tVCJ8Nc/YGZwEkwucyOPHzYA5TKY62Aub0WRhtBXwusznx8+CRDE78LBjh2eq4Ao+cLzfLCnj4a3qbZQ5MvBlbO/cyPF7nhKMogQOZ58GGesBmwATJxKMXauaRARNmNsO5r4EDmS049WtgLv9xyB8uw9cyV+s+EcbaiophJdHASfNXYEkGJ/4CLKVgTvwV2M8HC+GJtL0OFguOz6QXavXDdM1swHIphpOBT8Lo5QZObTIFo9eoOAXtFGzI1MNWl/0uoQr2ZLYghUqA0W8SdrIQtibGE5+Ev3enOA9Xt5ZpmZZpmZZpmZYJ2g2wB25GdZSNjwAAAABJRU5ErkJggg==''>', 11),
  (9, NULL, 'Statistics: power', 'What is meant by the power of a study?',
     '', '', 14),
  (10, '2024B', 'Perioperative: temperature', 'Why do patients become cold during anaesthesia?',
     'Candidates should describe redistribution before the other routes of heat loss.', '', 16);

-- Keyword groups of each subtopic's MCQs and vivas: comma-separated patterns that must all
-- occur (letter case ignored); a question takes the first matching keyword by Keyword_ID.
INSERT INTO SubtopicKeywords (Keyword_ID, Regex, Type, Subtopic_fID) VALUES
  (1, 'cardiac output,fick', 'mcq', 1),
  (2, 'stroke volume', 'mcq', 1),
  (3, 'baroreceptor', 'mcq', 2),
  (4, 'stand(s|ing)? up', 'viva', 2),
  (5, 'suxamethonium,(prolonged|cholinesterase)', 'mcq', 9),
  (6, 'suxamethonium', 'mcq', 9),
  (7, 'clearance', 'viva', 7),
  (8, 'damp(ed|ing)', 'mcq', 11),
  (9, 'capnogra(ph|m)', 'viva', 4);
