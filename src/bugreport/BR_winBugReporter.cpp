/*
 * Runs the report window: a caller fills the public fields, calls askToSend, and control stays
 * there until the modal window closes. The button handlers only set two flags and close the
 * window. askToSend then reads the flags, gathers the parts, has ReportText build one text, and
 * passes it either to MailLink for the mail program or to SaveReport for a file. The static
 * helpers depend on their arguments, the build and the system alone, so they can be used without a
 * window.
 */
#include "bugreport/BR_winBugReporter.h"

#include "app/BuildInfo.h"
#include "app/Module_Global.h"
#include "bugreport/modAlerts.h"
#include "controls/EdgeLocks.h"
#include "platform/Dialogs.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QSysInfo>

namespace {

// ReportText joins its lines with this and MailLink splits on it, so both must use the same text
// for the cut to fall between report lines. In a link it costs three characters, "%0A".
const QString LineEnd = QStringLiteral("\n");

// The system's caution icon, drawn at its own size in the top-left corner.
class CautionIconCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
        // pixmap() may hand back an icon smaller than asked for, so drawing at 0, 0 leaves the
        // rest of the canvas empty instead of stretching the picture.
        painter.drawPixmap(0, 0, icon.pixmap(QSize(width(), height())));
    }
};

QLabel* NewLabel(QWidget* parent, const QString& text, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // The constructor forces a white window whatever the desktop theme is, so the text colour is
    // fixed too; a dark theme's light text would vanish on it.
    label->setStyleSheet(QStringLiteral("color: black;"));
    return label;
}

QPushButton* NewButton(QWidget* parent, const QString& caption, const char* name)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
    // take over the Enter key. Turning that off leaves the constructor's explicit default, the
    // e-mail button, as the only one.
    button->setAutoDefault(false);
    return button;
}

} // namespace

BR_winBugReporter::BR_winBugReporter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BR_winBugReporter"));
    setWindowTitle(QStringLiteral("Report This Error"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(64, 64);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // The rectangles below are measured in this 480 by 288 design and keep a margin of 20: the
    // message ends at 96 + 364 = 460, as do the description (20 + 440) and the e-mail button (320
    // + 140).
    const QSize design(480, 288);
    resize(design);
    auto* locks = new EdgeLocks(*this, design);
    auto* icon = new CautionIconCanvas(this);
    icon->setObjectName(QStringLiteral("iconCanvas"));
    icon->setFocusPolicy(Qt::NoFocus);
    locks->Lock(icon, QRect(20, 20, 64, 64), EdgeLocks::Top | EdgeLocks::Left);
    // The two marks between dollar signs stay in the label until askToSend swaps in the names,
    // because the caller sets those fields after construction.
    mMessage = NewLabel(this, QStringLiteral("$ProductName$ has encountered a serious error.  Please e-mail $CompanyName$ with details "
                                             "of how and where this problem occurred, so that it can be fixed in a future release."),
                        "stMessage");
    locks->Lock(mMessage, QRect(96, 20, 364, 64), EdgeLocks::Top | EdgeLocks::Left);
    mNote = NewLabel(this, QStringLiteral("What you were doing when the problem occurred?  Please be as detailed as possible:"),
                     "stNote");
    QFont small = mNote->font();
    // Scaled from the label's own font so that the note follows the user's settings: a 10-point
    // font gives 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    mNote->setFont(small);
    locks->Lock(mNote, QRect(20, 90, 303, 32), EdgeLocks::Top | EdgeLocks::Left);
    mDescription = new QPlainTextEdit(this);
    mDescription->setObjectName(QStringLiteral("userDescription"));
    mDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mDescription->setStyleSheet(QStringLiteral("QPlainTextEdit { color: black; background: white; font-size: 12pt; }"));
    locks->Lock(mDescription, QRect(20, 122, 440, 114), EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);
    mCancel = NewButton(this, QStringLiteral("Cancel"), "btnCancel");
    locks->Lock(mCancel, QRect(239, 248, 69, 20), EdgeLocks::Bottom | EdgeLocks::Right);
    mEmail = NewButton(this, QStringLiteral("E-mail Bug Report"), "btnEmail");
    mEmail->setDefault(true);
    locks->Lock(mEmail, QRect(320, 248, 140, 20), EdgeLocks::Bottom | EdgeLocks::Right);
    mSave = NewButton(this, QStringLiteral("Save Text File"), "btnSave");
    locks->Lock(mSave, QRect(20, 248, 112, 20), EdgeLocks::Bottom | EdgeLocks::Left);
    // Keyboard order follows the layout: the description, then the buttons.
    setTabOrder(mDescription, mSave);
    setTabOrder(mSave, mCancel);
    setTabOrder(mCancel, mEmail);

    connect(mCancel, &QPushButton::clicked, this, [this] { btnCancel_Pressed(); });
    connect(mEmail, &QPushButton::clicked, this, [this] { btnEmail_Pressed(); });
    connect(mSave, &QPushButton::clicked, this, [this] { btnSave_Pressed(); });
}

// Escape and the close button cancel: nothing is mailed or saved.
void BR_winBugReporter::reject()
{
    // askToSend looks at these flags, not at the dialog's result, once the modal loop has ended.
    // With both false it returns before any report is built.
    bokayToSend = false;
    bSaveToFile = false;
    QDialog::reject();
}

void BR_winBugReporter::btnCancel_Pressed() { reject(); }

// Answers true when the caller may go on. Text made of blanks alone counts as no description, so
// it brings up the question as well.
bool BR_winBugReporter::CheckDescription(const QString& goOnCaption)
{
    if (!mDescription->toPlainText().trimmed().isEmpty())
        return true;
    // "Cancel" (the default) goes back to the window; the other button goes on without words.
    const int answer = modAlerts::Alert(modAlerts::AlertTypes::Caution, QStringLiteral("No Description."),
                                        QStringLiteral("To help improve our products, please help us out by telling us what "
                                                       "you were doing leading up to the error."),
                                        QStringLiteral("Cancel"), goOnCaption, QString());
    // Alert answers 1 for its action button, which here carries the caption "Cancel"; the button
    // with goOnCaption sits in the cancel place and answers 2. Swapping the captions would
    // therefore turn this test round.
    return answer != 1;
}

void BR_winBugReporter::btnEmail_Pressed()
{
    // Leaving here keeps the window open with the user's text untouched, and the flags keep their
    // earlier values.
    if (!CheckDescription(QStringLiteral("Submit EMail")))
        return;
    // The two flags are set as a pair so that at most one is true; askToSend picks mail or file by
    // them.
    bokayToSend = true;
    bSaveToFile = false;
    accept();
}

void BR_winBugReporter::btnSave_Pressed()
{
    if (!CheckDescription(QStringLiteral("Save Error Report")))
        return;
    bokayToSend = false;
    bSaveToFile = true;
    accept();
}

void BR_winBugReporter::askToSend(const QString& type) { askToSend(type, QString(), QString()); }

// The third argument is the stack here but the message in the four-argument form. Passing an empty
// message leaves the "Other Messages" part out of the report.
void BR_winBugReporter::askToSend(const QString& type, const QString& location, const QString& stack)
{
    askToSend(type, location, QString(), stack);
}

void BR_winBugReporter::askToSend(const QString& type, const QString& location, const QString& message, const QString& stack)
{
    // The name fields are read at this point, so they must be set before the call.
    mMessage->setText(mMessage->text().replace(QLatin1String("$ProductName$"), sProductName)
                          .replace(QLatin1String("$CompanyName$"), sCompanyName));
    bokayToSend = false;
    bSaveToFile = false;
    // Blocks until the window is closed. The description is read from the hidden window
    // afterwards, so the window object must outlive this call.
    Platform::TheDialogs().ExecModal(*this);
    if (!bokayToSend && !bSaveToFile) {
        close();
        return;
    }
    ReportParts parts;
    parts.emailAddress = sEmailAddress;
    parts.type = type;
    parts.occurred = dtOccured;
    parts.location = location;
    parts.systemLine = GetSystemInformation();
    parts.description = mDescription->toPlainText();
    parts.stack = stack;
    parts.message = message;
    // Only the file form opens with a line naming the address; in a mail the link already carries
    // it.
    const QString report = ReportText(parts, bSaveToFile);
    if (bokayToSend) {
        bool shortened = false;
        // The link is opened first and the notice follows only if that call answers true and the
        // text was really cut.
        const QString link = MailLink(sEmailAddress, Subject(sProductName), report, &shortened);
        // Without a mail program the report is shown to copy instead.
        if (Module_Global::OpenAddressOrShowIt(link) && shortened)
            modAlerts::MessageBox(QStringLiteral("Report shortened"),
                                  QStringLiteral("The report was too long for an e-mail, so the message holds its beginning "
                                                 "only. To send all of it, report the error again and choose \"Save Text "
                                                 "File\", then attach that file to your e-mail."));
    } else {
        SaveReport(report);
    }
    close();
}

void BR_winBugReporter::SaveReport(const QString& report)
{
    const QString path = Platform::TheDialogs().SaveFile(QString(), SuggestedFileName(Clock::Now()),
                                                         {QStringLiteral("Log File (*.txt)")});
    // An empty path means no file was chosen, which ends the save without an error message.
    if (path.isEmpty())
        return;
    // Written whole or not at all: a failed write leaves no partial report behind.
    QSaveFile file(path);
    const QByteArray bytes = report.toUtf8();
    // The order matters: each step runs only if the one before succeeded, and commit() comes last
    // because it puts the finished file in place. The count compared is of UTF-8 bytes, not
    // characters, as "é" alone takes two.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        modAlerts::MessageBox(QStringLiteral("Error"), QStringLiteral("Error saving Error report"));
}

QString BR_winBugReporter::ReportText(const ReportParts& parts, bool saveForm)
{
    QStringList lines;
    if (saveForm)
        lines << QStringLiteral("Please email this file to ") + parts.emailAddress + QStringLiteral(".  Thanks!") << QString();
    // Each empty entry becomes a blank line once joined, and the last one makes the text end with
    // a line end. The stack is an entry of its own, so it starts on the line below its heading.
    lines << parts.type
          << QStringLiteral("DateTime: ") + parts.occurred.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
          << QStringLiteral("Location: ") + parts.location << QString()
          << parts.systemLine << QString()
          << QStringLiteral("User description: ") + parts.description << QString()
          << QStringLiteral("Stack: ") << parts.stack << QString();
    if (!parts.message.isEmpty())
        lines << QString() << QStringLiteral("Other Messages: ") + parts.message;
    return lines.join(LineEnd);
}

QString BR_winBugReporter::Subject(const QString& productName)
{
    // The numbers are filled into the literal before the product name is joined on, so a "%1"
    // within the name would stay as it is.
    return productName + QStringLiteral(":v%1.%2.%3").arg(BuildInfo::MajorVersion).arg(BuildInfo::MinorVersion).arg(BuildInfo::BugVersion)
        + QStringLiteral("Bug_Report");
}

QString BR_winBugReporter::EncodeURL(const QString& text)
{
    // Without this an "&" in the report would end the link's body field early. "a b&c" becomes
    // "a%20b%26c"; the result is plain ASCII, so Latin-1 loses nothing.
    const QString encoded = QString::fromLatin1(text.toUtf8().toPercentEncoding());
    return encoded.isEmpty() ? text : encoded;
}

QString BR_winBugReporter::MailLink(const QString& emailAddress, const QString& subject, const QString& report, bool* shortened)
{
    const QString head = QStringLiteral("mailto:") + EncodeURL(emailAddress) + QStringLiteral("?subject=") + EncodeURL(subject)
        + QStringLiteral("&body=");
    QString body = EncodeURL(report);
    if (shortened)
        *shortened = false;
    // The limit applies to the encoded link, where a single space already counts as three; a link
    // of exactly 8000 characters is still sent whole.
    if (head.size() + body.size() <= MaxMailLinkLength)
        return head + body;
    if (shortened)
        *shortened = true;
    const QString note = LineEnd + LineEnd
        + QStringLiteral("[This report was shortened to fit in an e-mail. Save it as a text file to send all of it.]");
    // The note's encoded size is set aside first. With a head of 100 and a note of 150 encoded
    // characters, 7750 remain for the report.
    const int room = MaxMailLinkLength - int(head.size()) - int(EncodeURL(note).size());
    // Whole lines are kept while they fit; a first line longer than the room is cut at a
    // character, never inside one character's encoding. Encodings add up piece by piece.
    const QStringList lines = report.split(LineEnd);
    QString kept;
    qsizetype used = 0;
    for (const QString& line : lines) {
        // The line end is counted with the line it precedes: a second line of ten letters costs
        // 13, three of them for "%0A".
        const QString piece = kept.isEmpty() ? line : LineEnd + line;
        const qsizetype size = EncodeURL(piece).size();
        if (used + size > room)
            break;
        kept += piece;
        used += size;
    }
    if (kept.isEmpty()) {
        const QString& first = lines.first();
        for (qsizetype index = 0; index < first.size(); ++index) {
            // A character outside the basic plane is two QChars, and half of one cannot be encoded
            // as UTF-8. Both are taken together, costing 12 encoded characters, and the index then
            // skips the second.
            const qsizetype length = first.at(index).isHighSurrogate() && index + 1 < first.size() ? 2 : 1;
            const qsizetype size = EncodeURL(first.mid(index, length)).size();
            if (used + size > room)
                break;
            kept += first.mid(index, length);
            used += size;
            index += length - 1;
        }
    }
    // Text and note are joined unencoded and encoded once here; encoding a piece twice would turn
    // its "%" into "%25".
    return head + EncodeURL(kept + note);
}

QString BR_winBugReporter::GetSystemInformation()
{
    // Fixed when the program is built, as the report's readers expect.
    const QString bits = sizeof(void*) == 8 ? QStringLiteral("64-bit ") : QStringLiteral("32-bit ");
    // The bit width describes this build, while the product name is read from the running system.
    return QStringLiteral("Linux ") + bits + QStringLiteral("Version: ") + QSysInfo::prettyProductName();
}

QString BR_winBugReporter::SuggestedFileName(const QDateTime& moment)
{
    // The time uses hyphens where the report itself has colons, since some file systems refuse a
    // colon in a name.
    return QStringLiteral("Error Report ") + moment.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QStringLiteral(".txt");
}
