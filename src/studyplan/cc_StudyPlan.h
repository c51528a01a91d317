#pragma once
// Page container; its own work comes later. For now it shows its title.

#include <QString>
#include <QWidget>

class cc_StudyPlan : public QWidget {
    Q_OBJECT
public:
    explicit cc_StudyPlan(QWidget* parent = nullptr);
    // Fills the page from the stored study plan.
    void PopulateStudyPlan();
};
