#pragma once
// The study-note page. So far: moving to one concept, in whichever topic it lies.

#include <QWidget>

class cc_StudyNotes : public QWidget {
    Q_OBJECT
public:
    explicit cc_StudyNotes(QWidget* parent = nullptr) : QWidget(parent) {}

    // Selects the concept's category and topic and shows the study note at that concept;
    // nothing for an unknown concept.
    void GoToSection(qint64 conceptId);
};
