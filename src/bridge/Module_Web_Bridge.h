#pragma once
// The page bridge of Module_Web: the dispatcher of the messages that page scripts send, the
// openers of model answers, supplements, examiners' reports and study-note links, the
// examiner's report page and the script calls the program makes into loaded pages.

#include "lookups/TextDictionary.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>

class AutoFocusHTMLViewer;

namespace Module_Web {

// ---- Page messages (Module_Web_Dispatch.cpp) ----

// Handles one page message (the JSON text a page script sent). Text that is not JSON and
// unknown types are ignored; database errors and missing keys go to the error prompt; other
// errors (a message that is not an object, a value of the wrong kind, a malformed record id)
// are thrown to the caller as TarnwickError. `sender` is the viewer whose page sent it: the ends
// of a test count only from the running test's own page, others are dropped without a word.
void ParseHTMLViewerOutput(const QString& message, const AutoFocusHTMLViewer* sender = nullptr);

// Messages of the subsystems above the bridge (a correction window asked for, a game's start
// or end) go to the handler each registers as the application starts. A handler checks and
// reads its message as the bridge's own do; a type registered again replaces its handler.
using MessageHandler = void (*)(const QJsonObject& message);
void RegisterPageMessage(const char* type, MessageHandler handler);

// Reading a message's values: a missing key throws KeyNotFoundError, a value that cannot be
// converted throws JSONError. Numbers become their decimal text; whole numbers are read
// truncated toward zero.
QString MessageText(const QJsonObject& message, const QString& key);
qint64 MessageInteger(const QJsonObject& message, const QString& key);

// The user-data table and key column of a record kind of the allow-list (LO, SAQ, MCQ,
// Concept, any case); false for any other kind.
bool RecordKindTable(const QString& kind, QString& table, QString& keyColumn, QString& canonicalKind);

// ---- Opening (Module_Web_Open.cpp) ----

// Whether the address is one of the program's own pages: an HTML file of the program's
// application-data folder or the bundle, at the program's scheme. Only these pages may talk to
// the program.
bool IsProgramPage(const QUrl& url);
// Hands an http, https or mailto address to the system; anything else is refused (false).
bool OpenExternalAddress(const QString& address);
// Opens a file found in a folder of the resources folder with its default application,
// provided the name is one plain component and the file lies inside that folder.
bool OpenContainedFile(const QString& folder, const QString& fileName);

void OpenSAQModelAnswer(const QString& kind, const QString& link);
void OpenStudyNoteLink(const QString& linkType, const QString& link);
// The body font factor of the examiner's report page for a "CSSFontSize" value.
QString ERFontFactor(const QString& sizeName);

// ---- Examiner's report (Module_Web_ERBlock.cpp) ----

QString ERBlock(const QString& saqId);
QString ERHeadingsAdd(const QString& html);
QString ERLOTable(const QString& html);
// "not published" for -1, else the pass rate as "#.0%".
QString ERPassRateText(double passRate);

// ---- Script calls into loaded pages (Module_Web_Scripts.cpp; ScriptLiteral is in Module_Web.h) ----

// The glossary call for an SAQ page, and running it in the viewer.
QString SAQKeywordTooltipsScript(const TextDictionary<QString>& keywords);
void AddSAQKeywordTooltips(AutoFocusHTMLViewer* viewer);

// The definition-link call: the known words, longest first, with their concept ids, then
// the user's link switch. `lookup` gives the concept id of a word as it stands in the page
// (escaped), or null when the word names no definition.
QString SNLinkNewWindowScript(const QString& region, const QStringList& words,
                              const std::function<const qint64*(const QString& title)>& lookup, bool showLinks);
void AddSNLinkNewWindow(AutoFocusHTMLViewer* viewer, const QString& region, const QStringList& words);

} // namespace Module_Web
