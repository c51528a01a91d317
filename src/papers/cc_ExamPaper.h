#pragma once
// Page container; its own work comes later. For now it shows its title.

#include <QString>
#include <QWidget>

class cc_ExamPaper : public QWidget {
    Q_OBJECT
public:
    explicit cc_ExamPaper(QWidget* parent = nullptr);
    // Opens the section ("saq", "mcq" or "viva") of the paper; an empty paper lets the page
    // choose; `initialise` fills the paper list first.
    void PopulatePaper(const QString& section, const QString& paper, bool initialise);
};
