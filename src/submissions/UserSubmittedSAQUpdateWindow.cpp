/*
 * Builds the SAQ window: a painted question header, a section for model answer links and one for
 * uploading a PDF. The constructor creates the widgets and connections of both sections first,
 * then reads the topic and the question row into the public fields, which the header canvas reads
 * each time it paints. Button presses and network results are routed from here to the link and PDF
 * methods. Those show progress through ToggleStatusBars, which also settles whether the page title
 * field or the link status occupies their shared row.
 */
#include "submissions/UserSubmittedSAQUpdateWindow.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_Global.h"
#include "app/Pictures.h"
#include "html/Module_Web.h"
#include "platform/HttpClient.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "updates/BusyWheel.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace SubmissionParts = UserSubmittedWindowParts;

namespace {

// The question header: paper and question number, pass rate and the question, cut off at the
// lower edge.
class SAQQuestionCanvas : public QWidget {
public:
    // Only the reference is stored, since the window is still under construction and its question
    // fields are not yet filled. The canvas is a child of that window and reads the fields when
    // painting.
    SAQQuestionCanvas(const UserSubmittedSAQUpdateWindow& window, QWidget* parent) : QWidget(parent), mWindow(window)
    {
        setObjectName(QStringLiteral("QuestionCanvas"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int w = width(), h = height();
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QPen(QColor(153, 153, 153), 1));
        // The half-pixel offset centres the one-pixel pen on the outermost pixels: at a width of
        // 710 the frame runs from 0.5 to 709.5.
        painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
        QFont font = painter.font();
        font.setPointSize(12);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QFontMetrics metrics(font);
        painter.drawText(QRect(10, 10, w / 2, metrics.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         mWindow.PaperQuestionNo);
        // An unpublished pass rate (-1) reads as the pages show it, not as a negative figure.
        const QString passRate = mWindow.PassRate == -1 ? QStringLiteral("?")
                                                        : Module_Global::FormatNumber(mWindow.PassRate, QStringLiteral("###.0%"));
        painter.drawText(QRect(w / 2, 10, w / 2 - 10, metrics.height()), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                         QStringLiteral("Pass Rate: ") + passRate);
        // Keeps the question inside the frame: on a canvas of 710 by 135 the text may touch only
        // the inner 708 by 133 pixels, and lines beyond that are cut off.
        painter.setClipRect(1, 1, w - 2, h - 2);
        // The first baseline at 40, or lower when the first line's font is taller than that
        // leaves room for.
        const int top = qMax(40 - metrics.ascent(), 10 + metrics.height() + 6);
        // With an ascent of 15 and a height of 19, top is the larger of 40 - 15 = 25 and 10 + 19 +
        // 6 = 35. The text then starts at 35, six pixels below the header line, and its first
        // baseline falls at 50.
        painter.drawText(QRect(10, top, w - 20, h - top), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, mWindow.Question);
    }

private:
    const UserSubmittedSAQUpdateWindow& mWindow;
};

// An address of a model answer on the edition's first listed source, as an example.
QString ExampleModelAnswerAddress()
{
    const AppClass& app = Module_Global::App_();
    for (int source = 1; source <= 4; ++source) {
        const auto found = app.ModelAnswers.find(QStringLiteral("ModelAnswer%1URL").arg(source));
        // An empty entry is passed over like a missing one, so with source 1 empty and source 2
        // set the example uses source 2. The fixed address below serves when none of the four has
        // one.
        if (found != app.ModelAnswers.end() && !found->second.isEmpty())
            return found->second + QStringLiteral("/saq/2014A03.pdf");
    }
    return QStringLiteral("https://www.example.org/saq/2014A03.pdf");
}

} // namespace

UserSubmittedSAQUpdateWindow::UserSubmittedSAQUpdateWindow(qint64 saqId, QWidget* parent)
    : UserSubmittedWindow(QStringLiteral("UserSubmittedSAQUpdateWindow"), QStringLiteral("Submit an SAQ Update"), parent)
{
    mQuestionCanvas = new SAQQuestionCanvas(*this, this);
    mQuestionCanvas->setGeometry(20, 20, 710, 135);
    // Both sections must be built before the tab order and the connections below, which use their
    // widgets.
    BuildLinkSection();
    BuildPDFSection();
    mDonePushButton = SubmissionParts::Button(this, QStringLiteral("DonePushButton"), QStringLiteral("Done"), QRect(640, 462, 90, 24));

    // The chain crosses the sections: link fields, nickname, Done, then the two PDF buttons. The
    // title field keeps its place while hidden, as Qt skips hidden widgets when tabbing.
    setTabOrder(mLinkPopupMenu, mURLTextField);
    setTabOrder(mURLTextField, mTitleTextField);
    setTabOrder(mTitleTextField, mLinkSubmitPushButton);
    setTabOrder(mLinkSubmitPushButton, mNicknameTextField);
    setTabOrder(mNicknameTextField, mDonePushButton);
    setTabOrder(mDonePushButton, mPDFSelectionPushButton);
    setTabOrder(mPDFSelectionPushButton, mPDFUploadPushButton);

    connect(mDonePushButton, &QPushButton::clicked, this, Guarded([this] { FinishAndRefresh(); }));
    connect(mReportBugButton, &QToolButton::clicked, this, Guarded([this] { bbtn_ReportBug_Pressed(); }));

    // The topic of the question's first subtopic link: the server's folder of an upload. An
    // aggregate always gives one row; without links its topic is empty.
    const auto topic = Module_Database::MainDatabase
        ? Module_Database::SelectRecordset(QStringLiteral("SELECT MIN(Join_ID), SAQ_fID, Subtopic_fID, Topic_fID "
                                                          "FROM tblJoinSubtopicSAQ "
                                                          "INNER JOIN Subtopics ON Subtopic_ID = Subtopic_fID "
                                                          "WHERE SAQ_fID = ?"),
                                           {QVariant::fromValue(saqId)})
        : nullptr;
    if (!topic && Module_Database::MainDatabase)
        return;
    const auto row = SubmissionParts::QuestionRow(
        QStringLiteral("SELECT Question, PaperQuestionNo, PassRate FROM ShortAnswerQuestions WHERE SAQ_ID = ?"), saqId);
    // A failed read leaves SAQ_ID at 0 and the window not marked as loaded, though its widgets are
    // all built.
    if (!row)
        return;
    // A topic id of 7 gives "topic7"; a question without subtopic links gives plain "topic".
    TopicFolder = QStringLiteral("topic") + (topic->EndOfFile() ? QString() : topic->Text(QStringLiteral("Topic_fID")));
    SAQ_ID = saqId;
    Question = row->Text(QStringLiteral("Question"));
    PaperQuestionNo = row->Text(QStringLiteral("PaperQuestionNo"));
    PassRate = row->Real(QStringLiteral("PassRate"));
    SetLoaded(true);
}

// Creates the link half and its two connections, one for reading another website's title and one
// for posting the link. The constructor must call it before it sets the tab order or connects the
// bug button.
void UserSubmittedSAQUpdateWindow::BuildLinkSection()
{
    const QString product = Module_Global::App_().Name;
    SubmissionParts::Label(this, QStringLiteral("LinkTitleLabel"), QStringLiteral("Submit a Missing Model Answer Link"),
                           QRect(20, 167, 263, 20), true);
    mReportBugButton = new QToolButton(this);
    mReportBugButton->setObjectName(QStringLiteral("bbtn_ReportBug"));
    mReportBugButton->setText(QStringLiteral("Report A Bug"));
    mReportBugButton->setToolTip(QStringLiteral("Report a problem with this SAQ"));
    // Without the image the button simply shows its text.
    if (const QImage* bug = iconbug())
        mReportBugButton->setIcon(QIcon(QPixmap::fromImage(*bug)));
    mReportBugButton->setIconSize(QSize(16, 16));
    mReportBugButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mReportBugButton->setFocusPolicy(Qt::NoFocus);
    mReportBugButton->setGeometry(606, 166, 124, 24);

    SubmissionParts::Label(this, QStringLiteral("ModelAnswerLinkLabel"),
                           QStringLiteral("If you find a model answer that isn't yet linked in ") + product + QStringLiteral(", add it here"),
                           QRect(20, 194, 560, 20));
    SubmissionParts::Label(this, QStringLiteral("ModelAnswerWebsiteLabel"), QStringLiteral("Website"), QRect(20, 222, 70, 20));
    mLinkPopupMenu = new QComboBox(this);
    mLinkPopupMenu->setObjectName(QStringLiteral("ModelAnswerLinkPopupMenu"));
    mLinkPopupMenu->setGeometry(103, 220, 180, 24);
    const AppClass& app = Module_Global::App_();
    for (int source = 1; source <= 4; ++source) {
        const auto title = app.ModelAnswers.find(QStringLiteral("ModelAnswer%1Name").arg(source));
        // The item data keeps the source's own number, because unnamed sources are left out of the
        // list. With only sources 1 and 3 named, the second entry carries "LinkModelAnswer3", so a
        // source must be told by its data and not by its row.
        if (title != app.ModelAnswers.end() && !title->second.isEmpty())
            mLinkPopupMenu->addItem(title->second, QStringLiteral("LinkModelAnswer%1").arg(source));
    }
    // Added unconditionally, so the list has at least one entry and index 0 exists.
    // ShowTitleFieldIfWanted recognises this entry by its data "OtherLink", not by its visible
    // text.
    mLinkPopupMenu->addItem(QStringLiteral("Other website"), QStringLiteral("OtherLink"));
    mLinkPopupMenu->setCurrentIndex(0);

    mLinkProgressWheel = new BusyWheel(this);
    mLinkProgressWheel->setObjectName(QStringLiteral("ModelAnswerLinkProgressWheel"));
    mLinkProgressWheel->setGeometry(295, 224, 16, 16);
    mLinkProgressWheel->hide();
    mLinkStatusLabel = SubmissionParts::Label(this, QStringLiteral("ModelAnswerLinkStatusLabel"), QStringLiteral("Status"),
                                              QRect(323, 222, 305, 20), false, 10);
    mLinkStatusLabel->hide();
    mTitleTextField = new QLineEdit(this);
    mTitleTextField->setObjectName(QStringLiteral("ModelAnswerTitleTextField"));
    mTitleTextField->setPlaceholderText(QStringLiteral("Page title (read from the page when left empty)"));
    // Covers x 295 to 628, the same stretch as the progress wheel and status label above, so it
    // must not be visible together with them.
    mTitleTextField->setGeometry(295, 221, 333, 22);
    mTitleTextField->hide();

    SubmissionParts::Label(this, QStringLiteral("ModelAnswerURLLabel"), QStringLiteral("URL"), QRect(20, 250, 70, 20));
    mURLTextField = new QLineEdit(this);
    mURLTextField->setObjectName(QStringLiteral("ModelAnswerURLTextField"));
    mURLTextField->setPlaceholderText(QStringLiteral("eg ") + ExampleModelAnswerAddress());
    mURLTextField->setGeometry(103, 249, 525, 22);
    mLinkSubmitPushButton = SubmissionParts::Button(this, QStringLiteral("ModelAnswerLinkSubmitPushButton"), QStringLiteral("Submit"),
                                                    QRect(640, 248, 90, 24));

    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("DividerLine"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setGeometry(20, 280, 710, 3);

    // The title lookup and the link post have a client each, so each result reaches its own
    // handler without having to be told apart.
    ModelAnswerLinkConnection = new HttpClient(this);
    ModelAnswerLinkConnection->setObjectName(QStringLiteral("ModelAnswerLinkConnection"));
    mTitleConnection = new HttpClient(this);
    AddConnection(ModelAnswerLinkConnection);
    AddConnection(mTitleConnection);
    connect(ModelAnswerLinkConnection, &HttpClient::Finished, this,
            [this](const HttpResult& result) { RunGuardedCall([&] { ModelAnswerLinkConnection_Finished(result); }); });
    connect(mTitleConnection, &HttpClient::Finished, this,
            [this](const HttpResult& result) { RunGuardedCall([&] { TitleLookup_Finished(result); }); });
    // The address is read at the moment of the press, not when the connection is made.
    connect(mLinkSubmitPushButton, &QPushButton::clicked, this,
            Guarded([this] { UploadModelAnswerLink(mURLTextField->text()); }));
    // Connected after the list has been filled, so adding the entries does not trigger the
    // handler.
    connect(mLinkPopupMenu, &QComboBox::currentIndexChanged, this, [this] { ShowTitleFieldIfWanted(); });
}

// Creates the PDF half: the nickname, the file choice and the upload progress. The wheel, bar and
// status label start hidden and appear through ToggleStatusBars with the kind "pdf".
void UserSubmittedSAQUpdateWindow::BuildPDFSection()
{
    const QString product = Module_Global::App_().Name;
    SubmissionParts::Label(this, QStringLiteral("ModelAnswerTitleLabel"), QStringLiteral("Submit Your Own Model Answer"),
                           QRect(20, 305, 263, 20), true);
    QLabel* explanation = SubmissionParts::Label(
        this, QStringLiteral("SAQLabel"),
        QStringLiteral("Share your own SAQ model answer. Other users will be able to access your answer from within ") + product +
            QStringLiteral(". Only pdf format is accepted. Help your colleagues and contribute to the pool of resources."),
        QRect(20, 332, 710, 40));
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    SubmissionParts::Label(this, QStringLiteral("NicknameLabel"), QStringLiteral("Nickname"), QRect(20, 376, 71, 20));
    mNicknameTextField = new SubmissionParts::NicknameField(this);
    mNicknameTextField->setGeometry(103, 375, 240, 22);
    SubmissionParts::Label(this, QStringLiteral("NicknameExplanationLabel"), QStringLiteral("Displayed to give credit for your work"),
                           QRect(355, 377, 260, 20), false, 10);

    mPDFSelectionTextField = new QLineEdit(this);
    mPDFSelectionTextField->setObjectName(QStringLiteral("PDFSelectionTextField"));
    mPDFSelectionTextField->setGeometry(20, 407, 608, 22);
    // Disabled so that no path can be typed; a file is chosen with the button beside it.
    mPDFSelectionTextField->setEnabled(false);
    mPDFSelectionPushButton = SubmissionParts::Button(this, QStringLiteral("PDFSelectionPushButton"), QStringLiteral("Select PDF"),
                                                      QRect(640, 406, 90, 24));

    mPDFUploadProgressWheel = new BusyWheel(this);
    mPDFUploadProgressWheel->setObjectName(QStringLiteral("PDFUploadProgressWheel"));
    mPDFUploadProgressWheel->setGeometry(20, 439, 16, 16);
    mPDFUploadProgressWheel->hide();
    mPDFUploadProgressBar = new QProgressBar(this);
    mPDFUploadProgressBar->setObjectName(QStringLiteral("PDFUploadProgressBar"));
    // The bar counts from 0 to 100 rather than in bytes, so a value set on it has to be scaled to
    // that range first.
    mPDFUploadProgressBar->setRange(0, 100);
    mPDFUploadProgressBar->setValue(0);
    mPDFUploadProgressBar->setTextVisible(false);
    mPDFUploadProgressBar->setGeometry(41, 440, 579, 12);
    mPDFUploadProgressBar->hide();
    mPDFUploadPushButton = SubmissionParts::Button(this, QStringLiteral("PDFUploadPushButton"), QStringLiteral("Upload PDF"),
                                                   QRect(640, 434, 90, 24));
    mPDFUploadStatusLabel = SubmissionParts::Label(this, QStringLiteral("PDFUploadStatusLabel"), QStringLiteral("Status"),
                                                   QRect(41, 455, 587, 20), false, 10);
    mPDFUploadStatusLabel->hide();

    PDFUploadConnection = new HttpClient(this);
    PDFUploadConnection->setObjectName(QStringLiteral("PDFUploadConnection"));
    AddConnection(PDFUploadConnection);
    // One upload reports through three signals: bytes sent go to
    // PDFUploadConnection_SendingProgressed, the arrival of headers changes the status text, and
    // the end of the exchange goes to PDFUploadConnection_Finished.
    connect(PDFUploadConnection, &HttpClient::Finished, this,
            [this](const HttpResult& result) { RunGuardedCall([&] { PDFUploadConnection_Finished(result); }); });
    connect(PDFUploadConnection, &HttpClient::SendingProgressed, this, &UserSubmittedSAQUpdateWindow::PDFUploadConnection_SendingProgressed);
    // The reply has begun to arrive.
    connect(PDFUploadConnection, &HttpClient::HeadersReceived, this,
            [this] { mPDFUploadStatusLabel->setText(QStringLiteral("Awaiting response from server...")); });
    connect(mPDFSelectionPushButton, &QPushButton::clicked, this, Guarded([this] { PDFSelectionPushButton_Pressed(); }));
    connect(mPDFUploadPushButton, &QPushButton::clicked, this, Guarded([this] { UploadModelAnswerPDF(); }));
}

// The two areas are independent, so a link post and a PDF upload can each show their own status.
// For example, true with "PDF" and an empty message shows "Sending file..." and leaves the link
// area alone. When hiding, the message is ignored and the text is cleared.
void UserSubmittedSAQUpdateWindow::ToggleStatusBars(bool show, const QString& kind, const QString& message)
{
    if (kind.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        if (show) {
            mPDFUploadStatusLabel->setText(message.isEmpty() ? QStringLiteral("Sending file...") : message);
            // Starts the bar from zero, so the fill of an earlier upload does not show at the
            // start of the next.
            mPDFUploadProgressBar->setValue(0);
        } else {
            mPDFUploadStatusLabel->clear();
        }
        mPDFUploadProgressWheel->setVisible(show);
        mPDFUploadProgressBar->setVisible(show);
        mPDFUploadStatusLabel->setVisible(show);
    } else if (kind.compare(QLatin1String("link"), Qt::CaseInsensitive) == 0) {
        if (show)
            mLinkStatusLabel->setText(message.isEmpty() ? QStringLiteral("Contacting server...") : message);
        else
            mLinkStatusLabel->clear();
        mLinkProgressWheel->setVisible(show);
        mLinkStatusLabel->setVisible(show);
        // Must follow the change of the status label, whose visibility decides whether the title
        // field may take the row.
        ShowTitleFieldIfWanted();
    }
}

void UserSubmittedSAQUpdateWindow::ShowTitleFieldIfWanted()
{
    const bool otherWebsite = mLinkPopupMenu->currentData().toString() == QLatin1String("OtherLink");
    // isVisibleTo(this) asks whether the label would show once the window does. Plain isVisible()
    // is false for every child of a window not yet on screen, and would let the title field appear
    // over a status already switched on.
    mTitleTextField->setVisible(otherWebsite && !mLinkStatusLabel->isVisibleTo(this));
}

// Opens a mail to the support address with the question filled in. The body holds the id, then the
// paper number and question on one line, and ends in two line breaks so that the user's own words
// start below a blank line.
void UserSubmittedSAQUpdateWindow::bbtn_ReportBug_Pressed()
{
    const QString id = QString::number(SAQ_ID);
    const QString subject = QStringLiteral("Error Report - SAQ_ID ") + id;
    const QString body = QStringLiteral("SAQ_ID: ") + id + QLatin1Char('\n') + PaperQuestionNo + QLatin1Char(' ') + Question +
                         QLatin1Char('\n') + QLatin1Char('\n');
    // Each value goes through URLify separately, while "?subject=" and "&body=" are added as they
    // are: they are the mailto syntax that separates the parts, and encoding the whole address at
    // once would destroy them.
    Module_Global::OpenAddressOrShowIt(QStringLiteral("mailto:") + Module_Web::URLify(Module_Global::App_().SupportEmail) +
                                       QStringLiteral("?subject=") + Module_Web::URLify(subject) + QStringLiteral("&body=") +
                                       Module_Web::URLify(body));
}
