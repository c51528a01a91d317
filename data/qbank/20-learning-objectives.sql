-- Learning objectives. Code: area prefix (AR, IT, BT, AT or SS), a blank, then two integers
-- joined by a point. Resource links point at the edition's three outside resources in order;
-- several addresses in one link are separated by ";". Text lines starting with "•" become lists.

INSERT INTO LearningObjectives (LO_ID, Code, LearningObjective, LinkResource1, LinkResource2, LinkResource3) VALUES
  (1, 'BT 2.1', 'Describe the events of the cardiac cycle and relate them to the left ventricular pressure-volume loop.',
     'https://harlow-physiology.example/ch14#cycle', '', ''),
  (2, 'BT 2.4', 'Explain the determinants of cardiac output: preload, afterload, contractility and heart rate.',
     'https://harlow-physiology.example/ch14#output', '', ''),
  (3, 'BT 2.10', 'Describe the baroreceptor reflex and its part in the short-term control of arterial pressure.',
     'https://harlow-physiology.example/ch16#baroreflex', '', ''),
  (4, 'IT 2.2', 'Explain the forces that govern fluid movement across the capillary wall and the formation of oedema.',
     'https://harlow-physiology.example/ch17#starling;https://harlow-physiology.example/ch17#lymph', '', ''),
  (5, 'IT 2.3', 'Outline the long-term control of arterial pressure, including:
• the renin-angiotensin-aldosterone system
• pressure natriuresis
• antidiuretic hormone',
     '', '', ''),
  (6, 'BT 3.1', 'Describe the elastic and resistive work of breathing and the factors that alter lung compliance.',
     'https://harlow-physiology.example/ch21#mechanics', '', ''),
  (7, 'BT 3.5', 'Explain the oxygen-haemoglobin dissociation curve and the factors that shift it.',
     'https://harlow-physiology.example/ch22#odc', '', ''),
  (8, 'IT 3.2', 'Describe the carriage of carbon dioxide in blood, including the Haldane effect.',
     '', '', ''),
  (9, 'AR 1.2', 'Define bioavailability and describe the factors that affect it, including first-pass metabolism.',
     '', 'https://brenner-pharm.example/kinetics/absorption', ''),
  (10, 'AR 1.6', 'Define volume of distribution and explain its use in calculating a loading dose.',
     '', 'https://brenner-pharm.example/kinetics/distribution', ''),
  (11, 'AR 1.11', 'Define clearance and describe the hepatic and renal elimination of drugs.',
     '', 'https://brenner-pharm.example/kinetics/clearance', ''),
  (12, 'AT 1.3', 'Explain elimination half-life and context-sensitive half-time with reference to compartment models.',
     '', 'https://brenner-pharm.example/kinetics/models', ''),
  (13, 'AT 1.9', 'Describe the principles of target-controlled infusion.',
     '', '', ''),
  (14, 'AR 4.1', 'Describe the structure and function of the neuromuscular junction and the nicotinic acetylcholine receptor.',
     'https://harlow-physiology.example/ch8#nmj', 'https://brenner-pharm.example/nmb/junction', ''),
  (15, 'AR 4.3', 'Describe the pharmacology of suxamethonium, including its adverse effects.',
     '', 'https://brenner-pharm.example/nmb/suxamethonium', ''),
  (16, 'AT 4.2', 'Compare the aminosteroid and benzylisoquinolinium non-depolarising agents, and the methods of reversal.',
     '', 'https://brenner-pharm.example/nmb/nondepolarising', ''),
  (17, 'SS 2.1', 'Describe the components of an invasive arterial pressure system and explain damping and resonance.',
     '', '', 'https://clinical-measurement.example/pressure#invasive'),
  (18, 'SS 2.4', 'Explain laminar and turbulent flow and the principles of flow measurement.',
     '', '', 'https://clinical-measurement.example/flow'),
  (19, 'SS 5.1', 'Describe measures of central tendency and spread, and the properties of the normal distribution.',
     '', '', 'https://clinical-measurement.example/statistics#describing'),
  (20, 'SS 5.3', 'Explain type I and type II errors, statistical power and the choice of sample size.',
     '', '', ''),
  (21, 'IT 6.1', 'Describe the endocrine and metabolic response to surgery.',
     'https://harlow-physiology.example/ch40#stress', '', ''),
  (22, 'IT 6.2', 'Explain the mechanisms of heat loss during anaesthesia and the means of preventing it.',
     '', '', 'https://clinical-measurement.example/temperature');

-- An objective may belong to subtopics of several topics (LO 2 is also perioperative).
INSERT INTO tblJoinSubtopicLO (Join_ID, LO_fID, Subtopic_fID) VALUES
  (1, 1, 1), (2, 2, 1), (3, 3, 2), (4, 4, 3), (5, 5, 2),
  (6, 6, 4), (7, 7, 5), (8, 8, 5),
  (9, 9, 6), (10, 10, 6), (11, 11, 7), (12, 12, 8), (13, 13, 8), (14, 12, 7),
  (15, 14, 9), (16, 15, 9), (17, 16, 10), (18, 14, 10),
  (19, 17, 11), (20, 18, 12),
  (21, 19, 13), (22, 20, 14),
  (23, 21, 15), (24, 22, 16), (25, 2, 15);
