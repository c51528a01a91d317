// The two submission windows as the user sees them: filled in while the server is contacted,
// and with an error message over them. Nothing reaches past a window's right edge, and the
// question header keeps to its box. With TARNWICK_SCREENSHOTS set to a folder each is also
// kept there as a picture for review (tools/screenshots/submissions.sh).

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "network/NetworkTestSupport.h"
#include "platform/Dialogs.h"
#include "platform/HttpClient.h"
#include "submissions/UserSubmittedMCQUpdateWindow.h"
#include "submissions/UserSubmittedSAQUpdateWindow.h"
#include "support/StandInServer.h"
#include "support/TarnwickTest.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class SubmissionScreensTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        server.Reset();
        StartThemedProgramState();
        OpenBankCopy(TempRoot());
        if (HasFatalFailure())
            return;
        folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        StandInReply stall;
        stall.stallBeforeHeaders = true;
        AppClass& app = Module_Global::App_();
        for (const auto& [address, path] : {std::pair{AppClass::URL::MCQUpdateSubmit, "/US/mcq"},
                                            std::pair{AppClass::URL::ModelAnswerLinkSubmit, "/US/link"},
                                            std::pair{AppClass::URL::ModelAnswerUpload, "/US/upload"}}) {
            app.Set(address, server.Url(QLatin1String(path)).toString());
            server.SetReply(QLatin1String(path), stall);
        }
        Module_Preferences::Store().Set(QStringLiteral("UserNickname"), QStringLiteral("Dr Owl"));
    }
    // The window, with the message box the user would see over it when `message` is given.
    void Save(QWidget& window, const char* name, const QString& message = QString())
    {
        EXPECT_EQ(WidgetsPastTheRightEdge(window), QStringList()) << name;
        if (folder.isEmpty())
            return;
        QImage picture = window.grab().toImage();
        if (!message.isEmpty()) {
            const std::unique_ptr<QMessageBox> box = Platform::MakeMessageBox(message, &window);
            box->show();
            const QImage over = box->grab().toImage();
            box->hide();
            QPainter painter(&picture);
            painter.fillRect(picture.rect(), QColor(0, 0, 0, 40));
            painter.drawImage((picture.width() - over.width()) / 2, (picture.height() - over.height()) / 3, over);
        }
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
    qint64 Longest(const char* table, const char* key)
    {
        return Module_Database::SelectFirstText(QStringLiteral("SELECT %1 AS v FROM %2 ORDER BY LENGTH(Question) DESC LIMIT 1")
                                                    .arg(QLatin1String(key), QLatin1String(table)),
                                                QStringLiteral("v"))
            .toLongLong();
    }

    void TearDown() override
    {
        server.Reset();
        TarnwickTest::TearDown();
    }

    StandInServer& server = StandInServer::Started();
    QString folder;
};

TEST_F(SubmissionScreensTest, MCQCorrectionWindow)
{
    const qint64 mcq = Longest("MultipleChoiceQuestions", "MCQ_ID");
    UserSubmittedMCQUpdateWindow window(mcq);
    ASSERT_TRUE(window.IsLoaded());
    window.show();
    Save(window, "submissions-mcq-open.png");
    window.Option(window.Option(4)->isChecked() ? 0 : 4)->click();
    window.ReasonTextArea()->setPlainText(window.ReasonTextArea()->toPlainText() +
                                          QStringLiteral("\n\nThe stored answer overlooks the second messenger: the effect is indirect."));
    window.SubmitPushButton()->click();
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
    Save(window, "submissions-mcq-sending.png");
    server.Reset();
    ASSERT_TRUE(WaitFor([&] { return !dialogs->messageBoxes.isEmpty(); }));
    Save(window, "submissions-mcq-error.png", dialogs->messageBoxes.first());

    // Offline: said in plain words.
    Module_Global::App_().Set(AppClass::URL::MCQUpdateSubmit, StandInServer::ClosedPortUrl(QStringLiteral("/US/mcq")).toString());
    window.SubmitPushButton()->click();
    ASSERT_TRUE(WaitFor([&] { return dialogs->messageBoxes.size() == 2; }));
    EXPECT_EQ(dialogs->messageBoxes.last(),
              QStringLiteral("The server could not be reached. Please check your internet connection and try again."));
    Save(window, "submissions-mcq-offline.png", dialogs->messageBoxes.last());
}

TEST_F(SubmissionScreensTest, SAQModelAnswerWindow)
{
    const qint64 saq = Longest("ShortAnswerQuestions", "SAQ_ID");
    UserSubmittedSAQUpdateWindow window(saq);
    ASSERT_TRUE(window.IsLoaded());
    window.show();
    Save(window, "submissions-saq-open.png");

    QComboBox* menu = window.ModelAnswerLinkPopupMenu();
    menu->setCurrentIndex(menu->findData(QStringLiteral("OtherLink")));
    window.ModelAnswerURLTextField()->setText(StandInServer::ClosedPortUrl(QStringLiteral("/notes/cardiac-output")).toString());
    const QString pdf = TempRoot() + QStringLiteral("/Cardiac output - model answer.pdf");
    WriteFile(pdf, "%PDF-1.4 " + QByteArray(200000, 'x'));
    dialogs->fileAnswers.push_back(pdf);
    window.PDFSelectionPushButton()->click();
    window.PDFUploadPushButton()->click();
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
    window.ToggleStatusBars(true, QStringLiteral("link"), QStringLiteral("Validating url..."));
    Save(window, "submissions-saq-sending.png");
    window.ToggleStatusBars(false, QStringLiteral("link"), QString());

    window.ModelAnswerLinkSubmitPushButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !dialogs->messageBoxes.isEmpty(); }));
    Save(window, "submissions-saq-error.png", dialogs->messageBoxes.first());
    // The stalled upload ends with the stall (the network layer may first send it again, which
    // finds no reply): a press while it is under way would send nothing, so the next upload
    // below waits for it to end.
    server.Reset();
    auto* upload = window.findChild<HttpClient*>(QStringLiteral("PDFUploadConnection"));
    ASSERT_NE(upload, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !upload->IsBusy() && dialogs->messageBoxes.size() == 2; }));
    EXPECT_TRUE(window.PDFUploadProgressBar()->isHidden());
    const qsizetype requestsBefore = server.Requests().size();

    // A link that is not secure is refused before anything is sent.
    const QString typed = window.ModelAnswerURLTextField()->text();
    window.ModelAnswerURLTextField()->setText(QStringLiteral("http://primarynotes.example/saq/2014A03.pdf"));
    window.ModelAnswerLinkSubmitPushButton()->click();
    ASSERT_EQ(dialogs->messageBoxes.size(), 3);
    EXPECT_EQ(dialogs->messageBoxes.last(), QStringLiteral("For security, all URLs must use a secure connection and begin with 'https://'"));
    EXPECT_EQ(server.Requests().size(), requestsBefore);
    Save(window, "submissions-saq-refused.png", dialogs->messageBoxes.last());
    window.ModelAnswerURLTextField()->setText(typed);

    // A file over the server's own limit is refused as such: the press sends it, and the
    // server's answer to that upload is told.
    StandInReply tooLarge;
    tooLarge.status = 413;
    tooLarge.contentType = "text/html";
    tooLarge.body = "<html><body>413 Request Entity Too Large</body></html>";
    server.SetReply(QStringLiteral("/US/upload"), tooLarge);
    window.PDFUploadPushButton()->click();
    EXPECT_TRUE(upload->IsBusy());
    ASSERT_TRUE(WaitFor([&] { return dialogs->messageBoxes.size() == 4; }));
    EXPECT_EQ(dialogs->messageBoxes.last(), QStringLiteral("The file is too large for the server to accept."));
    const QList<StandInRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), requestsBefore + 1);
    EXPECT_EQ(requests.last().path, QStringLiteral("/US/upload"));
    EXPECT_TRUE(requests.last().body.contains("%PDF-1.4 xxx"));
    Save(window, "submissions-saq-too-large.png", dialogs->messageBoxes.last());
}

} // namespace
