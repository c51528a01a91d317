// The two type editors of the tutor's corner: renames stored as typed (and put back when the
// store refuses them), new types added in edit, and a delete that takes everything filed
// under the type in one transaction, or nothing at all.

#include "OrganisersTestSupport.h"

#include "controls/ProgramPopupMenu.h"
#include "navigation/Module_TutorsCorner.h"
#include "organisers/TutorTypesWindow.h"
#include "organisers/cc_TutorsCorner.h"

#include <QPushButton>

namespace {

// Every test starts from the same small store: three records in two sections, shared between two
// collections of different types. The tests then work a real editor window through clicks and cell
// signals, and read the tables back with SQL, so that both the list on screen and the stored rows
// are checked.
class TutorTypesTest : public OrganisersTest::Fixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the seeding below already needs MakeFile and an open
        // MainDatabase.
        OrganisersTest::Fixture::SetUp();
        // Records of sections 1 and 2, collections of types 1 and 3 holding them.
        file = MakeFile(QStringLiteral("teach/a.pdf"), "a");
        // Section 2 holds records 2 and 3 and section 1 only record 1, so deleting section 2 must
        // take two records and leave one.
        Module_Database::MainDatabase->Execute(QStringLiteral(
            "INSERT INTO ud.UserDataTutorRecords (TutorRecord_ID, TutorRecordType_fID, Topic_fID, FileName, FilePath) VALUES "
            "(1, 1, 2, 'a.pdf', '/x/a.pdf'), (2, 2, 2, 'b.pdf', '/x/b.pdf'), (3, 2, 5, 'c.pdf', '/x/c.pdf');"));
        Module_Database::MainDatabase->Execute(QStringLiteral(
            "INSERT INTO ud.UserDataTutorCollections (TutorCollection_ID, TutorCollectionName, TutorCollectionType_fID) VALUES "
            "(1, 'Week 1', 1), (2, 'Mock A', 3);"));
        // Both collections mix the sections: collection 1 holds records 1 and 2, collection 2
        // holds 2, 3 and 1. A delete by section therefore has to thin out both, while a delete by
        // collection type removes one whole set of links.
        Module_Database::MainDatabase->Execute(QStringLiteral(
            "INSERT INTO ud.UserDataTutorCollectionRecords (TutorCollection_fID, TutorRecord_fID) VALUES "
            "(1, 1), (1, 2), (2, 2), (2, 3), (2, 1);"));
    }
    // Turns each row into one string with its cells joined by '|', so that whole results compare
    // as string lists. NULL and empty text both come out as an empty cell.
    QStringList Table(const QString& sql)
    {
        QStringList rows;
        for (const QVariantList& row : Rows(sql)) {
            QStringList cells;
            for (const QVariant& cell : row)
                cells.append(cell.toString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }
    // Snapshot of the five tables a type delete can reach. Comparing it before and after shows
    // that nothing changed in any of them, not just in the one being edited.
    QStringList Everything()
    {
        return Table(QStringLiteral("SELECT * FROM ud.UserDataTutorRecordTypes"))
               + Table(QStringLiteral("SELECT * FROM ud.UserDataTutorCollectionTypes"))
               + Table(QStringLiteral("SELECT * FROM ud.UserDataTutorRecords"))
               + Table(QStringLiteral("SELECT * FROM ud.UserDataTutorCollections"))
               + Table(QStringLiteral("SELECT * FROM ud.UserDataTutorCollectionRecords"));
    }
    // The text is set before CellAction is emitted, because the handler must find the new name
    // already in the cell.
    void Rename(EditableListBox& list, int row, int column, const QString& name)
    {
        list.item(row, column)->setText(name);
        emit list.CellAction(row, column);
    }

    QString file;
};

TEST_F(TutorTypesTest, SectionsAreRenamedAddedAndDeletedWithTheirRecordsOnly)
{
    TutorRecordTypesWindow window;
    window.show();
    EditableListBox& list = *window.TutorRecordTypesListbox();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Edit Sections"));
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("Vivas"), QStringLiteral("SAQs"), QStringLiteral("MCQs"),
                                            QStringLiteral("Lesson Plans"), QStringLiteral("Presentations")}));

    // Row 0 is protected; a click in the name column deletes nothing either.
    const QStringList before = Everything();
    // In this window column 0 holds the name and column 1 deletes, so these two clicks try the
    // protected row's delete cell and an ordinary row's name cell.
    OrganisersTest::ClickCell(list, 0, 1);
    OrganisersTest::ClickCell(list, 1, 0);
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    // Cancel keeps everything.
    dialogs->dialogAnswers = {DialogButton::Cancel};
    OrganisersTest::ClickCell(list, 1, 1);
    // An ASSERT, since the lines after it index the first dialog and must not run on an empty
    // list.
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("Are you sure you want to delete the section 'SAQs'?"));
    EXPECT_EQ(dialogs->messageDialogs[0].explanation, QStringLiteral("Any records in this section will also be deleted."));
    EXPECT_TRUE(dialogs->messageDialogs[0].cautionIcon);
    EXPECT_EQ(Everything(), before);

    // Renames are stored as typed, the protected row's and empty ones included.
    Rename(list, 0, 0, QStringLiteral("Oral exams"));
    Rename(list, 2, 0, QString());
    // Empty text sorts before "Oral exams", so the first expected entry is section 3 and the
    // second is section 1.
    EXPECT_EQ(Table(QStringLiteral("SELECT TutorRecordTypeName FROM ud.UserDataTutorRecordTypes WHERE TutorRecordType_ID IN (1, 3) ORDER BY 1")),
              (QStringList{QString(), QStringLiteral("Oral exams")}));

    // New is stored before anything is typed and opens its name for editing.
    window.NewTutorRecordTypePushButton()->click();
    EXPECT_EQ(Column(list, 0).last(), QStringLiteral("New Section"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTutorRecordTypes WHERE TutorRecordTypeName = 'New Section'")), 1);
    // A non-null text control means that the new row's name is open for typing.
    EXPECT_NE(list.ActiveTextControl(), nullptr);

    // Deleting SAQs (2) takes its records and their places in collections; the collections
    // and the other sections' records stay, and no file is touched.
    dialogs->dialogAnswers = {DialogButton::Action};
    OrganisersTest::ClickCell(list, 1, 1);
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("Oral exams"), QString(), QStringLiteral("Lesson Plans"),
                                            QStringLiteral("Presentations"), QStringLiteral("New Section")}));
    EXPECT_EQ(Table(QStringLiteral("SELECT TutorRecord_ID FROM ud.UserDataTutorRecords")), QStringList{QStringLiteral("1")});
    // Of the five seeded links, 1-2, 2-2 and 2-3 point at records of section 2 and go. Each
    // collection keeps its link to record 1.
    EXPECT_EQ(Table(QStringLiteral("SELECT TutorCollection_fID || '-' || TutorRecord_fID FROM ud.UserDataTutorCollectionRecords ORDER BY 1")),
              (QStringList{QStringLiteral("1-1"), QStringLiteral("2-1")}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTutorCollections")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTutorRecordTypes WHERE TutorRecordType_ID = 2")), 0);
    EXPECT_EQ(ReadFile(file), QByteArray("a"));
}

TEST_F(TutorTypesTest, AFailedDeleteOrRenameLeavesTheStoreAndShowsWhatIsStored)
{
    TutorRecordTypesWindow window;
    window.show();
    EditableListBox& list = *window.TutorRecordTypesListbox();
    auto& db = *Module_Database::MainDatabase;
    // The third statement fails: the first two are undone with it.
    db.Execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON ud.UserDataTutorRecordTypes BEGIN SELECT RAISE(ABORT, 'no'); END"));
    const QStringList before = Everything();
    dialogs->dialogAnswers = {DialogButton::Action, DialogButton::Action};   // the question, then the error prompt
    OrganisersTest::ClickCell(list, 1, 1);
    // In SQLite, RAISE(ABORT) undoes only the refused statement and leaves earlier ones of the
    // transaction standing. An unchanged snapshot therefore proves that the whole transaction was
    // rolled back.
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(list.rowCount(), 5);
    EXPECT_TRUE(dialogs->messageBoxes.contains(QStringLiteral("Error. Could not complete action.")));

    // A TEMP trigger can sit on a table of an attached database such as ud, and it lasts no longer
    // than the connection.
    db.Execute(QStringLiteral("CREATE TEMP TRIGGER norename BEFORE UPDATE ON ud.UserDataTutorRecordTypes BEGIN SELECT RAISE(ABORT, 'no'); END"));
    dialogs->messageBoxes.clear();
    Rename(list, 3, 0, QStringLiteral("Plans"));
    EXPECT_TRUE(dialogs->messageBoxes.contains(
        QStringLiteral("Unable to update ud.UserDataTutorRecordTypes\nTutorRecordTypesWindow.TutorRecordTypesListbox.CellAction")));
    // Rename had already put "Plans" in the cell, so the old name here shows that the stored text
    // was written back.
    EXPECT_EQ(list.item(3, 0)->text(), QStringLiteral("Lesson Plans"));
}

TEST_F(TutorTypesTest, ACollectionTypeGoesWithItsCollectionsAndDoneRebuildsThePage)
{
    // The page shows the type that is about to go.
    cc_TutorsCorner page;
    Module_Navigation::mSelectedPrimaryLayout = &page;
    // The collection type is remembered as text in the preferences and the section as a number in
    // the module. Both must be set before the page is filled, which is when they are picked up.
    Module_Preferences::Store().Set(QStringLiteral("selectedTutorsCornerCollectionType"), QStringLiteral("3"));
    Module_TutorsCorner::SelectedTutorsCornerRecordType = 2;
    Module_Navigation::mNavigatingToNewTopic = true;
    page.PopulateTutorsCorner();
    Module_Navigation::mNavigatingToNewTopic = false;
    EXPECT_EQ(page.TutorsCornerCollectionTypePopupMenu()->currentText(), QStringLiteral("Mock Papers"));
    EXPECT_EQ(page.TutorsCornerRecordTypePopupMenu()->currentText(), QStringLiteral("SAQs"));

    TutorCollectionTypesWindow window(&page);
    window.show();
    EditableListBox& list = *window.TutorCollectionTypesListbox();
    // This editor has its names in column 1 and its delete cell in column 2, one further right
    // than the sections editor.
    EXPECT_EQ(Column(list, 1), (QStringList{QStringLiteral("Unspecified"), QStringLiteral("Trial Vivas"), QStringLiteral("Mock Papers")}));
    dialogs->dialogAnswers = {DialogButton::Action};
    OrganisersTest::ClickCell(list, 2, 2);
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs[0].message, QStringLiteral("Are you sure you want to delete the collection type 'Mock Papers'?"));
    EXPECT_EQ(Table(QStringLiteral("SELECT TutorCollection_ID FROM ud.UserDataTutorCollections")), QStringList{QStringLiteral("1")});
    // Collection 2 had type 3 and takes its three links with it. The records themselves stay, as
    // the count of 3 below shows.
    EXPECT_EQ(Table(QStringLiteral("SELECT TutorCollection_fID || '-' || TutorRecord_fID FROM ud.UserDataTutorCollectionRecords ORDER BY 1")),
              (QStringList{QStringLiteral("1-1"), QStringLiteral("1-2")}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ud.UserDataTutorRecords")), 3);

    Rename(list, 1, 1, QStringLiteral("Viva practice"));

    // Done: the page's menus show the types as they now are; the gone type falls back to "All".
    window.ClosePushButton()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(Module_Navigation::mNavigatingToNewTopic);
    ProgramPopupMenu& menu = *page.TutorsCornerCollectionTypePopupMenu();
    QStringList entries;
    for (int row = 0; row < menu.count(); ++row)
        entries.append(menu.itemText(row));
    // "All" comes before the types, and an entry without text stands between them and "Edit".
    EXPECT_EQ(entries, (QStringList{QStringLiteral("All"), QStringLiteral("Unspecified"), QStringLiteral("Viva practice"), QString(),
                                    QStringLiteral("Edit")}));
    EXPECT_EQ(menu.currentText(), QStringLiteral("All"));
    // The stored choice is reset as well as the menu, so no deleted id stays in the preferences.
    EXPECT_EQ(Module_Preferences::Store().Text(QStringLiteral("selectedTutorsCornerCollectionType")), QStringLiteral("all"));
    EXPECT_EQ(page.TutorsCornerRecordTypePopupMenu()->currentText(), QStringLiteral("SAQs"));
    EXPECT_EQ(Module_TutorsCorner::SelectedTutorsCornerRecordType, 2);
    // The page is a local of this test, so the global pointer must be cleared before it goes out
    // of scope.
    Module_Navigation::mSelectedPrimaryLayout = nullptr;
}

TEST_F(TutorTypesTest, EachTypeHasItsColourByIdAlone)
{
    // Ids 1 and 11 share a colour, as in a palette that repeats after ten, while 10 still has its
    // own. A negative id gives black.
    struct Case { qint64 id; QColor colour; } cases[] = {
        {1, QColor(0xE6, 0x19, 0x4B)}, {11, QColor(0xE6, 0x19, 0x4B)}, {2, QColor(0x42, 0xD4, 0xF4)}, {3, QColor(0xF5, 0x82, 0x31)},
        {10, QColor(0x43, 0x63, 0xD8)}, {-3, QColor(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cc_TutorsCorner::CollectionTypeColor(c.id), c.colour) << c.id;
}

} // namespace
