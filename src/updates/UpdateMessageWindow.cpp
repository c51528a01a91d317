/*
 * Builds a fixed-size dialog from hand-placed widgets and uses it either to ask for a choice or to
 * show a text. Each button stores its word in ChosenAction and then closes the dialog; GetAction()
 * returns that word once the modal run ends. Escape goes through reject(), which presses the
 * Cancel button if it is not hidden. ShowText() moves the widgets for a larger window, and
 * GetAction() does not move them back.
 */
#include "updates/UpdateMessageWindow.h"

#include "app/Module_Global.h"
#include "platform/Dialogs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

UpdateMessageWindow::UpdateMessageWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("UpdateMessageWindow"));
    setWindowTitle(QStringLiteral("New Release Added"));
    setFixedSize(400, 300);
    mReleaseDateLabel = new QLabel(QStringLiteral("Release Date"), this);
    mReleaseDateLabel->setObjectName(QStringLiteral("ReleaseDateLabel"));
    // The date comes from the server: shown as it is, never read as rich text.
    mReleaseDateLabel->setTextFormat(Qt::PlainText);
    mReleaseDateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mReleaseDateLabel->setGeometry(150, 20, 230, 20);
    mNotes = new QPlainTextEdit(this);
    mNotes->setObjectName(QStringLiteral("ReleaseNotesTextArea"));
    mNotes->setReadOnly(true);
    mNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A line with no blanks (an address, or junk) wraps at the window's edge all the same.
    mNotes->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mNotes->setGeometry(20, 52, 360, 193);
    mActionButton = new QPushButton(QStringLiteral("OK"), this);
    mActionButton->setObjectName(QStringLiteral("ActionPushButton"));
    mActionButton->setDefault(true);
    mActionButton->setGeometry(296, 258, 84, 26);
    mCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    mCancelButton->setObjectName(QStringLiteral("CancelPushButton"));
    // Without auto-default, Cancel does not become the default button on taking focus, so Enter
    // still means the action button.
    mCancelButton->setAutoDefault(false);
    mCancelButton->setGeometry(204, 258, 84, 26);
    connect(mActionButton, &QPushButton::clicked, this, [this] {
        ChosenAction = QStringLiteral("action");
        accept();
    });
    connect(mCancelButton, &QPushButton::clicked, this, [this] {
        ChosenAction = QStringLiteral("cancel");
        // The base class is called by name because the override clicks this button, which would
        // lead straight back here.
        QDialog::reject();
    });
}

void UpdateMessageWindow::reject()
{
    // QDialog sends both Escape and a close request here. With Cancel hidden neither does
    // anything, so the dialog stays open until the action button is pressed.
    if (!mCancelButton->isHidden())
        mCancelButton->click();
}

QString UpdateMessageWindow::GetAction(const QString& title, const QString& releaseDate, const QString& releaseNotes,
                                       const QString& actionCaption, bool showCancel, const QString& cancelCaption)
{
    setWindowTitle(title);
    mReleaseDateLabel->setText(QStringLiteral("Release Date: ") + releaseDate);
    mNotes->setPlainText(Module_Global::ShortenedForDisplay(releaseNotes));
    mActionButton->setText(actionCaption);
    mCancelButton->setVisible(showCancel);
    mCancelButton->setText(cancelCaption);
    // Set before each showing, so an answer from an earlier call cannot be returned if the dialog
    // ends without a button.
    ChosenAction = QStringLiteral("cancel");
    Platform::TheDialogs().ExecModal(*this);
    return ChosenAction;
}

void UpdateMessageWindow::ShowText(const QString& title, const QString& heading, const QString& text)
{
    // Log lines are long (addresses): the window is wider than the notice's, and the heading
    // takes the date's place, left-aligned.
    setObjectName(QStringLiteral("TextWindow"));
    setFixedSize(600, 400);
    mReleaseDateLabel->setGeometry(20, 14, 560, 32);
    mReleaseDateLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mReleaseDateLabel->setWordWrap(true);
    mNotes->setGeometry(20, 52, 560, 293);
    // move() keeps the button's 84 by 26 size: its right edge is 496 + 84 = 580, level with the
    // text's 20 + 560.
    mActionButton->move(496, 358);
    setWindowTitle(title);
    mReleaseDateLabel->setText(heading);
    // The text goes in whole, unlike the notes in GetAction(), which pass through
    // ShortenedForDisplay() first.
    mNotes->setPlainText(text);
    mActionButton->setText(QStringLiteral("OK"));
    mCancelButton->hide();
    ChosenAction = QStringLiteral("cancel");
    Platform::TheDialogs().ExecModal(*this);
}
