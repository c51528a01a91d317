/*
 * A modal dialog that lists the rows of one type table and lets the user rename, add and delete
 * them. A Kind value supplies the table, columns, wording and delete statements, so one set of
 * handlers serves both sections and collection types; the two small subclasses at the end only
 * choose a Kind and set names. Each edit is written to the database at once, and the row tag
 * carries the id that ties a list row to its record. Closing by either route refills the tutor's
 * corner page if that is the primary page shown.
 */
#include "organisers/TutorTypesWindow.h"

#include "app/Module_ErrorHandling.h"
#include "app/Pictures.h"
#include "controls/CanvasButton.h"
#include "controls/EditableListBox.h"
#include "app/GuardedCall.h"
#include "navigation/Module_Navigation.h"
#include "organisers/cc_TutorsCorner.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>

namespace {

// The open main database, for the calls that need the connection itself: the last inserted id and
// the transaction of a delete. Throws NilObjectError rather than dereferencing null when no
// database is open.
Sqlite::Connection& TypesDatabase()
{
    if (!Module_Database::MainDatabase)
        throw NilObjectError(QStringLiteral("The database is not open"));
    return *Module_Database::MainDatabase;
}

} // namespace

// Builds the list from the kind's headings and column indexes, connects the handlers and fills the
// rows last, when the columns they rely on exist.
TutorTypesWindow::TutorTypesWindow(const Kind& kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mKind(kind)
{
    // Stands for the sections window; the collection types window sets its own title after this
    // constructor has run.
    setWindowTitle(QStringLiteral("Edit Sections"));
    setFixedSize(400, 200);
    setModal(true);

    mList = new EditableListBox(this);
    mList->setObjectName(kind.listName);
    mList->setGeometry(10, 10, 380, 150);
    mList->setColumnCount(kind.headings.size());
    mList->setHorizontalHeaderLabels(kind.headings);
    // One entry per column, joined by commas, so the trash column's place in the text matches its
    // index: three headings with the trash in column 2 give ",,invisible".
    QStringList buttons;
    for (int column = 0; column < kind.headings.size(); ++column)
        buttons.append(column == kind.trashColumn ? QStringLiteral("invisible") : QString());
    mList->SetBuiltInButtonColumns(buttons.join(QLatin1Char(',')));
    mList->EditableColumns = QString::number(kind.nameColumnIndex);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->horizontalHeader()->setSectionsClickable(false);
    for (int column = 0; column < kind.headings.size(); ++column) {
        const bool name = column == kind.nameColumnIndex;
        // The name column takes whatever width the 20-pixel dot and trash columns leave, so the
        // columns fill the list and no horizontal scroll bar is needed.
        mList->horizontalHeader()->setSectionResizeMode(column, name ? QHeaderView::Stretch : QHeaderView::Fixed);
        if (!name)
            mList->setColumnWidth(column, 20);
    }
    mList->PostCellBackgroundPaint = [this](QPainter& g, const QRect& cell, int row, int column) {
        return TypesListbox_PostCellBackgroundPaint(g, cell, row, column);
    };
    mList->Open();

    mNew = new QPushButton(QStringLiteral("New"), this);
    mNew->setObjectName(kind.newButtonName);
    mNew->setGeometry(220, 170, 80, 20);
    mNew->setDefault(true);
    mNew->setAutoDefault(true);
    mClose = new QPushButton(QStringLiteral("Done"), this);
    mClose->setObjectName(QStringLiteral("ClosePushButton"));
    mClose->setGeometry(310, 170, 80, 20);
    // Keeps Done from becoming the default button when it gets the focus, so Enter stays with New.
    mClose->setAutoDefault(false);
    setTabOrder(mList, mNew);
    setTabOrder(mNew, mClose);

    // The handlers go through the guard because they can throw, as TypesDatabase does, and Qt does
    // not support exceptions leaving a slot.
    connect(mList, &EditableListBox::CellAction, this,
            [this](int row, int column) { RunGuardedCall([&] { TypesListbox_CellAction(row, column); }); });
    connect(mList, &EditableListBox::MouseUp, this, [this](int x, int y) { RunGuardedCall([&] { TypesListbox_MouseUp(x, y); }); });
    connect(mNew, &QPushButton::clicked, this, Guarded([this] { NewPushButton_Pressed(); }));
    connect(mClose, &QPushButton::clicked, this, Guarded([this] { ClosePushButton_Pressed(); }));

    RefreshTypesListbox();
}

// Rebuilds all rows from the database. The query runs before the list is emptied, so a failed read
// leaves the rows as they were.
void TutorTypesWindow::RefreshTypesListbox()
{
    const auto types = StoredTypes(mKind);
    if (!types)
        return;
    mList->EmptyAllRows();
    for (const StoredType& type : *types) {
        const int row = mList->rowCount();
        mList->insertRow(row);
        // The name first: the row's key rides on its first cell.
        mList->setItem(row, mKind.nameColumnIndex, new QTableWidgetItem(type.name));
        mList->SetRowTag(row, type.id);
    }
}

// Reads the ids and names in id order, which decides the type that lands in row 0, the one that
// cannot be deleted. A failed query gives nullopt, while an empty table gives an empty vector.
// Table and column names are joined into the text because SQL placeholders can stand only for
// values.
std::optional<std::vector<TutorTypesWindow::StoredType>> TutorTypesWindow::StoredTypes(const Kind& kind)
{
    auto records = Module_Database::SelectRecordset(QStringLiteral("SELECT ") + kind.idColumn + QStringLiteral(", ")
                                                    + kind.nameColumn + QStringLiteral(" FROM ") + kind.table
                                                    + QStringLiteral(" WHERE TRUE ORDER BY ") + kind.idColumn);
    if (!records)
        return std::nullopt;
    std::vector<StoredType> types;
    for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext())
        types.push_back({records->Integer(kind.idColumn), records->Text(kind.nameColumn)});
    return types;
}

// Stores a renamed cell under the id in the row's tag. Actions from other columns, or from a row
// outside the list, are ignored.
void TutorTypesWindow::TypesListbox_CellAction(int row, int column)
{
    if (column != mKind.nameColumnIndex || row < 0 || row >= mList->rowCount())
        return;
    const qint64 id = mList->RowTag(row).toLongLong();
    const QString name = mList->item(row, column) ? mList->item(row, column)->text() : QString();
    if (Module_Database::UpdateMainDatabasePrepared(mKind.table, mKind.nameColumn, mKind.idColumn, name, id))
        return;
    // The collection types kind sets no rename message of its own, so it gets the generic one.
    if (mKind.renameFailure.isEmpty())
        Module_ErrorHandling::MsgBoxGenericError();
    else
        Platform::TheDialogs().MessageBox(mKind.renameFailure);
    // The cell goes back to the name that is stored, so the list never shows a name it lost.
    auto stored = Module_Database::SelectRecordset(QStringLiteral("SELECT ") + mKind.nameColumn + QStringLiteral(" FROM ")
                                                   + mKind.table + QStringLiteral(" WHERE ") + mKind.idColumn
                                                   + QStringLiteral(" = ?"),
                                                   {id});
    if (stored && stored->RecordCount() > 0 && mList->item(row, column)) {
        stored->MoveFirst();
        mList->item(row, column)->setText(stored->Text(mKind.nameColumn));
    }
}

// Inserts the record first and adds the row only once that has succeeded, then opens the new name
// for editing. What the user types over it is saved as a rename by the cell action handler.
void TutorTypesWindow::NewPushButton_Pressed()
{
    if (!Module_Database::MainDatabaseExecuteSQL(QStringLiteral("INSERT INTO ") + mKind.table + QStringLiteral(" (")
                                                     + mKind.nameColumn + QStringLiteral(") VALUES (?)"),
                                                 QVariantList{mKind.newName})) {
        Module_ErrorHandling::MsgBoxGenericError();
        return;
    }
    // Read straight after the insert, since another insert on the same connection would replace
    // this id.
    const qint64 id = TypesDatabase().LastInsertRowID();
    const int row = mList->rowCount();
    mList->insertRow(row);
    // The item must exist before the tag is set, as in RefreshTypesListbox.
    mList->setItem(row, mKind.nameColumnIndex, new QTableWidgetItem(mKind.newName));
    mList->SetRowTag(row, id);
    mList->EditCellAt(row, mKind.nameColumnIndex);
}

// Deletes the type whose trash cell was clicked, after asking. The row leaves the list only after
// the commit, so a failed delete keeps it visible.
void TutorTypesWindow::TypesListbox_MouseUp(int x, int y)
{
    // rowAt gives -1 below the last row, so the test for row <= 0 covers a click on empty space as
    // well as the protected row.
    const int row = mList->rowAt(y);
    // Row 0 is the protected type that pages fall back to.
    if (row <= 0 || row >= mList->rowCount() || mList->columnAt(x) != mKind.trashColumn)
        return;
    const qint64 id = mList->RowTag(row).toLongLong();
    const QString name = mList->item(row, mKind.nameColumnIndex) ? mList->item(row, mKind.nameColumnIndex)->text() : QString();
    MessageDialogSpec spec;
    spec.cautionIcon = true;
    // The kind's question ends with an opening quote, which is closed here: a section named Exams
    // gives "... delete the section 'Exams'?".
    spec.message = mKind.deleteQuestion + name + QStringLiteral("'?");
    spec.explanation = mKind.deleteExplanation;
    spec.actionCaption = QStringLiteral("Delete");
    spec.showCancel = true;
    spec.showAlternate = false;
    if (Platform::TheDialogs().MessageDialog(spec) != DialogButton::Action)
        return;
    try {
        Sqlite::Transaction transaction(TypesDatabase());
        // Each statement is given the same single value, so every entry in deleteStatements needs
        // exactly one placeholder, for the type's id.
        for (const QString& statement : mKind.deleteStatements)
            TypesDatabase().Execute(statement, {id});
        transaction.Commit();
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error, QString());
        Platform::TheDialogs().MessageBox(QStringLiteral("Error. Could not complete action."));
        return;
    }
    mList->removeRow(row);
}

// Draws the colour dot or the trash icon of a cell. Positions count from 0, so the painter's
// origin must be at the cell's top left corner.
bool TutorTypesWindow::TypesListbox_PostCellBackgroundPaint(QPainter& g, const QRect& cell, int row, int column)
{
    if (row < 0 || row >= mList->rowCount())
        return false;
    if (mKind.colourDots && column == 0) {
        // A 20 by 20 cell gets an 18-pixel dot starting at 1, 1.
        const double diameter = cell.height() - 2;
        // Saved and restored so that the brush, the missing pen and the antialiasing do not carry
        // over to later drawing.
        g.save();
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(cc_TutorsCorner::CollectionTypeColor(mList->RowTag(row).toLongLong()));
        g.drawEllipse(QRectF(cell.width() / 2.0 - diameter / 2.0, 1, diameter, diameter));
        g.restore();
        return false;
    }
    // No icon on row 0, matching the mouse handler, which refuses to delete it.
    if (column != mKind.trashColumn || row < 1)
        return false;
    // A cell 20 high gets a 16-pixel icon, 2 from the top; in a 20-wide column it is also 2 from
    // the left.
    const int size = cell.height() - 4;
    if (size <= 0)
        return true;
    const bool hovered = mList->HoverRow == row && mList->HoverColumn == column;
    g.drawImage(QPoint((cell.width() - size) / 2, 2),
                TintedIcon(QSize(size, size), hovered ? QColor(0xFF, 0, 0) : QColor(0, 0, 0), icontrashcan(), devicePixelRatioF()));
    return true;
}

// Ends the dialog, then refills the page beneath so that it shows the changed types.
void TutorTypesWindow::ClosePushButton_Pressed()
{
    done(QDialog::Accepted);
    Module_Navigation::mNavigatingToNewTopic = true;
    // The destructor clears the flag on every way out, even when filling the page throws; left
    // set, later filter changes would count as new-topic fills.
    struct ClearFlag {
        ~ClearFlag() { Module_Navigation::mNavigatingToNewTopic = false; }
    } clearFlag;
    // The cast gives null when the primary page is gone or of another class, and nothing is
    // refilled.
    if (auto* page = qobject_cast<cc_TutorsCorner*>(Module_Navigation::mSelectedPrimaryLayout.data()))
        page->PopulateTutorsCorner();
}

// Escape reaches a dialog through reject, so this sends it the same way as Done; otherwise the
// page would keep showing the old types.
void TutorTypesWindow::reject() { ClosePushButton_Pressed(); }

TutorTypesWindow::Kind TutorTypesWindow::RecordTypes()
{
    Kind kind;
    kind.table = QStringLiteral("ud.UserDataTutorRecordTypes");
    kind.idColumn = QStringLiteral("TutorRecordType_ID");
    kind.nameColumn = QStringLiteral("TutorRecordTypeName");
    kind.listName = QStringLiteral("TutorRecordTypesListbox");
    kind.newButtonName = QStringLiteral("NewTutorRecordTypePushButton");
    kind.headings = {QStringLiteral("Section Name"), QStringLiteral(" ")};
    kind.nameColumnIndex = 0;
    kind.trashColumn = 1;
    kind.newName = QStringLiteral("New Section");
    kind.renameFailure = QStringLiteral("Unable to update ud.UserDataTutorRecordTypes\nTutorRecordTypesWindow.TutorRecordTypesListbox.CellAction");
    kind.deleteQuestion = QStringLiteral("Are you sure you want to delete the section '");
    kind.deleteExplanation = QStringLiteral("Any records in this section will also be deleted.");
    // Order matters: the first statement finds its rows through the records of the section, so it
    // must run before the second removes those records. The section itself goes last.
    kind.deleteStatements = {
        QStringLiteral("DELETE FROM ud.UserDataTutorCollectionRecords AS udtcr WHERE EXISTS ("
                       "SELECT TutorRecord_ID FROM ud.UserDataTutorRecords As udtr "
                       "WHERE udtr.TutorRecord_ID = udtcr.TutorRecord_fID AND udtr.TutorRecordType_fID = ?)"),
        QStringLiteral("DELETE FROM ud.UserDataTutorRecords WHERE TutorRecordType_fID = ?"),
        QStringLiteral("DELETE FROM ud.UserDataTutorRecordTypes WHERE TutorRecordType_ID = ?")};
    return kind;
}

// Column 0 holds the colour dot here, which moves the name to column 1 and the trash to column 2.
TutorTypesWindow::Kind TutorTypesWindow::CollectionTypes()
{
    Kind kind;
    kind.table = QStringLiteral("ud.UserDataTutorCollectionTypes");
    kind.idColumn = QStringLiteral("TutorCollectionType_ID");
    kind.nameColumn = QStringLiteral("TutorCollectionTypeName");
    kind.listName = QStringLiteral("TutorCollectionTypesListbox");
    kind.newButtonName = QStringLiteral("NewTutorCollectionTypePushButton");
    kind.headings = {QStringLiteral(" "), QStringLiteral("Collection Type"), QStringLiteral(" ")};
    kind.nameColumnIndex = 1;
    kind.trashColumn = 2;
    kind.colourDots = true;
    kind.newName = QStringLiteral("New Type");
    kind.deleteQuestion = QStringLiteral("Are you sure you want to delete the collection type '");
    // What the delete takes: the type's collections, not records.
    kind.deleteExplanation = QStringLiteral("Any collections of this type will also be deleted.");
    // Same order as for sections: links found through the collections, then the collections, then
    // the type. The records themselves stay.
    kind.deleteStatements = {
        QStringLiteral("DELETE FROM ud.UserDataTutorCollectionRecords AS udtcr WHERE EXISTS ("
                       "SELECT TutorCollection_ID FROM ud.UserDataTutorCollections As udtc "
                       "WHERE udtc.TutorCollection_ID = udtcr.TutorCollection_fID AND udtc.TutorCollectionType_fID = ?)"),
        QStringLiteral("DELETE FROM ud.UserDataTutorCollections WHERE TutorCollectionType_fID = ?"),
        QStringLiteral("DELETE FROM ud.UserDataTutorCollectionTypes WHERE TutorCollectionType_ID = ?")};
    return kind;
}

TutorRecordTypesWindow::TutorRecordTypesWindow(QWidget* parent) : TutorTypesWindow(RecordTypes(), parent)
{
    setObjectName(QStringLiteral("TutorRecordTypesWindow"));
}

TutorCollectionTypesWindow::TutorCollectionTypesWindow(QWidget* parent) : TutorTypesWindow(CollectionTypes(), parent)
{
    setObjectName(QStringLiteral("TutorCollectionTypesWindow"));
    setWindowTitle(QStringLiteral("Edit Collection Types"));
}
