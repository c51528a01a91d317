/*
 * Builds the MCQ correction form, fills it from the question's database row and posts the edited
 * answer and reason to the server. The constructor lays out the widgets and wires the connection
 * first, then reads the row; only a found row fills the fields and marks the window loaded. From
 * then on the answer label carries the current choice: choosing an option writes its letter there,
 * and SubmitMCQEdit reads it back and compares it with the stored Answer. A submission passes
 * through ReasonWithSummary and MCQEditConnection to MCQEditConnection_Finished, which clears the
 * status display and reports the result.
 */
#include "submissions/UserSubmittedMCQUpdateWindow.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_Global.h"
#include "calendar/Module_Calendar.h"
#include "platform/Dialogs.h"
#include "platform/HttpClient.h"
#include "platform/Sqlite.h"
#include "updates/BusyWheel.h"

#include <QButtonGroup>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace SubmissionParts = UserSubmittedWindowParts;

namespace {

// A letter's position here is the button id of its option, so id 2 is C. The constructor turns the
// stored letter into an id and a toggled id back into a letter through this string; its order must
// match the options array there.
const QString kMCQOptionLetters = QStringLiteral("ABCDE");

} // namespace

UserSubmittedMCQUpdateWindow::UserSubmittedMCQUpdateWindow(qint64 mcqId, QWidget* parent)
    : UserSubmittedWindow(QStringLiteral("UserSubmittedMCQUpdateWindow"), QStringLiteral("Submit an MCQ Correction"), parent)
{
    SubmissionParts::Label(this, QStringLiteral("MCQTitleLabel"), QStringLiteral("Update MCQ"), QRect(20, 20, 263, 20), true);
    SubmissionParts::Label(this, QStringLiteral("MCQLabel"), QStringLiteral("Edit the answer and/or reason for an MCQ"), QRect(20, 44, 710, 20));
    QLabel* questionLabel = SubmissionParts::Label(this, QStringLiteral("QuestionLabel"), QString(), QRect(20, 71, 710, 40));
    questionLabel->setWordWrap(true);
    questionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // A button group is exclusive by default, so choosing one option clears the others. The ids 0
    // to 4 are given explicitly because Option() and the idToggled handler work by id.
    mOptions = new QButtonGroup(this);
    mOptions->setObjectName(QStringLiteral("rg_Options"));
    for (int index = 0; index < 5; ++index) {
        auto* option = new QRadioButton(this);
        option->setObjectName(QStringLiteral("rg_Options_%1").arg(index));
        // The fifth row starts at 111 + 4 * 22 = 199 and ends at 221, exactly where the Reason
        // heading begins; a taller row would run into it.
        option->setGeometry(20, 111 + index * 22, 710, 22);
        mOptions->addButton(option, index);
    }

    SubmissionParts::Label(this, QStringLiteral("ReasonLabel"), QStringLiteral("Reason"), QRect(20, 221, 83, 20));
    SubmissionParts::Label(this, QStringLiteral("AnswerTitleLabel"), QStringLiteral("Answer: "), QRect(614, 221, 60, 20));
    // More than a display: SubmitMCQEdit takes the new answer from this label's text, so whatever
    // is written here is what gets sent.
    mAnswerLabel = SubmissionParts::Label(this, QStringLiteral("AnswerLabel"), QStringLiteral("Answer: "), QRect(670, 221, 60, 20));
    mAnswerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    mReasonTextArea = new QPlainTextEdit(this);
    mReasonTextArea->setObjectName(QStringLiteral("ReasonTextArea"));
    mReasonTextArea->setGeometry(20, 245, 710, 176);
    mReasonTextArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mReasonTextArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mReasonTextArea->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab types a tab character into the reason instead of moving the focus on.
    mReasonTextArea->setTabChangesFocus(false);

    SubmissionParts::Label(this, QStringLiteral("NicknameLabel"), QStringLiteral("Nickname"), QRect(20, 434, 71, 20));
    mNicknameTextField = new SubmissionParts::NicknameField(this);
    mNicknameTextField->setGeometry(103, 433, 240, 22);
    SubmissionParts::Label(this, QStringLiteral("NicknameExplanationLabel"), QStringLiteral("Displayed to give credit for your work"),
          QRect(355, 435, 240, 20));
    mSubmitPushButton = SubmissionParts::Button(this, QStringLiteral("SubmitPushButton"), QStringLiteral("Submit"), QRect(640, 432, 90, 24));
    mProgressWheel = new BusyWheel(this);
    mProgressWheel->setObjectName(QStringLiteral("MCQSubmitProgressWheel"));
    mProgressWheel->setGeometry(20, 463, 16, 16);
    mProgressWheel->hide();
    mStatusLabel = SubmissionParts::Label(this, QStringLiteral("MCQSubmitStatusLabel"), QString(), QRect(48, 461, 324, 20));
    mStatusLabel->hide();
    mDonePushButton = SubmissionParts::Button(this, QStringLiteral("DonePushButton"), QStringLiteral("Done"), QRect(640, 460, 90, 24));

    // Each call links one pair, so the chain runs nickname, Done, Submit, reason, then options A
    // to E. All these widgets must exist by now.
    setTabOrder(mNicknameTextField, mDonePushButton);
    setTabOrder(mDonePushButton, mSubmitPushButton);
    setTabOrder(mSubmitPushButton, mReasonTextArea);
    setTabOrder(mReasonTextArea, Option(0));
    for (int index = 1; index < 5; ++index)
        setTabOrder(Option(index - 1), Option(index));

    MCQEditConnection = new HttpClient(this);
    MCQEditConnection->setObjectName(QStringLiteral("MCQEditConnection"));
    AddConnection(MCQEditConnection);
    connect(MCQEditConnection, &HttpClient::Finished, this,
            [this](const HttpResult& result) { RunGuardedCall([&] { MCQEditConnection_Finished(result); }); });
    connect(mSubmitPushButton, &QPushButton::clicked, this, Guarded([this] { SubmitMCQEdit(); }));
    connect(mDonePushButton, &QPushButton::clicked, this, Guarded([this] { FinishAndRefresh(); }));

    const auto row = SubmissionParts::QuestionRow(QStringLiteral("SELECT Question, A_Option, B_Option, C_Option, D_Option, E_Option, Answer, Reason "
                                                "FROM MultipleChoiceQuestions WHERE MCQ_ID = ?"),
                                 mcqId);
    // Without a row MCQ_ID stays 0, the fields stay empty and SetLoaded(true) is not reached.
    if (!row)
        return;
    MCQ_ID = mcqId;
    Question = row->Text(QStringLiteral("Question"));
    A_Option = row->Text(QStringLiteral("A_Option"));
    B_Option = row->Text(QStringLiteral("B_Option"));
    C_Option = row->Text(QStringLiteral("C_Option"));
    D_Option = row->Text(QStringLiteral("D_Option"));
    E_Option = row->Text(QStringLiteral("E_Option"));
    Answer = row->Text(QStringLiteral("Answer"));
    Reason = row->Text(QStringLiteral("Reason"));

    questionLabel->setText(Question);
    // Same order as kMCQOptionLetters, so one index serves the letter, the text and the button.
    const QString options[] = {A_Option, B_Option, C_Option, D_Option, E_Option};
    for (int index = 0; index < 5; ++index)
        Option(index)->setText(kMCQOptionLetters.at(index) + QStringLiteral(". ") + options[index]);
    mReasonTextArea->setPlainText(Reason);
    // Only a stored letter is chosen: with none chosen every letter, A included, can be picked.
    const qsizetype stored = Answer.size() == 1 ? kMCQOptionLetters.indexOf(Answer.toUpper()) : -1;
    // A stored "c" gives 2 and checks the third option; an empty answer or one of two letters
    // gives -1 and checks nothing.
    if (stored >= 0)
        Option(int(stored))->setChecked(true);
    // The stored text is shown as it is, even when it matches no option, so a correction of the
    // reason alone sends the answer back unchanged. The word "none" is also the mark by which
    // SubmitMCQEdit recognises that no answer has been chosen.
    mAnswerLabel->setText(Answer.isEmpty() ? QStringLiteral("none") : Answer);
    // Moving from B to D toggles two buttons, B off and D on; only the one switched on may write
    // its letter.
    connect(mOptions, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            mAnswerLabel->setText(kMCQOptionLetters.at(id));
    });
    SetLoaded(true);
}

// The index must be 0 to 4, since the group returns null for an unknown id and callers use the
// result unchecked. The cast holds because the constructor puts only radio buttons into the group.
QRadioButton* UserSubmittedMCQUpdateWindow::Option(int index) const
{
    return static_cast<QRadioButton*>(mOptions->button(index));
}

// The nickname field and both push buttons are left alone; a repeated press of Submit is stopped
// by the IsBusy check in SubmitMCQEdit instead.
void UserSubmittedMCQUpdateWindow::EnableControls(bool enabled)
{
    for (int index = 0; index < 5; ++index)
        Option(index)->setEnabled(enabled);
    mReasonTextArea->setEnabled(enabled);
}

void UserSubmittedMCQUpdateWindow::ToggleStatusBars(bool visible)
{
    mStatusLabel->setText(visible ? QStringLiteral("Contacting server...") : QString());
    mStatusLabel->setVisible(visible);
    mProgressWheel->setVisible(visible);
}

// With stored "B", new "D", a changed reason and the nickname "anonymous", the first line reads
// "Answer changed from B to D and reason modified by anonymous on" followed by the date. An empty
// stored answer is written as "null".
QString UserSubmittedMCQUpdateWindow::ReasonWithSummary(const QString& storedAnswer, const QString& newAnswer,
                                                        bool reasonChanged, const QString& nickname,
                                                        const QDate& today, const QString& reason)
{
    const bool answerChanged = newAnswer.compare(storedAnswer, Qt::CaseInsensitive) != 0;
    QString summary;
    if (answerChanged) {
        summary = QStringLiteral("Answer changed from ") + (storedAnswer.isEmpty() ? QStringLiteral("null") : storedAnswer) +
                  QStringLiteral(" to ") + newAnswer;
        if (reasonChanged)
            summary += QStringLiteral(" and reason modified");
    } else {
        // Reached whenever the answer is the same, whatever reasonChanged says. SubmitMCQEdit
        // calls only when at least one of the two differs, which keeps this sentence true.
        summary = QStringLiteral("Reason modified");
    }
    summary += QStringLiteral(" by ") + nickname + QStringLiteral(" on ") + Module_Calendar::CustomShortDate(today);
    return summary + QLatin1Char('\n') + reason;
}

void UserSubmittedMCQUpdateWindow::SubmitMCQEdit()
{
    // One correction at a time: a second press while the server has not answered sends nothing.
    if (MCQEditConnection->IsBusy())
        return;
    // A nickname of blanks alone counts as empty and is credited as "anonymous".
    QString nickname = mNicknameTextField->text().trimmed();
    if (nickname.isEmpty())
        nickname = QStringLiteral("anonymous");
    const AppClass& app = Module_Global::App_();
    const QString address = app.Get(AppClass::URL::MCQUpdateSubmit);

    const QString newAnswer = mAnswerLabel->text();
    if (newAnswer.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        SubmissionParts::Tell(QStringLiteral("You need to select an answer"));
        return;
    }
    const QString newReason = mReasonTextArea->toPlainText();
    // Both comparisons are against the values read when the window opened and ignore letter case,
    // so a stored "b" and a chosen "B" are the same answer.
    const bool answerChanged = newAnswer.compare(Answer, Qt::CaseInsensitive) != 0;
    const bool reasonChanged = newReason.compare(Reason, Qt::CaseInsensitive) != 0;
    if (!answerChanged && !reasonChanged) {
        SubmissionParts::Tell(QStringLiteral("Neither the answer nor reason has been modified"));
        return;
    }
    // The options and reason are locked only after every check has passed, so a refused submission
    // leaves them open for editing.
    EnableControls(false);
    const QString reason =
        ReasonWithSummary(Answer, newAnswer, reasonChanged, nickname, Module_Calendar::TodaysDate().date(), newReason);
    const QByteArray form = SubmissionParts::Form({{QStringLiteral("activeApp"), app.Name.toLower()},
                                  {QStringLiteral("passkey"), app.PHPPasskey},
                                  {QStringLiteral("mcqId"), QString::number(MCQ_ID)},
                                  {QStringLiteral("answer"), newAnswer},
                                  {QStringLiteral("reason"), reason}});
    MCQEditConnection->Send(SubmissionParts::Post(address, form, "application/x-www-form-urlencoded"));
    ToggleStatusBars(true);
}

// An outcome other than a reply or an error returns at once and leaves the status display
// untouched.
void UserSubmittedMCQUpdateWindow::MCQEditConnection_Finished(const HttpResult& result)
{
    if (result.outcome != HttpResult::Outcome::Reply && result.outcome != HttpResult::Outcome::Error)
        return;
    ToggleStatusBars(false);
    if (result.outcome == HttpResult::Outcome::Error) {
        SubmissionParts::TellFailedExchange(result);
        return;
    }
    // The body is read as a verdict only with status 200; any other status is reported by its
    // number.
    if (result.httpStatus != 200) {
        SubmissionParts::TellServerStatus(result.httpStatus, QStringLiteral("correction"));
        return;
    }
    SubmissionParts::TellVerdict(result.body, QStringLiteral("Thank you! Your update has been successfully submitted"));
}
