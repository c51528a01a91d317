#include "submissions/UserSubmittedSAQUpdateWindow.h"

#include "submissions/UserSubmittedWindowParts.h"

UserSubmittedSAQUpdateWindow::UserSubmittedSAQUpdateWindow(qint64 saqId, QWidget* parent) : QDialog(parent), mSAQID(saqId)
{
    setObjectName(QStringLiteral("UserSubmittedSAQUpdateWindow"));
    const QString question = UserSubmittedWindowParts::QuestionText(
        QStringLiteral("SELECT Question FROM ShortAnswerQuestions WHERE SAQ_ID = ?"), saqId);
    UserSubmittedWindowParts::BuildWindow(*this, QStringLiteral("Submit a Model Answer"), question);
}
