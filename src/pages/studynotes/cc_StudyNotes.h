#pragma once
// Page container of the study notes; the full page comes with the study notes. For now it
// shows its title and keeps the concept to go to.

#include <QString>
#include <QWidget>

class cc_StudyNotes : public QWidget {
    Q_OBJECT
public:
    explicit cc_StudyNotes(QWidget* parent = nullptr);

    // "C" and a Concept_ID, or empty: the concept to scroll to once the note is shown.
    QString NavigateToConcept;

    // Builds and loads the topic's study note.
    void OpenStudyNote(const QString& topicId, const QString& navigateToConcept);

    // Selects the concept's category and topic and shows the study note at that concept;
    // nothing for an unknown concept.
    void GoToSection(qint64 conceptId);
};
