#pragma once
// The windows in which the user sends a correction of an MCQ or a model answer for an SAQ.
// So far they show the question; the sending arrives with user submissions.

#include <QDialog>

class QLabel;

class UserSubmittedMCQUpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserSubmittedMCQUpdateWindow(qint64 mcqId, QWidget* parent = nullptr);
    qint64 MCQID() const { return mMCQID; }

private:
    qint64 mMCQID;
};

class UserSubmittedSAQUpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserSubmittedSAQUpdateWindow(qint64 saqId, QWidget* parent = nullptr);
    qint64 SAQID() const { return mSAQID; }

private:
    qint64 mSAQID;
};
