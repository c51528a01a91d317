#pragma once
// What the study-note page builds and decides, apart from its window: the note of a topic
// for the screen and for print, the way into a concept of any topic, and the draw of the
// next cryptic clue.

#include <QString>
#include <QStringList>
#include <optional>

namespace Module_StudyNotes {

// ---- The note ----

// The three blocks of a topic's note: the group list, the concept list (every entry hidden
// until its group is chosen) and the concept sections, in group then concept order.
struct NoteBlocks {
    QString groupList;
    QString conceptList;
    QString conceptBlock;
};
// The topic's blocks from the question bank; a query that fails (reported to the user)
// leaves its blocks empty.
NoteBlocks StudyNoteBlocks(const QString& topicId);
// The screen page: the study-note template filled with the sheet, the blocks and the notice
// box. A topic without concepts says so instead of showing an empty page.
QString StudyNotePage(const NoteBlocks& blocks, const QString& modalBox);
// The body text of a note that has no concepts.
inline constexpr const char* EmptyNoteMessage = "There are no study notes for this topic yet.";

// ---- The printed note ----

// The printed document's template, with the placeholders "/*[css]*/", "<!--[Title]-->",
// "<!--[cNavBlock]-->" and "<!--[conceptBlock]-->".
QString PrintedStudyNoteTemplate();
// The note's sheet at the print size chosen under "CSSFontSize", without the side panel.
QString PrintStyleSheet();
// The whole printed document of the topic: its name, "Printed from" the program and the
// moment, contents grouped by concept group, and the concept sections.
QString PrintedStudyNote(const QString& topicId);

// ---- Into a concept ----

// Makes the category (1 to 4; another leaves the selection alone) and its topic the selected
// ones, then opens the study note of the selected topic at the concept, after the caller's
// handler has returned.
void OpenConcept(qint64 category, qint64 topicId, qint64 conceptId);

// ---- Cryptic clues ----

struct Clue {
    qint64 id = 0;
    QString type;
    QString prompt;
    QString answer;
    qint64 conceptId = 0;
    // "Clue n of total": n counts the clues shown in this cycle, this one included.
    QString counter;
};
// Draws a clue not yet shown in this cycle at random and records it under "CrypticClues". A
// cycle ends once every clue of the table has been shown; ids no longer in the table are
// forgotten, so the list never outgrows the table. Nothing when the table is empty.
std::optional<Clue> NextCrypticClue();
inline constexpr const char* NoCluesMessage = "There are no cryptic clues loaded";

} // namespace Module_StudyNotes
