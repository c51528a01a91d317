#pragma once
// The About window's first page: the program's study method and a word from its author.

#include <QWidget>

class QLabel;

class cc_About : public QWidget {
    Q_OBJECT
public:
    explicit cc_About(QWidget* parent = nullptr);

    QLabel* IntroLabel() const { return mIntro; }
    QLabel* IntroLabel1() const { return mIntro1; }

    // The study-method text and the author text, built from the edition's settings.
    static QString StudyMethodText(const QString& programName);
    static QString AuthorText(const QString& programName, const QString& supportEmail);

private:
    QLabel* mIntro = nullptr;
    QLabel* mIntro1 = nullptr;
};
