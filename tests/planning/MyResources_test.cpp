// My Resources: copies filed per topic, each with a note; names kept apart when two different
// files share one; a copy deleted only with its last row; reordering that moves names and
// notes among the ids; and the choice between showing a file inside and opening it outside.

#include "OrganisersTestSupport.h"

#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "bridge/DocumentViewer.h"
#include "bridge/ProgramScheme.h"
#include "organisers/ResourceCopier.h"
#include "organisers/cc_MyResources.h"
#include "support/PageTestSupport.h"

#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace {

class MyResourcesTest : public OrganisersTest::Fixture {
protected:
    void SetUp() override
    {
        OrganisersTest::Fixture::SetUp();
        page = std::make_unique<cc_MyResources>();
        page->show();
        page->RefreshMyResourcesListbox();
        folder = cc_MyResources::MyResourcesFolder();
        ASSERT_FALSE(folder.isEmpty());
    }
    void TearDown() override
    {
        page.reset();
        OrganisersTest::Fixture::TearDown();
    }
    EditableListBox& List() { return *page->MyResourcesListBox(); }
    QStringList Names() { return Column(List(), 0); }
    QStringList FolderContents() { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); }
    void Add(const QString& file)
    {
        dialogs->fileAnswers.push_back(file);
        page->MyResourcesNewPushButton()->click();
    }
    void Select(int row) { List().setCurrentCell(row, 0); }
    // The text of the message page the viewer shows, once it shows one.
    QString MessageShown()
    {
        DocumentViewer& viewer = *page->MyResourcesHTMLViewer();
        if (!WaitFor([&] { return viewer.url().path().endsWith(QStringLiteral("TempMessage.html")); }))
            return {};
        return QString::fromUtf8(ReadFile(ProgramScheme::FileOf(viewer.url())));
    }

    std::unique_ptr<cc_MyResources> page;
    QString folder;
};

TEST_F(MyResourcesTest, AFileOfATakenNameKeepsBothAndACopyGoesWithItsLastRow)
{
    const QString first = MakeFile(QStringLiteral("one/notes.txt"), "first");
    const QString other = MakeFile(QStringLiteral("two/notes.txt"), "a different file");
    Add(first);
    Add(other);
    // The same file again names the copy already there.
    Add(first);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("notes (2).txt"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(FolderContents(), (QStringList{QStringLiteral("notes (2).txt"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/notes.txt")), QByteArray("first"));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/notes (2).txt")), QByteArray("a different file"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataMyResources WHERE Topic_fID = 2")), 3);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();

    // Cancel changes nothing; a press on the trash icon does not select the row.
    dialogs->dialogAnswers = {DialogButton::Cancel};
    OrganisersTest::ClickCell(List(), 0, 2);
    EXPECT_EQ(List().rowCount(), 3);
    EXPECT_TRUE(List().selectedItems().isEmpty());
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("notes.txt"));
    EXPECT_EQ(dialogs->messageDialogs[0].explanation, QStringLiteral("Do you want to remove this record?"));
    EXPECT_EQ(dialogs->messageDialogs[0].actionCaption, QStringLiteral("Delete"));

    // The first of two rows naming notes.txt goes; the copy stays for the other.
    dialogs->dialogAnswers = {DialogButton::Action};
    OrganisersTest::ClickCell(List(), 0, 2);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("notes (2).txt"), QStringLiteral("notes.txt")}));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
    dialogs->dialogAnswers = {DialogButton::Action};
    OrganisersTest::ClickCell(List(), 1, 2);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
    EXPECT_EQ(FolderContents(), QStringList{QStringLiteral("notes (2).txt")});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataMyResources")), 1);
    // The originals are never touched.
    EXPECT_EQ(ReadFile(first), QByteArray("first"));
}

TEST_F(MyResourcesTest, DropsFileEachItemAndBadItemsLeaveNothingHalfDone)
{
    const QString a = MakeFile(QStringLiteral("a.pdf"), "%PDF-1.4");
    const QString empty = MakeFile(QStringLiteral("empty.txt"), "");
    MakeFile(QStringLiteral("pack/inner/deep.txt"), "deep");
    const QString pack = HomePath() + QStringLiteral("/files/pack");
    const QString gone = HomePath() + QStringLiteral("/files/vanished.txt");

    emit List().DropObject({a, empty, gone, pack}, Qt::CopyAction);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("empty.txt"), QStringLiteral("pack")}));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/pack/inner/deep.txt")), QByteArray("deep"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/empty.txt")).isFile());
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("Error copying vanished.txt to ") + QDir::toNativeSeparators(folder)});
    for (int row = 0; row < List().rowCount(); ++row)
        EXPECT_TRUE(List().item(row, 1)->data(cc_MyResources::FileTagRole).toBool()) << row;

    // The resources folder itself (or any folder holding it) cannot be copied into itself.
    dialogs->messageBoxes.clear();
    emit List().DropObject({DocumentsRoot()}, Qt::CopyAction);
    EXPECT_EQ(List().rowCount(), 3);
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_TRUE(dialogs->messageBoxes.value(0).startsWith(QStringLiteral("Error copying "))) << dialogs->messageBoxes.value(0).toStdString();

    // A full disk: no row and no half copy, whatever the file's size.
    dialogs->messageBoxes.clear();
    const QString big = MakeFile(QStringLiteral("big.bin"), QByteArray(3 << 20, 'x'));
    WithFileSizeLimit(1 << 20, [&] { emit List().DropObject({big}, Qt::CopyAction); });
    EXPECT_EQ(List().rowCount(), 3);
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);
    EXPECT_EQ(FolderContents(), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("empty.txt"), QStringLiteral("pack")}));

    // A second folder of the same name keeps its own copy, whole.
    MakeFile(QStringLiteral("other/pack/own.txt"), "own");
    emit List().DropObject({HomePath() + QStringLiteral("/files/other/pack")}, Qt::CopyAction);
    EXPECT_EQ(Names().last(), QStringLiteral("pack (2)"));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/pack (2)/own.txt")), QByteArray("own"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/pack/own.txt")));
}

TEST_F(MyResourcesTest, ALinkIsCopiedAsWhatItPointsTo)
{
    const QString target = MakeFile(QStringLiteral("real/notes.pdf"), "%PDF-1.4 the notes");
    MakeFile(QStringLiteral("real/inner.txt"), "inner");
    ASSERT_TRUE(QFile::link(target, HomePath() + QStringLiteral("/files/link.pdf")));
    // A folder holding a link to a file elsewhere, a link back to itself and a link to nothing.
    MakeFile(QStringLiteral("pack/own.txt"), "own");
    const QString pack = HomePath() + QStringLiteral("/files/pack");
    ASSERT_TRUE(QFile::link(HomePath() + QStringLiteral("/files/real/inner.txt"), pack + QStringLiteral("/outside.txt")));
    ASSERT_TRUE(QFile::link(pack, pack + QStringLiteral("/loop")));
    ASSERT_TRUE(QFile::link(HomePath() + QStringLiteral("/files/nowhere.txt"), pack + QStringLiteral("/broken.txt")));
    // A link to the folder the copies go to is no way into itself.
    ASSERT_TRUE(QFile::link(folder, pack + QStringLiteral("/resources")));

    emit List().DropObject({HomePath() + QStringLiteral("/files/link.pdf"), pack}, Qt::CopyAction);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("link.pdf"), QStringLiteral("pack")}));
    const QFileInfo copy(folder + QStringLiteral("/link.pdf"));
    EXPECT_FALSE(copy.isSymLink());
    EXPECT_EQ(ReadFile(copy.filePath()), QByteArray("%PDF-1.4 the notes"));
    const QFileInfo outside(folder + QStringLiteral("/pack/outside.txt"));
    EXPECT_FALSE(outside.isSymLink());
    EXPECT_EQ(ReadFile(outside.filePath()), QByteArray("inner"));
    EXPECT_EQ(QDir(folder + QStringLiteral("/pack")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("outside.txt"), QStringLiteral("own.txt")}));

    // The originals may go; the copies stay.
    ASSERT_TRUE(QFile::remove(target));
    EXPECT_EQ(ReadFile(copy.filePath()), QByteArray("%PDF-1.4 the notes"));
}

TEST_F(MyResourcesTest, ALargeCopyShowsItsProgressKeepsPaintingAndCanBeCancelledLeavingNothing)
{
    const QString large = MakeFile(QStringLiteral("large.bin"), QByteArray(8 << 20, 'x'));
    MakeFile(QStringLiteral("second.txt"), "second");
    const QStringList before = FolderContents();

    // Cancelled at the third piece: no row, no file, no message; the rest of the drop waits.
    bool timerRan = false;
    QTimer::singleShot(0, page.get(), [&] { timerRan = true; });
    int pieces = 0;
    bool timerRanDuringCopy = false;
    ResourceCopier::SetPieceWrittenHookForTests([&](QProgressDialog& progress) {
        ++pieces;
        EXPECT_TRUE(progress.labelText().contains(QStringLiteral("large.bin"))) << progress.labelText().toStdString();
        EXPECT_EQ(progress.maximum(), 8 << 10);
        EXPECT_EQ(progress.value(), pieces << 10);
        timerRanDuringCopy = timerRanDuringCopy || timerRan;
        // The window as a slow copy shows it, for review (tools/screenshots/organisers.sh).
        if (const QString shots = qEnvironmentVariable("TARNWICK_SCREENSHOTS"); pieces == 2 && !shots.isEmpty()) {
            progress.show();
            QDir().mkpath(shots);
            EXPECT_TRUE(progress.grab().save(shots + QStringLiteral("/myresources-copy-progress.png")));
        }
        if (pieces == 3)
            progress.cancel();
    });
    emit List().DropObject({large, HomePath() + QStringLiteral("/files/second.txt")}, Qt::CopyAction);
    EXPECT_EQ(pieces, 3);
    EXPECT_TRUE(timerRanDuringCopy);
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_EQ(FolderContents(), before);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());

    // Let through, it arrives whole.
    pieces = 0;
    ResourceCopier::SetPieceWrittenHookForTests([&](QProgressDialog&) { ++pieces; });
    emit List().DropObject({large}, Qt::CopyAction);
    ResourceCopier::SetPieceWrittenHookForTests(nullptr);
    EXPECT_EQ(pieces, 8);
    EXPECT_EQ(Names(), QStringList{QStringLiteral("large.bin")});
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/large.bin")), QByteArray(8 << 20, 'x'));
    EXPECT_EQ(FolderContents(), QStringList{QStringLiteral("large.bin")});
}

TEST_F(MyResourcesTest, NothingIsFiledWithoutATopicAndAStoredNameNeverLeavesTheFolder)
{
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::NoCategory;
    Add(MakeFile(QStringLiteral("a.txt"), "a"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataMyResources")), 0);
    EXPECT_TRUE(FolderContents().isEmpty());
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);

    // A name with a separator or "..", as a damaged store might hold, names no file: the row
    // shows a red cross, and deleting it deletes nothing outside the folder.
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    const QString outside = MakeFile(QStringLiteral("keep.txt"), "keep");
    Module_Database::MainDatabase->Execute(
        QStringLiteral("INSERT INTO ud.UserDataMyResources(Topic_fID, ResourceName) VALUES (2, ?), (2, '..')"),
        {QStringLiteral("../../files/keep.txt")});
    page->RefreshMyResourcesListbox();
    ASSERT_EQ(List().rowCount(), 2);
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(List().item(row, 1)->data(cc_MyResources::FileTagRole).toBool());
    for (int row = 0; row < 2; ++row) {
        dialogs->dialogAnswers = {DialogButton::Action};
        OrganisersTest::ClickCell(List(), 0, 2);
    }
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_EQ(ReadFile(outside), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(cc_MyResources::MyResourcesFolder()).isDir());
}

TEST_F(MyResourcesTest, ReorderingMovesNamesAndNotesAmongTheIds)
{
    auto& db = *Module_Database::MainDatabase;
    db.Execute(QStringLiteral("INSERT INTO ud.UserDataMyResources(Resource_ID, Topic_fID, ResourceName, Note) VALUES "
                              "(3, 2, 'A', 'note A'), (7, 2, 'B', NULL), (9, 2, 'C', 'note C'), (8, 5, 'Other', 'x')"));
    page->RefreshMyResourcesListbox();
    ASSERT_EQ(Names(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // A row dragged onto its own place writes nothing.
    Select(1);
    db.Execute(QStringLiteral("CREATE TEMP TRIGGER watch AFTER UPDATE ON ud.UserDataMyResources BEGIN SELECT RAISE(ABORT, 'written'); END"));
    EXPECT_TRUE(page->MyResourcesListBox_DragReorderRows(1, -1));
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    // With the trigger in place, a real move fails whole and says why.
    Select(0);
    EXPECT_TRUE(page->MyResourcesListBox_DragReorderRows(2, -1));
    EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("written")});
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    db.Execute(QStringLiteral("DROP TRIGGER temp.watch"));

    // The drag itself, as the list raises it.
    Select(0);
    emit List().DragReorderRows(2, -1);
    QStringList stored;
    for (const QVariantList& row : Rows(QStringLiteral("SELECT Resource_ID, ResourceName, IFNULL(Note, 'NULL') FROM ud.UserDataMyResources "
                                                       "WHERE Topic_fID = 2 ORDER BY Resource_ID")))
        stored.append(row[0].toString() + QLatin1Char(' ') + row[1].toString() + QLatin1Char(' ') + row[2].toString());
    // A note never written reads as empty text and travels as such.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("3 B "), QStringLiteral("7 C note C"), QStringLiteral("9 A note A")}));
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(List().selectedItems().value(0)->row(), 2);
    EXPECT_EQ(page->MyResourcesNotesTextArea()->toPlainText(), QStringLiteral("note A"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataMyResources WHERE Topic_fID = 5 AND ResourceName = 'Other'")), 1);
}

TEST_F(MyResourcesTest, TheNoteIsStoredAsTypedAndOnlyForASelectedRow)
{
    Module_Database::MainDatabase->Execute(
        QStringLiteral("INSERT INTO ud.UserDataMyResources(Resource_ID, Topic_fID, ResourceName) VALUES (4, 2, 'gone.txt')"));
    page->RefreshMyResourcesListbox();
    QPlainTextEdit& notes = *page->MyResourcesNotesTextArea();
    EXPECT_FALSE(notes.isEnabled());
    notes.setPlainText(QStringLiteral("nowhere"));
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Note FROM ud.UserDataMyResources")).at(0).at(0).isNull());

    // A row whose file is missing: the note stays editable, the buttons report the file.
    Select(0);
    EXPECT_TRUE(notes.isEnabled());
    EXPECT_EQ(notes.toPlainText(), QString());
    EXPECT_TRUE(MessageShown().contains(QStringLiteral("Error: Could not locate file gone.txt")));
    notes.setPlainText(QStringLiteral("Read before the viva <b>"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Note FROM ud.UserDataMyResources")).at(0).at(0).toString(),
              QStringLiteral("Read before the viva <b>"));
    page->MyResourcesOpenPushButton()->click();
    page->MyResourcesShowPushButton()->click();
    EXPECT_EQ(dialogs->messageBoxes,
              (QStringList{QStringLiteral("Unable to open gone.txt"),
                           QStringLiteral("Could not locate file: ") + QDir::toNativeSeparators(folder + QStringLiteral("/gone.txt"))}));

    // Clearing the selection greys the notes and the buttons.
    List().clearSelection();
    EXPECT_FALSE(notes.isEnabled());
    EXPECT_TRUE(notes.toPlainText().isEmpty());
    EXPECT_FALSE(page->MyResourcesOpenPushButton()->isEnabled());
    EXPECT_FALSE(page->MyResourcesShowPushButton()->isEnabled());
    EXPECT_TRUE(page->MyResourcesNewPushButton()->isEnabled());
}

TEST_F(MyResourcesTest, TheUsersFileShowsInAPlainViewAndWhatItCannotShowWaitsForOpen)
{
    DocumentViewer& viewer = *page->MyResourcesHTMLViewer();
    // The view the user's files go to runs no script and offers no channel.
    EXPECT_FALSE(viewer.page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_EQ(viewer.page()->webChannel(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return viewer.url().path().endsWith(QStringLiteral("TempMessage.html")); }));
    EXPECT_TRUE(MessageShown().contains(QStringLiteral("study-related dropbox")));

    const QString html = MakeFile(QStringLiteral("page <1>.html"),
                                  "<html><head><title>static</title></head><body>Mine"
                                  "<script>document.title = 'ran';</script></body></html>");
    const QString binary = MakeFile(QStringLiteral("slides & <notes>.bin"), QByteArray("\x00\x01\x02", 3));
    Add(html);
    Add(binary);

    Select(0);
    ASSERT_TRUE(WaitFor([&] { return viewer.url().fileName() == QStringLiteral("page <1>.html") && viewer.title() == QStringLiteral("static"); }));
    EXPECT_FALSE(page->WaitingForDocumentBegin);
    EXPECT_TRUE(page->MyResourcesOpenPushButton()->isEnabled());

    // A file the engine does not show: the page invites the user to open it, and opens nothing.
    Select(1);
    ASSERT_TRUE(WaitFor([&] {
        return viewer.url().path().endsWith(QStringLiteral("TempMessage.html"))
               && MessageShown().contains(QStringLiteral("Press the 'Open' button"));
    }));
    EXPECT_TRUE(MessageShown().contains(QStringLiteral("slides &amp; &lt;notes&gt;.bin")));
    EXPECT_TRUE(desktop->openedFiles.isEmpty());
    page->MyResourcesOpenPushButton()->click();
    page->MyResourcesShowPushButton()->click();
    EXPECT_EQ(desktop->openedFiles, QStringList{folder + QStringLiteral("/slides & <notes>.bin")});
    EXPECT_EQ(desktop->revealed, QStringList{folder + QStringLiteral("/slides & <notes>.bin")});

    // With PDFs set to open outside, every file opens in its own application at once.
    Module_Global::SetOpenPDFsExternal(true);
    Select(0);
    EXPECT_EQ(desktop->openedFiles.last(), folder + QStringLiteral("/page <1>.html"));
    ASSERT_TRUE(WaitFor([&] { return MessageShown().contains(QStringLiteral("is being opened in the default application")); }));
    EXPECT_TRUE(MessageShown().contains(QStringLiteral("page &lt;1&gt;.html")));
}

TEST_F(MyResourcesTest, APdfShowsInTheBuiltInViewer)
{
    DocumentViewer& viewer = *page->MyResourcesHTMLViewer();
    Add(TestBundleFolder() + QStringLiteral("/Tutors Corner Help.pdf"));
    int errors = 0;
    QObject::connect(&viewer, &DocumentViewer::PostError, [&](int number) { errors += number != 0 && number != 204; });
    bool finished = false;
    QObject::connect(&viewer, &QWebEngineView::loadFinished, [&](bool ok) { finished = ok && viewer.url().fileName().endsWith(QStringLiteral(".pdf")); });
    Select(0);
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(viewer.url().fileName().endsWith(QStringLiteral(".pdf")));
}

} // namespace
