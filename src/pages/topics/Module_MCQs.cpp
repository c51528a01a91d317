/*
 * Counts the MCQs of a topic or paper in the main database and fills the two pool menus from those
 * counts and the stored preferences. The answer-pool menu runs the count first and then rebuilds
 * its rows; the question-pool menu needs no query. Both are filled with signals blocked and then
 * select a row by its position, so the order of the added rows and the row numbers must change
 * together.
 */
#include "pages/topics/Module_MCQs.h"

#include "controls/ProgramPopupMenu.h"
#include "pages/topics/Module_ListRecords.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

namespace Module_MCQs {

using Module_ListRecords::PreferenceIs;

AnswerPoolCounts CountAnswerPools(pumMCQEnum scope, const QVariant& id)
{
    const QString condition = scope == pumMCQEnum::Paper ? QStringLiteral("Paper_fID = ?") : QStringLiteral("Topic_fID = ?");
    AnswerPoolCounts counts;
    if (!Module_Database::MainDatabase)
        return counts;
    try {
        // IFNULL makes a NULL and an empty text count alike, and COUNT skips the NULL given for
        // the other rows. An MCQ with neither answer nor reason is in both counts: of 10 MCQs, 4
        // without answer and 3 without reason may be only 5 different ones.
        const auto rows = Module_Database::MainDatabase->Select(
            QStringLiteral("SELECT COUNT(MCQ_ID) AS Total, "
                           "COUNT(CASE WHEN IFNULL(Answer, '') = '' THEN 1 ELSE NULL END) AS NoAnswer, "
                           "COUNT(CASE WHEN IFNULL(Reason, '') = '' THEN 1 ELSE NULL END) AS NoReason "
                           "FROM MultipleChoiceQuestions "
                           "LEFT JOIN Subtopics ON Subtopic_fID = Subtopic_ID "
                           "WHERE ") + condition,
            {id});
        if (!rows->EndOfFile()) {
            counts.Total = rows->Integer(QStringLiteral("Total"));
            counts.NoAnswer = rows->Integer(QStringLiteral("NoAnswer"));
            counts.NoReason = rows->Integer(QStringLiteral("NoReason"));
        }
    } catch (const DatabaseError&) {
        // Counts are a convenience: the menu still offers its pools, with zeros.
        return {};
    }
    return counts;
}

void InitialiseMCQAnswerPoolPopupMenu(ProgramPopupMenu& menu, pumMCQEnum scope, const QVariant& id)
{
    const AnswerPoolCounts counts = CountAnswerPools(scope, id);
    menu.blockSignals(true);
    menu.clear();
    menu.addItem(QStringLiteral("All MCQs (%1)").arg(counts.Total));
    menu.addItem(QStringLiteral("No Answer (%1)").arg(counts.NoAnswer));
    menu.addItem(QStringLiteral("No Reason (%1)").arg(counts.NoReason));
    menu.blockSignals(false);
    // Row 0, all MCQs, stays selected for any preference text other than the two tested here.
    int row = 0;
    if (PreferenceIs(QStringLiteral("MCQAnswerPool"), QStringLiteral("NoAnswer")))
        row = 1;
    else if (PreferenceIs(QStringLiteral("MCQAnswerPool"), QStringLiteral("NoReason")))
        row = 2;
    menu.SetListIndexOnly(row);
}

void InitialiseMCQQuestionPoolPopupMenu(ProgramPopupMenu& menu)
{
    menu.blockSignals(true);
    menu.clear();
    menu.addItem(QStringLiteral("All Questions"));
    menu.addItem(QStringLiteral("New Questions"));
    menu.blockSignals(false);
    menu.SetListIndexOnly(PreferenceIs(QStringLiteral("MCQQuestionPool"), QStringLiteral("NewQuestions")) ? 1 : 0);
}

} // namespace Module_MCQs
