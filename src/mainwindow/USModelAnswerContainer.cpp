/*
 * Lists the model answers stored for one SAQ and shows or opens the one picked.
 * InitializeUserSubmittedSAQAnswer reads two database tables, writes one table row per answer and
 * hides the answer's kind and address in the row's first cell.
 * USModelAnswerListbox_SelectionChanged reads them back and decides between the embedded viewer,
 * the system's programs and a plain message. mFilling is raised while the program itself changes
 * the list, so that those changes are not taken for the user's picks, and mCurrentIndex remembers
 * the row last handled. LayOut places everything by hand and depends on the number of rows.
 */
#include "mainwindow/USModelAnswerContainer.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Utilities.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "html/Module_Web.h"
#include "bridge/HTMLViewerContainer.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QUrl>

namespace {

// Both roles are set on the item in column 0 only; asking another column's item for them gives an
// empty value.
constexpr int KindRole = Qt::UserRole;
constexpr int AddressRole = Qt::UserRole + 1;
const QString kUploaded = QStringLiteral("USMA");
const QString kLink = QStringLiteral("Link");

} // namespace

USModelAnswerContainer::USModelAnswerContainer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("USModelAnswerContainer"));
    setFocusPolicy(Qt::NoFocus);
    mList = new QTableWidget(0, 3, this);
    mList->setObjectName(QStringLiteral("USModelAnswerListbox"));
    mList->setHorizontalHeaderLabels({QStringLiteral("Resource Title"), QStringLiteral("Author/Source"), QStringLiteral("Date Submitted")});
    mList->verticalHeader()->hide();
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows must stay in the order they are added: with sorting on, setting a cell could move the
    // row while its other cells are still being filled.
    mList->setSortingEnabled(false);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mList->horizontalHeader()->setSectionsMovable(false);
    mTotal = new QLabel(QStringLiteral("Total: 0"), this);
    mTotal->setObjectName(QStringLiteral("lbl_Total"));
    mTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mTotal->setStyleSheet(QStringLiteral("color: #000000;"));
    mViewer = new HTMLViewerContainer(this);
    mViewer->setObjectName(QStringLiteral("USModelAnswerHTMLViewerContainer"));
    mViewer->ShowURLAddress = false;
    // This signal also fires when the program clears or selects rows. The mFilling test keeps
    // those out, so what arrives here can be passed on as the user's own choice.
    connect(mList, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!mFilling)
            RunGuardedCall([this] { USModelAnswerListbox_SelectionChanged(true); });
    });
    resize(800, 300);
    // Qt holds back the resize event of a widget that is not yet visible, so the first layout is
    // done here. It needs the list, label and viewer to exist already.
    LayOut();
}

// Gathers all answers first and touches the list afterwards. Uploads go in before links, so the
// first row is an upload whenever the SAQ has one, which the choice of opening the first row
// relies on. A query that yields no recordset just adds no rows, and an id that is not a number is
// looked up as 0.
void USModelAnswerContainer::InitializeUserSubmittedSAQAnswer(const QString& saqId)
{
    QList<QVariantMap> answers;
    const QVariantList id{saqId.toLongLong()};
    if (auto uploads = Module_Database::SelectRecordset(
            QStringLiteral("SELECT AuthorNickname, DateSubmitted, PDFName, TopicFolder FROM USModelAnswers "
                           "WHERE SAQ_fID = ? ORDER BY US_ID ASC"),
            id)) {
        for (const QVariantList& row : uploads->Rows())
            answers.append({{QStringLiteral("AuthorNickname"), row.value(0).toString()},
                            {QStringLiteral("DateSubmitted"), row.value(1).toString()},
                            {QStringLiteral("PDFName"), row.value(2).toString()},
                            {QStringLiteral("TopicFolder"), row.value(3).toString()},
                            {QStringLiteral("Type"), kUploaded}});
    }
    if (auto links = Module_Database::SelectRecordset(
            QStringLiteral("SELECT Title, URL FROM USModelAnswerLinks WHERE SAQ_fID = ? ORDER BY USLink_ID ASC"), id)) {
        for (const QVariantList& row : links->Rows())
            answers.append({{QStringLiteral("Title"), row.value(0).toString()},
                            {QStringLiteral("URL"), row.value(1).toString()},
                            {QStringLiteral("Type"), kLink}});
    }

    // Raised before the old rows go and lowered only after the first row has been selected, since
    // both steps can emit the selection signal.
    mFilling = true;
    mList->clearContents();
    mList->setRowCount(0);
    for (const QVariantMap& answer : answers) {
        const int row = mList->rowCount();
        mList->insertRow(row);
        const QString kind = answer.value(QStringLiteral("Type")).toString();
        QString cells[3], address;
        if (kind == kUploaded) {
            const QString name = answer.value(QStringLiteral("PDFName")).toString();
            cells[0] = name;
            cells[1] = answer.value(QStringLiteral("AuthorNickname")).toString();
            cells[2] = answer.value(QStringLiteral("DateSubmitted")).toString();
            // Encoding the name keeps it a single piece of the path: "Heart failure #2.pdf"
            // becomes "Heart%20failure%20%232.pdf", where a bare # would end the path and begin a
            // fragment.
            address = Module_Global::App_().Website + QStringLiteral("/US/uploads/")
                + answer.value(QStringLiteral("TopicFolder")).toString() + QLatin1Char('/')
                + QString::fromUtf8(QUrl::toPercentEncoding(name));
        } else {
            // Links have no submission date in this query, so the third cell stays empty; the
            // source column shows what DomainName makes of the address instead of an author.
            address = answer.value(QStringLiteral("URL")).toString();
            cells[0] = answer.value(QStringLiteral("Title")).toString();
            cells[1] = Module_Web::DomainName(address);
        }
        // Every column gets an item, even for empty text. The selection handler uses the item of
        // column 0 without a null test.
        for (int column = 0; column < 3; ++column)
            mList->setItem(row, column, new QTableWidgetItem(cells[column]));
        mList->item(row, 0)->setData(KindRole, kind);
        mList->item(row, 0)->setData(AddressRole, address);
    }
    mTotal->setText(QStringLiteral("Total: ") + QString::number(answers.size()));
    // The list's height follows its row count, so a refill needs a new layout even though the
    // widget's size is unchanged.
    LayOut();
    mList->setFocus();
    // Only an answer shown inside is opened without the user picking it.
    const bool openFirst = !answers.isEmpty() && answers.first().value(QStringLiteral("Type")).toString() == kUploaded
        && !Module_Global::OpenPDFsExternal();
    // Selected while mFilling is still set, so the signal is ignored; the handler is then called
    // once directly, with fromUser false. Left to the signal, this would count as a user's pick
    // and could start an outside program.
    if (openFirst)
        mList->selectRow(0);
    mFilling = false;
    if (openFirst)
        USModelAnswerListbox_SelectionChanged(false);
}

// Works through the cases in order: nothing selected, a link, then an uploaded file. Each branch
// that settles a selection also sets mCurrentIndex, because ShowMessage leaves it alone.
void USModelAnswerContainer::USModelAnswerListbox_SelectionChanged(bool fromUser)
{
    const QModelIndexList selected = mList->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        mCurrentIndex = -1;
        ShowMessage(QStringLiteral("<p>There is no model answer selected</p>"));
        return;
    }
    const int row = selected.first().row();
    const QString kind = mList->item(row, 0)->data(KindRole).toString();
    const QString address = mList->item(row, 0)->data(AddressRole).toString();
    Desktop& desktop = Platform::TheDesktop();

    if (kind == kLink) {
        // A refused address still counts as handled: the row is recorded and the message replaces
        // whatever the viewer showed before.
        if (!Platform::IsWebAddress(address)) {
            mCurrentIndex = row;
            ShowMessage(QStringLiteral("<p>This link cannot be opened</p>"));
            return;
        }
        if (fromUser)
            desktop.OpenURL(address);
        ShowMessage(QStringLiteral("<p>Opening link externally</p>"));
        mCurrentIndex = row;
        return;
    }
    if (kind != kUploaded)
        return;

    // The result may be empty, meaning there is no usable local copy. That alone does not send the
    // answer outside; the viewer then loads the web address.
    const QString copy = DownloadedCopy(Module_Global::FileNameFromURL(address));
    // Inside, a copy shows only as a PDF, which runs none of its scripts.
    const bool external = Module_Global::OpenPDFsExternal() || Module_Utilities::MacAdobePluginsInstalled() ||
                          (!copy.isEmpty() && !copy.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive));
    if (external) {
        if (!fromUser) {
            // Picked by the program: leave the choice to the user.
            mFilling = true;
            // Clearing emits the selection signal synchronously, so mFilling is raised around it;
            // otherwise this handler would be entered again as if the user had deselected the row.
            mList->clearSelection();
            mFilling = false;
            mCurrentIndex = -1;
            ShowMessage(QStringLiteral("<p>There is no model answer selected</p>"));
            return;
        }
        ShowMessage(QStringLiteral("<p>Opening model answer externally</p>"));
        mCurrentIndex = row;
        // Without a local copy the web address goes to the system; with one, the file itself does,
        // and only that path reports a failure to the user.
        if (copy.isEmpty())
            desktop.OpenURL(address);
        else if (!desktop.OpenFile(copy))
            Platform::TheDialogs().MessageBox(QStringLiteral("Unable to open ") + QDir::toNativeSeparators(copy));
        return;
    }
    if (row == mCurrentIndex)
        return;
    mCurrentIndex = row;
    // fromLocalFile turns the path into a proper file URL, so that both alternatives reach the
    // viewer as URLs.
    mViewer->DisplayPage(copy.isEmpty() ? address : QUrl::fromLocalFile(copy).toString(), true);
}

// Gives a path only when the name is acceptable, the answer is marked as downloaded, the folder is
// known and the file really lies in it. Any miss gives an empty string, which the caller treats as
// "use the web address".
QString USModelAnswerContainer::DownloadedCopy(const QString& fileName) const
{
    if (!Module_FileManagement::IsSafeFileName(fileName)
        || !Module_Global::ModelAnswerDownloaded(Module_Global::ModelAnswerEnum::UserSubmitted, fileName))
        return {};
    const QString folder = Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Model Answers"), QStringLiteral("User Submitted")});
    if (folder.isEmpty())
        return {};
    // The path is compared in canonical form, with links resolved, but returned as built. A file
    // that does not exist has an empty canonical path and so fails the test. The slash added to
    // the folder stops a sibling such as "User Submitted 2" from matching as a prefix.
    const QString path = QDir(folder).filePath(fileName);
    // A link planted in the folder must not lead outside it.
    const QString inside = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    return QFileInfo(path).canonicalFilePath().startsWith(inside) ? path : QString();
}

void USModelAnswerContainer::ShowMessage(const QString& html) { Module_Web::ShowMessage(*mViewer->TempHTMLViewer(), html); }

void USModelAnswerContainer::resizeEvent(QResizeEvent*) { LayOut(); }

// Stacks list, total and viewer from top to bottom. The viewer gets what height is left, never
// less than zero.
void USModelAnswerContainer::LayOut()
{
    // An empty list keeps the height of two rows, and ten answers show six rows with a scroll bar
    // for the rest.
    const int shownRows = std::clamp(mList->rowCount(), 2, 6);
    const int listHeight = mList->horizontalHeader()->sizeHint().height() + shownRows * mList->verticalHeader()->defaultSectionSize() + 2;
    const int listWidth = std::max(0, width() - 30);
    mList->setGeometry(15, 15, listWidth, listHeight);
    // Read after setGeometry, since the viewport's width follows from the list's new size. The
    // columns share it as 3/6, 2/6 and the remainder, so rounding leaves no gap: 769 pixels give
    // 384, 256 and 129.
    const int columns = std::max(0, mList->viewport()->width());
    mList->setColumnWidth(0, columns * 3 / 6);
    mList->setColumnWidth(1, columns * 2 / 6);
    mList->setColumnWidth(2, columns - columns * 3 / 6 - columns * 2 / 6);
    const int labelTop = 15 + listHeight;
    mTotal->setGeometry(width() - 15 - 128, labelTop, 128, 20);
    const int viewerTop = labelTop + 20 + 7;
    mViewer->setGeometry(0, viewerTop, width(), std::max(0, height() - viewerTop));
}
