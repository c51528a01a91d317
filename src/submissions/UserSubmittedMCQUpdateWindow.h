#pragma once
// The window in which the user sends a correction of an MCQ. So far it shows the question;
// the sending arrives with user submissions.

#include <QDialog>

class UserSubmittedMCQUpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserSubmittedMCQUpdateWindow(qint64 mcqId, QWidget* parent = nullptr);
    qint64 MCQID() const { return mMCQID; }

private:
    qint64 mMCQID;
};
