#pragma once
// The pages the page bridge acts on while they are shown, as it sees them: the pages stand
// above the bridge and implement these.

#include <QtGlobal>

class AutoFocusHTMLViewer;
class QLabel;

// The test page: its own viewer's messages end its test, and a concept test's ticks show
// its score.
class TestPageInterface {
public:
    virtual ~TestPageInterface() = default;
    virtual AutoFocusHTMLViewer* TestHTMLViewer() const = 0;
    virtual QLabel* TestScoreLabel() const = 0;
    virtual void TestEndMCQ(qint64 correct, qint64 answered, qint64 total) = 0;
    virtual void TestEndConcept(qint64 correct, qint64 total) = 0;
};

// The study notes: a section link of the note goes to its concept.
class StudyNotesInterface {
public:
    virtual ~StudyNotesInterface() = default;
    virtual void GoToSection(qint64 conceptId) = 0;
};
