#pragma once
// Content updates: the daily check, the request for everything newer than the local question
// bank, and the reply that is applied section by section, each in a transaction of its own.

#include <QByteArray>
#include <QString>
#include <QStringList>


namespace Module_Database {

enum class UpdateEnum : int { newrecords = 0, usersubmitted = 1, editedrecords = 2, globalupdate = 3 };

// Once a calendar day, when the main window opens: asks the server for new content while its
// request window waits, then checks for a newer program.
void CheckForUpdates();

// What a request came to, for a caller that has more to say after it.
enum class UpdateAnswer {
    NothingNew,    // the reply brought nothing new
    Told,          // the user was told what the reply brought (a section passed over among it)
    ServerFailed,  // the check came to nothing and the user was told why (unless silent
                   // offline): the server unreachable, an error status or a reply that cannot
                   // be read, or the bank that could not be read or written
    Cancelled,     // the user cancelled the request, or the program closed meanwhile
};

// Asks the server for what is newer than the local content and applies the reply. With
// showResult, "no network" (one dialog, Try Again / Later) and "No new updates available" are
// told too; holdNothingNew leaves the latter to the caller, which says more after it.
UpdateAnswer MainDatabaseGetUpdates(UpdateEnum kind, bool showResult, bool holdNothingNew = false);
void TellNoNewUpdates();

// At closing, before the stores close: ends the wait of a request window that is up, lets a
// package being written beside the window finish, and closes the download window, whose
// worker is joined.
void StopUpdatesAndDownloads();

// The form that reports the local content version for an update of `kind`.
QByteArray ContentUpdateForm(UpdateEnum kind);

// Applies an update reply to the question bank; see the .cpp for its sections.
UpdateAnswer MainDatabaseParseUpdateJSON(const QString& json, bool showResult, bool holdNothingNew = false);

// New records from this many rows on are written on a thread of their own, beside the window
// (fewer take less time than the thread costs); tests lower it to run that path.
inline qsizetype RowsAppliedBesideTheWindow = 2000;
// So is an edited-record package whose text has this many characters (some 1,000 rows).
inline qsizetype EditCharactersAppliedBesideTheWindow = 64 * 1024;
// A reply from this many characters on is read on a thread of its own too.
inline qsizetype ReplyCharactersReadBesideTheWindow = 1 << 20;

} // namespace Module_Database
