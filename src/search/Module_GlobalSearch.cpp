#include "search/Module_GlobalSearch.h"

#include "app/Module_Global.h"
#include "bridge/Module_Web_Bridge.h"
#include "html/Module_Web.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

namespace Module_GlobalSearch {

namespace {

const QString kEnd = QStringLiteral("\n");

struct KindInfo {
    const char* word;
    const char* label;
    const char* columns;
};

// Kind order is the page's section order and the record-set slots.
const KindInfo kKinds[KindCount] = {
    {"LO", "LOs", "Code,LearningObjective"},
    {"SAQ", "SAQs", "PaperQuestionNo,Question"},
    {"MCQ", "MCQs", "Question,A_Option,B_Option,C_Option,D_Option,E_Option"},
    {"Viva", "Vivas", "DUZORVivaTopic,OpeningQuestion"},
    {"Concept", "Concepts", "ConceptTitle,ConceptQuestion,ConceptContent1,ConceptContent2,ConceptContent3"},
};

const KindInfo& Info(int kind)
{
    if (kind < 0 || kind >= KindCount)
        throw OutOfBoundsError(QStringLiteral("No search kind %1").arg(kind));
    return kKinds[kind];
}

// The statements around each kind's clause; the rows reach the page and the export in exactly
// this order.
const char* const kSelect[KindCount] = {
    "SELECT lo.LO_ID, Code, LearningObjective, "
    "LinkResource1, LinkResource2, LinkResource3, "
    "substr(lo.Code, 1,  instr(lo.Code, ' ')-1) AS CodePrefix, "
    "CAST(substr(lo.Code, instr(lo.Code, ' ') + 1,  instr(lo.Code, '.') - instr(lo.Code, ' ') - 1) AS INTEGER) "
    "AS CodeInteger, "
    "CAST(substr(lo.Code, instr(lo.Code, '.') + 1) AS INTEGER) AS CodeDecimal, "
    "udlo.Completed AS Completed, "
    "JoinCount AS ConceptCount "
    "FROM LearningObjectives AS lo "
    "INNER JOIN ud.UserDataLO AS udlo ON lo.LO_ID = udlo.LO_ID "
    "LEFT JOIN (SELECT COUNT(Join_ID) AS JoinCount, LO_fID FROM tblJoinLOConcept GROUP BY LO_fID) "
    "AS ConceptJoin ON lo.LO_ID = ConceptJoin.LO_fID ",

    "SELECT saq.SAQ_ID, saq.PaperQuestionNo, "
    "saq.Question, saq.PassRate, saq.Comment, QuestionImage, "
    "saq.LinkModelAnswer1 AS LinkMA1, saq.LinkModelAnswer2 AS LinkMA2, saq.LinkModelAnswer3 AS LinkMA3, "
    "saq.LinkModelAnswer4 AS LinkMA4, "
    "QuestionSupplement, udsaq.Completed, "
    "USCount, USLinkCount "
    "FROM ShortAnswerQuestions AS saq "
    "INNER JOIN ud.UserDataSAQ AS udsaq ON saq.SAQ_ID = udsaq.SAQ_ID "
    "LEFT JOIN (SELECT COUNT(US_ID) AS USCount, SAQ_fID FROM USModelAnswers GROUP BY SAQ_fID) "
    "AS us ON saq.SAQ_ID = us.SAQ_fID "
    "LEFT JOIN (SELECT COUNT(USLink_ID) AS USLinkCount, SAQ_fID FROM USModelAnswerLinks GROUP BY SAQ_fID) "
    "AS mal ON saq.SAQ_ID = mal.SAQ_fID ",

    "SELECT mcq.MCQ_ID, Paper_fID, Question, A_Option, B_Option, C_Option, D_Option, E_Option, "
    "ImageBase64, "
    "Answer, Reason, udmcq.Completed, udmcq.SelectedAnswer "
    "FROM MultipleChoiceQuestions AS mcq "
    "INNER JOIN ud.UserDataMCQ AS udmcq ON mcq.MCQ_ID = udmcq.MCQ_ID ",

    // Vivas have no user data: every viva is searched.
    "SELECT Viva_ID, Paper_fID, DUZORVivaTopic, OpeningQuestion, "
    "Comment, RARAImageBase64 "
    "FROM Vivas ",

    "SELECT c.Concept_ID, ConceptTitle, ConceptQuestion, "
    "Diagram1Name, ConceptContent1, "
    "Diagram2Name, ConceptContent2, "
    "Diagram3Name, ConceptContent3, "
    "Diagram1Base64, Diagram2Base64, Diagram3Base64, "
    "TypeFlag, udc.Completed AS udCompleted "
    "FROM Concepts As c "
    "INNER JOIN ud.UserDataConcept AS udc ON udc.Concept_ID = c.Concept_ID ",
};

const char* const kOrder[KindCount] = {
    "ORDER BY ( CASE SUBSTR(CodePrefix, 1, 2) "
    "WHEN 'AR' THEN 1 "
    "WHEN 'IT' THEN 2 "
    "WHEN 'BT' THEN 3 "
    "WHEN 'AT' THEN 4 "
    "WHEN 'SS' THEN 5 END ) ASC, "
    "CodePrefix, CodeInteger, CodeDecimal, lo.LO_ID",
    "ORDER BY PaperQuestionNo DESC",
    "ORDER BY Paper_fID DESC",
    "ORDER BY Paper_fID DESC",
    // Only concepts with a question can be shown as one.
    "AND LENGTH(ConceptQuestion) > 0 "
    "ORDER BY c.Concept_ID",
};

QString Row(int kind, const Sqlite::RecordSet& rows, int number)
{
    const auto text = [&rows](const char* column) { return rows.Text(QString::fromLatin1(column)); };
    const auto integer = [&rows](const char* column) { return static_cast<int>(rows.Integer(QString::fromLatin1(column))); };
    // Every hit stands outside any subtopic.
    const QString subtopic = QStringLiteral("0");
    switch (kind) {
    case LO:
        return Module_Web::LOBlock(number, text("LO_ID"), text("Code"), text("LearningObjective"), text("Completed"), subtopic,
                                   integer("ConceptCount"), QString(), text("LinkResource1"), text("LinkResource2"),
                                   text("LinkResource3"));
    case SAQ:
        return Module_Web::SAQBlock(number, text("SAQ_ID"), text("PaperQuestionNo"), text("Question"),
                                    rows.Real(QStringLiteral("PassRate")), text("Comment"), text("LinkMA1"), text("LinkMA2"),
                                    text("LinkMA3"), text("LinkMA4"), text("QuestionSupplement"),
                                    integer("USCount") + integer("USLinkCount"), text("Completed"), subtopic, false, QString(),
                                    false, QString(), 0, text("QuestionImage"));
    case MCQ:
        return Module_Web::MCQBlock(text("MCQ_ID"), text("Paper_fID"), text("Question"), text("A_Option"), text("B_Option"),
                                    text("C_Option"), text("D_Option"), text("E_Option"), text("Answer"), text("Reason"),
                                    text("Completed"), text("SelectedAnswer"), subtopic, false, text("ImageBase64"));
    case Viva:
        return Module_Web::VivaBlock(text("Viva_ID"), text("Paper_fID"), text("DUZORVivaTopic"), text("OpeningQuestion"),
                                     text("Comment"), text("RARAImageBase64"), QString(), QString(), 0, 0);
    default:
        return Module_Web::ConceptBlock(text("Concept_ID"), text("ConceptQuestion"), text("ConceptTitle"), text("Diagram1Name"),
                                        text("ConceptContent1"), text("Diagram2Name"), text("ConceptContent2"),
                                        text("Diagram3Name"), text("ConceptContent3"), text("Diagram1Base64"),
                                        text("Diagram2Base64"), text("Diagram3Base64"), subtopic, text("udCompleted"), QString(),
                                        false);
    }
}

} // namespace

QString KindWord(int kind) { return QString::fromLatin1(Info(kind).word); }

QString KindLabel(int kind) { return QString::fromLatin1(Info(kind).label); }

QString CountCaption(int kind, int count) { return KindLabel(kind) + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'); }

Clause GlobalSearchStringify(const QString& columns, const QString& text)
{
    Clause clause;
    clause.sql = QStringLiteral("WHERE (");
    const QStringList names = columns.split(QLatin1Char(','));
    for (qsizetype index = 0; index < names.size(); ++index) {
        // Names come only from the fixed kind table, never from outside.
        if (!Sqlite::IsIdentifier(names[index]))
            throw UnsupportedFormatError(QStringLiteral("Not a column name: ") + names[index]);
        if (index > 0)
            clause.sql += QStringLiteral(" OR ");
        // One bound pattern serves every column.
        clause.sql += QStringLiteral("LOWER(") + names[index] + QStringLiteral(") LIKE ?1 ");
    }
    clause.sql += QStringLiteral(") ");
    clause.values = {QStringLiteral("%") + text + QStringLiteral("%")};
    return clause;
}

Clause KindStatement(int kind, const QString& text)
{
    Clause clause = GlobalSearchStringify(QString::fromLatin1(Info(kind).columns), text);
    clause.sql = QString::fromLatin1(kSelect[kind]) + clause.sql + QString::fromLatin1(kOrder[kind]);
    return clause;
}

namespace {

void AppendKindSection(int kind, Sqlite::RecordSet& rows, QString& page)
{
    if (rows.RecordCount() == 0)
        return;
    page += Module_Web::GlobalSearchHeader(KindWord(kind));
    // Appended one piece at a time: a concatenation appended to a long text resizes it to fit
    // exactly, losing the room it grows into.
    page += QStringLiteral("<div class='div-table'>");
    page += kEnd;
    int number = 0;
    for (rows.MoveFirst(); !rows.EndOfFile(); rows.MoveNext())
        page += Row(kind, rows, number++);
    page += QStringLiteral("</div>");
    page += QStringLiteral("<div class='div-tablerow'><div class='div-tablecell'>&nbsp;</div></div>");
    page += QStringLiteral("</div>");
}

} // namespace

QString KindSection(int kind, Sqlite::RecordSet& rows)
{
    QString section;
    AppendKindSection(kind, rows, section);
    return section;
}

QString RunSearch(const QString& text, QStringList& captions)
{
    captions.clear();
    QString body = QStringLiteral("<div id = 'data-area' class='globalsearch'>") + kEnd;
    for (int kind = 0; kind < KindCount; ++kind) {
        const Clause statement = KindStatement(kind, text);
        std::unique_ptr<Sqlite::RecordSet> rows = Module_Database::SelectRecordset(statement.sql, statement.values);
        if (rows) {
            captions << CountCaption(kind, rows->RecordCount());
            // Straight into the one page text: a hit list of thousands of rows is megabytes,
            // and every extra copy of it costs more than building it.
            AppendKindSection(kind, *rows, body);
        } else {
            // The failure has been reported; an old search's hits must not stand in for it.
            captions << KindLabel(kind);
        }
        Module_Database::mGlobalSearchRecordSet[kind] = std::move(rows);
    }
    body += QStringLiteral("</div>");
    return body;
}

QString ResultsPageHTML(const QString& body)
{
    return Module_Web::HTMLListLayoutFromTemplate(body, true, QString(), QStringLiteral("StudyNote.css"), QString());
}

QString HighlightScript(const QString& storedTerm)
{
    return QStringLiteral("TextHighlighting(") + Module_Web::ScriptLiteral(storedTerm) + QStringLiteral(");");
}

QString ScrollScript(int kind)
{
    return QStringLiteral("$('html, body').animate({scrollTop: ($('#") + KindWord(kind) +
           QStringLiteral("').offset().top)},500);");
}

void ResetGlobalSearch()
{
    Module_Global::mGlobalSearchTerm.clear();
    for (auto& slot : Module_Database::mGlobalSearchRecordSet)
        slot.reset();
}

} // namespace Module_GlobalSearch
