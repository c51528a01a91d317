#pragma once
// The global search: one text looked for, as a case-insensitive substring, in the learning
// objectives, SAQs, MCQs, vivas and concepts of the whole bank; five queries whose record
// sets are kept for the search page and its export, and the hit list built from the list
// pages' own rows.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace Sqlite {
class RecordSet;
}

namespace Module_GlobalSearch {

enum Kind : int { LO = 0, SAQ = 1, MCQ = 2, Viva = 3, Concept = 4 };
inline constexpr int KindCount = 5;

// "LO", "SAQ", "MCQ", "Viva", "Concept": section ids of the hit list.
QString KindWord(int kind);
// "LOs", "SAQs", "MCQs", "Vivas", "Concepts": the page's segment captions before a search.
QString KindLabel(int kind);
// "LOs (3)" and so on.
QString CountCaption(int kind, int count);

struct Clause {
    QString sql;
    QVariantList values;
    // The statement leaves the rows' order out: OrderHits gives it.
    bool orderAfterReading = false;
};
// The WHERE clause over comma-separated column names for a text already trimmed and lower
// case. The text is bound, never pasted; "%" and "_" in it stay LIKE's wildcards.
Clause GlobalSearchStringify(const QString& columns, const QString& text);
// The whole statement of one kind, with its clause. With `indexed`, the bank's search index
// first narrows the rows to those holding every run of three or more characters of the text;
// the clause still decides, so the hits and their order are the plain scan's. A text without
// such a run is scanned plainly.
Clause KindStatement(int kind, const QString& text, bool indexed = false);
// Keys from `first` to `last`, both included.
struct KeyRange {
    qint64 first = 0;
    qint64 last = 0;
};
// The statement for the rows of the kind whose key is in the range: of the whole statement's
// rows, those in the range, so that parts of a kind can be read side by side.
Clause KindStatement(int kind, const QString& text, bool indexed, KeyRange keys);

// Puts a kind's rows, read by a statement that leaves their order out, in the order of the
// kind's plain statement; no change for a kind whose statements keep their order.
void OrderHits(int kind, Sqlite::RecordSet& rows);
// The SQL that writes the search index into a bank whose rows are complete, and the triggers
// that keep it in step with later writes. It needs the program's lower() on the connection.
QString SearchIndexScript();

// The section of one kind's hits (header, one row per hit, spacer), read from the first row to
// the last; empty for no rows. Leaves the record set after its last row.
QString KindSection(int kind, Sqlite::RecordSet& rows);

// Runs the five queries for the text (trimmed and lower case) in kind order, stores each
// record set in Module_Database::mGlobalSearchRecordSet and gives the hit list's body and the
// five captions. A kind whose query failed (already reported) gets no section, an empty slot
// and its plain label as caption.
QString RunSearch(const QString& text, QStringList& captions);
// The hit list as a whole page.
QString ResultsPageHTML(const QString& body);
// RunSearch and ResultsPageHTML in one: the same page, with the hit list written in its place.
QString SearchResultsPage(const QString& text, QStringList& captions);

// The script that marks the stored (escaped) term in the loaded hit list.
QString HighlightScript(const QString& storedTerm);
// The script that scrolls the hit list to a kind's section.
QString ScrollScript(int kind);
// The script that tells the hit list which section's button was pressed: at the end of the
// list, where a short last section never reaches the top, that section is the one shown while
// it is in view.
QString ChooseSectionScript(int kind);
// The type of the hit list's message naming (by KindWord, in "section") the section shown
// whenever that changes as the list scrolls.
inline constexpr char ShownSectionMessage[] = "GS_shownsection";
// The kind of a section id; -1 for anything else.
int KindOfWord(const QString& word);

// The longest search term, in characters: far beyond any real one, and well inside what a
// query's pattern may hold.
constexpr qsizetype MaxTermLength = 500;
// Whether a term (as typed) may be searched; a longer one is refused with a note to the user.
bool AcceptsTerm(const QString& term);

// Threads that a search runs its queries on, each with a connection of its own; 0 goes back to
// as many as the machine's cores and the bank's size make worth it. Tests ask for several on
// any machine and bank, or one.
void SetQueryThreadsForTests(int threads);

// Forgets the term and the five record sets.
void ResetGlobalSearch();

// Called before each run of a large section's rows is written: on the thread writing the
// section (`helping` false), or on the searching thread helping it. Tests pause or fail one
// side through it; empty by default.
void SetRowsTakenHookForTests(std::function<void(int kind, bool helping)> hook);

} // namespace Module_GlobalSearch
