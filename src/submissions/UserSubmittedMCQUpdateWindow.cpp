#include "submissions/UserSubmittedMCQUpdateWindow.h"

#include "submissions/UserSubmittedWindowParts.h"

UserSubmittedMCQUpdateWindow::UserSubmittedMCQUpdateWindow(qint64 mcqId, QWidget* parent) : QDialog(parent), mMCQID(mcqId)
{
    setObjectName(QStringLiteral("UserSubmittedMCQUpdateWindow"));
    const QString question = UserSubmittedWindowParts::QuestionText(
        QStringLiteral("SELECT Question FROM MultipleChoiceQuestions WHERE MCQ_ID = ?"), mcqId);
    UserSubmittedWindowParts::BuildWindow(*this, QStringLiteral("Submit an MCQ Correction"), question);
}
