// My Resources and the tutor's corner as a user meets them in the main window on the shipped
// bank: a file dropped on the list, opened, reordered and deleted; a tutor record filed and
// put into a collection; then the program closed and opened again, and everything still
// there. With TARNWICK_SCREENSHOTS set to a folder both pages are also kept there as
// pictures for review (tools/screenshots/organisers.sh).

#include "OrganisersTestSupport.h"

#include "bridge/DocumentViewer.h"
#include "controls/ProgramPopupMenu.h"
#include "navigation/Module_TutorsCorner.h"
#include "organisers/cc_MyResources.h"
#include "organisers/cc_TutorsCorner.h"
#include "support/PageTestSupport.h"

#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using Module_Navigation::PageEnum;

// Drives two organiser pages through the real main window and checks that what was done there
// survives a restart. Show switches page and hands back the live page object, DropFiles plays a
// file manager's drop, Save checks the layout and may keep a picture, and Restart closes and
// reopens the program. The single test is one long chain: later steps address rows by number, so
// they rely on the order and counts left by earlier ones. After Restart the pages are fetched
// afresh and compared with the state built before it.
class OrganisersEndToEndTest : public OrganisersTest::Fixture {
protected:
    // Goes to the page by number, then reads the layout the navigation module now holds and casts
    // it to Page. The number and the type must name the same page, or the cast gives null and the
    // expectation fails.
    template <typename Page>
    Page& Show(PageEnum number)
    {
        Window().GoToPage(number, true);
        MainWindowTest::DeleteLaterNow();
        auto* page = qobject_cast<Page*>(Module_Navigation::mSelectedPrimaryLayout.data());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // Files dropped on the list as a file manager drops them.
    static void DropFiles(EditableListBox& list, const QStringList& files)
    {
        // The events below only point to this data and do not own it. It can live on the stack
        // because sendEvent returns after the list has handled each event.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls.append(QUrl::fromLocalFile(file));
        data.setUrls(urls);
        // The middle of the viewport serves for both lists, which have no rows of their own yet to
        // aim at.
        const QPointF at(list.viewport()->width() / 2.0, list.viewport()->height() / 2.0);
        // A drop is preceded by a drag enter, as in a real drag. Both go to the viewport, the
        // widget that receives a scroll area's mouse and drag events.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &drop);
    }
    void Restart()
    {
        CloseProgram();
        OpenProgram();
        Window().show();
    }
    void Save(const char* name)
    {
        // Every run checks the layout; only the pictures need TARNWICK_SCREENSHOTS.
        EXPECT_EQ(WidgetsPastTheRightEdge(Window()), QStringList()) << name;
        const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        // A failed ASSERT here leaves only Save; the test that called it carries on.
        ASSERT_TRUE(Window().grab().save(path)) << path.toStdString();
    }
};

TEST_F(OrganisersEndToEndTest, FilesAndRecordsFiledInThePagesAreThereAfterARestart)
{
    Window().show();
    auto& resources = Show<cc_MyResources>(PageEnum::MyResources);
    EditableListBox& list = *resources.MyResourcesListBox();
    const QString handout = MakeFile(QStringLiteral("Cardiac output handout.html"), "<html><body><h1>Cardiac output</h1></body></html>");
    const QString chart = MakeFile(QStringLiteral("Starling curve.txt"), "preload and stroke volume");
    const QString spare = MakeFile(QStringLiteral("Spare.txt"), "spare");
    DropFiles(list, {handout, chart, spare});
    // The rows must stand in the order dropped, since the steps below address the handout as row
    // 0, the chart as row 1 and the spare as row 2.
    ASSERT_EQ(Column(list, 0), (QStringList{QStringLiteral("Cardiac output handout.html"), QStringLiteral("Starling curve.txt"),
                                            QStringLiteral("Spare.txt")}));

    // Open: the file shows in the page, and Open hands it to its application.
    OrganisersTest::ClickCell(list, 0, 0);
    DocumentViewer& viewer = *resources.MyResourcesHTMLViewer();
    // The viewer may take its address later than the click, so the test waits. Only then is the
    // note typed, with the handout as the chosen row.
    ASSERT_TRUE(WaitFor([&] { return viewer.url().fileName() == QStringLiteral("Cardiac output handout.html"); }));
    resources.MyResourcesNotesTextArea()->setPlainText(QStringLiteral("Read before the viva"));
    resources.MyResourcesOpenPushButton()->click();
    ASSERT_EQ(desktop->openedFiles.size(), 1);
    // MakeFile wrote the handout under files/, so this ending shows that the file opened is the
    // one in the My Resources folder, not the one that was dropped.
    EXPECT_TRUE(desktop->openedFiles[0].endsWith(QStringLiteral("/My Resources/Cardiac output handout.html")));

    // Reorder: the handout moves below the chart, its note with it.
    std::unique_ptr<QMimeData> dragged(list.model()->mimeData({list.model()->index(0, 0)}));
    // Dropping row 0 on the centre of row 1 puts it after that row: handout, chart, spare becomes
    // chart, handout, spare.
    const QPoint target = list.visualRect(list.model()->index(1, 0)).center();
    QDragEnterEvent enter(list.visualRect(list.model()->index(0, 0)).center(), Qt::MoveAction, dragged.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    QDragMoveEvent move(target, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &move);
    QDropEvent drop(list.visualRect(list.model()->index(1, 0)).center(), Qt::MoveAction, dragged.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &drop);
    EXPECT_EQ(Column(list, 0).mid(0, 2), (QStringList{QStringLiteral("Starling curve.txt"), QStringLiteral("Cardiac output handout.html")}));
    // The note is still on show without another click, so the page stays on the handout although
    // its row went from 0 to 1.
    EXPECT_EQ(resources.MyResourcesNotesTextArea()->toPlainText(), QStringLiteral("Read before the viva"));
    // Delete the spare, file and all.
    dialogs->dialogAnswers = {DialogButton::Action};
    OrganisersTest::ClickCell(list, 2, 2);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(cc_MyResources::MyResourcesFolder() + QStringLiteral("/Spare.txt")));
    // With the spare gone, the handout in row 1 is the last row, and the viewer has to show it
    // before a picture is taken.
    ASSERT_TRUE(WaitFor([&] { return viewer.url().fileName() == QStringLiteral("Cardiac output handout.html"); }));
    // The document view runs no script to say it has drawn: the picture itself shows it.
    if (!qEnvironmentVariableIsEmpty("TARNWICK_SCREENSHOTS")) {
        EXPECT_TRUE(WaitFor([&] {
            const QImage shown = viewer.grab().toImage();
            // Every fourth pixel each way is enough to find drawn text: a view of 800 by 600 needs
            // at most 200 x 150 = 30,000 looks instead of 480,000. The first pixel that isn't
            // white ends the wait.
            for (int y = 0; y < shown.height(); y += 4)
                for (int x = 0; x < shown.width(); x += 4)
                    if (shown.pixelColor(x, y) != QColor(Qt::white))
                        return true;
            return false;
        }));
    }
    Save("organisers-myresources.png");

    // The tutor's corner: a topic, a record dropped on the list, a collection holding it.
    auto& corner = Show<cc_TutorsCorner>(PageEnum::TutorsCorner);
    TutorsCornerCanvasButton* topic = nullptr;
    // The button's ID is text, while the selected topic checked after the restart is the number 5.
    for (int i = 0; i < corner.TutorsCornerTopicCanvasButtonCount(); ++i)
        if (corner.TutorsCornerTopicCanvasButton(i)->ID == QStringLiteral("5"))
            topic = corner.TutorsCornerTopicCanvasButton(i);
    ASSERT_NE(topic, nullptr);
    const QPointF centre(topic->width() / 2.0, topic->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, topic->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(topic, &press);
    // The release names the left button as the one that changed but lists none as held, since it
    // is up by then.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, topic->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(topic, &release);
    const QString vivaNotes = MakeFile(QStringLiteral("Teaching/Vivas/Ventilation viva.pdf"), "%PDF-1.4");
    const QString plan = MakeFile(QStringLiteral("Teaching/Vivas/Lung volumes plan.txt"), "plan");
    DropFiles(*corner.TutorsCornerAddEditableListBox(), {vivaNotes, plan});
    ASSERT_EQ(corner.TutorsCornerAddEditableListBox()->rowCount(), 2);
    corner.TutorsCornerAddEditableListBox()->item(0, 3)->setText(QStringLiteral("Week 3 tutorial"));
    // The signal is emitted by hand to stand for a finished edit, as no cell editor is used here.
    emit corner.TutorsCornerAddEditableListBox()->CellAction(0, 3);
    corner.TutorsCornerNewCollectionPushButton()->click();
    EditableListBox& collections = *corner.TutorsCornerCollectionsEditableListBox();
    collections.item(0, 1)->setText(QStringLiteral("Respiratory vivas"));
    emit collections.CellAction(0, 1);
    // The new collection must be the current row before the records' first cells are clicked,
    // since those clicks file each record into the current collection. Two clicks bring its count
    // to 2.
    collections.setCurrentCell(0, 1);
    OrganisersTest::ClickCell(*corner.TutorsCornerAddEditableListBox(), 0, 0);
    OrganisersTest::ClickCell(*corner.TutorsCornerAddEditableListBox(), 1, 0);
    EXPECT_EQ(collections.item(0, 3)->text(), QStringLiteral("2"));
    EXPECT_EQ(topic->GetDisplayCaption(), topic->TopicName + QStringLiteral(" (2)"));
    Save("organisers-tutorscorner.png");

    Restart();
    auto& resourcesAgain = Show<cc_MyResources>(PageEnum::MyResources);
    EXPECT_EQ(Column(*resourcesAgain.MyResourcesListBox(), 0),
              (QStringList{QStringLiteral("Starling curve.txt"), QStringLiteral("Cardiac output handout.html")}));
    // The handout was moved to row 1 before the restart, so choosing that row must bring back its
    // note.
    resourcesAgain.MyResourcesListBox()->setCurrentCell(1, 0);
    EXPECT_EQ(resourcesAgain.MyResourcesNotesTextArea()->toPlainText(), QStringLiteral("Read before the viva"));

    auto& cornerAgain = Show<cc_TutorsCorner>(PageEnum::TutorsCorner);
    // No topic is clicked after the restart; the choice itself has to be restored for the records
    // below to appear.
    EXPECT_EQ(Module_TutorsCorner::SelectedTutorsCornerTopic, 5);
    EditableListBox& records = *cornerAgain.TutorsCornerAddEditableListBox();
    EXPECT_EQ(Column(records, 2), (QStringList{QStringLiteral("Ventilation viva.pdf"), QStringLiteral("Lung volumes plan.txt")}));
    EXPECT_EQ(records.item(0, 3)->text(), QStringLiteral("Week 3 tutorial"));
    EditableListBox& collectionsAgain = *cornerAgain.TutorsCornerCollectionsEditableListBox();
    ASSERT_EQ(collectionsAgain.rowCount(), 1);
    EXPECT_EQ(collectionsAgain.item(0, 1)->text(), QStringLiteral("Respiratory vivas"));
    // The collection's records are listed once it is the current row, so it is chosen before they
    // are read.
    collectionsAgain.setCurrentCell(0, 1);
    EXPECT_EQ(Column(*cornerAgain.TutorsCornerCollectionRecordsEditableListBox(), 2),
              (QStringList{QStringLiteral("Ventilation viva.pdf"), QStringLiteral("Lung volumes plan.txt")}));
    // Covers both runs of the program; a failure prints the texts of the boxes, parted by a bar.
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty()) << dialogs->messageBoxes.join(QLatin1Char('|')).toStdString();
}

} // namespace
