#pragma once
// The two pool menus of the MCQ lists: the answer pool with its counts, the question pool.

#include <QVariant>

class ProgramPopupMenu;

namespace Module_MCQs {

// Scope of the answer-pool counts: the MCQs of a topic, or of an exam paper.
enum class pumMCQEnum : int { Topic = 0, Paper = 1 };

struct AnswerPoolCounts {
    qint64 Total = 0;
    qint64 NoAnswer = 0;
    qint64 NoReason = 0;
};

// The counts of the question bank in the scope; all 0 when the query fails (not reported).
AnswerPoolCounts CountAnswerPools(pumMCQEnum scope, const QVariant& id);

// Replaces the rows with "All MCQs (n)", "No Answer (n)", "No Reason (n)" and selects the
// stored "MCQAnswerPool" without raising the menu's change event.
void InitialiseMCQAnswerPoolPopupMenu(ProgramPopupMenu& menu, pumMCQEnum scope, const QVariant& id);
// Replaces the rows with "All Questions", "New Questions" and selects the stored "MCQQuestionPool".
void InitialiseMCQQuestionPoolPopupMenu(ProgramPopupMenu& menu);

} // namespace Module_MCQs
