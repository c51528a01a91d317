#!/usr/bin/env python3
"""Writes the generated part of the question bank (data/qbank/*-gen.sql) from the hand-written
topic material in content.txt. Not run by the build: the .sql files it writes are committed.

    python3 tools/qbank/generate_content.py

The output is the same on every run (a fixed random seed), so a diff shows only real changes.
The starter files (10-syllabus.sql ... 90-calendar.sql) stay hand-written; new keys start above
theirs (see BASE), and topics or subtopics marked "=" in content.txt are starter rows that only
gain material here.
"""

import base64
import os
import random
import re
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, '..', '..', 'data', 'qbank'))

# First keys of generated rows; the starter files use keys below these.
BASE = dict(subtopic=101, lo=1001, join_lo=10001, saq=1001, join_saq=10001, us=101, uslink=101,
            mcq=1001, viva=1001, keyword=1001, group=101, concept=1001, join_concept=10001, clue=1001,
            quote=101, blueprint=101)

CODE_FAMILIES = {1: ['BT', 'IT'], 2: ['AR', 'AT'], 3: ['SS'], 4: ['IT', 'SS']}
STARTER_PAPERS = ['2008A', '2010B', '2012A', '2013A', '2013C', '2015B', '2017A', '2018A', '2019B', '2021A',
                  '2022B', '2024B']
# Sittings that never took place: 2002B (merged with 2003A) and 2020A (cancelled).
SKIPPED_PAPERS = {'2002B', '2020A'}
# Starter question numbers already taken on each paper.
STARTER_SAQ_NUMBERS = {'2008A03', '2010B05', '2012A11', '2013A02', '2013A14', '2013C06', '2015B08', '2017A01',
                       '2017A09', '2018A01', '2018A12', '2019B07', '2019B13', '2021A04', '2021A10', '2022B03',
                       '2022B09', '2024B05', '2024B11', '2015B12'}


def q(value):
    """An SQL literal."""
    if value is None:
        return 'NULL'
    if isinstance(value, bool):
        return '1' if value else '0'
    if isinstance(value, (int, float)):
        return repr(value)
    return "'" + str(value).replace("'", "''") + "'"


def rows_sql(table, columns, rows, chunk=200):
    out = []
    for start in range(0, len(rows), chunk):
        part = rows[start:start + chunk]
        out.append('INSERT INTO %s (%s) VALUES\n' % (table, ', '.join(columns)) +
                   ',\n'.join('  (' + ', '.join(q(v) for v in row) + ')' for row in part) + ';\n')
    return '\n'.join(out)


# ---- Pictures: tiny grey-scale PNG sketches drawn here -------------------------------------

def png(width, height, pixels):
    raw = b''.join(b'\x00' + bytes(pixels[y * width:(y + 1) * width]) for y in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def sketch(kind, width=96, height=64):
    """Axes and one curve of the given shape, as base64 PNG text."""
    import math
    px = [255] * (width * height)

    def dot(x, y, shade=0):
        if 0 <= x < width and 0 <= y < height:
            px[y * width + x] = shade
    for x in range(4, width - 2):
        dot(x, height - 5, 96)
    for y in range(2, height - 4):
        dot(4, y, 96)
    shapes = {
        'sigmoid': lambda t: 1 / (1 + math.exp(-10 * (t - 0.45))),
        'decay': lambda t: math.exp(-4 * t),
        'rise': lambda t: 1 - math.exp(-4 * t),
        'line': lambda t: 0.1 + 0.8 * t,
        'wave': lambda t: 0.5 + 0.4 * math.sin(t * 4 * math.pi),
        'peak': lambda t: math.exp(-((t - 0.5) ** 2) / 0.02),
        'step': lambda t: 0.2 if t < 0.3 else (0.8 if t < 0.7 else 0.4),
        'hyperbola': lambda t: 0.08 / (t + 0.08),
    }
    f = shapes[kind]
    last = None
    for x in range(6, width - 3):
        t = (x - 6) / (width - 9)
        y = int((height - 7) - f(t) * (height - 12))
        if last is not None:
            for yy in range(min(last, y), max(last, y) + 1):
                dot(x, yy)
        dot(x, y)
        last = y
    return base64.b64encode(png(width, height, px)).decode('ascii')


SHAPES = ['sigmoid', 'decay', 'rise', 'line', 'wave', 'peak', 'step', 'hyperbola']


def img(kind, width):
    return "<img width='%d' src='data:image/png;base64,%s'>" % (width, sketch(kind))


# ---- The topic material ---------------------------------------------------------------------

class Topic:
    def __init__(self, tid, name, short, category, starter):
        self.id, self.name, self.short, self.category, self.starter = tid, name, short, category, starter
        self.subtopics = []


class Subtopic:
    def __init__(self, sid, name, starter):
        self.id, self.name, self.starter = sid, name, starter
        self.items = []   # (type flag, title, text)
        self.true = []    # (statement, reason)
        self.false = []   # statement
        self.topic = None


STARTER_SUBTOPICS = {}


def read_starter_subtopics():
    text = open(os.path.join(DATA, '10-syllabus.sql'), encoding='utf-8').read()
    for sid, name, _order, tid in re.findall(r"\((\d+), '((?:[^']|'')*)', (\d+), (\d+)\)", text):
        STARTER_SUBTOPICS[int(sid)] = (name.replace("''", "'"), int(tid))


def read_material():
    read_starter_subtopics()
    topics = []
    topic = sub = None
    next_sub = BASE['subtopic']
    for number, line in enumerate(open(os.path.join(HERE, 'content.txt'), encoding='utf-8'), 1):
        line = line.rstrip('\n')
        if not line.strip() or line.startswith('#'):
            continue
        tag, rest = line[0], line[1:].strip()
        fields = [f.strip() for f in rest.split('|')]
        try:
            if tag == 'T':
                if fields[0].startswith('='):
                    topic = Topic(int(fields[0][1:]), fields[1], fields[2], int(fields[3]), True)
                else:
                    topic = Topic(int(fields[0]), fields[1], fields[2], int(fields[3]), False)
                topics.append(topic)
            elif tag == 'S':
                if rest.startswith('='):
                    sid = int(rest[1:])
                    name, tid = STARTER_SUBTOPICS[sid]
                    assert tid == topic.id, 'starter subtopic %d is not in topic %d' % (sid, topic.id)
                    sub = Subtopic(sid, name, True)
                else:
                    sub = Subtopic(next_sub, rest, False)
                    next_sub += 1
                sub.topic = topic
                topic.subtopics.append(sub)
            elif tag == 'I':
                assert ',' not in fields[1], 'titles become keyword patterns: no commas'
                sub.items.append((fields[0], fields[1], fields[2]))
            elif tag == '+':
                sub.true.append((fields[0], fields[1] if len(fields) > 1 else ''))
            elif tag == '-':
                sub.false.append(fields[0])
            else:
                raise ValueError('unknown tag')
        except Exception as error:
            raise SystemExit('content.txt:%d: %s: %s' % (number, error, line))
    return topics


# ---- Papers -----------------------------------------------------------------------------------

def all_papers():
    papers = []
    for year in range(2001, 2025):
        for letter in 'AB':
            code = '%d%s' % (year, letter)
            if code not in SKIPPED_PAPERS:
                papers.append(code)
        if year == 2013:
            papers.append('2013C')
    return papers


def papers_sql(rng):
    rows = []
    for code in all_papers():
        if code in STARTER_PAPERS:
            continue
        year = int(code[:4])
        old = code < '2013A'
        total = 120 + (year - 2001) * 9 + rng.randint(-15, 15)
        invited = int(total * rng.uniform(0.45, 0.58))
        passed = int(invited * rng.uniform(0.78, 0.9))
        comment = ''
        if code == '2001A':
            comment = 'First sitting of the written paper in its present form.'
        elif code == '2007B':
            comment = 'Viva figures not reported.'
            invited = passed = 0
        elif code == '2012B':
            comment = 'Last paper before the change of syllabus.'
        rows.append((code, round(rng.uniform(0.6, 0.68), 2), 0.5 if old else round(rng.uniform(0.5, 0.54), 2),
                     round(rng.uniform(0.5, 0.65), 2), round(rng.uniform(0.42, 0.56), 2), total, invited, passed,
                     comment))
    return ('-- Generated by tools/qbank/generate_content.py: the remaining sittings from 2001A to 2024B.\n\n' +
            rows_sql('ExamPapers', ['Paper', 'MCQPassMark', 'SAQPassMark', 'MCQPassRate', 'SAQPassRate',
                                    'TotalCandidates', 'InvitedToViva', 'PassedOverall', 'Comment'], rows))


# ---- Text helpers -----------------------------------------------------------------------------

# Capitalised words that stay capitalised inside a sentence (names of people and places).
PROPER = {'Fick', "Fick's", 'Nernst', 'Goldman-Hodgkin-Katz', "Einthoven's", 'Monro-Kellie', "Poiseuille's",
          'Starling', 'Frank-Starling', "Henry's", "Dalton's", "Boyle's", "Charles's", "Laplace's", 'Bohr', 'Haldane',
          'Hering-Breuer', 'Doppler', 'Wheatstone', 'Reynolds', "Ohm's", "Graham's", 'Hill', 'Michaelis-Menten',
          'Bainbridge', 'Cushing', 'Bezold-Jarisch', 'Beer-Lambert', 'Severinghaus', 'Clark', 'Henderson-Hasselbalch',
          'Gibbs-Donnan', 'Bland-Altman', "Student's", 'Kaplan-Meier', "Fisher's", 'Meyer-Overton', "Ferguson's",
          'Venturi', 'Bernoulli', 'Joule-Thomson', "Raoult's", "Avogadro's", 'Mapleson', 'Bourdon', 'Mann-Whitney',
          "Pearson's", "Spearman's", "Bayes'", 'Henderson', 'Krebs', 'Cori', 'Purkinje', 'Korotkoff', 'Stewart',
          'Windkessel', 'Hagen-Poiseuille', 'Schild', 'Hofmann', 'Coulomb', 'Faraday', 'Seebeck', 'Wilcoxon',
          'Gaussian', 'Poisson', 'Cox', 'Mendelson', 'Apgar', 'Wolff', 'Betz', 'Renshaw', 'Golgi', 'Ranvier'}


def lower_first(text):
    """A title or name as it reads inside a sentence: words lowered except names and acronyms."""
    words = []
    for word in text.split(' '):
        bare = word.rstrip('.,:;')
        if bare in PROPER or bare.isupper() or any(c.isdigit() for c in bare):
            words.append(word)
        else:
            words.append('-'.join(p if p.isupper() or p in PROPER else p[:1].lower() + p[1:] for p in word.split('-')))
    return ' '.join(words)


def strip_stop(text):
    return text.rstrip('.')


def article_title(title):
    """The title as it reads inside a sentence."""
    return lower_first(title)


def subject(s):
    """A subtopic as the object of "Describe ...": short names read better with their field."""
    name = lower_first(s.name)
    if name.startswith('the '):
        return name
    if len(s.name.split()) <= 2:
        field = {1: 'physiology', 2: 'pharmacology', 3: 'principles', 4: 'physiology'}[s.topic.category]
        return 'the %s of %s' % (field, name)
    return 'the ' + name


def slug(text):
    return re.sub(r'[^a-z0-9]+', '-', text.lower()).strip('-')


# ---- Generation ---------------------------------------------------------------------------------

def generate():
    rng = random.Random(20260316)
    topics = read_material()
    papers = all_papers()
    current = [p for p in papers if p >= '2013A']
    subs = [s for t in topics for s in t.subtopics]

    titles = {}
    for s in subs:
        for flag, title, _ in s.items:
            assert title.lower() not in titles, 'duplicate title ' + title
            titles[title.lower()] = s

    out = {}

    # Syllabus
    new_topics = [t for t in topics if not t.starter]
    syllabus = '-- Generated by tools/qbank/generate_content.py from tools/qbank/content.txt.\n\n'
    syllabus += rows_sql('Topics', ['Topic_ID', 'TopicName', 'TopicShortName', 'TopicOrder', 'Category_fID'],
                         [(t.id, t.name, t.short, t.id, t.category) for t in new_topics])
    rows = []
    for t in topics:
        order = len([s for s in t.subtopics if s.starter])
        for s in t.subtopics:
            if not s.starter:
                order += 1
                rows.append((s.id, s.name, order, t.id))
    syllabus += '\n' + rows_sql('Subtopics', ['Subtopic_ID', 'SubtopicName', 'SubtopicOrder', 'Topic_fID'], rows)
    out['11-syllabus-gen.sql'] = syllabus

    # Learning objectives: one per item, one per subtopic and one on clinical relevance.
    lo_rows, lo_join = [], []
    lo_id, join_id = BASE['lo'], BASE['join_lo']
    lo_of_item, lo_of_sub = {}, {}
    minor = {}
    verbs = {'Definition': 'Define %s and explain its significance.',
             'Equation': 'Write and explain the equation for %s.',
             'Law': 'State %s and explain its application.',
             'Diagram': 'Draw and label a diagram of %s.',
             '': 'Describe %s.'}
    links = {1: 'https://harlow-physiology.example/', 2: 'https://brenner-pharm.example/',
             3: 'https://clinical-measurement.example/', 4: 'https://harlow-physiology.example/periop/'}
    for ti, t in enumerate(topics):
        fams = CODE_FAMILIES[t.category]
        for si, s in enumerate(t.subtopics):
            family = fams[si % len(fams)]
            major = t.id
            texts = []
            for flag, title, _ in s.items:
                texts.append(('item', title, verbs.get(flag, verbs['']) % article_title(title)))
            texts.append(('sub', None, 'Describe %s.' % subject(s)))
            if s.true:
                texts.append(('sub2', None, 'Explain the clinical relevance of %s, including:\n%s' % (
                    lower_first(s.name), '\n'.join('• ' + strip_stop(lower_first(st)) for st, _ in s.true[:3]))))
            for kind, title, text in texts:
                minor[(family, major)] = minor.get((family, major), 100 if t.starter else 0) + 1
                code = '%s %d.%d' % (family, major, minor[(family, major)])
                link1 = links[t.category] + 'topic%d#%s' % (t.id, slug(title or s.name)) if (lo_id % 3) != 0 else ''
                link2 = 'https://review-notes.example/%s' % slug(s.name) if lo_id % 4 == 1 else ''
                link3 = (links[3] + slug(title or s.name) + ';' + links[3] + 'index') if lo_id % 11 == 5 else ''
                lo_rows.append((lo_id, code, text, link1, link2, link3))
                lo_join.append((join_id, lo_id, s.id))
                join_id += 1
                if kind == 'item':
                    lo_of_item[title] = (lo_id, code, text)
                else:
                    lo_of_sub.setdefault(s.id, []).append((lo_id, code, text))
                lo_id += 1
    # Some objectives also serve a subtopic of another topic in the same category.
    for s_index in range(0, len(subs), 9):
        s = subs[s_index]
        other = subs[(s_index + 5) % len(subs)]
        if other.topic.id != s.topic.id and s.id in lo_of_sub:
            lo_join.append((join_id, lo_of_sub[s.id][0][0], other.id))
            join_id += 1
    out['21-learning-objectives-gen.sql'] = (
        '-- Generated by tools/qbank/generate_content.py from tools/qbank/content.txt.\n\n' +
        rows_sql('LearningObjectives', ['LO_ID', 'Code', 'LearningObjective', 'LinkResource1', 'LinkResource2',
                                        'LinkResource3'], lo_rows) + '\n' +
        rows_sql('tblJoinSubtopicLO', ['Join_ID', 'LO_fID', 'Subtopic_fID'], lo_join))

    # SAQs
    saq_templates = {
        'Definition': ['Define %s. Explain its physiological importance.', 'Describe %s and its clinical relevance.',
                       'Explain the term %s.', 'Outline %s and the factors that affect it.'],
        'Equation': ['Explain %s, giving the relevant equation.', 'Describe %s with reference to its equation.'],
        'Law': ['State %s and explain its application to anaesthesia.', 'Explain %s with clinical examples.'],
        'Diagram': ['Draw and explain %s.', 'Describe %s with the aid of a labelled diagram.'],
        '': ['Describe %s.', 'Outline %s.', 'Explain %s.'],
    }
    sub_templates = ['Describe %s.', 'Outline %s.', 'Summarise %s, giving typical values where they apply.',
                     'Explain %s, with clinical examples.']
    numbers = {p: set() for p in papers}
    for code in STARTER_SAQ_NUMBERS:
        numbers[code[:5]].add(int(code[5:]))

    def question_number(paper):
        n = 1
        while n in numbers[paper]:
            n += 1
        if n > 99:
            return None
        numbers[paper].add(n)
        return '%s%02d' % (paper, n)

    saq_rows, saq_join, us_rows, uslink_rows = [], [], [], []
    saq_id, join_id, us_id, uslink_id = BASE['saq'], BASE['join_saq'], BASE['us'], BASE['uslink']
    nicknames = ['quietbeaker', 'nightshiftnavi', 'lateralthinker', 'cuffpressure', 'sodalime', 'bluebottle',
                 'tidalwave', 'fickfan']
    comment_openers = ['Candidates who structured their answer scored well.',
                       'Many answers lacked depth; a clear definition was expected first.',
                       'A labelled diagram earned marks that prose alone did not.',
                       'Several candidates wrote everything they knew about the topic rather than answering the question.',
                       'The better answers linked the physiology to clinical practice.',
                       'Few candidates gave units; marks were lost for this.']
    image_for = {}
    for t in topics:
        for si, s in enumerate(t.subtopics):
            entries = []
            for flag, title, text in s.items:
                templates = saq_templates.get(flag, saq_templates[''])
                entries.append((title, text, templates[(len(saq_rows) + si) % len(templates)] % article_title(title)))
            entries.append((None, None, sub_templates[(s.id + si) % len(sub_templates)] % subject(s)))
            for index, (title, text, question) in enumerate(entries):
                paper = None
                for _ in range(20):
                    paper = rng.choice(papers if rng.random() < 0.3 else current)
                    pq = question_number(paper)
                    if pq:
                        break
                old = paper < '2013A'
                if old or paper in ('2024B',) or rng.random() < 0.08:
                    rate = -1
                else:
                    rate = round(rng.uniform(0.12, 0.88), 2)
                comment = ''
                style = rng.random()
                if rate != -1 and style < 0.45:
                    lo = lo_of_item.get(title) if title else lo_of_sub.get(s.id, [None])[0]
                    lines = []
                    if lo and rng.random() < 0.7:
                        lines += ['Learning outcome(s)', '• %s %s' % (lo[1], strip_stop(lo[2].split('\n')[0]))]
                    lines.append(rng.choice(['Answer domains', 'Answer domains', 'Expected domains']))
                    if text:
                        lines.append('• Definition: ' + strip_stop(text.split('. ')[0]))
                    lines += ['• ' + strip_stop(st) for st, _ in s.true[:3]]
                    if rng.random() < 0.5:
                        lines += [rng.choice(['Additional credit', 'Additional credit and features of better answers']), '• ' + rng.choice(
                            ['A labelled diagram', 'Clinical examples', 'Typical values with units',
                             'A comparison table', 'Mention of the effects of anaesthesia'])]
                    if s.false and rng.random() < 0.7:
                        lines += [rng.choice(['Problems or errors', 'Problems and recurring errors'])] + ['• Stating that ' + strip_stop(lower_first(f)) for f in s.false[:2]]
                    comment = '\n'.join(lines)
                elif rate != -1 and style < 0.8:
                    comment = rng.choice(comment_openers)
                    if s.true and rng.random() < 0.5:
                        comment += ' The key point was that ' + strip_stop(lower_first(s.true[0][0])) + '.'
                qimage = report_image = ''
                if t.id not in image_for and index == 0 and rng.random() < 0.6:
                    image_for[t.id] = True
                    if rng.random() < 0.5:
                        qimage = img(SHAPES[t.id % len(SHAPES)], 200 + 20 * (t.id % 4))
                    else:
                        report_image = img(SHAPES[(t.id + 3) % len(SHAPES)], 240)
                group = slug(title or s.name)
                link_slot = saq_id % 4
                model_links = ['', '', '', '']
                if rng.random() < 0.55:
                    model_links[0] = 'https://primarynotes.example/saq/' + slug(s.name)
                if rng.random() < 0.25:
                    model_links[1] = 'https://marrowanswers.example/view?paper=%s&q=%s' % (pq[:5], pq[5:])
                if rng.random() < 0.12:
                    model_links[2 + link_slot % 2] = 'https://vivavault.example/written/' + pq
                supplement = '%s Supplement.pdf' % pq if rng.random() < 0.03 else ''
                archived = 1 if rng.random() < 0.03 else None
                saq_rows.append((saq_id, pq, question, rate, comment, qimage, report_image, *model_links, supplement,
                                 archived))
                saq_join.append((join_id, saq_id, s.id))
                join_id += 1
                if rng.random() < 0.06:
                    other = rng.choice(subs)
                    if other.id != s.id:
                        saq_join.append((join_id, saq_id, other.id))
                        join_id += 1
                if rng.random() < 0.1:
                    us_rows.append((us_id, saq_id, rng.choice(nicknames), '20%02d-%02d-%02d' % (
                        rng.randint(19, 25), rng.randint(1, 12), rng.randint(1, 28)), slug(s.name) + '.pdf',
                        'topic%d' % t.id))
                    us_id += 1
                if rng.random() < 0.05:
                    uslink_rows.append((uslink_id, saq_id, 'Worked answer: ' + (title or s.name),
                                        'https://studyshare.example/' + group))
                    uslink_id += 1
                saq_id += 1
    out['31-saq-gen.sql'] = (
        '-- Generated by tools/qbank/generate_content.py from tools/qbank/content.txt.\n\n' +
        rows_sql('ShortAnswerQuestions', ['SAQ_ID', 'PaperQuestionNo', 'Question', 'PassRate', 'Comment',
                                          'QuestionImage', 'ImageBase64', 'LinkModelAnswer1', 'LinkModelAnswer2',
                                          'LinkModelAnswer3', 'LinkModelAnswer4', 'QuestionSupplement', 'Archived'],
                 saq_rows, chunk=100) + '\n' +
        rows_sql('tblJoinSubtopicSAQ', ['Join_ID', 'SAQ_fID', 'Subtopic_fID'], saq_join) + '\n' +
        (rows_sql('USModelAnswers', ['US_ID', 'SAQ_fID', 'AuthorNickname', 'DateSubmitted', 'PDFName', 'TopicFolder'],
                  us_rows) + '\n' if us_rows else '') +
        (rows_sql('USModelAnswerLinks', ['USLink_ID', 'SAQ_fID', 'Title', 'URL'], uslink_rows) if uslink_rows else ''))

    # MCQs
    mcq_rows = []
    mcq_id = BASE['mcq']
    letters = 'ABCDE'
    mcq_image_done = set()

    def add_mcq(s, question, correct, wrong, reason):
        nonlocal mcq_id
        options = [correct] + wrong[:4]
        filler = len(options) < 5
        while len(options) < 5:
            options.append('?')
        body = options[:]
        head = [o for o in body if o != '?']
        rng.shuffle(head)
        # An option "... of the above" stays last, as printed papers keep it.
        head.sort(key=lambda o: 'of the above' in o)
        body = head + ['?'] * (5 - len(head))
        answer = letters[body.index(correct)]
        paper = rng.choice(papers) if rng.random() < 0.85 else (None if rng.random() < 0.5 else '')
        if rng.random() < 0.03:
            answer, reason = '', ''
        elif rng.random() < 0.05:
            reason = ''
        image = ''
        if s.topic.id not in mcq_image_done and rng.random() < 0.3:
            mcq_image_done.add(s.topic.id)
            image = img(SHAPES[(s.topic.id + 1) % len(SHAPES)], 220)
            question = question.rstrip(':') + ' (see the figure):'
        archived = 1 if rng.random() < 0.02 else None
        mcq_rows.append((mcq_id, paper, question, *body, answer, reason, image, s.id, archived))
        mcq_id += 1
        return filler

    for t in topics:
        pool_false = [(f, s) for s in t.subtopics for f in s.false]
        pool_true = [(st, s) for s in t.subtopics for st in s.true]
        definitions = [(title, text, s) for s in t.subtopics for _, title, text in s.items]
        for s in t.subtopics:
            own_false = list(s.false)
            others = [f for f, o in pool_false if o is not s]
            rng.shuffle(others)
            for st, reason in s.true:
                wrong = own_false + [f for f in others if f not in own_false]
                wrong = wrong[:4]
                if len(wrong) < 4 and rng.random() < 0.5:
                    wrong.append('None of the above')
                stem = rng.choice(['Regarding %s:', 'Concerning %s:', 'Which statement about %s is correct?'
                                   ]) % lower_first(s.name)
                add_mcq(s, stem, st, wrong, ('%s: %s' % (st, lower_first(reason))) if reason else st + '.')
            other_true = [st for st, o in pool_true if o is not s]
            rng.shuffle(other_true)
            for f in s.false:
                right = [st for st, _ in s.true] + [st[0] for st in other_true]
                right = right[:4]
                stem = 'Each of the following is true of %s EXCEPT:' % lower_first(t.name)
                add_mcq(s, stem, f, right, 'The exception is the claim that ' + strip_stop(lower_first(f)) + '; the other statements are true.')
            for _, title, text in s.items:
                others_def = [d for d in definitions if d[0] != title]
                rng.shuffle(others_def)
                wrong = [strip_stop(d[1].split('. ')[0]) for d in others_def[:4]]
                correct = strip_stop(text.split('. ')[0])
                add_mcq(s, 'The best description of %s is:' % article_title(title), correct, wrong,
                        '%s: %s' % (title, text))
    out['41-mcq-gen.sql'] = (
        '-- Generated by tools/qbank/generate_content.py from tools/qbank/content.txt.\n\n' +
        rows_sql('MultipleChoiceQuestions', ['MCQ_ID', 'Paper_fID', 'Question', 'A_Option', 'B_Option', 'C_Option',
                                             'D_Option', 'E_Option', 'Answer', 'Reason', 'ImageBase64',
                                             'Subtopic_fID', 'Archived'], mcq_rows, chunk=150))

    # Vivas and keywords
    viva_rows, keyword_rows = [], []
    viva_id, keyword_id = BASE['viva'], BASE['keyword']
    openers = ['Tell me about %s.', 'What do you understand by %s?', 'How would you explain %s to a medical student?',
               'Why does %s matter to an anaesthetist?', '']
    for t in topics:
        for si, s in enumerate(t.subtopics):
            picks = s.items[:1] if si else s.items[:2]
            for flag, title, text in picks:
                opening = openers[(viva_id + si) % len(openers)]
                opening = opening % article_title(title) if opening else ''
                comment = ''
                if s.true:
                    comment = 'Candidates were expected to explain that ' + strip_stop(lower_first(s.true[0][0])) + '.'
                picture = img(SHAPES[viva_id % len(SHAPES)], 260) if viva_id % 17 == 3 else ''
                if picture:
                    opening = 'What does this figure show?'
                paper = rng.choice(current) if rng.random() < 0.8 else (rng.choice(papers) if rng.random() < 0.6 else None)
                viva_rows.append((viva_id, paper, '%s: %s' % (t.short, lower_first(title)), opening, comment, picture,
                                  s.id))
                viva_id += 1
            if s.items:
                word = re.sub(r'[^A-Za-z0-9 -]', '', s.items[0][1]).lower().split()
                word = max(word, key=len)
                keyword_rows.append((keyword_id, re.escape(word).replace('\\-', '-'), 'mcq', s.id))
                keyword_id += 1
                keyword_rows.append((keyword_id, re.escape(word).replace('\\-', '-'), 'viva', s.id))
                keyword_id += 1
    out['51-vivas-gen.sql'] = (
        '-- Generated by tools/qbank/generate_content.py from tools/qbank/content.txt.\n\n' +
        rows_sql('Vivas', ['Viva_ID', 'Paper_fID', 'DUZORVivaTopic', 'OpeningQuestion', 'Comment', 'RARAImageBase64',
                           'Subtopic_fID'], viva_rows) + '\n' +
        rows_sql('SubtopicKeywords', ['Keyword_ID', 'Regex', 'Type', 'Subtopic_fID'], keyword_rows))

    # Study notes: one group per subtopic, a concept per item and a key-points concept.
    group_rows, concept_rows, join_rows, clue_rows = [], [], [], []
    group_id, concept_id, join_id, clue_id = BASE['group'], BASE['concept'], BASE['join_concept'], BASE['clue']
    sort_base = {2: 10, 20: 10}
    clue_types = ['data', 'buzzword', 'significance']
    # Each topic's first named concept, and the key-points row of its first subtopic, which
    # links into the next topic's note.
    first_named, first_key_points = {}, {}
    for t in topics:
        named = [title for s in t.subtopics for flag, title, _ in s.items if flag in ('Definition', 'Equation', 'Law')]
        for gi, s in enumerate(t.subtopics):
            group_rows.append((group_id, s.name, t.id, sort_base.get(t.id, 0) + gi + 1))
            sort = 0
            for ii, (flag, title, text) in enumerate(s.items):
                sort += 1
                see = [n for n in named if n != title]
                related = rng.sample(see, min(2, len(see))) if see else []
                content1 = '<p>' + text + '</p>'
                content2 = ''
                if related:
                    content2 = '<p>Related ideas: ' + ' and '.join(related) + '.</p>'
                content3 = ''
                if s.true and ii == 0:
                    content3 = '<ul>' + ''.join('<li>%s</li>' % st for st, _ in s.true) + '</ul>'
                diagram_name = diagram = ''
                if flag == 'Diagram' or (ii == 0 and gi == 0):
                    diagram_name = '%s.png' % title
                    diagram = sketch(SHAPES[(concept_id + gi) % len(SHAPES)])
                question = {'Definition': 'Define %s.', 'Equation': 'Write the equation for %s.',
                            'Law': 'State %s.', 'Diagram': 'Draw and label the %s.'}.get(flag, 'Describe %s.') % article_title(title)
                concept_rows.append((concept_id, title, group_id, sort, flag, question, content1, content2, content3,
                                     diagram_name, '', '', diagram, '', ''))
                if flag in ('Definition', 'Equation', 'Law') and t.id not in first_named:
                    first_named[t.id] = (concept_id, title)
                if title in lo_of_item:
                    join_rows.append((join_id, lo_of_item[title][0], concept_id))
                    join_id += 1
                masked = re.sub(re.escape(title), '…', text, flags=re.I)
                # A clue must not hand over the answer: hide every longer word of the title too.
                for word in re.findall(r'[A-Za-z]{4,}', title):
                    masked = re.sub(r'\b%s\w*' % re.escape(word), '…', masked, flags=re.I)
                kind = 'diagram' if diagram and concept_id % 2 == 0 else clue_types[clue_id % 3]
                if kind == 'diagram':
                    prompt = diagram
                elif kind == 'data':
                    prompt = masked
                elif kind == 'buzzword':
                    prompt = ' / '.join(w for w in re.findall(r'[A-Za-z-]{7,}', masked)[:4]) or masked
                else:
                    prompt = 'Name it, then say why it matters in %s: %s' % (lower_first(s.name), masked.split('. ')[0].rstrip('.') + '.')
                clue_rows.append((clue_id, kind, prompt, '%s: %s' % (title, strip_stop(text.split('. ')[0])), concept_id))
                clue_id += 1
                concept_id += 1
            if s.true or s.false:
                sort += 1
                body = '<ul>' + ''.join('<li>%s %s</li>' % (st, ('<i>' + r + '</i>') if r else '') for st, r in s.true) + '</ul>'
                pitfalls = ''.join('<li>Not so: %s</li>' % f for f in s.false)
                mention = [title for flag, title, _ in s.items if flag in ('Definition', 'Equation', 'Law')]
                content2 = '<p>Common errors:</p><ul>%s</ul>' % pitfalls if pitfalls else ''
                content3 = '<p>See %s.</p>' % ' and '.join(mention) if mention else ''
                if gi == 0:
                    first_key_points[t.id] = len(concept_rows)
                concept_rows.append((concept_id, 'Key Points: ' + s.name, group_id, sort, '',
                                     'List the key points of %s.' % subject(s), body, content2, content3,
                                     '', '', '', '', '', ''))
                for lo in lo_of_sub.get(s.id, []):
                    join_rows.append((join_id, lo[0], concept_id))
                    join_id += 1
                concept_id += 1
            group_id += 1
    for i, t in enumerate(topics):
        following = topics[(i + 1) % len(topics)]
        if t.id in first_key_points and following.id in first_named and following.id != t.id:
            row = list(concept_rows[first_key_points[t.id]])
            target, title = first_named[following.id]
            row[8] += "<p>Compare <a class='gotosection' data-conceptid='%d'>%s</a> in %s.</p>" % (
                target, title, following.name)
            concept_rows[first_key_points[t.id]] = tuple(row)
    out['61-studynotes-gen.sql'] = (
        '-- Generated by tools/qbank/generate_content.py from tools/qbank/content.txt.\n\n' +
        rows_sql('ConceptGroups', ['ConceptGroup_ID', 'ConceptGroupTitle', 'Topic_fID', 'SortIndex'], group_rows) +
        '\n' + rows_sql('Concepts', ['Concept_ID', 'ConceptTitle', 'ConceptGroup_fID', 'SortIndex', 'TypeFlag',
                                     'ConceptQuestion', 'ConceptContent1', 'ConceptContent2', 'ConceptContent3',
                                     'Diagram1Name', 'Diagram2Name', 'Diagram3Name', 'Diagram1Base64',
                                     'Diagram2Base64', 'Diagram3Base64'], concept_rows, chunk=100) +
        '\n' + rows_sql('tblJoinLOConcept', ['Join_ID', 'LO_fID', 'Concept_fID'], join_rows) +
        '\n' + rows_sql('CrypticClues', ['Clue_ID', 'Type', 'Prompt', 'Answer', 'Concept_fID'], clue_rows))

    out['71-papers-gen.sql'] = papers_sql(rng)

    # Study-plan template: every topic plus revision; hours sum to 1000, days to 350.
    weights = [(t.name, t.category, 10 + 6 * len(t.subtopics)) for t in sorted(topics, key=lambda t: (t.category, t.id))]
    weights.append(('Revision and Practice Papers', 4, 150))
    total = sum(w for _, _, w in weights)
    hours = [max(1, round(1000 * w / total)) for _, _, w in weights]
    hours[-1] += 1000 - sum(hours)
    days = [max(1, round(350 * h / 1000)) for h in hours]
    days[-1] += 350 - sum(days)
    event_rows = [(i + 1, name, cat, days[i], hours[i], i, 0, None) for i, (name, cat, _) in enumerate(weights)]
    quotes = [line.strip() for line in open(os.path.join(HERE, 'quotes.txt'), encoding='utf-8') if line.strip()]
    # With the starter rows (31 questions) the practice paper comes to 150 questions.
    blueprint = [(BASE['blueprint'] + i, 4 + (1 if i < 3 else 0), str(t.id), '') for i, t in enumerate(new_topics)]
    out['81-other-gen.sql'] = (
        '-- Generated by tools/qbank/generate_content.py: the study-plan template over every topic,\n'
        '-- more quotes and the practice-paper blueprint of the added topics. Study-plan durations share\n'
        '-- the 350 days of study in proportion to HoursRequired (which sums to 1000, as Globals says);\n'
        '-- Category 1 to 4 colours the topic name.\n\n' +
        rows_sql('Event1', ['Event1_ID', 'StudyTopic', 'Category', 'Duration', 'HoursRequired', 'SortIndex',
                            'Offset', 'StartDate_ID'], event_rows) + '\n' +
        rows_sql('InspirationalQuotes', ['Quote_ID', 'Quote'],
                 [(BASE['quote'] + i, text) for i, text in enumerate(quotes)]) + '\n' +
        rows_sql('MCQCountPerPaper', ['MCQCountPerPaper_ID', 'MCQCount', 'Topic_fID', 'Subtopic_fID'], blueprint))

    for name, text in out.items():
        with open(os.path.join(DATA, name), 'w', encoding='utf-8') as f:
            f.write(text)
    print('topics %d, subtopics %d, LOs %d, SAQs %d, MCQs %d, vivas %d, concepts %d, clues %d' % (
        len(topics), len(subs), len(lo_rows), len(saq_rows), len(mcq_rows), len(viva_rows), len(concept_rows),
        len(clue_rows)))


if __name__ == '__main__':
    generate()
