/*
 * Turns the concept groups and concepts of a topic into HTML, for the screen and for print, and
 * also opens a concept's note and draws cryptic clues. Both notes read the same joined rows and
 * share the helpers for sections and concepts, so their sections match in order and markup. The
 * screen note is made in two steps, blocks first and then the page, while the printed one is built
 * in a single call. Placeholders in a template are replaced one after another by the finished
 * blocks. The clue draw keeps its progress in the preferences, so a cycle carries over from one
 * call to the next.
 */
#include "pages/studynotes/Module_StudyNotes.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "html/Module_Web.h"
#include "navigation/Module_Navigation.h"
#include "navigation/PageNavigation.h"
#include "platform/Clock.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace Module_StudyNotes {

namespace {

const QLatin1Char kEnd('\n');
using Module_Web::Escaped;

// A topic id arrives as decimal text; a number binds as one, anything else matches nothing.
QVariant TopicValue(const QString& topicId)
{
    // Surrounding blanks are dropped first, so " 12 " binds as the number 12. Text that is no
    // number, or one too large for 64 bits, is bound unchanged as text.
    bool number = false;
    const qint64 id = topicId.trimmed().toLongLong(&number);
    return number ? QVariant(id) : QVariant(topicId);
}

// Groups with equal sort places keep their concepts together, in key order.
std::unique_ptr<Sqlite::RecordSet> ConceptRows(const QString& topicId)
{
    // The inner join yields one row per concept, with the group's id and title repeated on each,
    // so a group without concepts gives no row. Callers find the start of a section by comparing
    // the group id with that of the row before, which works only while the rows of a group stay
    // adjacent in this order.
    return Module_Database::SelectRecordset(
        QStringLiteral("SELECT cg.ConceptGroup_ID AS CG_ID, cg.ConceptGroupTitle AS CG_Title, "
                       "c.Concept_ID AS C_ID, c.ConceptTitle AS C_Title, "
                       "c.Diagram1Name, c.ConceptContent1, c.Diagram2Name, c.ConceptContent2, "
                       "c.Diagram3Name, c.ConceptContent3, "
                       "c.Diagram1Base64, c.Diagram2Base64, c.Diagram3Base64 "
                       "FROM ConceptGroups AS cg "
                       "INNER JOIN Concepts AS c ON cg.ConceptGroup_ID = c.ConceptGroup_fID "
                       "WHERE cg.Topic_fID = ? "
                       "ORDER BY cg.SortIndex, cg.ConceptGroup_ID, c.SortIndex, c.Concept_ID"),
        {TopicValue(topicId)});
}

QString ConceptHTML(const Sqlite::RecordSet& row)
{
    const auto text = [&row](const char* column) { return row.Text(QString::fromLatin1(column)); };
    return Module_Web::ConceptPackage(text("C_ID"), text("C_Title"), text("Diagram1Name"), text("ConceptContent1"),
                                      text("Diagram2Name"), text("ConceptContent2"), text("Diagram3Name"),
                                      text("ConceptContent3"), text("Diagram1Base64"), text("Diagram2Base64"),
                                      text("Diagram3Base64"));
}

QString SectionOpening(const QString& groupId, const QString& groupTitle)
{
    // The id "CG" plus the group id is the target of the links in the group list, so both must be
    // built alike. Each opening needs a SectionClosing after the group's last concept.
    return QStringLiteral("<section id='CG") + Escaped(groupId) + QStringLiteral("'><h1>") + Escaped(groupTitle) + QStringLiteral("</h1>") +
           kEnd;
}

QString SectionClosing() { return QStringLiteral("<br><br><br></section>") + kEnd; }

// The message goes in without escaping, so it must stay text that is also valid HTML.
QString EmptyNoteBlock() { return QStringLiteral("<p class='emptynote'>") + QLatin1String(EmptyNoteMessage) + QStringLiteral("</p>") + kEnd; }

} // namespace

NoteBlocks StudyNoteBlocks(const QString& topicId)
{
    NoteBlocks blocks;
    // The groups are read by their own query, so this list also names groups that have no
    // concepts. If the query fails, only this block stays empty and the concepts are still read.
    if (auto groups = Module_Database::SelectRecordset(QStringLiteral("SELECT ConceptGroup_ID AS CG_ID, ConceptGroupTitle AS CG_Title "
                                                                      "FROM ConceptGroups WHERE Topic_fID = ? "
                                                                      "ORDER BY SortIndex, ConceptGroup_ID"),
                                                       {TopicValue(topicId)})) {
        for (; !groups->EndOfFile(); groups->MoveNext())
            blocks.groupList += QStringLiteral("<li><a href='#CG") + Escaped(groups->Text(QStringLiteral("CG_ID"))) +
                                QStringLiteral("'>") + Escaped(groups->Text(QStringLiteral("CG_Title"))) + QStringLiteral("</a></li>") +
                                kEnd;
    }
    auto rows = ConceptRows(topicId);
    if (!rows)
        return blocks;
    QString previousGroup;
    for (; !rows->EndOfFile(); rows->MoveNext()) {
        const QString groupId = rows->Text(QStringLiteral("CG_ID"));
        // The class ties the entry to its group and "hidden" keeps it out of sight at first: a
        // concept 31 of group 4 gets the class "CG4 hidden" and the link "#C31".
        blocks.conceptList += QStringLiteral("<li><a class='CG") + Escaped(groupId) + QStringLiteral(" hidden' href='#C") +
                              Escaped(rows->Text(QStringLiteral("C_ID"))) + QStringLiteral("'>") +
                              Escaped(rows->Text(QStringLiteral("C_Title"))) + QStringLiteral("</a></li>") + kEnd;
        // A change of group id closes the open section and starts the next; the empty start value
        // means that none is open. Rows of groups 4, 4, 7 give: open 4, two concepts, close, open
        // 7, one concept, close, the last closing coming after the loop.
        if (groupId != previousGroup) {
            if (!previousGroup.isEmpty())
                blocks.conceptBlock += SectionClosing();
            blocks.conceptBlock += SectionOpening(groupId, rows->Text(QStringLiteral("CG_Title")));
            previousGroup = groupId;
        }
        blocks.conceptBlock += ConceptHTML(*rows);
    }
    if (!previousGroup.isEmpty())
        blocks.conceptBlock += SectionClosing();
    return blocks;
}

QString StudyNotePage(const NoteBlocks& blocks, const QString& modalBox)
{
    // A copy is filled, so the shared template keeps its placeholders for the next page.
    QString page = Module_Web::StudyNoteHTML;
    Module_Web::ReplaceFirst(page, QStringLiteral("/*[css]*/"), Module_Web::StudyNoteCSS);
    Module_Web::ReplaceFirst(page, QStringLiteral("<!--[cgNavBlock]-->"), blocks.groupList);
    Module_Web::ReplaceFirst(page, QStringLiteral("<!--[cNavBlock]-->"), blocks.conceptList);
    // The test is on the concept sections alone: a topic whose groups hold no concepts gets the
    // notice, though its group list is filled.
    Module_Web::ReplaceFirst(page, QStringLiteral("<!--[conceptBlock]-->"),
                             blocks.conceptBlock.isEmpty() ? EmptyNoteBlock() : blocks.conceptBlock);
    Module_Web::ReplaceFirst(page, QStringLiteral("<!--[ModalBox]-->"), modalBox);
    return page;
}

// The links to sheets and script are relative, so the document must be loaded from a place where
// the CSS and Javascript folders can be reached. Markers that PrintedStudyNote does not fill, such
// as the one for the modal box, are HTML comments and print nothing.
QString PrintedStudyNoteTemplate()
{
    // The program's own sheets and the note's own script only: the printed page runs nothing
    // else.
    static const char* const lines[] = {
        "<!DOCTYPE HTML>",
        "<html lang='en'>",
        "",
        "<head>",
        "\t<meta charset='UTF-8'>",
        "\t<meta http-equiv='X-UA-Compatible' content='IE=edge' >",
        "\t<meta name='viewport' content='width=device-width, initial-scale=1.0'>",
        "\t<meta name='description' content='Study notes for the DUZOR Primary exam'>",
        "\t<meta name='keywords' content='DUZOR, primary, exam, examination, part 1, tarnwick'>",
        "",
        "\t<title>Tarnwick</title>",
        "\t<style>",
        "\t/*[css]*/",
        "\t</style>",
        "\t",
        "\t<link rel='stylesheet' type='text/css' href='CSS/ModalBox.css'>",
        "<!--\t<link rel='stylesheet' type='text/css' href='CSS/StudyNote.css'> -->",
        "\t<link rel='stylesheet' type='text/css' href='CSS/MaterialDesign.css'>",
        "</head>",
        "",
        "<body>",
        "<!--[StudyNoteStart]-->",
        "",
        "<!--[Title]-->",
        "",
        "",
        "<nav id='printed-contents'>",
        "<!--[cNavBlock]-->",
        "</nav>",
        "",
        "<div id='conceptblock-printed'>",
        "\t<!--[conceptBlock]-->",
        "",
        "\t<p>&nbsp;</p>",
        "</div>",
        "<!--[StudyNoteEnd]-->",
        "<!--[RelatedConceptBlock]-->",
        "<script src='Javascript/StudyNote.js'></script>",
        "",
        "<!--[ModalBox]-->",
        "",
        "</body>",
        "</html>",
    };
    // The lines are read as Latin-1, so they must stay plain ASCII: a character stored as several
    // UTF-8 bytes would come out as several wrong ones. The join adds no line end after the last
    // line.
    QStringList text;
    for (const char* line : lines)
        text << QString::fromLatin1(line);
    return text.join(kEnd);
}

QString PrintStyleSheet()
{
    const QString sheet = Module_Web::AddBodyFontSize(Module_Preferences::Store().Text(QStringLiteral("CSSFontSize")),
                                                      Module_Web::StudyNoteCSS, true);
    // The selector is passed as a pattern; escaping makes its dot match only a dot instead of any
    // character.
    return Module_Web::RemoveCSSElement(sheet, QRegularExpression::escape(QStringLiteral(".panel")));
}

QString PrintedStudyNote(const QString& topicId)
{
    QString heading;
    // If the query fails or the topic is not found, the title is left out and the heading starts
    // with the "Printed from" line.
    if (auto title = Module_Database::SelectRecordset(QStringLiteral("SELECT TopicName FROM Topics WHERE Topic_ID = ?"),
                                                      {TopicValue(topicId)});
        title && !title->EndOfFile())
        heading = QStringLiteral("<p class='printed-title'>") + Escaped(title->Text(QStringLiteral("TopicName"))) + QStringLiteral("</p>") +
                  kEnd;
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const QDateTime now = Clock::Now();
    const QLocale locale = QLocale::system();
    heading += QStringLiteral("<h6 class='printed-subtitle'>Printed from ") + Module_Global::App_().Name + QLatin1Char(' ') +
               locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ') + locale.toString(now.time(), QLocale::ShortFormat) +
               QStringLiteral("</h6>") + kEnd;

    QString contents, conceptBlock;
    if (auto rows = ConceptRows(topicId)) {
        QString previousGroup;
        for (; !rows->EndOfFile(); rows->MoveNext()) {
            const QString groupId = rows->Text(QStringLiteral("CG_ID"));
            const QString groupTitle = rows->Text(QStringLiteral("CG_Title"));
            // Decided once per row and used twice, for the contents and for the sections.
            // previousGroup may therefore change only at the end of the loop body, or the list or
            // section of the group before would not be closed properly.
            const bool newGroup = groupId != previousGroup;
            if (newGroup) {
                if (!previousGroup.isEmpty())
                    contents += QStringLiteral("</ul>") + kEnd;
                contents += QStringLiteral("<h2>") + Escaped(groupTitle) + QStringLiteral("</h2>") + kEnd + QStringLiteral("<ul>") + kEnd;
            }
            contents += QStringLiteral("<li><a class='content-link' href='#C") + Escaped(rows->Text(QStringLiteral("C_ID"))) +
                        QStringLiteral("'>") + Escaped(rows->Text(QStringLiteral("C_Title"))) + QStringLiteral("</a></li>") + kEnd;
            if (newGroup) {
                if (!previousGroup.isEmpty())
                    conceptBlock += SectionClosing();
                conceptBlock += SectionOpening(groupId, groupTitle);
            }
            conceptBlock += ConceptHTML(*rows);
            previousGroup = groupId;
        }
        // Closes the last group's list and section. Without any row nothing was opened, so nothing
        // is closed, the contents stay empty and the notice takes the place of the sections.
        if (!previousGroup.isEmpty()) {
            contents += QStringLiteral("</ul>") + kEnd;
            conceptBlock += SectionClosing();
        }
    }

    QString document = PrintedStudyNoteTemplate();
    Module_Web::ReplaceFirst(document, QStringLiteral("/*[css]*/"), PrintStyleSheet());
    Module_Web::ReplaceFirst(document, QStringLiteral("<!--[Title]-->"), heading);
    Module_Web::ReplaceFirst(document, QStringLiteral("<!--[cNavBlock]-->"), contents);
    Module_Web::ReplaceFirst(document, QStringLiteral("<!--[conceptBlock]-->"), conceptBlock.isEmpty() ? EmptyNoteBlock() : conceptBlock);
    return document;
}

void OpenConcept(qint64 category, qint64 topicId, qint64 conceptId)
{
    using namespace Module_Navigation;
    // The navigation holds each category's topic as its id in decimal text.
    const QString topic = QString::number(topicId);
    // Each category keeps a topic of its own, so only the one named here changes. For category 2,
    // topic 31 and concept 507, SelectedTopicCat2 becomes "31" and the page is asked for "C507".
    // With an unknown category the selection stays, but the page is still opened. The selection
    // must be set before GoToPage, as the topic is not among the arguments passed.
    bool known = true;
    switch (category) {
    case 1: SelectedTopicCat1 = topic; break;
    case 2: SelectedTopicCat2 = topic; break;
    case 3: SelectedTopicCat3 = topic; break;
    case 4: SelectedTopicCat4 = topic; break;
    default: known = false; break;
    }
    if (known)
        SelectedCategory = IntegerToCatEnum(category);
    // A new page even for the topic shown: the request may come from this page's own viewer.
    PageNavigation::GoToPage(PageEnum::StudyNotes, true,
                             {{QStringLiteral("NavigateToConcept"), QStringLiteral("C") + QString::number(conceptId)}});
}

std::optional<Clue> NextCrypticClue()
{
    auto rows = Module_Database::SelectRecordset(
        QStringLiteral("SELECT Clue_ID, Type, Prompt, Answer, Concept_fID FROM CrypticClues ORDER BY Clue_ID"));
    // Leaving here on an empty table guarantees at least one clue for the draw below.
    if (!rows || rows->EndOfFile())
        return std::nullopt;
    std::vector<Clue> clues;
    QSet<QString> ids;
    for (; !rows->EndOfFile(); rows->MoveNext()) {
        Clue clue;
        clue.id = rows->Integer(QStringLiteral("Clue_ID"));
        clue.type = rows->Text(QStringLiteral("Type"));
        clue.prompt = rows->Text(QStringLiteral("Prompt"));
        clue.answer = rows->Text(QStringLiteral("Answer"));
        clue.conceptId = rows->Integer(QStringLiteral("Concept_fID"));
        ids.insert(QString::number(clue.id));
        clues.push_back(std::move(clue));
    }

    // The shown list keeps only clues the table still holds, each once.
    QStringList shown;
    // The stored text is a comma-separated list of ids. With clues 1 to 5 in the table, "9,2,2,4"
    // becomes 2 and 4: 9 is unknown and the second 2 a repeat. An empty entry is dropped in the
    // same way.
    for (const QString& entry : Module_Preferences::Store().Text(QStringLiteral("CrypticClues")).split(QLatin1Char(','))) {
        const QString id = entry.trimmed();
        if (ids.contains(id) && !shown.contains(id))
            shown << id;
    }
    // Every id in shown is also in ids and occurs once, so equal sizes mean that all clues have
    // been seen. Clearing the list starts a new cycle and ensures that unseen is not empty, which
    // the draw relies on.
    if (shown.size() == ids.size())
        shown.clear();
    // These pointers refer into clues, which must not grow or be reordered while they are in use.
    std::vector<const Clue*> unseen;
    for (const Clue& clue : clues)
        if (!shown.contains(QString::number(clue.id)))
            unseen.push_back(&clue);
    // The bounds are the first and last index of unseen. The clue is copied, so setting its
    // counter leaves the list untouched.
    Clue chosen = *unseen[static_cast<size_t>(Clock::RandomBetween(0, static_cast<qint64>(unseen.size()) - 1))];

    // Added before the counter is made, so the count includes this clue: with 2 and 4 seen out of
    // five and 3 drawn, "2,4,3" is stored and the counter reads "Clue 3 of 5". Storing the
    // filtered list also removes the dropped ids from the preference.
    shown << QString::number(chosen.id);
    Module_Preferences::Store().Set(QStringLiteral("CrypticClues"), shown.join(QLatin1Char(',')));
    chosen.counter = QStringLiteral("Clue ") + QString::number(shown.size()) + QStringLiteral(" of ") + QString::number(clues.size());
    return chosen;
}

} // namespace Module_StudyNotes
