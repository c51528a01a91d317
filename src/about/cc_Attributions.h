#pragma once
// The About window's credits page: the college's credit, the model-answer and learning-
// objective sources as links, the MCQ sources, and the works listed in the shipped
// attributions database.

#include <QList>
#include <QWidget>

class HyperLinkLabel;
class QLabel;
class SourceList;

class cc_Attributions : public QWidget {
    Q_OBJECT
public:
    explicit cc_Attributions(QWidget* parent = nullptr);

    QLabel* LOSAQbodyLabel() const { return mCredit; }
    QLabel* ModelAnswerbodyLabel() const { return mModelAnswerSentence; }
    HyperLinkLabel* LinkHyperLinkLabel(int index) const { return mModelAnswerLinks.value(index); }
    HyperLinkLabel* LOResourceHyperLinkLabel(int index) const { return mResourceLinks.value(index); }
    SourceList* AttributionsSourceList() const { return mList; }

    // The college credit for that curriculum text and year.
    static QString CollegeCredit(const QString& curriculum, int year);
    // Fills the list from the attributions database at that path. A missing or unreadable
    // file leaves the list with one row saying so.
    void LoadAttributions(const QString& databasePath);

private:
    QLabel* mCredit = nullptr;
    QLabel* mModelAnswerSentence = nullptr;
    QList<HyperLinkLabel*> mModelAnswerLinks;
    QList<HyperLinkLabel*> mResourceLinks;
    SourceList* mList = nullptr;
};
