/*
 * Turns the page now shown into plain text with a file name, and hands both to the file export.
 * ExportLayoutToText asks PageExportText, which picks a builder by the selected page; some
 * builders walk freshly queried record sets, others the records or search results already held in
 * memory. Builders that walk a record set move its cursor, so each rewinds it before its loop. A
 * builder that returns no value means there is nothing to export, which differs from a page whose
 * text is empty.
 */
#include "search/ui/Module_PageExport.h"

#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "html/Module_Web.h"
#include "navigation/Module_Navigation.h"
#include "pages/saq/cc_ShortAnswerQuestions.h"
#include "pages/saq/cc_Vivas.h"
#include "controls/SegmentedButton.h"
#include "papers/cc_ExamPaper.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QSet>

namespace Module_PageExport {

#ifdef Q_OS_WIN
const QString LineEnd = QStringLiteral("\r\n");
#else
const QString LineEnd = QStringLiteral("\n");
#endif

namespace {

using Module_ListRecords::PreferenceIs;
using Module_ListRecords::SameText;
using Module_Navigation::PageEnum;

const QChar kTab = QLatin1Char('\t');

// Whether the user's stored pool setting is the one that leaves completed rows out. Key and value
// differ by list: "LOPool" is compared with "New", the question pools with "NewQuestions".
bool PoolHidesCompleted(const char* key, const char* newValue)
{
    return PreferenceIs(QString::fromLatin1(key), QString::fromLatin1(newValue));
}

// Subtopic headings of the objective, MCQ and viva lists: a heading whenever the subtopic
// changes (ignoring case), an empty line before every heading but the first.
class GroupHeadings {
public:
    // Call it once for each row, in list order, before that row's text. Subtopics "Airway",
    // "airway", "Cardiac" give AIRWAY, then an empty line and CARDIAC. Because mLast starts empty,
    // leading rows without a subtopic get no heading and mFirst stays true.
    void Row(QString& text, const QString& subtopic)
    {
        if (SameText(subtopic, mLast))
            return;
        if (!mFirst)
            text += LineEnd;
        text += subtopic.toUpper() + LineEnd;
        mLast = subtopic;
        mFirst = false;
    }

private:
    QString mLast;
    bool mFirst = true;
};

// Writes the current row and leaves the cursor alone, so the MCQ list, the MCQ paper and the
// global search can all call it inside their own loops.
void AppendMCQBlock(QString& text, const Sqlite::RecordSet& rows)
{
    text += rows.Text(QStringLiteral("Question")) + LineEnd;
    // The letter makes both the column name and the label: "A" reads A_Option and writes "A. "
    // before it. All five lines are written, even for an option without text.
    for (const char* option : {"A", "B", "C", "D", "E"})
        text += QString::fromLatin1(option) + QStringLiteral(". ") + rows.Text(QString::fromLatin1(option) + QStringLiteral("_Option")) +
                LineEnd;
    text += QStringLiteral("Answer: ") + rows.Text(QStringLiteral("Answer")) + LineEnd;
    text += QStringLiteral("Reason: ") + rows.Text(QStringLiteral("Reason")) + LineEnd;
    text += LineEnd;
}

// The ids the user has ticked, as stored now.
QSet<qint64> CompletedIds(const QString& table, const QString& keyColumn)
{
    QSet<qint64> ids;
    // Table and column names can't be bound as SQL parameters, so they are joined into the
    // statement. Pass only fixed names here, as SAQsText does.
    const auto rows = RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")
                          ->Select(QStringLiteral("SELECT ") + keyColumn + QStringLiteral(" FROM ud.") + table +
                                   QStringLiteral(" WHERE Completed = 1"));
    for (const QVariantList& row : rows->Rows())
        ids.insert(row.at(0).toLongLong());
    return ids;
}

// For the list exports, which need a record set. The paper exports and the global search test for
// null themselves, because there a missing set just means no rows.
Sqlite::RecordSet& Rows(Sqlite::RecordSet* rows, const char* what) { return *RequireObject(rows, what); }

// The topic's name from the first row, or empty for no rows; the cursor is left on the first row.
QString FirstTopic(Sqlite::RecordSet& rows)
{
    // LearningObjectivesText and MCQsText start their loops without a MoveFirst of their own and
    // rely on this one.
    rows.MoveFirst();
    return rows.EndOfFile() ? QString() : rows.Text(QStringLiteral("Topic"));
}

// Separates the parts of the SAQ and viva paper exports.
QString SeparatorLine() { return QString(63, QLatin1Char('-')) + LineEnd; }

// One key of a viva record as text; a record without the key ends the export.
QString RecordText(const Module_ListRecords::Record& record, const char* key)
{
    // Only an absent key throws. A key that is present with a null value gives an empty string,
    // which VivaPaperText treats as no opening question or no comment.
    const auto found = record.constFind(QString::fromLatin1(key));
    if (found == record.constEnd())
        throw KeyNotFoundError(QStringLiteral("Key not found: ") + QString::fromLatin1(key));
    return found->toString();
}

} // namespace

QString ListPassRate(double passRate)
{
    // Exactly -1 marks a rate that was not published; 0 is a rate like any other and is written as
    // a percentage.
    if (passRate == -1)
        return QStringLiteral("(pass rate not published)");
    // "###.0%": the list pages' own "#.0%" writes the same text for every pass rate.
    return Module_Web::PassRateText(passRate);
}

PageText LearningObjectivesText(Sqlite::RecordSet* records)
{
    Sqlite::RecordSet& rows = Rows(records, "learning objectives");
    PageText page;
    const QString topic = FirstTopic(rows);
    const bool newOnly = PoolHidesCompleted("LOPool", "New");
    GroupHeadings headings;
    for (; !rows.EndOfFile(); rows.MoveNext()) {
        // The heading comes before the completed test, so a subtopic whose rows are all skipped
        // still shows its heading.
        headings.Row(page.text, rows.Text(QStringLiteral("Subtopic")));
        if (newOnly && rows.Integer(QStringLiteral("Completed")) != 0)
            continue;
        page.text += rows.Text(QStringLiteral("Code")) + kTab + rows.Text(QStringLiteral("LO")) + LineEnd;
    }
    page.name = QStringLiteral("LO - ") + topic;
    return page;
}

PageText MCQsText(Sqlite::RecordSet* records)
{
    Sqlite::RecordSet& rows = Rows(records, "MCQs");
    PageText page;
    const QString topic = FirstTopic(rows);
    const bool newOnly = PoolHidesCompleted("MCQQuestionPool", "NewQuestions");
    GroupHeadings headings;
    for (; !rows.EndOfFile(); rows.MoveNext()) {
        headings.Row(page.text, rows.Text(QStringLiteral("Subtopic")));
        if (newOnly && rows.Integer(QStringLiteral("Completed")) != 0)
            continue;
        // Each block ends with an empty line and a later heading adds its own, so two empty lines
        // separate a subtopic's last question from the next heading.
        AppendMCQBlock(page.text, rows);
    }
    page.name = QStringLiteral("MCQ - ") + topic;
    return page;
}

PageText SAQsText(const Module_ListRecords::RecordList& rows)
{
    PageText page;
    const QString topic = rows.empty() ? QString() : rows.front().value(QStringLiteral("TopicName")).toString();
    const bool bySubtopic = PreferenceIs(QStringLiteral("SAQOrder"), QStringLiteral("Subtopic"));
    const bool newOnly = PoolHidesCompleted("SAQQuestionPool", "NewQuestions");
    // These rows are the page's records in memory, so the ticks are fetched from the database. The
    // query is skipped when completed questions are to be kept.
    const QSet<qint64> completed = newOnly ? CompletedIds(QStringLiteral("UserDataSAQ"), QStringLiteral("SAQ_ID")) : QSet<qint64>();
    // Unlike the other lists, the first row always gets a heading, even an empty one.
    bool headed = false;
    QString lastHeading;
    for (const Module_ListRecords::Record& row : rows) {
        // Headings appear only when the list is ordered by subtopic; in another order the
        // questions follow each other without any.
        if (bySubtopic) {
            const QString subtopic = row.value(QStringLiteral("SubtopicName")).toString();
            // With an empty first subtopic SameText alone would find no change from the empty
            // lastHeading; the headed flag forces that heading line out.
            if (!headed || !SameText(subtopic, lastHeading)) {
                if (headed)
                    page.text += LineEnd;
                page.text += subtopic.toUpper() + LineEnd;
                lastHeading = subtopic;
                headed = true;
            }
        }
        if (newOnly && completed.contains(row.value(QStringLiteral("SAQ_ID")).toLongLong()))
            continue;
        page.text += row.value(QStringLiteral("PaperQuestionNo")).toString() + kTab + row.value(QStringLiteral("Question")).toString() +
                     kTab + ListPassRate(row.value(QStringLiteral("PassRate")).toDouble()) + LineEnd;
    }
    page.name = QStringLiteral("SAQ - ") + topic;
    return page;
}

PageText VivasText(const Module_ListRecords::RecordList& rows)
{
    PageText page;
    const QString topic = rows.empty() ? QString() : rows.front().value(QStringLiteral("TopicName")).toString();
    GroupHeadings headings;
    // No pool setting is consulted here: every viva is written, whether or not it is completed.
    for (const Module_ListRecords::Record& row : rows) {
        headings.Row(page.text, row.value(QStringLiteral("SubtopicName")).toString());
        const QString opening = row.value(QStringLiteral("OpeningQuestion")).toString();
        // The viva's topic stands in when it has no opening question, so the line is still of use
        // to the reader.
        page.text += row.value(QStringLiteral("Paper_fID")).toString() + kTab +
                     (opening.isEmpty() ? row.value(QStringLiteral("DUZORVivaTopic")).toString() : opening) + LineEnd;
        const QString comment = row.value(QStringLiteral("Comment")).toString();
        if (!comment.isEmpty())
            page.text += comment + LineEnd;
    }
    page.name = QStringLiteral("Viva - ") + topic;
    return page;
}

PageText SAQsByPassRateText(Sqlite::RecordSet* records)
{
    Sqlite::RecordSet& rows = Rows(records, "SAQs by pass rate");
    PageText page;
    const bool newOnly = PoolHidesCompleted("SAQQuestionPool", "NewQuestions");
    // No topic is read first, so the loop rewinds the set itself. The completed flag is named
    // udCompleted in this query, not Completed as in the objective and MCQ lists.
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext()) {
        if (newOnly && rows.Integer(QStringLiteral("udCompleted")) != 0)
            continue;
        page.text += rows.Text(QStringLiteral("PaperQuestionNo")) + kTab + rows.Text(QStringLiteral("Question")) + kTab +
                     ListPassRate(rows.Real(QStringLiteral("PassRate"))) + LineEnd;
    }
    page.name = QStringLiteral("SAQs By Pass Rate");
    return page;
}

PageText GlobalSearchText()
{
    PageText page;
    // Concept hits (slot 4) are not exported.
    static const char* const headings[] = {"LEARNING OBJECTIVES", "SHORT ANSWER QUESTIONS", "MULTIPLE CHOICE QUESTIONS", "VIVAS"};
    // The slot number is at once the index into the record sets, the index into the headings and
    // the case below. Exporting another slot means changing all three together with this limit.
    for (int slot = 0; slot < 4; ++slot) {
        // A slot is null after a reset or a failed query; it is passed over just like one without
        // hits.
        Sqlite::RecordSet* rows = Module_Database::mGlobalSearchRecordSet[slot].get();
        if (!rows || rows->RecordCount() == 0)
            continue;
        // Each section already ends with an empty line, so MCQs and vivas stand two below an
        // objective or SAQ section. The extra line is written even when such a section comes first
        // in the file.
        if (slot >= 2)
            page.text += LineEnd;
        page.text += QString::fromLatin1(headings[slot]) + LineEnd;
        // The page build left the rows after the last one.
        for (rows->MoveFirst(); !rows->EndOfFile(); rows->MoveNext()) {
            switch (slot) {
            case 0:
                // The search query calls the objective's text LearningObjective, while the list
                // page's query calls it LO.
                page.text += rows->Text(QStringLiteral("Code")) + kTab + rows->Text(QStringLiteral("LearningObjective")) + LineEnd;
                break;
            case 1:
                page.text += rows->Text(QStringLiteral("PaperQuestionNo")) + kTab + rows->Text(QStringLiteral("Question")) + kTab +
                             ListPassRate(rows->Real(QStringLiteral("PassRate"))) + LineEnd;
                break;
            case 2: AppendMCQBlock(page.text, *rows); break;
            default: {
                const QString opening = rows->Text(QStringLiteral("OpeningQuestion"));
                page.text += rows->Text(QStringLiteral("Paper_fID")) + kTab +
                             (opening.isEmpty() ? rows->Text(QStringLiteral("DUZORVivaTopic")) : opening) + LineEnd;
                break;
            }
            }
        }
        page.text += LineEnd;
    }
    // The term is stored escaped for HTML, so it is turned back before it goes into the file name.
    page.name = QStringLiteral("Global Search - ") + Module_Global::deHTMLify(Module_Global::mGlobalSearchTerm);
    return page;
}

QString PaperPassRate(double passRate)
{
    // The unpublished text brings its own brackets, so only the percentage is wrapped in them
    // here.
    if (passRate == -1)
        return QStringLiteral("(pass rate not published)");
    return QLatin1Char('(') + Module_Global::PercentText(passRate) + QLatin1Char(')');
}

std::optional<PageText> SAQPaperText(Sqlite::RecordSet* rows)
{
    // No value, rather than an empty text, lets PageExportText tell the user that there is no
    // data.
    if (!rows || rows->RecordCount() == 0)
        return std::nullopt;
    const auto heading = [](const char* title) {
        return SeparatorLine() + QString::fromLatin1(title) + LineEnd + SeparatorLine() + LineEnd;
    };
    // One pass over the rows fills both parts; they are joined at the end, so all the questions
    // come before the first report.
    QString questions = heading("QUESTIONS");
    QString reports = heading("EXAMINERS REPORTS");
    QString number;
    for (rows->MoveFirst(); !rows->EndOfFile(); rows->MoveNext()) {
        number = rows->Text(QStringLiteral("PaperQuestionNo"));
        const QString question = number + QLatin1Char(' ') + rows->Text(QStringLiteral("Question"));
        const double passRate = rows->Real(QStringLiteral("PassRate"));
        const QString comment = rows->Text(QStringLiteral("Comment"));
        questions += question + LineEnd;
        // The question is repeated above its report, so that the comments can be read without
        // going back to the first part.
        reports += question + QLatin1Char(' ') + PaperPassRate(passRate) + LineEnd + LineEnd + QStringLiteral("Examiners Comments") +
                   LineEnd + comment + LineEnd + SeparatorLine() + LineEnd + LineEnd;
    }
    // Here number still holds the last row's value, and its first five characters name the paper.
    // This relies on all rows belonging to one paper.
    return PageText{questions + LineEnd + LineEnd + reports, QStringLiteral("SAQ Paper - ") + number.left(5)};
}

std::optional<PageText> MCQPaperText(Sqlite::RecordSet* rows)
{
    if (!rows || rows->RecordCount() == 0)
        return std::nullopt;
    rows->MoveFirst();
    PageText page;
    // The name is taken from the first row before any filtering, so it is set even if that
    // question is skipped as completed.
    page.name = QStringLiteral("MCQ Paper - ") + rows->Text(QStringLiteral("Paper_fID"));
    const bool newOnly = PoolHidesCompleted("MCQQuestionPool", "NewQuestions");
    for (; !rows->EndOfFile(); rows->MoveNext()) {
        // If every question is completed and only new ones are wanted, the page is returned with
        // empty text, not as no value, so no message appears.
        if (newOnly && rows->Field(QStringLiteral("Completed")).toBool())
            continue;
        AppendMCQBlock(page.text, *rows);
    }
    return page;
}

std::optional<PageText> VivaPaperText(const Module_ListRecords::RecordList& records)
{
    if (records.empty())
        return std::nullopt;
    PageText page;
    // Unset means no heading has been written yet, which differs from an empty name: a first
    // record with an empty category or topic still gets its heading lines.
    std::optional<QString> category;
    std::optional<QString> topic;
    for (const Module_ListRecords::Record& record : records) {
        const QString categoryName = RecordText(record, "CategoryName");
        if (!category || !SameText(categoryName, *category)) {
            if (category)
                page.text += LineEnd + LineEnd;
            page.text += SeparatorLine() + categoryName.toUpper() + LineEnd + SeparatorLine();
            category = categoryName;
        }
        // Topics are compared across categories: a new category alone starts no topic heading.
        const QString topicName = RecordText(record, "TopicName");
        if (!topic || !SameText(topicName, *topic)) {
            page.text += LineEnd + topicName.toUpper() + LineEnd;
            topic = topicName;
        }
        // All the keys are read before the viva is written. A missing one throws out of the
        // function, so no partly built text reaches the caller.
        const QString paper = RecordText(record, "Paper_fID");
        const QString vivaTopic = RecordText(record, "DUZORVivaTopic");
        const QString opening = RecordText(record, "OpeningQuestion");
        const QString comment = RecordText(record, "Comment");
        page.text += (opening.isEmpty() ? vivaTopic : opening) + LineEnd;
        if (!comment.isEmpty())
            page.text += comment + LineEnd;
        // Set again for each record, so the last one's paper names the file; the records are
        // expected to come from one paper.
        page.name = QStringLiteral("Vivas - ") + paper;
    }
    return page;
}

std::optional<PageText> PageExportText()
{
    using namespace Module_Navigation;
    const QString topicId = CurrentSelectedTopicId();
    const PageEnum page = SelectedPage;
    switch (page) {
    case PageEnum::LearningObjectives: {
        // The record set is owned here and only lent to the builder, which copies what it needs
        // into the text before the set is released.
        auto rows = Module_ListRecords::GetMainDatabaseRecordSet(page, topicId, QString());
        return LearningObjectivesText(rows.get());
    }
    case PageEnum::MCQs: {
        auto rows = Module_ListRecords::GetMainDatabaseRecordSet(page, topicId, QString());
        return MCQsText(rows.get());
    }
    case PageEnum::Vivas:
        // Vivas and SAQs are taken from the page on screen, not queried again. The cast gives null
        // if the current layout is of another class, which is why it goes through RequireObject.
        return VivasText(RequireObject(qobject_cast<cc_Vivas*>(mSelectedPrimaryLayout.data()), "cc_Vivas")->VivaRecords);
    case PageEnum::SAQs:
        return SAQsText(RequireObject(qobject_cast<cc_ShortAnswerQuestions*>(mSelectedPrimaryLayout.data()),
                                      "cc_ShortAnswerQuestions")->SAQRecords);
    case PageEnum::SAQsByPassRate: {
        auto rows = Module_ListRecords::GetMainDatabaseRecordSet(page, topicId, QString());
        return SAQsByPassRateText(rows.get());
    }
    case PageEnum::GlobalSearch: return GlobalSearchText();
    case PageEnum::ExamPaper: {
        const cc_ExamPaper& paper = *RequireObject(qobject_cast<cc_ExamPaper*>(mSelectedPrimaryLayout.data()), "cc_ExamPaper");
        // Borrowed from the page, not owned. The SAQ and MCQ builders move this set's cursor and
        // leave it after the last row.
        Sqlite::RecordSet* rows = paper.PaperRowSet();
        std::optional<PageText> text;
        // The segments choose the SAQ, MCQ or viva part of the paper. With any other selection
        // text stays unset and ends in the message below.
        switch (paper.sb_Section()->SelectedSegment()) {
        case 0: text = SAQPaperText(rows); break;
        case 1: text = MCQPaperText(rows); break;
        case 2: text = VivaPaperText(paper.VivaRecords()); break;
        default: break;
        }
        // The one export that ends with a message rather than an empty file.
        if (!text)
            Platform::TheDialogs().MessageBox(QStringLiteral("There is no data to export"));
        return text;
    }
    // Pages without a text export end quietly: no message and no file.
    default: return std::nullopt;
    }
}

void ExportLayoutToText()
{
    const std::optional<PageText> page = PageExportText();
    // Only a missing value stops here; a page with empty text still goes on to the file export.
    if (!page)
        return;
    Module_FileManagement::ExportTextToFile(page->text, QString(), page->name + QStringLiteral(".txt"), true);
}

} // namespace Module_PageExport
