-- Study notes: concept groups per topic, concepts per group. TypeFlag "Definition", "Equation"
-- or "Law" makes the title a word that other notes link to. Content blocks are HTML fragments;
-- DiagramNName is a file name whose extension gives the picture type, DiagramNBase64 the picture.

INSERT INTO ConceptGroups (ConceptGroup_ID, ConceptGroupTitle, Topic_fID, SortIndex) VALUES
  (1, 'Cardiac Output', 2, 1),
  (2, 'Capillary Exchange', 2, 2),
  (3, 'Ventricular Mechanics', 2, 3),
  (4, 'Basic Parameters', 20, 1),
  (5, 'Infusions and Models', 20, 2);

INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, SortIndex, TypeFlag, ConceptQuestion,
    ConceptContent1, ConceptContent2, ConceptContent3, Diagram1Name, Diagram2Name, Diagram3Name,
    Diagram1Base64, Diagram2Base64, Diagram3Base64) VALUES
  (1, 'Cardiac Output', 1, 1, 'Definition', 'Define cardiac output.',
     '<p><b>Cardiac output</b> is the volume of blood ejected by one ventricle per minute: heart rate multiplied by stroke volume.</p><p>In a resting adult it is about 5 L/min.</p>',
     '<p>The liver receives about a quarter of it, which sets the hepatic <a class=''gotosection'' data-conceptid=''8''>clearance</a> of drugs with a high extraction ratio.</p>',
     '', '', '', '', '', '', ''),
  (2, 'Stroke Volume', 1, 2, 'Definition', 'Define stroke volume and list its determinants.',
     '<p>The volume ejected by a ventricle with each beat: end-diastolic volume minus end-systolic volume.</p><ul><li>Preload</li><li>Afterload</li><li>Contractility</li></ul>',
     '', '', '', '', '', '', '', ''),
  (3, 'Frank-Starling Law', 1, 3, 'Law', 'State the Frank-Starling law of the heart.',
     '<p>Within physiological limits the force of ventricular contraction rises with end-diastolic fibre length, so stroke volume rises with preload.</p>',
     '<p>The dashed curve shows reduced contractility: the same preload gives a smaller stroke volume.</p>', '',
     'Frank-Starling curves.png', '', '',
     'iVBORw0KGgoAAAANSUhEUgAAAHgAAABaCAAAAABWa80zAAABYUlEQVR42u3a2RKCMAwF0PvZ+XtkxBGEpiZpFh1a9fnM7SJpFEvRwITvBKMIBnAvGMiVd/j5utXmmvCEJzzhX4aPT4MEGO+RlLjFBcNdMQiG9LnuCOtKCS9YXb+4wJaiaRi2lmqDsL1AHIGHylI7PFgNW+HhGtwGO5T+FtjlxqGHnS46atjrgqWE/e51Kth0gojW9/6xwCr2jY0nlrnnZMNT/ZUVglq4624pQzYX75JWVMGMa0XFMJg1DT7Hrbj8MfGEvcPK4HNe8lBF8GWSc76rEZFWACMgqwRGTNqvcFzePrxvaPJmu/DBze2BIJDtwQib5T4cm5eHXwscxbLw5lKcy8LBeTn4GTiSZeDNrYDD87bhlDYuA1MFjPD1bcPrzqKSqU5q1F9ggIpgqoGz3Aa8lMB5PwF9wml5zzAVwYnuCU7woGy+OMq4lh1ZY1kK/mTUSJzkpi6sqLMy4Qn/O/wA9NKSgj7R9JgAAAAASUVORK5CYII=', '', ''),
  (4, 'Mean Arterial Pressure', 1, 4, 'Equation', 'Write the equation relating mean arterial pressure to cardiac output.',
     '<p><b>MAP = CO × SVR + CVP</b></p><p>Mean arterial pressure follows cardiac output and systemic vascular resistance.</p>',
     '', '', '', '', '', '', '', ''),
  (5, 'Starling Forces', 2, 1, 'Equation', 'Write the Starling equation for filtration across a capillary.',
     '<p>Net filtration = K<sub>f</sub> [(P<sub>c</sub> − P<sub>i</sub>) − σ(π<sub>c</sub> − π<sub>i</sub>)]</p>',
     '<ul><li>P: hydrostatic pressures</li><li>π: oncotic pressures</li><li>σ: reflection coefficient</li></ul>', '',
     '', '', '', '', '', ''),
  (6, 'Oedema', 2, 2, '', '',
     '<p>Oedema forms when filtration exceeds lymph drainage: a raised capillary pressure, a low plasma oncotic pressure or a leaky capillary wall (see Starling Forces).</p>',
     '', '', '', '', '', '', '', ''),
  (7, 'Pressure-Volume Loop', 3, 1, 'Diagram', 'Draw and label a left ventricular pressure-volume loop.',
     '<p>The loop runs anticlockwise: filling, isovolumetric contraction, ejection and isovolumetric relaxation. Its width is the stroke volume.</p>',
     '', '', 'PV loop.png', '', '',
     'iVBORw0KGgoAAAANSUhEUgAAAHgAAABaCAAAAABWa80zAAAAwElEQVR42u3ZywrDMAxE0fn/n3ahhHSR0OhpQ3yVvQ+D7CwkjUUl4J1gLYIl7QVLc+Uf/P22ulzAwMDAc+D8nz0An6aOmgHfOiHcAf89X23wUyhvaCssQxc6YDnPqoKNaTyhjbD5pdXCsSB5ONo7YGBgYGBgYGBgYGBgYGBgYOCXwPY5bh3sHF2XwJFxeRYOj+jjsHJ7CT+c2kQEYBWBLrhjjc+mrd3TqsTnmu76TvprfmPvE49VPR6rbjUw8EvgD3d4jqR2lh6pAAAAAElFTkSuQmCC', '', ''),
  (8, 'Clearance', 4, 1, 'Definition', 'Define clearance.',
     '<p>The volume of plasma from which a drug is completely removed per unit time.</p><p><b>CL = rate of elimination ÷ plasma concentration</b></p>',
     '<p>For a drug with a high hepatic extraction ratio, clearance follows liver blood flow and so the <a class=''gotosection'' data-conceptid=''1''>cardiac output</a>.</p>',
     '', '', '', '', '', '', ''),
  (9, 'Volume of Distribution', 4, 2, 'Definition', 'Define volume of distribution.',
     '<p>The apparent volume into which a drug would have to spread to give the measured plasma concentration: V<sub>d</sub> = dose ÷ C<sub>0</sub>.</p>',
     '', '', '', '', '', '', '', ''),
  (10, 'Elimination Half-life', 4, 3, 'Equation', 'Write the equation relating half-life to clearance and volume of distribution.',
     '<p><b>t½ = 0.693 × V<sub>d</sub> ÷ CL</b></p>',
     '<p>After one time constant the concentration has fallen to 37% of its starting value; after one half-life, to half.</p>', '',
     'Plasma concentration decay.png', '', '',
     'iVBORw0KGgoAAAANSUhEUgAAAHgAAABaCAAAAABWa80zAAABGklEQVR42u3ZUQ7DIAwDUN//ALtuJu1nm7RRQhwbidIDPNICsQrCNHDDJ8EwwQDOggGt/IZfz1GL60gYx8FKeRNYKB8P6+RtYJm8EQwTHDZYJO8Ea+S9YJjgsMEKeTNYIP+DYYLDB8MEhw3ulgcwTHDY4F55CMMEhw3ulC86A2wwTHCffNmEbXCXPBE74IJ75KmgBRccDxsMW8X0/Tz9qtny/Dcmy4nFxZVTq5pJ57YTUU7uY95NTfoAYckLJxeHXjoyGfTiWV2nl5tElS50p9oKL7XFyj1otR8v24QgsGaTEkj+9pkYfXI4O3MBk35P2AMuJ9CcMvE5XPH2ewLqXA2kKmZmrR8Vy4auzHHFIlf6YaW/dW74hl3wE442rDum5twqAAAAAElFTkSuQmCC', '', ''),
  (11, 'Bioavailability', 4, 4, 'Definition', 'Define oral bioavailability.',
     '<p>The fraction of a dose that reaches the systemic circulation unchanged; it is reduced by incomplete absorption and by first-pass metabolism.</p>',
     '', '', '', '', '', '', '', ''),
  (12, 'Context-Sensitive Half-Time', 5, 1, 'Definition', 'Define context-sensitive half-time.',
     '<p>The time for the plasma concentration to halve after stopping an infusion that kept it constant. It lengthens with the duration of the infusion.</p>',
     '', '', '', '', '', '', '', ''),
  (13, 'Three-Compartment Model', 5, 2, 'Model', '',
     '<p>A central compartment exchanges drug with a fast and a slow peripheral compartment; elimination is from the central compartment.</p>',
     '<p>Clearance and volume of distribution of each compartment fix the decay curve after a bolus.</p>',
     '<p>Target-controlled infusions use such a model to set the infusion rate.</p>',
     '', '', '', '', '', '');

-- Related concepts of an objective, shown in Join_ID order.
INSERT INTO tblJoinLOConcept (Join_ID, LO_fID, Concept_fID) VALUES
  (1, 1, 7), (2, 2, 1), (3, 2, 2), (4, 2, 3), (5, 3, 4), (6, 4, 5), (7, 4, 6),
  (8, 9, 11), (9, 10, 9), (10, 11, 8), (11, 12, 10), (12, 12, 12), (13, 12, 13), (14, 13, 13);

-- Cryptic clues: "data", "buzzword", "significance" or "diagram" (the prompt is then a picture).
INSERT INTO CrypticClues (Clue_ID, Type, Prompt, Answer, Concept_fID) VALUES
  (1, 'data', 'About five litres a minute at rest, and up to seven times that in a trained athlete.',
     'Cardiac output: heart rate × stroke volume.', 1),
  (2, 'data', 'Under 0.1 L/kg for one drug, several hundred litres for another.',
     'Volume of distribution.', 9),
  (3, 'buzzword', 'Heterometric autoregulation.',
     'The Frank-Starling law: stroke volume rises with end-diastolic fibre length.', 3),
  (4, 'buzzword', 'Reflection coefficient.',
     'Starling forces: sigma scales the oncotic pressure gradient.', 5),
  (5, 'significance', 'Why a sedative infused for three days wears off far more slowly than after a one-hour infusion.',
     'Context-sensitive half-time lengthens with the duration of the infusion.', 12),
  (6, 'significance', 'Why the oral dose of a drug with a high hepatic extraction is much larger than the intravenous dose.',
     'Low oral bioavailability from first-pass metabolism.', 11),
  (7, 'diagram', 'iVBORw0KGgoAAAANSUhEUgAAAHgAAABaCAAAAABWa80zAAAAwElEQVR42u3ZywrDMAxE0fn/n3ahhHSR0OhpQ3yVvQ+D7CwkjUUl4J1gLYIl7QVLc+Uf/P22ulzAwMDAc+D8nz0An6aOmgHfOiHcAf89X23wUyhvaCssQxc6YDnPqoKNaTyhjbD5pdXCsSB5ONo7YGBgYGBgYGBgYGBgYGBgYOCXwPY5bh3sHF2XwJFxeRYOj+jjsHJ7CT+c2kQEYBWBLrhjjc+mrd3TqsTnmu76TvprfmPvE49VPR6rbjUw8EvgD3d4jqR2lh6pAAAAAElFTkSuQmCC', 'A left ventricular pressure-volume loop.', 7),
  (8, 'diagram', 'iVBORw0KGgoAAAANSUhEUgAAAHgAAABaCAAAAABWa80zAAABGklEQVR42u3ZUQ7DIAwDUN//ALtuJu1nm7RRQhwbidIDPNICsQrCNHDDJ8EwwQDOggGt/IZfz1GL60gYx8FKeRNYKB8P6+RtYJm8EQwTHDZYJO8Ea+S9YJjgsMEKeTNYIP+DYYLDB8MEhw3ulgcwTHDY4F55CMMEhw3ulC86A2wwTHCffNmEbXCXPBE74IJ75KmgBRccDxsMW8X0/Tz9qtny/Dcmy4nFxZVTq5pJ57YTUU7uY95NTfoAYckLJxeHXjoyGfTiWV2nl5tElS50p9oKL7XFyj1otR8v24QgsGaTEkj+9pkYfXI4O3MBk35P2AMuJ9CcMvE5XPH2ewLqXA2kKmZmrR8Vy4auzHHFIlf6YaW/dW74hl3wE442rDum5twqAAAAAElFTkSuQmCC', 'Exponential decay of plasma concentration after a bolus.', 10),
  (9, 'Diagram', 'iVBORw0KGgoAAAANSUhEUgAAAEAAAABgCAAAAACIris0AAAAxElEQVR42u3YQQrDIBBG4XfU3v8SfxddFNrGmfoCIon792FAHAmRi1OAxw1MAsAswGvN7eCdznzCR/wv8F3/BfzM+8BB3gUO8yYA6iAx6hsAuKNc9CVQ9RVQ9gVQ92Og0ReAvFCQQKsfAvJORALNfgDIax0NyMGCBuRoQwNyuKIBOd7RQBYDaEC+kdBAFgNoIIsBNJDFABrI7gAayO4AGsjuABrI7gAayOUBNJDLA2ggN2ABNJAbsAB6B3HA9Drr1/jewBPHRwSXM+v8CQAAAABJRU5ErkJggg==', 'A first-order rise to a plateau: plasma concentration during a constant infusion.', 12),
  (10, 'diagram', 'iVBORw0KGgoAAAANSUhEUgAAAFAAAABQCAAAAACreq1xAAAA6UlEQVR42u3YwQ3DIBBE0S01/TdBosgXO8D8QRgLZTnjJ8EAho0yucUt4CvBes+IqeCHQyIH4ZJ4DPwOl4wZg3QbPAUegwVjpiDe+gn2MyGpQJAfyAmKTEAqDDR+kwmuAU/JqpgR6NyGElwCXnIVMRPQuvQmqDNRqQDQe4okuACsZNqNWYPmizNBFkAvFQm6dYDtwcZsdSZRgXYxZXewOVftSRSgX5FaC/ZWRwyBpYzFtQrsH/UxAFo3FA2qi2DYoPF6IaB+d4YFkppPGCCrFQYFYTWz1u8A49IKbT+f7VIlntbuKt3/F/gGJNjA2gy0ZeMAAAAASUVORK5CYII=', 'A peak: the concentration after an oral dose, rising with absorption and falling with elimination.', 11);
