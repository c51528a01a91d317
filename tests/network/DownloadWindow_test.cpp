// The download window against the local stand-in server: its sources and rows built from the
// question bank, downloads of every kind with progress, each failure in the log, and Cancel.

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "network/NetworkTestSupport.h"
#include "platform/Clock.h"
#include "platform/Reachability.h"
#include "support/StandInServer.h"
#include "support/TarnwickTest.h"
#include "updates/ContentUpdateCheck.h"
#include "updates/DownloadWindow.h"
#include "updates/ResourceClass.h"
#include "updates/Task.h"
#include "updates/cc_Download.h"

#include <QDirIterator>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Each test sets links in the bank and replies on the local server, calls Open, presses a button
// and waits for RunCompleted. It then checks three places that must agree: the files on disk, the
// window's labels and log, and the requests the server saw.
class DownloadWindowTest : public NetworkStoresTest {
protected:
    void SetUp() override
    {
        NetworkStoresTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // lines below would go on with stores that may not be ready.
        if (HasFatalFailure())
            return;
        // The exact counts in the tests, such as "0 of 0" for a source without links, hold only
        // while the bank's own links add no items. This therefore comes before any call to Link.
        KeepBankLinksOnThisMachine(Bank());
        AppClass& app = Module_Global::App_();
        // The window puts "/US/uploads/..." straight after this value, so it is built from an
        // empty path and needs no slash at its end.
        app.Website = server.Url(QString()).toString();
        app.Set(AppClass::URL::QuestionSupplements, server.Url(QStringLiteral("/questionsupplements/")).toString());
        firstSource = app.ModelAnswers[QStringLiteral("ModelAnswer1Name")];
    }
    void TearDown() override
    {
        // The window goes before the base fixture takes down what it works with. Where a test has
        // already closed it, the QPointer is null and delete does nothing.
        delete window;
        NetworkStoresTest::TearDown();
    }

    // Finds a question by its place in ascending SAQ_ID order, counted from 0, so the tests need
    // not know which ids the bank holds.
    qint64 SAQ(int nth)
    {
        return Module_Database::SelectFirstText(QStringLiteral("SELECT SAQ_ID AS v FROM ShortAnswerQuestions ORDER BY SAQ_ID LIMIT 1 OFFSET %1").arg(nth),
                                                QStringLiteral("v")).toLongLong();
    }
    // nth counts questions from 0 but column counts sources from 1: Link(0, 2, x) fills
    // LinkModelAnswer2 of the first question. SQL cannot bind a column name, so that one goes into
    // the text with arg, while the address and the id are bound.
    void Link(int nth, int column, const QString& address)
    {
        Bank().Execute(QStringLiteral("UPDATE ShortAnswerQuestions SET LinkModelAnswer%1 = ? WHERE SAQ_ID = ?").arg(column),
                       {address, SAQ(nth)});
    }
    // Registers the reply and returns the address to put in the bank. A second call for the same
    // path replaces the first reply, which is how a test turns a 404 into a file between two runs.
    QString Serve(const QString& path, const QByteArray& body, int status = 200)
    {
        StandInReply reply;
        reply.status = status;
        reply.body = body;
        reply.contentType = "application/pdf";
        server.SetReply(path, reply);
        return server.Url(path).toString();
    }
    // Each source has a folder of its own, named exactly as its row is labelled, so the same file
    // name in two sources makes two separate files.
    QString ModelAnswerFolder(const QString& source) const
    {
        return DocumentsRoot() + QStringLiteral("/Tarnwick Resources/Model Answers/") + source;
    }
    // Call this after the links are set, because the rows and their counts are built in
    // InitializeWindow. It uses EXPECT rather than ASSERT since an ASSERT cannot return from a
    // function that has a result.
    DownloadWindow& Open()
    {
        window = new DownloadWindow();
        EXPECT_TRUE(window->InitializeWindow());
        window->show();
        return *window;
    }
    // Gives one string a row, "section|source|status", with "|off" added when the row's button is
    // disabled. Only the first row of a section carries its title, so the others start with a bare
    // "|".
    QStringList RowTexts()
    {
        QStringList rows;
        for (cc_Download* row : window->Downloaders())
            rows << row->lbl_SectionTitle()->text() + QLatin1Char('|') + row->ResourceLabel()->text() + QLatin1Char('|') +
                        row->ResourceStatusLabel()->text() + (row->btn_Download()->isEnabled() ? QString() : QStringLiteral("|off"));
        return rows;
    }

    // Turns null by itself when the window is destroyed. The tests that close the window check for
    // that, and TearDown relies on it to avoid a second delete.
    QPointer<DownloadWindow> window;
    QString firstSource;
};

TEST_F(DownloadWindowTest, SetUpMakesOneRowPerNamedSourceWithItsItems)
{
    // The blanks have to be trimmed before repeats are dropped. Only then do this link and the
    // next become one item, giving "1 of 1" rather than a count of two.
    Link(0, 1, QStringLiteral(" https://127.0.0.1:1/a.pdf "));
    Link(1, 1, QStringLiteral("https://127.0.0.1:1/a.pdf"));        // a repeat
    // The capital letters check that the ending is compared without regard to case.
    Link(2, 1, QStringLiteral("https://127.0.0.1:1/page.HTML"));    // a web page
    // An address ending in a slash has no file name to save under, so it adds nothing to the
    // count.
    Link(3, 1, QStringLiteral("https://127.0.0.1:1/folder/"));
    Link(4, 1, QStringLiteral("   "));
    // Repeats are dropped within one source only. This link still makes an item in the second row,
    // and the copy in the first source's folder does not count for it: "0 of 1".
    Link(0, 2, QStringLiteral("https://127.0.0.1:1/a.pdf"));        // the same address in another source
    // The rule that drops web pages is for model answers only; a supplement ending in .html still
    // counts as an item.
    Bank().Execute(QStringLiteral("UPDATE ShortAnswerQuestions SET QuestionSupplement = 'Renal figures.html' WHERE SAQ_ID = ?"), {SAQ(0)});
    Bank().Execute(QStringLiteral("INSERT INTO USModelAnswers (US_ID, SAQ_fID, AuthorNickname, DateSubmitted, PDFName, TopicFolder) "
                                  "VALUES (1, ?, 'nick', '2026-01-01', 'My answer.pdf', 'Renal')"), {SAQ(0)});
    // One file is there already.
    QDir().mkpath(ModelAnswerFolder(firstSource));
    // Three bytes that are no PDF are enough for "1 of 1 downloaded", since an item counts as
    // present by its file's name and not by its content.
    WriteFile(ModelAnswerFolder(firstSource) + QStringLiteral("/a.pdf"), "old");

    Open();
    const AppClass& app = Module_Global::App_();
    // Only the row without items is off. The first row has its single file already and its button
    // stays enabled all the same.
    EXPECT_EQ(RowTexts(), (QStringList{
        QStringLiteral("Model Answers|") + firstSource + QStringLiteral("|1 of 1 downloaded"),
        QStringLiteral("|") + app.ModelAnswers.at(QStringLiteral("ModelAnswer2Name")) + QStringLiteral("|0 of 1 downloaded"),
        QStringLiteral("|") + app.ModelAnswers.at(QStringLiteral("ModelAnswer3Name")) + QStringLiteral("|0 of 0 downloaded|off"),
        QStringLiteral("|User Submitted|0 of 1 downloaded"),
        QStringLiteral("Supplements|SAQ Supplements|0 of 1 downloaded")}));
    // The file name is percent-encoded when the address is built, so the space in "My answer.pdf"
    // becomes %20, and TopicFolder becomes the folder in the path.
    EXPECT_EQ(window->Downloaders()[3]->ResourceSource()->ItemURLs,
              QStringList{server.Url(QString()).toString() + QStringLiteral("/US/uploads/Renal/My%20answer.pdf")});
    EXPECT_EQ(window->Downloaders()[4]->ResourceSource()->ItemURLs,
              QStringList{server.Url(QString()).toString() + QStringLiteral("/questionsupplements/Renal%20figures.html")});
    // An empty row keeps a maximum of 1, because a QProgressBar whose minimum and maximum are both
    // 0 shows an endless busy animation.
    EXPECT_EQ(window->Downloaders()[2]->ResourceProgressBar()->maximum(), 1);
    EXPECT_EQ(window->DownloadScroller()->maximum(), 0);
    EXPECT_TRUE(window->DownloadAllPushButton()->isEnabled());
    // Opening the window only reads the bank and the disk; the network is first used when a button
    // is pressed.
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(DownloadWindowTest, AModelAnswersFolderTakenByAFileIsToldOnceAndNothingIsFetched)
{
    const QString blocked = DocumentsRoot() + QStringLiteral("/Tarnwick Resources/Model Answers");
    // With a plain file at this path no directory can be made there, so the folder of each
    // model-answer source fails for the same reason.
    WriteFile(blocked, "a file where the folder belongs");
    // The remainder shares the links between two sources: questions 0, 2 and 4 go to the first, 1,
    // 3 and 5 to the second. The single message below thus covers several sources as well as
    // several items.
    for (int nth = 0; nth < 6; ++nth)
        Link(nth, 1 + nth % 2, Serve(QStringLiteral("/ma/%1.pdf").arg(nth), "%PDF"));
    Bank().Execute(QStringLiteral("INSERT INTO USModelAnswers (US_ID, SAQ_fID, AuthorNickname, DateSubmitted, PDFName, TopicFolder) "
                                  "VALUES (1, ?, 'nick', '2026-01-01', 'My answer.pdf', 'Renal')"), {SAQ(0)});

    // Every source under that folder and every item counted: one message, no error report.
    Open();
    EXPECT_EQ(dialogs->messageBoxes,
              QStringList{QStringLiteral("Unable to create the folder ") + QDir::toNativeSeparators(blocked)
                          + QStringLiteral(". A file of that name is in its place; move or rename that file, then try again.")});
    EXPECT_TRUE(dialogs->messageDialogs.empty());

    // A run then fetches nothing and logs why, with nothing more shown over it than its end.
    dialogs->messageBoxes.clear();
    // The signal is connected before the click, so that a run which ends at once is not missed.
    bool completed = false;
    QObject::connect(window.data(), &DownloadWindow::RunCompleted, [&] { completed = true; });
    ClickWidget(*window->DownloadAllPushButton());
    ASSERT_TRUE(WaitFor([&] { return completed; }));
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(window->ErrorMessage().contains(QStringLiteral("Unable to access"))) << window->ErrorMessage().toStdString();
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"Downloads completed with some errors"});
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    // The file in the way belongs to the user, so a failed run must leave it as it was.
    EXPECT_EQ(ReadFile(blocked), "a file where the folder belongs");
}

TEST_F(DownloadWindowTest, FilterAndScrollingFollowTheirRules)
{
    // The ending is looked for at the very end of the address, so "e.html?x=1" stays while "b.HTM"
    // and "f.Html" go. A name without a dot stays too, and "d/" goes for want of a file name.
    EXPECT_EQ(DownloadWindow::FilterOutHTMLFiles({"https://h/a.pdf", "https://h/b.HTM", "https://h/c.html", "https://h/d/",
                                                  "https://h/e.html?x=1", "nodot", "https://h/f.Html"}),
              (QStringList{"https://h/a.pdf", "https://h/e.html?x=1", "nodot"}));
    // A row is 55 high and 347 of the list shows at a time, so the maximum is rows * 55 - 347, but
    // not below 0. Six rows give 330 and need no scrolling; seven give 385 - 347 = 38, and ten
    // give 550 - 347 = 203.
    for (const auto& [rows, maximum] : {std::pair{6, 0}, {7, 38}, {8, 93}, {10, 203}}) {
        // InitializeWindow is not called here, so the list holds just the rows added below and
        // none from the bank.
        DownloadWindow scrolling;
        for (int i = 0; i < rows; ++i)
            scrolling.AddDownload(std::make_unique<ResourceClass>(QStringLiteral("Source %1").arg(i), ResourceClass::ResourceTypes::ModelAnswers));
        EXPECT_EQ(scrolling.DownloadScroller()->maximum(), maximum) << rows;
        scrolling.DownloadScroller()->setValue(maximum);
        // Scrolling moves each row up by the bar's value. With seven rows and a value of 38, the
        // last sits at 330 - 38 = 292 and ends at 347, the bottom edge of the visible part.
        for (int i = 0; i < rows; ++i)
            EXPECT_EQ(scrolling.Downloaders()[i]->y(), i * 55 - maximum);
    }
    // A type value without a text of its own must give an empty string, not some other type's
    // name.
    ResourceClass odd(QStringLiteral("x"), ResourceClass::ResourceTypes(7));
    EXPECT_EQ(odd.TypeString(), QString());
}

TEST_F(DownloadWindowTest, DownloadAllFetchesWhatItCanAndLogsEveryFailure)
{
    // The body is 9 + 300000 bytes long, so in pieces of 60000 it arrives in six steps. That gives
    // the progress bar values to report on the way.
    const QByteArray pdf = QByteArray("%PDF-1.4 ") + QByteArray(300000, 'x');
    StandInReply slow;
    slow.body = pdf;
    slow.dripChunk = 60000;
    slow.dripMilliseconds = 20;
    server.SetReply(QStringLiteral("/ma/big.pdf"), slow);
    Link(0, 1, server.Url(QStringLiteral("/ma/big.pdf")).toString());
    Link(1, 1, Serve(QStringLiteral("/ma/missing.pdf"), "<html>404</html>", 404));
    StandInReply cut;
    cut.body = pdf;
    // The connection ends after 1000 of the 300009 bytes, so the file must be judged by its full
    // length and not by the fact that data came.
    cut.cutAfter = 1000;
    server.SetReply(QStringLiteral("/ma/cut.pdf"), cut);
    Link(2, 1, server.Url(QStringLiteral("/ma/cut.pdf")).toString());
    // Decoded, the last part of this path is "../escape.pdf", which would be saved outside the
    // source's own folder. It must be refused before a request is made, as the check of the
    // server's requests at the end confirms.
    Link(3, 1, server.Url(QStringLiteral("/ma/..%2Fescape.pdf")).toString());
    // A plain listener that would take the file: nothing may reach it.
    server.SetReply(QStringLiteral("/ma/plain.pdf"), StandInReply{});
    const QString plain = server.PlainUrl(QStringLiteral("/ma/plain.pdf")).toString();
    Link(4, 1, plain);
    // The name is changed because this link belongs to the same source as big.pdf. Under the same
    // name the two would share one place on disk.
    Link(5, 1, server.UntrustedUrl(QStringLiteral("/ma/big.pdf")).toString().replace(QStringLiteral("big"), QStringLiteral("other")));
    // The .invalid ending is reserved and never resolves, so following this redirect would give
    // another failure than the HTTP status 302 expected in the log.
    StandInReply away;
    away.status = 302;
    away.location = QStringLiteral("https://elsewhere.invalid/away.pdf");
    server.SetReply(QStringLiteral("/ma/moved.pdf"), away);
    Link(6, 1, server.Url(QStringLiteral("/ma/moved.pdf")).toString());
    Link(7, 1, server.ExpiredUrl(QStringLiteral("/ma/stale.pdf")).toString());
    Bank().Execute(QStringLiteral("INSERT INTO USModelAnswers (US_ID, SAQ_fID, AuthorNickname, DateSubmitted, PDFName, TopicFolder) "
                                  "VALUES (1, ?, 'nick', '2026-01-01', 'My answer.pdf', 'Renal')"), {SAQ(0)});
    // The reply is registered under the plain path, with its space, although the window asks for
    // "My%20answer.pdf".
    Serve(QStringLiteral("/US/uploads/Renal/My answer.pdf"), "%PDF user");

    // With the clock held still, each log entry has the same known date and whole lines can be
    // compared.
    Clock::SetNow([] { return QDateTime(QDate(2026, 9, 5), QTime(10, 30, 7)); });
    Open();
    QList<int> progress;
    QObject::connect(window->FileProgressBar(), &QProgressBar::valueChanged, [&](int value) { progress << value; });
    bool completed = false;
    QObject::connect(window.data(), &DownloadWindow::RunCompleted, [&] { completed = true; });
    ClickWidget(*window->DownloadAllPushButton());
    // The bar is visible only while a run goes on, so a run that has already ended by this line is
    // accepted too.
    EXPECT_TRUE(window->FileProgressBar()->isVisible() || completed);
    ASSERT_TRUE(WaitFor([&] { return completed; }));

    EXPECT_EQ(ReadFile(ModelAnswerFolder(firstSource) + QStringLiteral("/big.pdf")), pdf);
    EXPECT_EQ(ReadFile(ModelAnswerFolder(QStringLiteral("User Submitted")) + QStringLiteral("/My answer.pdf")), QByteArray("%PDF user"));
    // Nothing else was written anywhere in the resources folder, not even a temporary file.
    QStringList files;
    // Hidden files are included because a temporary file may have a name that starts with a dot.
    for (QDirIterator it(DocumentsRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(DocumentsRoot()).relativeFilePath(it.next());
    // QDirIterator promises no order, so the list is sorted before it is compared.
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("Tarnwick Resources/Model Answers/") + firstSource + QStringLiteral("/big.pdf"),
                                  QStringLiteral("Tarnwick Resources/Model Answers/User Submitted/My answer.pdf")}));
    EXPECT_FALSE(progress.isEmpty());
    for (int value : progress)
        EXPECT_TRUE(value >= 0 && value <= 100) << value;

    const QString log = window->ErrorMessage();
    // Every entry is dated: "YYYY-MM-DD HH:MM:SS: " and then what went wrong.
    const QStringList entries = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Eight links of the first source less the one that arrives leave seven failures; the
    // user-submitted answer succeeds and adds no entry.
    EXPECT_EQ(entries.size(), 7) << log.toStdString();
    for (const QString& entry : entries)
        EXPECT_TRUE(entry.startsWith(QLatin1String("2026-09-05 10:30:07: "))) << entry.toStdString();
    // One line a failure, in plain words, each naming the address.
    const auto entry = [&](const QString& address, const QString& why) {
        return QStringLiteral("2026-09-05 10:30:07: Could not download ") + address + QStringLiteral(": ") + why + QLatin1Char('\n');
    };
    // Each line is looked for anywhere in the log, so the order of the failures is left open. The
    // count of entries above makes sure there are no others.
    for (const QString& line : {
             entry(server.Url(QStringLiteral("/ma/missing.pdf")).toString(), QStringLiteral("the server has no such file (HTTP status 404).")),
             entry(server.Url(QStringLiteral("/ma/cut.pdf")).toString(), QStringLiteral("the connection closed before the whole file had come.")),
             entry(server.Url(QStringLiteral("/ma/..%2Fescape.pdf")).toString(), QStringLiteral("the address names no file.")),
             entry(plain, QStringLiteral("only secure (https) addresses are downloaded.")),
             entry(server.UntrustedUrl(QStringLiteral("/ma/other.pdf")).toString(),
                   QStringLiteral("the server's certificate could not be trusted, so nothing was taken from it.")),
             // A redirect elsewhere is not followed; an expired certificate is refused.
             entry(server.Url(QStringLiteral("/ma/moved.pdf")).toString(),
                   QStringLiteral("the server sent it on to another address, which is not followed (HTTP status 302).")),
             entry(server.ExpiredUrl(QStringLiteral("/ma/stale.pdf")).toString(),
                   QStringLiteral("the server's certificate has expired or is not yet valid. Check that this computer's date "
                                  "and time are right, then try again."))})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\nin\n" << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("Error code"))) << log.toStdString();
    // The end says so, and the log file opens in the desktop's text viewer.
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"Downloads completed with some errors"});
    // The desktop opened the log, so the program's own text window must stay away.
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    EXPECT_EQ(desktop->openedFiles, QStringList{DownloadWindow::ErrorLogFile()});
    EXPECT_TRUE(DownloadWindow::ErrorLogFile().startsWith(TempRoot()));
    EXPECT_EQ(QString::fromUtf8(ReadFile(DownloadWindow::ErrorLogFile())), log);

    // The rows' bars went through every item, fetched or not, and the lines say which.
    QProgressBar* bar = window->Downloaders()[0]->ResourceProgressBar();
    EXPECT_EQ(window->Downloaders()[0]->ResourceStatusLabel()->text(), QStringLiteral("1 of 8 downloaded, 7 failed"));
    // The bar counts items tried and so reaches its end even with seven failures. Only the status
    // text tells fetched from failed.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(window->Downloaders()[3]->ResourceStatusLabel()->text(), QStringLiteral("1 of 1 downloaded"));
    EXPECT_EQ(window->CancelPushButton()->text(), QStringLiteral("Close"));   // Download All was pressed
    // What failed is tried again with one press.
    EXPECT_TRUE(window->DownloadAllPushButton()->isEnabled());
    EXPECT_EQ(window->FileStatusLabel()->text(), QStringLiteral("7 files could not be fetched"));
    for (const StandInRequest& request : server.Requests()) {
        EXPECT_FALSE(request.path.contains(QLatin1String("escape"))) << request.path.toStdString();
        EXPECT_NE(request.listener, QStringLiteral("plain")) << request.path.toStdString();
    }
}

TEST_F(DownloadWindowTest, OfflineAndPlaceholderHostsAreToldOnceAndAskNothing)
{
    // Offline, the first file that fails says so for the rest of the run, which asks no more.
    Reachability::SetOfflineProbe([] { return true; });
    // This file arrives although the probe already says offline. The probe has no say until a
    // download fails, so a wrong answer from it cannot block a working connection.
    Link(0, 1, Serve(QStringLiteral("/ma/first.pdf"), "%PDF first"));
    for (int nth = 1; nth <= 3; ++nth)
        Link(nth, 1, StandInServer::ClosedPortUrl(QStringLiteral("/ma/%1.pdf").arg(nth)).toString());
    // The server would answer this one, but it comes after the first failure. It counts among the
    // four files not downloaded and must not appear in the server's requests.
    Link(4, 1, server.Url(QStringLiteral("/ma/after.pdf")).toString());
    // The shipped edition's model-answer hosts: no lookup, no request, one line a host.
    Link(0, 2, QStringLiteral("https://primarynotes.example/saq/a.pdf"));
    Link(1, 2, QStringLiteral("https://primarynotes.example/saq/b.pdf"));
    Link(2, 2, QStringLiteral("https://marrowanswers.example/view.pdf"));
    Clock::SetNow([] { return QDateTime(QDate(2026, 9, 5), QTime(10, 30, 7)); });
    // Without a text viewer on the desktop, the program shows the log itself.
    desktop->openSucceeds = false;
    QString logHeading, logShown;
    // The texts are copied while the dialog is up, and the responder has to be in place before the
    // click that leads to it.
    dialogs->modalResponders.push_back([&](QDialog& shown) {
        // The widgets are found by object name. findChild returns null for an unknown name, so
        // renaming either one crashes this test instead of failing a check.
        logHeading = shown.findChild<QLabel*>(QStringLiteral("ReleaseDateLabel"))->text();
        logShown = shown.findChild<QPlainTextEdit*>(QStringLiteral("ReleaseNotesTextArea"))->toPlainText();
    });
    Open();
    bool completed = false;
    QObject::connect(window.data(), &DownloadWindow::RunCompleted, [&] { completed = true; });
    ClickWidget(*window->DownloadAllPushButton());
    ASSERT_TRUE(WaitFor([&] { return completed; }));
    // The probe is not tied to a window, so left in place it would turn later tests' failures into
    // offline messages.
    Reachability::SetOfflineProbe(nullptr);

    // The whole text is compared, which fixes the order, the offline line before the hosts, and
    // the wording, "2 files" but "1 file". The counts 4, 2 and 1 add up to the seven failures in
    // the rows.
    EXPECT_EQ(window->ErrorMessage(),
              QStringLiteral("2026-09-05 10:30:07: This computer is offline: 4 files not downloaded. Connect it to the internet, "
                             "then download again.\n"
                             "2026-09-05 10:30:07: 2 files from primarynotes.example not downloaded: its address is a "
                             "placeholder, not configured in this edition.\n"
                             "2026-09-05 10:30:07: 1 file from marrowanswers.example not downloaded: its address is a "
                             "placeholder, not configured in this edition.\n"));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"Downloads completed with some errors"});
    // The attempt to open the log is recorded even though it fails; the text window comes in
    // addition to it.
    EXPECT_EQ(desktop->openedFiles, QStringList{DownloadWindow::ErrorLogFile()});
    EXPECT_EQ(dialogs->modalWindows, QStringList{"TextWindow"});
    EXPECT_EQ(logHeading, QStringLiteral("The log is kept in ") + QDir::toNativeSeparators(DownloadWindow::ErrorLogFile()) +
                              QLatin1Char('.'));
    EXPECT_EQ(logShown, window->ErrorMessage());
    QStringList paths;
    for (const StandInRequest& request : server.Requests())
        paths << request.path;
    EXPECT_EQ(paths, QStringList{"/ma/first.pdf"});
    EXPECT_EQ(window->Downloaders()[0]->ResourceStatusLabel()->text(), QStringLiteral("1 of 5 downloaded, 4 failed"));
    EXPECT_EQ(window->Downloaders()[1]->ResourceStatusLabel()->text(), QStringLiteral("0 of 3 downloaded, 3 failed"));
    EXPECT_TRUE(window->DownloadAllPushButton()->isEnabled());
}

TEST_F(DownloadWindowTest, TheShippedBankAsksNothingOfItsPlaceholderHostsAndNamesEachOnce)
{
    // The shipped bank's links and the shipped edition's server, as a new user has them.
    ASSERT_TRUE(QDir().mkpath(TempRoot() + QStringLiteral("/shipped")));
    // Replaces the bank that SetUp prepared with a fresh copy, so the links are the shipped ones
    // again.
    OpenBankCopy(TempRoot() + QStringLiteral("/shipped"));
    ASSERT_FALSE(HasFatalFailure());
    AppClass& app = Module_Global::App_();
    // These two override what SetUp pointed at the local server, and must be set before Open
    // because the items' addresses are built there.
    app.Website = QStringLiteral("https://www.tarnwick.example");
    app.Set(AppClass::URL::QuestionSupplements, QStringLiteral("https://www.tarnwick.example/questionsupplements/"));
    Open();
    int items = 0;
    for (cc_Download* row : window->Downloaders())
        items += int(row->ResourceSource()->ItemURLs.size());
    // Without any items the checks below would hold for an empty log and prove nothing.
    ASSERT_GT(items, 0);
    bool completed = false;
    QObject::connect(window.data(), &DownloadWindow::RunCompleted, [&] { completed = true; });
    ClickWidget(*window->DownloadAllPushButton());
    ASSERT_TRUE(WaitFor([&] { return completed; }));

    // One line a host, which together count every item; the guard fails the test at a lookup.
    const QStringList lines = window->ErrorMessage().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first group is the number of files and the second the host. The optional "s" lets both
    // "1 file" and "2 files" match.
    const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: (\\d+) files? from (\\S+) not downloaded: its "
                                                 "address is a placeholder, not configured in this edition\\.$"));
    QStringList hosts;
    int counted = 0;
    for (const QString& entry : lines) {
        const QRegularExpressionMatch match = line.match(entry);
        ASSERT_TRUE(match.hasMatch()) << entry.toStdString();
        counted += match.captured(1).toInt();
        hosts << match.captured(2);
    }
    EXPECT_EQ(counted, items);
    // A set drops repeats, so the two sizes are equal only if no host has more than one line.
    EXPECT_EQ(hosts.size(), QSet<QString>(hosts.begin(), hosts.end()).size());
    EXPECT_TRUE(hosts.contains(QStringLiteral("www.tarnwick.example"))) << hosts.join(' ').toStdString();
    // The log gathers failures by host, but the count still goes up by one for each item.
    EXPECT_EQ(window->FailedCount(), items);
    EXPECT_TRUE(window->DownloadAllPushButton()->isEnabled());
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(DownloadWindowTest, ACleanRunAfterAFailedOneStillOpensTheWindowsWholeLog)
{
    const QString path = QStringLiteral("/ma/late.pdf");
    Link(0, 1, Serve(path, "<html>not yet</html>", 404));
    Open();
    // A counter and not a flag, because two runs are awaited: the first wait ends at 1 and the
    // second at 2.
    int completed = 0;
    QObject::connect(window.data(), &DownloadWindow::RunCompleted, [&] { ++completed; });
    ClickWidget(*window->DownloadAllPushButton());
    ASSERT_TRUE(WaitFor([&] { return completed == 1; }));
    const QString firstLog = window->ErrorMessage();
    EXPECT_TRUE(firstLog.contains(QLatin1String("the server has no such file (HTTP status 404)."))) << firstLog.toStdString();
    EXPECT_EQ(QString::fromUtf8(ReadFile(DownloadWindow::ErrorLogFile())), firstLog);
    // With the first file gone, finding the text there again after the second run proves that it
    // was written anew.
    QFile::remove(DownloadWindow::ErrorLogFile());

    // The file is there now: Download All, pressed again, fetches it.
    Serve(path, "%PDF late");
    ASSERT_TRUE(window->DownloadAllPushButton()->isEnabled());
    ClickWidget(*window->DownloadAllPushButton());
    ASSERT_TRUE(WaitFor([&] { return completed == 2; }));
    EXPECT_EQ(ReadFile(ModelAnswerFolder(firstSource) + QStringLiteral("/late.pdf")), QByteArray("%PDF late"));
    EXPECT_EQ(window->Downloaders()[0]->ResourceStatusLabel()->text(), QStringLiteral("1 of 1 downloaded"));
    EXPECT_EQ(window->FileStatusLabel()->text(), QStringLiteral("All available files downloaded"));
    // Nothing is left to fetch, so the button goes off; after the first run it stayed on for
    // another try.
    EXPECT_FALSE(window->DownloadAllPushButton()->isEnabled());
    // The log of this window still holds the first run's failure: not "successfully", and its
    // file is written anew and opened again.
    EXPECT_EQ(dialogs->messageBoxes, (QStringList{"Downloads completed with some errors", "Downloads completed with some errors"}));
    EXPECT_EQ(desktop->openedFiles, (QStringList{DownloadWindow::ErrorLogFile(), DownloadWindow::ErrorLogFile()}));
    EXPECT_EQ(window->ErrorMessage(), firstLog);
    EXPECT_EQ(QString::fromUtf8(ReadFile(DownloadWindow::ErrorLogFile())), firstLog);
}

// A reply whose bytes cannot be trusted (a gzip bomb, fewer bytes than its length says, two
// lengths, a negative one) is a failed download: nothing is saved and the run is not told as
// a success.
TEST_F(DownloadWindowTest, AReplyThatCannotBeTrustedIsNotSavedNorToldAsDownloaded)
{
    const QByteArray pdf = QByteArray("%PDF-1.4 ") + QByteArray(20000, 'x');
    // The last two fields shape the reply: noLength leaves out the server's own Content-Length,
    // and cut is the number of bytes after which it stops, with -1 for a whole body.
    struct Case { const char* path; QByteArray body; QList<QPair<QByteArray, QByteArray>> headers; bool noLength; qint64 cut; };
    // The first body is 200 MiB of zeros, which gzip shrinks to a small fraction. The second stops
    // at 5000 of 20009 bytes, the third claims 20109 beside the true 20009, and the fourth drops
    // the true length so that -5 stands alone.
    const Case cases[] = {
        {"/ma/bomb.pdf", Gzip(QByteArray(200 * 1024 * 1024, '\0')), {{"Content-Encoding", "gzip"}}, false, -1},
        {"/ma/short.pdf", pdf, {}, false, 5000},
        {"/ma/twice.pdf", pdf, {{"Content-Length", QByteArray::number(pdf.size() + 100)}}, false, -1},
        {"/ma/negative.pdf", pdf, {{"Content-Length", "-5"}}, true, -1},
    };
    int nth = 0;
    // Each case gets a question of its own in the first source, so one press of that row's button
    // runs all four and a failure must not stop the rest.
    for (const Case& test : cases) {
        server.SetReply(QString::fromLatin1(test.path), PdfReply(test.body, test.headers, test.noLength, test.cut));
        Link(nth++, 1, server.Url(QString::fromLatin1(test.path)).toString());
    }
    Open();
    bool completed = false;
    QObject::connect(window.data(), &DownloadWindow::RunCompleted, [&] { completed = true; });
    ClickWidget(*window->Downloaders()[0]->btn_Download());
    ASSERT_TRUE(WaitFor([&] { return completed; }));

    QStringList files;
    for (QDirIterator it(DocumentsRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(DocumentsRoot()).relativeFilePath(it.next());
    EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
    EXPECT_FALSE(dialogs->messageBoxes.contains(QStringLiteral("Downloads completed successfully")));
    EXPECT_EQ(window->Downloaders()[0]->ResourceStatusLabel()->text(), QStringLiteral("0 of 4 downloaded, 4 failed"));
    EXPECT_EQ(window->ErrorMessage().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 4) << window->ErrorMessage().toStdString();
}

TEST_F(DownloadWindowTest, OneRowAtATimeAndCancelLeavesNoPartialFile)
{
    Link(0, 1, Serve(QStringLiteral("/ma/one.pdf"), "%PDF one"));
    StandInReply stall;
    stall.body = QByteArray(100000, 's');
    // The server goes quiet after 20000 of 100000 bytes. The download can then neither finish nor
    // fail at once, which leaves time to cancel in the middle of the file.
    stall.stallAfter = 20000;
    server.SetReply(QStringLiteral("/ma/stall.pdf"), stall);
    Link(0, 2, server.Url(QStringLiteral("/ma/stall.pdf")).toString());

    Open();
    bool completed = false;
    QObject::connect(window.data(), &DownloadWindow::RunCompleted, [&] { completed = true; });
    ClickWidget(*window->Downloaders()[0]->btn_Download());
    ASSERT_TRUE(WaitFor([&] { return completed; }));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{"Downloads completed successfully"});
    // Only Download All changes this button to "Close"; a run started from a single row leaves it
    // as it was.
    EXPECT_EQ(window->CancelPushButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(window->FileProgressBar()->isVisible());
    EXPECT_EQ(window->Downloaders()[0]->ResourceStatusLabel()->text(), QStringLiteral("1 of 1 downloaded"));

    // The second row stalls halfway; Cancel closes the window and leaves nothing behind.
    ClickWidget(*window->Downloaders()[1]->btn_Download());
    // A value above 0 shows that bytes have come in, so the cancel really happens with part of a
    // file received.
    ASSERT_TRUE(WaitFor([&] { return window->FileProgressBar()->value() > 0; }));
    Task* task = &window->UITask();
    EXPECT_TRUE(task->isRunning());
    ClickWidget(*window->CancelPushButton());
    // The window is not yet gone when the click returns, so the test waits for the QPointer to
    // turn null and does not touch the window after that.
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    const QString folder = ModelAnswerFolder(Module_Global::App_().ModelAnswers[QStringLiteral("ModelAnswer2Name")]);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The one message is from the first row's successful run.
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);   // no message for a cancelled run
}

TEST_F(DownloadWindowTest, QuittingMidDownloadJoinsTheWorkerBeforeTheStoresClose)
{
    StandInReply stall;
    stall.body = QByteArray(100000, 's');
    stall.stallAfter = 20000;
    server.SetReply(QStringLiteral("/ma/stall.pdf"), stall);
    Link(0, 1, server.Url(QStringLiteral("/ma/stall.pdf")).toString());
    // Opened the way the program does it, so that the window is registered in Module_Global, and
    // not through Open, which would leave it unknown there.
    DownloadWindow::OpenDownloadWindow();
    window = Module_Global::mDownloadWindow.data();
    ASSERT_FALSE(window.isNull());
    ClickWidget(*window->Downloaders()[0]->btn_Download());
    ASSERT_TRUE(WaitFor([&] { return window->FileProgressBar()->value() > 0; }));
    // A QPointer and not a plain pointer, because the test has to see that the task itself was
    // destroyed.
    QPointer<Task> task = &window->UITask();
    ASSERT_TRUE(task->isRunning());

    // What the closing step runs before it closes the stores: the worker is gone when it returns.
    Module_Database::StopUpdatesAndDownloads();
    // There is deliberately no WaitFor here: the window and its task must be gone by the time the
    // call returns, and waiting would hide a worker that outlives it.
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(task.isNull());
    EXPECT_TRUE(QDir(ModelAnswerFolder(firstSource)).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

} // namespace
