/*
 * Fills the credits page: fixed labels and links first, then a list of works read from an SQLite
 * file. The constructor takes the model-answer links from AppClass and the other links from
 * constants here, connects the list's signals, and calls LoadAttributions last, since that writes
 * into mList. LoadAttributions stores a work's whole record as the tag of its folder row;
 * expanding the row turns that record into four detail rows without another query, and clicking a
 * detail row hands its tag to the desktop as a URL.
 */
#include "about/cc_Attributions.h"

#include "about/AboutPageParts.h"
#include "about/SourceList.h"
#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "controls/HyperLinkLabel.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Sqlite.h"
#include "store/Module_BuildSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>

namespace {

// The outside learning-objective resources this page credits, by link index.
const std::pair<const char*, const char*> LOResources[4] = {
    {"Physiology Viewpoints", "https://physiologyviewpoints.example.org"},
    {"Pharmacology Index Online", "https://pharmindex.example.org"},
    {"Measurement in Anaesthesia Notes", "https://measurementnotes.example.org"},
    {"Primary Exam Reading Lists", "https://readinglists.example.org"},
};

const QString MCQSourceName = QStringLiteral("Primary MCQ Collective");
const QString MCQSourceURL = QStringLiteral("https://mcqcollective.example.org");

// A link as wide as its text plus a margin, at its designed place.
QRect FittedBox(const HyperLinkLabel& link, int left, int top)
{
    // Measures the link's current text and font, so the text has to be set before the call; a text
    // 120 pixels wide gives a box 130 wide.
    return QRect(left, top, 10 + QFontMetrics(link.font()).horizontalAdvance(link.text()), 20);
}

} // namespace

QString cc_Attributions::CollegeCredit(const QString& curriculum, int year)
{
    const QString college = QStringLiteral("Dederodazi vez Ade Zirizez Iradaza ru Zerudazoraror");
    return QStringLiteral("The Learning Objectives are modified from the ") + curriculum + QStringLiteral(". ")
        + QStringLiteral("These and the Examiners Reports are gratefully reproduced with permission of ") + QStringLiteral("the ")
        + college + QStringLiteral(". ") + QStringLiteral("\n\n") + QStringLiteral("\u00A9 Copyright ") + QString::number(year)
        + QStringLiteral(" \u2013 ") + college + QStringLiteral(". All rights reserved.");
}

cc_Attributions::cc_Attributions(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Attributions"));
    const AppClass& app = Module_Global::App_();
    AboutPageParts::Page page(*this);
    using namespace AboutPageParts;

    mCredit = page.Label(QStringLiteral("LOSAQbodyLabel"), CollegeCredit(Module_BuildSettings::CollegeCurriculumVersion(), Clock::Today().year()),
                         QRect(20, 50, 327, 158), LeftTopRight);
    page.Label(QStringLiteral("LOSAQLabel"), QStringLiteral("The LOs, SAQs & Vivas"), QRect(20, 20, 350, 20), LeftTop, true);
    page.Label(QStringLiteral("ModelAnswerLabel"), QStringLiteral("SAQ Model Answers"), QRect(20, 218, 350, 20), LeftTop, true);
    mModelAnswerSentence = page.Label(QStringLiteral("ModelAnswerbodyLabel"),
                                      QStringLiteral("The model answers are submitted by users of ") + app.Name
                                          + QStringLiteral(" or are linked to the external websites:"),
                                      QRect(20, 248, 327, 38), LeftTopRight);
    for (int index = 0; index < 4; ++index) {
        auto* link = new HyperLinkLabel(this);
        link->setObjectName(QStringLiteral("LinkHyperLinkLabel%1").arg(index));
        const QString number = QString::number(index + 1);
        // Setting names count from 1 while the index counts from 0: index 2 looks up
        // ModelAnswer3Name and ModelAnswer3URL and stands at 286 + 40 = 326.
        const auto name = app.ModelAnswers.find(QStringLiteral("ModelAnswer") + number + QStringLiteral("Name"));
        const auto url = app.ModelAnswers.find(QStringLiteral("ModelAnswer") + number + QStringLiteral("URL"));
        // A missing or empty name hides the link but still places it, at a set width as there is
        // no text to measure, so the other links keep their rows.
        if (name == app.ModelAnswers.end() || name->second.isEmpty()) {
            page.Place(link, QRect(20, 286 + 20 * index, 105, 20), LeftTop);
            link->hide();
        } else {
            link->setText(name->second);
            link->TargetURL = url == app.ModelAnswers.end() ? QString() : url->second;
            page.Place(link, FittedBox(*link, 20, 286 + 20 * index), LeftTop);
        }
        // Hidden links are listed too, so a position in mModelAnswerLinks equals the link's index.
        mModelAnswerLinks << link;
    }
    page.Label(QStringLiteral("MCQLabel"), QStringLiteral("Multiple Choice Questions"), QRect(20, 379, 350, 20), LeftTop, true);
    page.Label(QStringLiteral("MCQbodyLabel"), QStringLiteral("The MCQs have been compiled from various sources, including\n") + MCQSourceName,
               QRect(20, 409, 327, 54), LeftTopRight);
    auto* mcqLink = new HyperLinkLabel(this);
    mcqLink->setObjectName(QStringLiteral("MCQHyperLinkLabel"));
    mcqLink->setText(QStringLiteral("mcqcollective.example.org"));
    mcqLink->TargetURL = MCQSourceURL;
    page.Place(mcqLink, FittedBox(*mcqLink, 20, 459), LeftTop);

    page.Label(QStringLiteral("LOResourceLabel"), QStringLiteral("Learning Objective Resources"), QRect(382, 20, 350, 20), LeftTop, true);
    page.Label(QStringLiteral("LOResourcebodyLabel"), QStringLiteral("The resources linked to the Learning Objectives come from:"),
               QRect(382, 50, 448, 22), LeftTopRight);
    for (int index = 0; index < 4; ++index) {
        auto* link = new HyperLinkLabel(this);
        link->setObjectName(QStringLiteral("LOResourceHyperLinkLabel%1").arg(index));
        link->setText(QString::fromUtf8(LOResources[index].first));
        link->TargetURL = QString::fromUtf8(LOResources[index].second);
        page.Place(link, FittedBox(*link, 382, 72 + 20 * index), LeftTop);
        mResourceLinks << link;
    }
    page.Label(QStringLiteral("SoundIconLabel"), QStringLiteral("Sounds & Icons"), QRect(382, 218, 448, 20), LeftTopRight, true);

    mList = new SourceList(this);
    mList->setObjectName(QStringLiteral("AttributionsSourceList"));
    page.Place(mList, QRect(382, 250, 448, 232), LeftTop);
    connect(mList, &SourceList::ItemExpanded, this, [this](QTreeWidgetItem*, const SourceListItem& item) {
        // The tag is the record stored by LoadAttributions, so the keys used here must match the
        // column names there; a missing key reads as empty text.
        const QVariantMap record = item.ItemTag.toMap();
        auto value = [&](const char* key) { return record.value(QLatin1String(key)).toString(); };
        // These rows land under the expanding one because SourceList emits the signal while
        // mExpanding is set.
        mList->AddItem({QStringLiteral("Item: ") + value("Item"), SourceListItem::ItemTypes::Leaf, value("ItemLink")});
        mList->AddItem({QStringLiteral("Author: ") + value("Author"), SourceListItem::ItemTypes::Leaf, value("AuthorLink")});
        mList->AddItem({QStringLiteral("License: ") + value("License"), SourceListItem::ItemTypes::Leaf, value("LicenseLink")});
        // The record holds no separate link for the source, so its text doubles as the target.
        mList->AddItem({QStringLiteral("Source: ") + value("Source"), SourceListItem::ItemTypes::Leaf, value("Source")});
    });
    connect(mList, &SourceList::LeafClicked, this,
            [](const SourceListItem& item) { Platform::TheDesktop().OpenURL(item.ItemTag.toString()); });

    LoadAttributions(QDir(Paths::BundleResourcesFolder()).filePath(QStringLiteral("Database/Attributions.db")));
}

void cc_Attributions::LoadAttributions(const QString& databasePath)
{
    auto unavailable = [this](const QString& why) {
        // The notice spans both columns and cannot be selected; its tool tip repeats the full
        // text.
        auto* row = new QTreeWidgetItem(mList);
        row->setFirstColumnSpanned(true);
        row->setFlags(Qt::ItemIsEnabled);
        row->setText(0, QStringLiteral("The list of credits is not available: ") + why);
        row->setToolTip(0, row->text(0));
    };
    // Checked before opening, so a missing file gets its own message; a folder of that name counts
    // as missing too.
    if (!QFileInfo(databasePath).isFile()) {
        unavailable(QStringLiteral("the file \"Attributions.db\" is missing. Reinstalling the program restores it."));
        return;
    }
    // Declared outside the try block because the loop below reads it after the connection variable
    // is gone; the record set has to stay usable without that variable.
    std::unique_ptr<Sqlite::RecordSet> rows;
    try {
        // The shipped file is only ever read.
        auto connection = Sqlite::Connection::Open(databasePath, QByteArray(), false, true);
        // Keeps works whose Apps text contains the word anywhere; a null Apps makes the comparison
        // null and the row drops out. Sorting by Type first brings a kind's rows together, which
        // the heading test in the loop relies on.
        rows = connection->Select(QStringLiteral("SELECT * FROM Attributions WHERE instr(Apps, 'brevlo') > 0 ORDER BY Type, Item"));
    } catch (const DatabaseError& error) {
        unavailable(QStringLiteral("the file \"Attributions.db\" could not be read (") + ErrorMessage(error)
                    + QStringLiteral("). Reinstalling the program restores it."));
        return;
    }
    QString previousKind;
    for (rows->MoveFirst(); !rows->EndOfFile(); rows->MoveNext()) {
        QVariantMap record;
        record.insert(QStringLiteral("Attr_ID"), rows->Integer(QStringLiteral("Attr_ID")));
        // A detail row that shows a further column needs that column added here, as the expand
        // handler sees this record and not the database.
        for (const char* column : {"Type", "Item", "ItemLink", "Author", "AuthorLink", "License", "LicenseLink", "Source"})
            record.insert(QLatin1String(column), rows->Text(QLatin1String(column)));
        const QString kind = record.value(QStringLiteral("Type")).toString();
        // A heading goes in when the kind differs from the row before, ignoring case: Icons,
        // Icons, Sounds gives two headings. previousKind starts empty, so leading rows with an
        // empty type get none.
        if (kind.compare(previousKind, Qt::CaseInsensitive) != 0)
            mList->AddItem({kind, SourceListItem::ItemTypes::Heading, QVariant()});
        mList->AddItem({record.value(QStringLiteral("Item")).toString(), SourceListItem::ItemTypes::Folder, record});
        // AddItem returns nothing and leaves a folder's second column empty, so the new row is
        // fetched back to receive its author. It is the last top-level row because no row is
        // expanding during the load.
        QTreeWidgetItem* row = mList->topLevelItem(mList->topLevelItemCount() - 1);
        row->setText(1, record.value(QStringLiteral("Author")).toString());
        row->setToolTip(1, row->text(1));
        previousKind = kind;
    }
}
