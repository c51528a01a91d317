#pragma once
// The window in which the user sends a model answer for an SAQ. So far it shows the question;
// the sending arrives with user submissions.

#include <QDialog>

class UserSubmittedSAQUpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserSubmittedSAQUpdateWindow(qint64 saqId, QWidget* parent = nullptr);
    qint64 SAQID() const { return mSAQID; }

private:
    qint64 mSAQID;
};
