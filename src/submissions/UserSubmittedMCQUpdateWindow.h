#pragma once
// The window in which the user proposes another answer or reason for one MCQ and sends it to
// the maker's server, which shows its verdict. Nothing is written locally: what the server
// accepts arrives with the content update that Done asks for.

#include "submissions/UserSubmittedWindowParts.h"

#include <QDate>

class HttpClient;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
struct HttpResult;

class UserSubmittedMCQUpdateWindow : public UserSubmittedWindow {
    Q_OBJECT
public:
    explicit UserSubmittedMCQUpdateWindow(qint64 mcqId, QWidget* parent = nullptr);
    qint64 MCQID() const { return MCQ_ID; }

    // Switches the five answer options and the reason area.
    void EnableControls(bool enabled);
    // Shows "Contacting server..." and the busy wheel, or empties and hides them.
    void ToggleStatusBars(bool visible);
    // Checks the choice, then posts the correction with its change summary.
    void SubmitMCQEdit();

    // The question as stored; Answer and Reason stay the stored ones for the window's life.
    qint64 MCQ_ID = 0;
    QString Question, A_Option, B_Option, C_Option, D_Option, E_Option, Answer, Reason;

    QLabel* AnswerLabel() const { return mAnswerLabel; }
    QPlainTextEdit* ReasonTextArea() const { return mReasonTextArea; }
    QRadioButton* Option(int index) const;
    QLineEdit* NicknameTextField() const { return mNicknameTextField; }
    QPushButton* SubmitPushButton() const { return mSubmitPushButton; }
    QPushButton* DonePushButton() const { return mDonePushButton; }
    QLabel* MCQSubmitStatusLabel() const { return mStatusLabel; }
    QWidget* MCQSubmitProgressWheel() const { return mProgressWheel; }

    // The reason as sent: the one-line change summary, a line break, then the reason.
    static QString ReasonWithSummary(const QString& storedAnswer, const QString& newAnswer, bool reasonChanged,
                                     const QString& nickname, const QDate& today, const QString& reason);

private:
    void MCQEditConnection_Finished(const HttpResult& result);

    QLabel* mAnswerLabel = nullptr;
    QButtonGroup* mOptions = nullptr;
    QPlainTextEdit* mReasonTextArea = nullptr;
    QLineEdit* mNicknameTextField = nullptr;
    QPushButton* mSubmitPushButton = nullptr;
    QPushButton* mDonePushButton = nullptr;
    QLabel* mStatusLabel = nullptr;
    QWidget* mProgressWheel = nullptr;
    HttpClient* MCQEditConnection = nullptr;
};
