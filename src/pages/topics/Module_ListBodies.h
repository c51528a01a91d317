#pragma once
// The bodies of the topic list pages, built from their records with the page builder's
// blocks, and the sorts that order the records first. Free of widgets, so tests and the
// benchmark call them directly.

#include "pages/topics/Module_ListRecords.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AutoFocusHTMLViewer;

namespace Sqlite {
class Connection;
class RecordSet;
}

namespace Module_ListBodies {

using Module_ListRecords::Record;
using Module_ListRecords::RecordList;

// "<div id = 'data-area' class='listlayout " + kind + "'>" and a line feed; the close is three "</div>".
QString DataAreaOpen(const QString& listKind);
QString DataAreaClose();

// A record's value as text (null gives empty text).
QString Text(const Record& record, const QString& key);

// Opens a subtopic group at each change of subtopic name (ignoring case), closing the one
// before; with singleGroup only the first group is opened and every row stays in it.
struct SubtopicRuns {
    bool first = true;
    QString previous;
    QString Step(const QString& subtopicId, const QString& name, bool singleGroup = false);
};

// Learning objectives of a topic (record set of kind 1), grouped by runs of subtopic names.
QString LOListBody(Sqlite::RecordSet& records);

// -1 when a goes first: subtopic order, then keyword (untagged last), then the later year.
int MCQCompareAndSort(const Record& a, const Record& b);
void SortMCQs(RecordList& records);
QString MCQListBody(const RecordList& records);

// Loads the list page "TempListLayout.html" with the notice box, or the message page when there
// is nothing to list. The notice is asked for only when it will be seen.
void ShowListPage(AutoFocusHTMLViewer& viewer, bool hasRecords, const QString& body, QString (*notice)());

// Loads the list page with an empty list, for a viewer made ahead of time: the list page that
// takes the viewer shows its list in that document. Where the page cannot be written, the
// viewer warms on the blank program page instead.
void LoadEmptyListPage(AutoFocusHTMLViewer& viewer);
// Whether the next list shown in the viewer goes into the document it shows (the list page,
// loaded or filled without a notice box).
bool TakesListInPlace(const AutoFocusHTMLViewer& viewer);

inline constexpr const char* EmptyListMessage = "There is nothing in this section";

// A list's body as last built, with the sorted records where its page keeps them, kept for as
// long as nothing they are made from has changed: the stores (any change through the bank's
// connection, any commit of another connection to one of its files), the preferences and the
// theme. Going back and forth between the lists of a topic then builds each once.
struct BuiltList {
    RecordList records;
    QString body;
};
// The stores as a list's records are read: the bank's connection, its own changes and each
// attached file's data version.
struct StoresSeen {
    std::weak_ptr<Sqlite::Connection> connection;
    qint64 changes = 0;
    QString versions;
    bool operator==(const StoresSeen& other) const;
};
// Null without a bank connection, or where the stores could not be asked.
std::optional<StoresSeen> StoresNow();
// The list of the kind for the topic as built before, or null when it may have changed since.
const BuiltList* BuiltBefore(Module_Navigation::PageEnum page, qint64 topicId);
// Keeps a list just built, the last few of them; one without a body is not kept (a page keeps
// no list without rows: it shows a message instead of the body). `before` is StoresNow() from
// before its records were read: a list during whose build anything was committed may hold
// rows from before the commit, and is not kept.
void KeepBuilt(Module_Navigation::PageEnum page, qint64 topicId, const BuiltList& built,
               const std::optional<StoresSeen>& before);
// Shows the topic's list of the kind in `viewer`, as kept or as `build` reads, sorts and writes
// it, then kept with what the stores were before it read them. With `keepRecords` the records
// are kept too, and returned as kept or built; otherwise only the body is kept.
RecordList ShowKeptOrBuilt(AutoFocusHTMLViewer& viewer, Module_Navigation::PageEnum page, qint64 topicId,
                           const std::function<BuiltList()>& build, bool keepRecords, QString (*notice)());

} // namespace Module_ListBodies
