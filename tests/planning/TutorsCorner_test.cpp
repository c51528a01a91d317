// The tutor's corner page: topic buttons with their counts, the totals strip, records filed
// by topic and section and never without a topic, collections with their counts and types,
// and missing files relinked by folder.

#include "OrganisersTestSupport.h"

#include "app/Module_Utilities.h"
#include "controls/HelpTagContainerControl.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "controls/EditableListBox.h"
#include "navigation/Module_TutorsCorner.h"
#include "organisers/TutorTypesWindow.h"
#include "organisers/cc_TutorsCorner.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

namespace {

using Module_TutorsCorner::SelectedTutorsCornerRecordType;
using Module_TutorsCorner::SelectedTutorsCornerTopic;

// Each test gets a page that is shown, registered as the current layout and filled once. Tests act
// on it through mouse events, cell clicks and list signals, then compare three things: what the
// page shows, what the tables hold, and what the dialogs and desktop of the base fixture recorded.
class TutorsCornerTest : public OrganisersTest::Fixture {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture first, then the page, then its registration as the
        // primary layout, and the first fill last.
        OrganisersTest::Fixture::SetUp();
        page = std::make_unique<cc_TutorsCorner>();
        page->show();
        Module_Navigation::mSelectedPrimaryLayout = page.get();
        Populate();
    }
    void TearDown() override
    {
        // Taken down in reverse. The global pointer is cleared while the page still exists, the
        // static menu hook is reset so that one test's choice can't reach the next, and the page
        // is destroyed before the base fixture.
        Module_Navigation::mSelectedPrimaryLayout = nullptr;
        cc_TutorsCorner::ChooseFromMenu = nullptr;
        page.reset();
        OrganisersTest::Fixture::TearDown();
    }
    void Populate()
    {
        // The navigation flag is up only during the fill, so the menu changes that tests make
        // afterwards run with it down.
        Module_Navigation::mNavigatingToNewTopic = true;
        page->PopulateTutorsCorner();
        Module_Navigation::mNavigatingToNewTopic = false;
    }
    // The topic button of a topic id, clicked as the user clicks it.
    TutorsCornerCanvasButton* Button(qint64 topic)
    {
        // Button ids are text, so the number is converted before comparing.
        for (int i = 0; i < page->TutorsCornerTopicCanvasButtonCount(); ++i)
            if (page->TutorsCornerTopicCanvasButton(i)->ID == QString::number(topic))
                return page->TutorsCornerTopicCanvasButton(i);
        // Null for a topic without a button. Callers in these tests dereference the result at
        // once, so they must pass a topic that is on the page.
        return nullptr;
    }
    // Sends a press and a release at the centre of the widget. The release names the left button
    // but reports none as held, as Qt does for a real one. sendEvent delivers at once, so the
    // effect can be checked on the next line.
    void Click(QWidget& button)
    {
        const QPointF centre(button.width() / 2.0, button.height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, centre, button.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, button.mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &release);
    }
    // These three return references into the page, so they hold only until TearDown resets it.
    EditableListBox& Records() { return *page->TutorsCornerAddEditableListBox(); }
    EditableListBox& Collections() { return *page->TutorsCornerCollectionsEditableListBox(); }
    EditableListBox& CollectionRecords() { return *page->TutorsCornerCollectionRecordsEditableListBox(); }

    // Held by pointer so that TearDown decides when the page dies, which has to be before the base
    // fixture is taken down.
    std::unique_ptr<cc_TutorsCorner> page;
};

TEST_F(TutorsCornerTest, ANewUserSeesEveryTopicButtonStackedToTheBottomAndTheFirstSection)
{
    EXPECT_EQ(page->TutorsCornerRecordTypePopupMenu()->currentText(), QStringLiteral("Vivas"));
    EXPECT_EQ(page->TutorsCornerCollectionTypePopupMenu()->currentText(), QStringLiteral("All"));
    EXPECT_EQ(SelectedTutorsCornerRecordType, 1);

    const QStringList topics = Module_Navigation::AllTopicArray(QStringLiteral("Topic_ID"));
    // An ASSERT, because the loop below uses one index for the buttons, the ids and the names.
    ASSERT_EQ(page->TutorsCornerTopicCanvasButtonCount(), topics.size());
    const QStringList names = Module_Navigation::AllTopicArray(QStringLiteral("TopicName"));
    // The first button starts 45 pixels down, and each next one must begin exactly where the last
    // ended. After the loop, top is the lower edge of the last button and must meet the bottom of
    // the page.
    int top = 45;
    for (int i = 0; i < topics.size(); ++i) {
        TutorsCornerCanvasButton& button = *page->TutorsCornerTopicCanvasButton(i);
        EXPECT_EQ(button.ID, topics[i]);
        EXPECT_EQ(button.GetDisplayCaption(), names[i] + QStringLiteral(" (0)"));
        EXPECT_FALSE(button.GetActiveState());
        EXPECT_EQ(button.y(), top) << i;
        top += button.height();
    }
    EXPECT_EQ(top, page->height());

    // Larger pages share the height out, the remainders going to the later buttons.
    page->resize(1110, 900);
    const int first = page->TutorsCornerTopicCanvasButton(0)->height();
    const int last = page->TutorsCornerTopicCanvasButton(static_cast<int>(topics.size()) - 1)->height();
    // With 900 - 45 = 855 pixels to share, 20 topics would get 42 each with 15 left over. The
    // first button would then be 42 high and the last 43, a difference of 1.
    EXPECT_LE(last - first, 1);
    const auto& lastButton = *page->TutorsCornerTopicCanvasButton(static_cast<int>(topics.size()) - 1);
    EXPECT_EQ(lastButton.y() + lastButton.height(), 900);

    // Every category's selected button stays readable under its dark caption.
    for (const char* category : {"1", "2", "3", "4", "7"}) {
        // A button outside any page, with only its category set, so the colour can come from
        // nothing else on a page.
        TutorsCornerCanvasButton button;
        button.CatID = QString::fromLatin1(category);
        const QColor fill = button.GetActiveColor();
        // lightnessF runs from 0 for black to 1 for white.
        EXPECT_GT(fill.lightnessF(), 0.6) << category;
        // Hovering must stay distinguishable from being selected.
        EXPECT_NE(button.SetBgdColor(Module_Navigation::ButtonStates::MouseOver), fill) << category;
    }
}

TEST_F(TutorsCornerTest, RecordsNeedATopicAndCountsAndTotalsFollowAddAndDelete)
{
    const QString a = MakeFile(QStringLiteral("teach/a.pdf"), "a");
    MakeFile(QStringLiteral("teach/pack/inner.txt"), "i");
    dialogs->fileAnswers = {a};
    page->TutorsCornerAddPushButton()->click();
    // A file was chosen, but no topic is selected: nothing is stored and the user gets one
    // message.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTutorRecords")), 0);
    EXPECT_EQ(dialogs->messageBoxes.size(), 1);
    // Dropping files is a second way in and has to keep the same rule.
    emit Records().DropObject({a}, Qt::CopyAction);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTutorRecords")), 0);

    Click(*Button(5));
    EXPECT_EQ(SelectedTutorsCornerTopic, 5);
    EXPECT_TRUE(Button(5)->GetActiveState());
    dialogs->fileAnswers = {a};
    page->TutorsCornerAddPushButton()->click();
    // A dropped folder becomes one record under its own name, and inner.txt inside it is not filed
    // separately. The path that doesn't exist is skipped without stopping the rest.
    emit Records().DropObject({HomePath() + QStringLiteral("/files/teach/pack"), HomePath() + QStringLiteral("/files/gone.pdf")},
                              Qt::CopyAction);
    EXPECT_EQ(Column(Records(), 2), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("pack")}));
    // Section 1, topic 5, and the path with the platform's own separators.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TutorRecordType_fID, Topic_fID, FilePath FROM ud.UserDataTutorRecords ORDER BY 1")).at(0),
              (QVariantList{1, 5, QDir::toNativeSeparators(a)}));
    EXPECT_EQ(Button(5)->RecordCount, 2);
    EXPECT_EQ(page->TutorsCornerCatNameArray.value(0), QStringLiteral("Physiology"));
    // Names and counts are parallel arrays. Topic 5 belongs to the category at index 0, so its two
    // records show up in the first count.
    EXPECT_EQ(page->TutorsCornerRecCountArray, (QStringList{QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    // Another section counts apart.
    page->TutorsCornerRecordTypePopupMenu()->setCurrentIndex(2);
    // The menu counts from 0 and the section ids from 1, so index 2 selects section 3.
    EXPECT_EQ(SelectedTutorsCornerRecordType, 3);
    EXPECT_EQ(Records().rowCount(), 0);
    // The counts on the topic buttons cover the shown section only, not the topic as a whole.
    EXPECT_EQ(Button(5)->RecordCount, 0);
    page->TutorsCornerRecordTypePopupMenu()->setCurrentIndex(0);

    // Deleting a record takes it out of its collections too; the file stays.
    page->TutorsCornerNewCollectionPushButton()->click();
    // The new collection has to be the current row, since a click in column 0 of the records list
    // files the record in the current collection.
    Collections().setCurrentCell(0, 1);
    OrganisersTest::ClickCell(Records(), 0, 0);
    OrganisersTest::ClickCell(Records(), 0, 0);
    // The same record was filed twice, and each filing counts.
    EXPECT_EQ(Collections().item(0, 3)->text(), QStringLiteral("2"));
    dialogs->dialogAnswers = {DialogButton::Action};
    OrganisersTest::ClickCell(Records(), 0, 6);
    EXPECT_EQ(dialogs->messageDialogs.back().message, QStringLiteral("Do you want to remove this record?"));
    EXPECT_EQ(Column(Records(), 2), QStringList{QStringLiteral("pack")});
    // Both links went with the one record, so the count drops from 2 to 0 and not to 1.
    EXPECT_EQ(Collections().item(0, 3)->text(), QStringLiteral("0"));
    EXPECT_EQ(CollectionRecords().rowCount(), 0);
    EXPECT_EQ(Button(5)->RecordCount, 1);
    EXPECT_EQ(page->TutorsCornerRecCountArray.value(0), QStringLiteral("1"));
    // Deleting a record never removes the file it points to.
    EXPECT_EQ(ReadFile(a), QByteArray("a"));
}

TEST_F(TutorsCornerTest, CommentsPathsAndOpeningAFileThatMoved)
{
    const QString a = MakeFile(QStringLiteral("teach/a.pdf"), "a");
    SelectedTutorsCornerTopic = 2;
    page->TutorsCornerAddNew(1, 2, a);
    // Unlike a drop, a direct call stores a path with no file behind it, which is how the test
    // gets a missing file.
    page->TutorsCornerAddNew(1, 2, HomePath() + QStringLiteral("/files/teach/missing.pdf"));
    ASSERT_EQ(Records().rowCount(), 2);
    // The "Exists" cell carries its answer as a flag under TagRole: true for the file on disk,
    // false for the missing one.
    EXPECT_TRUE(Records().item(0, 5)->data(cc_TutorsCorner::TagRole).toBool());
    EXPECT_FALSE(Records().item(1, 5)->data(cc_TutorsCorner::TagRole).toBool());
    EXPECT_EQ(Records().item(1, 5)->toolTip(), QStringLiteral("Click to locate missing file"));

    Records().item(0, 3)->setText(QStringLiteral("Use in week 2"));
    emit Records().CellAction(0, 3);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Comment FROM ud.UserDataTutorRecords WHERE FileName = 'a.pdf'")).at(0).at(0).toString(),
              QStringLiteral("Use in week 2"));

    // Resting on the "path" button shows the path in a tag beside it.
    const QRect pathCell(Records().columnViewportPosition(4), Records().rowViewportPosition(0), Records().columnWidth(4),
                         Records().rowHeight(0));
    // The position is in viewport coordinates, because the event goes to the list's viewport and
    // not to the list.
    const QPointF over(pathCell.center());
    QMouseEvent move(QEvent::MouseMove, over, Records().viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Records().viewport(), &move);
    const auto tags = page->findChildren<HelpTagContainerControl*>();
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0]->TagText, QDir::toNativeSeparators(a));

    // Paths mode: the path shows, and an edit of it writes nothing.
    Records().setCurrentCell(1, 2);
    OrganisersTest::ClickCell(Records(), 0, 4);
    EXPECT_TRUE(page->DisplayFilePaths);
    EXPECT_EQ(Records().horizontalHeaderItem(3)->text(), QStringLiteral("File Path"));
    EXPECT_EQ(Records().columnWidth(4), 60);
    EXPECT_EQ(Records().item(0, 3)->text(), QDir::toNativeSeparators(a));
    // Switching the mode keeps the selected row, even though the click was in another one.
    EXPECT_EQ(Records().selectedItems().value(0)->row(), 1);
    // Column 3 now shows the path. If the handler stored the cell as usual, the path would
    // overwrite the comment, so the query below must still find the old text.
    emit Records().CellAction(0, 3);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Comment FROM ud.UserDataTutorRecords WHERE FileName = 'a.pdf'")).at(0).at(0).toString(),
              QStringLiteral("Use in week 2"));
    // The same cell toggles, so a second click brings the comments back.
    OrganisersTest::ClickCell(Records(), 0, 4);
    EXPECT_EQ(Records().horizontalHeaderItem(3)->text(), QStringLiteral("Comment"));

    OrganisersTest::ClickCell(Records(), 0, 1);
    OrganisersTest::ClickCell(Records(), 1, 1);
    // Only the file that exists reaches the desktop. The click on the missing one ends in the
    // message checked next.
    EXPECT_EQ(desktop->openedFiles, QStringList{QDir::toNativeSeparators(a)});
    EXPECT_EQ(dialogs->messageBoxes,
              QStringList{QStringLiteral("Could not locate file: ") + QDir::toNativeSeparators(HomePath() + QStringLiteral("/files/teach/missing.pdf"))});
    // A present file's "Exists" cell does nothing.
    OrganisersTest::ClickCell(Records(), 0, 5);
    EXPECT_TRUE(dialogs->fileDialogs.isEmpty());
}

TEST_F(TutorsCornerTest, RelinkingFollowsTheOldFolderAsAWholeComponent)
{
    const QString oldFolder = HomePath() + QStringLiteral("/files/Vivas");
    for (const char* name : {"a.pdf", "c.pdf", "stay.pdf", "Old/b.pdf"})
        MakeFile(QStringLiteral("Vivas/") + QLatin1String(name), "x");
    // The name of this folder begins with "Vivas" too. Comparing paths as bare text would count it
    // as part of the old folder.
    MakeFile(QStringLiteral("Vivas2/c.pdf"), "sibling");
    SelectedTutorsCornerTopic = 2;
    // The five records are added in this order, so rows 0 to 4 are a, c, stay, Old/b and the
    // sibling's c.
    for (const char* name : {"Vivas/a.pdf", "Vivas/c.pdf", "Vivas/stay.pdf", "Vivas/Old/b.pdf", "Vivas2/c.pdf"})
        page->TutorsCornerAddNew(1, 2, HomePath() + QStringLiteral("/files/") + QLatin1String(name));
    // The folder moves, all but the file that stays; the sibling folder moves too.
    const QString newFolder = HomePath() + QStringLiteral("/files/Store/Vivas");
    QDir().mkpath(newFolder);
    // The file name alone is used for the target, so Old/b.pdf lands directly in the new folder as
    // b.pdf.
    for (const char* name : {"a.pdf", "c.pdf", "Old/b.pdf"})
        QFile::rename(oldFolder + QLatin1Char('/') + QLatin1String(name), newFolder + QLatin1Char('/') + QFileInfo(QLatin1String(name)).fileName());
    // The file about to be picked now has another name than its record, so FileName has to be
    // updated along with FilePath.
    QFile::rename(newFolder + QStringLiteral("/a.pdf"), newFolder + QStringLiteral("/a2.pdf"));
    // The sibling's record is now missing its file as well, while a c.pdf does exist in the new
    // folder. A loose folder match would link it there.
    QFile::remove(HomePath() + QStringLiteral("/files/Vivas2/c.pdf"));
    // Refreshes the list after the moves, so that its "Exists" cells reflect the disk before they
    // are clicked.
    page->RefreshTutorsCornerAddListbox();

    // Cancel changes nothing.
    OrganisersTest::ClickCell(Records(), 0, 5);
    // No file answer is queued at this point, so the dialog opens and returns nothing.
    ASSERT_EQ(dialogs->fileDialogs, QStringList{QStringLiteral("Locate file a.pdf")});
    dialogs->fileAnswers = {newFolder + QStringLiteral("/a2.pdf")};
    OrganisersTest::ClickCell(Records(), 0, 5);
    QStringList stored;
    for (const QVariantList& row : Rows(QStringLiteral("SELECT FileName, FilePath FROM ud.UserDataTutorRecords ORDER BY TutorRecord_ID")))
        stored.append(row[0].toString() + QStringLiteral(" ") + QDir::fromNativeSeparators(row[1].toString()).mid(HomePath().size()));
    // Picking a2.pdf relinks row 0 and carries c and b along, because files with their names are
    // in the new folder. stay.pdf still exists at its old path and keeps it, and the record from
    // Vivas2 is untouched although its file is gone.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("a2.pdf /files/Store/Vivas/a2.pdf"), QStringLiteral("c.pdf /files/Store/Vivas/c.pdf"),
                                   QStringLiteral("stay.pdf /files/Vivas/stay.pdf"), QStringLiteral("b.pdf /files/Store/Vivas/b.pdf"),
                                   QStringLiteral("c.pdf /files/Vivas2/c.pdf")}));
    // A file back in its place is not relinked.
    OrganisersTest::ClickCell(Records(), 2, 5);
    // Still the two dialogs from row 0: one cancelled, one answered.
    EXPECT_EQ(dialogs->fileDialogs.size(), 2);
}

TEST_F(TutorsCornerTest, NamesTheUserTypedAreShownAsTheyWereTypedNeverAsMarkup)
{
    // The file exists, so the image tag in the name points at something real that a rich text
    // label could try to load.
    const QString picture = MakeFile(QStringLiteral("face.png"), "not really a picture");
    const QString name = QStringLiteral("<b>Week</b> <img src='") + QUrl::fromLocalFile(picture).toString() + QStringLiteral("'> & <i>x</i>");
    page->TutorsCornerNewCollectionPushButton()->click();
    Collections().item(0, 1)->setText(name);
    emit Collections().CellAction(0, 1);
    // Read back from the store, as after a restart.
    page->RefreshTutorsCornerCollectionsListbox();
    // An exact match, with tags, quotes and the ampersand all coming back from the store as they
    // went in.
    ASSERT_EQ(Collections().item(0, 1)->text(), name);

    QLabel* shown = page->TutorsCornerCollectionRecordsLabel();
    EXPECT_EQ(shown->text(), name);
    // Every label of the page that shows the name shows its characters, not what they would mark up.
    int showing = 0;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->text().contains(QStringLiteral("<b>")))
            continue;
        ++showing;
        // The format is set outright and not left to Qt's automatic detection, which would take a
        // text with such tags for rich text.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        // Read as markup, the tags would take up no room and the label would ask for less width
        // than the raw characters need.
        EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(name)) << label->objectName().toStdString();
    }
    // Makes sure the loop checked something. With no matching label, it would have passed without
    // a single test.
    EXPECT_EQ(showing, 1);
    // A picture is saved only when the environment variable names a folder. Unset, it reads as
    // empty and the step is skipped.
    if (const QString shots = qEnvironmentVariable("TARNWICK_SCREENSHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(page->grab().save(shots + QStringLiteral("/tutorscorner-typed-name.png")));
    }
}

TEST_F(TutorsCornerTest, RelinkingFollowsAFolderWhoseNameHoldsCharactersBeyondTheBasicPlane)
{
    // Each of these counts as two units in the program's text and as one character in SQLite.
    const QString folderName = QStringLiteral("Vivas \U0001F600\U0001F4DA");
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        MakeFile(folderName + QLatin1Char('/') + QLatin1String(name), "x");
    SelectedTutorsCornerTopic = 2;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        page->TutorsCornerAddNew(1, 2, HomePath() + QStringLiteral("/files/") + folderName + QLatin1Char('/') + QLatin1String(name));
    // The old name, "Vivas " and two emoji, is 8 characters to SQLite but 10 units to QString. A
    // length measured in QString and used in an SQL substr would cut 2 characters too many from
    // each path. The new name has a single emoji, so the two lengths differ by another amount on
    // that side.
    const QString newFolder = HomePath() + QStringLiteral("/files/Moved \U0001F600");
    // Nothing below means anything if the folder was not really moved, so the test stops here on
    // failure.
    ASSERT_TRUE(QDir().rename(HomePath() + QStringLiteral("/files/") + folderName, newFolder));
    page->RefreshTutorsCornerAddListbox();

    dialogs->fileAnswers = {newFolder + QStringLiteral("/a.pdf")};
    OrganisersTest::ClickCell(Records(), 0, 5);
    QStringList stored;
    for (const QVariantList& row : Rows(QStringLiteral("SELECT FilePath FROM ud.UserDataTutorRecords ORDER BY TutorRecord_ID")))
        stored.append(QDir::fromNativeSeparators(row[0].toString()).mid(HomePath().size()));
    // One answer for a.pdf moved all three, with each file name whole behind the new folder.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("/files/Moved \U0001F600/a.pdf"), QStringLiteral("/files/Moved \U0001F600/b.pdf"),
                                   QStringLiteral("/files/Moved \U0001F600/c.pdf")}));
}

TEST_F(TutorsCornerTest, CollectionsCountTheirRecordsAndKeepTheStoredType)
{
    SelectedTutorsCornerTopic = 2;
    page->TutorsCornerAddNew(1, 2, MakeFile(QStringLiteral("a.pdf"), "a"));
    page->TutorsCornerAddNew(1, 2, MakeFile(QStringLiteral("b.pdf"), "b"));

    page->TutorsCornerNewCollectionPushButton()->click();
    EXPECT_EQ(Column(Collections(), 1), QStringList{QStringLiteral("New Collection")});
    // With the filter on "All" there is no type to take over, so the new collection is filed as
    // "Unspecified".
    EXPECT_EQ(Collections().item(0, 2)->text(), QStringLiteral("Unspecified"));
    EXPECT_NE(Collections().ActiveTextControl(), nullptr);
    Collections().item(0, 1)->setText(QStringLiteral("Week 1"));
    emit Collections().CellAction(0, 1);
    // A filter of one type files new collections under it.
    page->TutorsCornerCollectionTypePopupMenu()->setCurrentIndex(3);
    // "All" takes index 0, so index 3 is the third type, whose id is also 3.
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("selectedTutorsCornerCollectionType")), QStringLiteral("3"));
    // "Week 1" is "Unspecified" and drops out of the filtered list, though it is still stored, as
    // the return to "All" shows.
    EXPECT_EQ(Collections().rowCount(), 0);
    page->TutorsCornerNewCollectionPushButton()->click();
    EXPECT_EQ(Column(Collections(), 2), QStringList{QStringLiteral("Mock Papers")});
    page->TutorsCornerCollectionTypePopupMenu()->setCurrentIndex(0);
    ASSERT_EQ(Collections().rowCount(), 2);

    // Records go in (twice counts twice), are numbered in order, and come out without a question.
    Collections().setCurrentCell(0, 1);
    EXPECT_EQ(page->TutorsCornerCollectionRecordsLabel()->text(), QStringLiteral("Week 1"));
    // Rows 0, 1, 0 file a, b and a again. Repeats are kept as separate entries in the order they
    // were clicked.
    for (int row : {0, 1, 0})
        OrganisersTest::ClickCell(Records(), row, 0);
    EXPECT_EQ(Collections().item(0, 3)->text(), QStringLiteral("3"));
    EXPECT_EQ(Column(CollectionRecords(), 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(Column(CollectionRecords(), 2), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("a.pdf")}));
    OrganisersTest::ClickCell(CollectionRecords(), 1, 3);
    // Only the clicked entry goes. Both entries of a.pdf stay, though they are the same record.
    EXPECT_EQ(Column(CollectionRecords(), 2), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("a.pdf")}));
    EXPECT_EQ(Collections().item(0, 3)->text(), QStringLiteral("2"));
    // Taking a record out of a collection leaves the record itself in its section.
    EXPECT_EQ(Records().rowCount(), 2);
    OrganisersTest::ClickCell(CollectionRecords(), 0, 1);
    EXPECT_EQ(desktop->openedFiles.size(), 1);

    // A type change is stored; one the store refuses puts the stored type back.
    cc_TutorsCorner::ChooseFromMenu = [](QMenu& menu, const QPoint&) { return menu.actions().value(1); };
    // The hook set above picks an action in place of the user. Index 1 is "Trial Vivas", since
    // this menu has no "All" in front of the types.
    OrganisersTest::ClickCell(Collections(), 0, 2);
    EXPECT_EQ(Collections().item(0, 2)->text(), QStringLiteral("Trial Vivas"));
    EXPECT_EQ(Count(QStringLiteral("SELECT TutorCollectionType_fID FROM ud.UserDataTutorCollections WHERE TutorCollectionName = 'Week 1'")), 2);
    // From here on the store refuses any update of a collection, which covers both the type change
    // and the rename below.
    Module_Database::MainDatabase->Execute(
        QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON ud.UserDataTutorCollections BEGIN SELECT RAISE(ABORT, 'no'); END"));
    cc_TutorsCorner::ChooseFromMenu = [](QMenu& menu, const QPoint&) { return menu.actions().value(2); };
    dialogs->dialogAnswers = {DialogButton::Action};   // the error prompt
    OrganisersTest::ClickCell(Collections(), 0, 2);
    EXPECT_EQ(Collections().item(0, 2)->text(), QStringLiteral("Trial Vivas"));
    // The id under TagRole has to go back along with the text. Otherwise the cell would show one
    // type and carry another.
    EXPECT_EQ(Collections().item(0, 2)->data(cc_TutorsCorner::TagRole).toLongLong(), 2);
    EXPECT_TRUE(dialogs->messageBoxes.contains(QStringLiteral("An error occurred.")));
    Collections().item(0, 1)->setText(QStringLiteral("Renamed"));
    emit Collections().CellAction(0, 1);
    // A refused rename is undone in the cell in the same way.
    EXPECT_EQ(Collections().item(0, 1)->text(), QStringLiteral("Week 1"));
    // The trigger would live as long as the connection, so it is dropped once the refusals are
    // checked.
    Module_Database::MainDatabase->Execute(QStringLiteral("DROP TRIGGER temp.refuse"));

    // Deleting a collection takes its links, never the records; nothing stays selected.
    dialogs->dialogAnswers = {DialogButton::Action};
    OrganisersTest::ClickCell(Collections(), 0, 4);
    EXPECT_EQ(dialogs->messageDialogs.back().message, QStringLiteral("Are you sure you want to delete the collection 'Week 1'?"));
    EXPECT_EQ(Column(Collections(), 1), QStringList{QStringLiteral("New Collection")});
    EXPECT_TRUE(Collections().selectedItems().isEmpty());
    EXPECT_TRUE(page->TutorsCornerCollectionRecordsLabel()->text().isEmpty());
    // All the links belonged to "Week 1", as the remaining collection never had a record, so the
    // table must be empty.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTutorCollectionRecords")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTutorRecords")), 2);
}

TEST_F(TutorsCornerTest, EditInAMenuOpensItsEditorAndPutsTheMenuBack)
{
    const auto entries = [](const ProgramPopupMenu& menu) {
        QStringList texts;
        for (int row = 0; row < menu.count(); ++row)
            texts.append(menu.itemText(row));
        return texts;
    };
    // Each editor is worked in while it is open, then closed with Done.
    const auto renameFirstThenDone = [](const QString& name) {
        // The name is captured by value. The responder is stored and runs later, when the string
        // passed in no longer exists.
        return [name](QDialog& dialog) {
            auto* editor = qobject_cast<TutorTypesWindow*>(&dialog);
            // Works for both editors through their shared base. In a lambda, ASSERT only leaves
            // the lambda, so the lines after it are protected from a null editor, but the test
            // itself goes on.
            ASSERT_NE(editor, nullptr);
            EditableListBox& list = *editor->TypesListbox();
            // The sections editor has two columns with the name first. The other editor has its
            // name in column 1.
            const int column = list.columnCount() == 2 ? 0 : 1;
            list.item(0, column)->setText(name);
            emit list.CellAction(0, column);
            editor->ClosePushButton()->click();
        };
    };

    ProgramPopupMenu& sections = *page->TutorsCornerRecordTypePopupMenu();
    sections.setCurrentIndex(1);
    ASSERT_EQ(SelectedTutorsCornerRecordType, 2);
    const QStringList sectionsBefore = entries(sections);
    // Queued before the menu changes, because the editor opens, is worked in and closes within
    // setCurrentIndex.
    dialogs->modalResponders.push_back(renameFirstThenDone(QStringLiteral("Oral exams")));
    // "Edit" is the last entry, and choosing it opens the editor instead of selecting a section.
    sections.setCurrentIndex(sections.count() - 1);
    EXPECT_EQ(dialogs->modalWindows, QStringList{QStringLiteral("TutorRecordTypesWindow")});
    // The menu is filled again from what the editor stored, and keeps the section shown.
    QStringList sectionsAfter = sectionsBefore;
    sectionsAfter[0] = QStringLiteral("Oral exams");
    EXPECT_EQ(entries(sections), sectionsAfter);
    EXPECT_EQ(sections.currentText(), QStringLiteral("SAQs"));
    // The number behind the menu must not take on the position of "Edit" either.
    EXPECT_EQ(SelectedTutorsCornerRecordType, 2);

    ProgramPopupMenu& types = *page->TutorsCornerCollectionTypePopupMenu();
    types.setCurrentIndex(2);
    const QStringList typesBefore = entries(types);
    dialogs->modalResponders.push_back(renameFirstThenDone(QStringLiteral("Anything")));
    types.setCurrentIndex(types.count() - 1);
    EXPECT_EQ(dialogs->modalWindows.last(), QStringLiteral("TutorCollectionTypesWindow"));
    QStringList typesAfter = typesBefore;
    // Entry 0 is "All", so the first type sits at index 1.
    typesAfter[1] = QStringLiteral("Anything");
    EXPECT_EQ(entries(types), typesAfter);
    EXPECT_EQ(types.currentText(), QStringLiteral("Trial Vivas"));
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("selectedTutorsCornerCollectionType")), QStringLiteral("2"));

    // An editor closed with nothing done in it leaves the menu as it was.
    types.setCurrentIndex(types.count() - 1);
    // Nothing is queued for this third window, so it closes without a rename and the entries must
    // match the last ones.
    EXPECT_EQ(dialogs->modalWindows.size(), 3);
    EXPECT_EQ(entries(types), typesAfter);
    EXPECT_EQ(types.currentText(), QStringLiteral("Trial Vivas"));
}

TEST_F(TutorsCornerTest, TheHelpDocumentOpensFromItsCopy)
{
    Click(*page->TutorsCornerHelpIconNavButton());
    const QString copy = QDir(Module_Utilities::TempFolder()).filePath(QStringLiteral("Tutors Corner Help.pdf"));
    EXPECT_EQ(desktop->openedFiles, QStringList{copy});
    // A PDF begins with these characters, so the copy holds a real document and is not an empty
    // file.
    EXPECT_TRUE(ReadFile(copy).startsWith("%PDF"));
    // Overwrites the copy with a marker text, to tell a file that was kept from one that was
    // written again.
    WriteFile(copy, "%PDF kept");
    page->TutorsCornerHelpIconNavButton_PostClick();
    // An existing copy is opened as it is, whatever it holds. The document is written out only
    // when no copy is there.
    EXPECT_EQ(ReadFile(copy), QByteArray("%PDF kept"));
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
}

} // namespace
