/*
 * Maps the sections of the exam paper page to their keys, titles and page files, reads a section's
 * paper codes from the main database and builds the HTML body for one paper. PaperList returns the
 * codes in descending order, and SettlePaper relies on that order to bring a requested code
 * between the newest and the oldest. PaperRow then finds the settled code, which the list need not
 * contain. The body builders share no state: two take a record set, while the viva one takes
 * records already read.
 */
#include "papers/Module_ExamPapers.h"

#include "app/Module_Global.h"
#include "html/Module_Web.h"
#include "pages/saq/Module_SAQLists.h"
#include "pages/topics/Module_ListBodies.h"
#include "papers/DBGroupsClass.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

namespace Module_ExamPapers {

using Module_ListBodies::Text;
using Module_ListRecords::SameText;

namespace {

// One table per page; the viva view opens its own per topic.
QString PaperBodyOpen(const QString& areaClass)
{
    return QStringLiteral("<div id = 'data-area' class='") + areaClass + QStringLiteral("'>\n<div class='div-table'>\n");
}

const QString kPaperBodyClose = QStringLiteral("</div>\n</div>\n");

} // namespace

// Compares with what SectionKey returns, so the spellings live in one place. A section added to
// the enum must also join this loop's list, or its key is not recognised.
std::optional<Section> SectionFromKey(const QString& key)
{
    for (Section section : {Section::SAQ, Section::MCQ, Section::Viva})
        if (SameText(key, SectionKey(section)))
            return section;
    return std::nullopt;
}

QString SectionKey(Section section)
{
    switch (section) {
    case Section::SAQ: return QStringLiteral("saq");
    case Section::MCQ: return QStringLiteral("mcq");
    case Section::Viva: return QStringLiteral("viva");
    }
    return {};
}

std::optional<QStringList> PaperList(Section section)
{
    QString sql;
    switch (section) {
    case Section::SAQ: sql = QStringLiteral("SELECT Paper FROM ExamPapers ORDER BY Paper DESC"); break;
    case Section::MCQ:
        // Many questions share one paper, so DISTINCT folds them into one row. NULL and empty
        // codes are dropped, as they would otherwise end the list as a blank entry and become the
        // oldest paper for SettlePaper.
        sql = QStringLiteral("SELECT DISTINCT Paper_fID AS Paper FROM MultipleChoiceQuestions "
                             "WHERE IFNULL(Paper_fID, '') <> '' ORDER BY Paper_fID DESC");
        break;
    case Section::Viva:
        sql = QStringLiteral("SELECT DISTINCT Paper_fID AS Paper FROM Vivas "
                             "WHERE IFNULL(Paper_fID, '') <> '' ORDER BY Paper_fID DESC");
        break;
    }
    try {
        const auto rows = RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")->Select(sql);
        QStringList papers;
        for (rows->MoveFirst(); !rows->EndOfFile(); rows->MoveNext())
            papers << rows->Text(QStringLiteral("Paper"));
        return papers;
    } catch (const DatabaseError&) {
        // The page opens the paper it was asked for all the same.
        return std::nullopt;
    }
}

QString SettlePaper(const QStringList& papers, const QString& requested)
{
    // first() and last() below need at least one entry.
    if (papers.isEmpty())
        return requested;
    QString paper = requested.isEmpty() ? papers.first() : requested;
    // With 2021.2 down to 2015.1 listed, 2030.1 becomes 2021.2 and 2009.1 becomes 2015.1, while
    // 2018.9 stays although no such paper is listed. The comparison is by text, so codes must sort
    // as text in the order of their dates.
    if (QString::compare(paper, papers.first(), Qt::CaseInsensitive) > 0)
        paper = papers.first();
    if (QString::compare(paper, papers.last(), Qt::CaseInsensitive) < 0)
        paper = papers.last();
    return paper;
}

int PaperRow(const QStringList& papers, const QString& paper)
{
    for (int row = 0; row < papers.size(); ++row)
        if (SameText(papers[row], paper))
            return row;
    return -1;
}

QString SAQPaperBody(Sqlite::RecordSet* records)
{
    const DBGroupsClass* colours = Module_Global::DBGroups.get();
    // Without topic groups the rows take the position of the default colour, so the body can be
    // built before the groups exist.
    return Module_SAQLists::SAQRecordSetBody(records, QStringLiteral("saqpaper"), [colours](const Sqlite::RecordSet& row) {
        const qint64 topic = row.Integer(QStringLiteral("Topic_fID"));
        const int position = colours ? colours->Entry(topic).OverallIndex : DBGroupsClass::DefaultColour().OverallIndex;
        return QString::number(position);
    });
}

QString MCQPaperBody(Sqlite::RecordSet* records)
{
    QString body = PaperBodyOpen(QStringLiteral("mcqsbypaper"));
    if (records) {
        for (records->MoveFirst(); !records->EndOfFile(); records->MoveNext()) {
            const auto text = [records](const char* column) { return records->Text(QString::fromLatin1(column)); };
            // Each block closes the open table and opens the next, so one is open after every MCQ.
            body += Module_Web::MCQBlock(text("MCQ_ID"), text("Paper_fID"), text("Question"), text("A_Option"),
                                         text("B_Option"), text("C_Option"), text("D_Option"), text("E_Option"),
                                         text("Answer"), text("Reason"), text("Completed"), text("SelectedAnswer"),
                                         QStringLiteral("0"), false, text("ImageBase64"));
        }
        // Leaves the caller's record set at its first record again instead of at the end.
        records->MoveFirst();
    }
    return body + kPaperBodyClose;
}

// Compares each record only with the category and topic last seen, so the records must arrive
// sorted by both: a category that comes back later gets a second header.
QString VivaPaperBody(const RecordList& records)
{
    QString body = QStringLiteral("<div id = 'data-area' class='listlayout layoutVivaPaper'>\n");
    QStringList categories;
    QStringList topics;
    // Set from a category header until the next topic header: the previous topic's table is
    // already closed then.
    bool categoryJustOpened = false;
    for (const auto& record : records) {
        const QString category = Text(record, QStringLiteral("CategoryName"));
        if (categories.isEmpty() || !SameText(category, categories.last())) {
            if (!categories.isEmpty())
                body += QStringLiteral("</div>\n");
            categories << category;
            // Categories are numbered from 0 in the order they appear.
            body += Module_Web::CategoryHeaderBlock(category, static_cast<int>(categories.size() - 1));
            categoryJustOpened = true;
        }
        const QString topic = Text(record, QStringLiteral("TopicName"));
        if (topics.isEmpty() || !SameText(topic, topics.last())) {
            // For categories A, A, B with topics x, y, z, the header of y closes x's table here,
            // but z closes nothing, because the change to B has already closed y's table.
            if (!topics.isEmpty() && !categoryJustOpened)
                body += QStringLiteral("</div>\n");
            body += Module_Web::TopicHeaderBlock(topic, true);
            topics << topic;
            categoryJustOpened = false;
            body += QStringLiteral("<div class='div-table'>\n");
        }
        body += Module_Web::VivaBlock(Text(record, QStringLiteral("Viva_ID")), Text(record, QStringLiteral("Paper_fID")),
                                      Text(record, QStringLiteral("DUZORVivaTopic")), Text(record, QStringLiteral("OpeningQuestion")),
                                      Text(record, QStringLiteral("Comment")), Text(record, QStringLiteral("RARAImageBase64")),
                                      QString(), QString(), 0, 0);
    }
    // After the last viva its topic's table and the data area are still open; the closing text
    // ends both.
    return body + kPaperBodyClose;
}

QString PaperTitle(Section section, const QString& paper)
{
    switch (section) {
    case Section::SAQ: return paper + QStringLiteral(" Short Answer Questions");
    case Section::MCQ: return paper + QStringLiteral(" Multiple Choice Questions");
    case Section::Viva: return paper + QStringLiteral(" Vivas");
    }
    return paper;
}

// Each section has a file of its own, so writing one view's page does not overwrite another's.
QString PaperFileName(Section section)
{
    switch (section) {
    case Section::SAQ: return Module_Web::TempHTMLFileName(QStringLiteral("TempSAQPaper"));
    case Section::MCQ: return Module_Web::TempHTMLFileName(QStringLiteral("TempMCQPaper"));
    case Section::Viva: return Module_Web::TempHTMLFileName(QStringLiteral("TempVivaPaper"));
    }
    return {};
}

} // namespace Module_ExamPapers
