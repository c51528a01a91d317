#pragma once
// Shared state and functions that every part of the program reaches: the edition settings,
// the topic colour table, text helpers for pages, palettes, drawing helpers and the
// confirmation dialog.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <type_traits>
#include <vector>

class AppClass;
class QPainter;
class QWidget;

namespace Module_Global {

// ---- State (written on the event-loop thread; see each line for the writer) ----
// The state of higher layers is declared where it belongs: the topic colour table (DBGroups)
// with DBGroupsClass, the definitions thread (LoadDefs) with LoadDefinitionsThread and the
// download window (mDownloadWindow) with DownloadWindow.
// The edition settings; built once by App::SetProgramSettings.
extern std::unique_ptr<AppClass> ActiveApp;
// The current global-search text, lower-cased and escaped with HTMLify.
extern QString mGlobalSearchTerm;

// The edition settings; throws NilObjectError before they are built.
AppClass& App_();

// ---- Text and HTML ----
QString HTMLify(const QString& text, bool makeLists = false, bool curlyApostrophe = false);
// HTMLify appended to a page being written.
void AppendHTMLify(QString& page, QStringView text, bool makeLists = false, bool curlyApostrophe = false);
QString deHTMLify(const QString& text, bool curlyApostrophe = false);
QString Listify(const QString& text);
QString Labelify(const QString& text);
QString SecsToTimeString(qint64 seconds, bool padHours, bool padMinutes);
// A fraction as a percentage with one decimal: 0.005 gives "0.5%", 0 gives "0.0%".
QString PercentText(double fraction);
QString WeekAndDayFormat(qint64 days, bool shortForm);
QString FileNameFromURL(const QString& url);
QStringList RemoveDuplicates(const QStringList& texts);
void AppendArray(QStringList& target, const QStringList& source);
qint64 ArrayMax(const std::vector<qint64>& values);
double ArrayMax(const std::vector<double>& values);
QString CollegeCopyrightNotice(const QString& separator);
// At most `limit` characters of a text a window shows (release notes from a server can be
// megabytes, on one line): cut there, never inside a character, with "..." after. The HTML
// form also cuts before a tag or an entity it would leave unfinished.
constexpr qsizetype ShownTextLimit = 6000;
QString ShortenedForDisplay(const QString& text, qsizetype limit = ShownTextLimit);
QString ShortenedHTMLForDisplay(const QString& html, qsizetype limit = ShownTextLimit);

// ---- Numbers as text, whatever the locale ----
// The value written through a number pattern: "#" a digit shown only where significant, "0"
// a digit always shown, "." the decimal point, "," thousands separators; a "%" anywhere
// multiplies the value by 100, and a percentage always has a digit before its point. Other
// characters are copied where they stand. Rounds half away from zero on the value's shortest
// decimal form: "#.0%" gives 0.0% for 0 and 65.6% for 0.6555; "###.0##" gives 4.0 for 4,
// .5 for 0.5 and 4.768 for 4.76837.
QString FormatNumber(double value, const QString& pattern);
// The number a text starts with, after blanks: a sign, digits, a fraction and an exponent
// ("12.9abc" gives 12.9, "2013A" 2013, "abc" and "" 0).
double LeadingNumber(const QString& text);
// The same truncated toward zero; 0 when it does not fit a 64-bit integer.
qint64 LeadingInteger(const QString& text);

// Text form of one value for Concatenate: texts unchanged, numbers in plain decimal digits.
QString ConcatenateText(const QString& value);
QString ConcatenateText(const char* value);
QString ConcatenateText(qint64 value);
QString ConcatenateText(double value);
template <typename T>
    requires std::is_integral_v<T>
QString ConcatenateText(T value) { return ConcatenateText(static_cast<qint64>(value)); }

template <typename... Values>
QString Concatenate(const QString& separator, const Values&... values)
{
    QStringList parts;
    (parts.append(ConcatenateText(values)), ...);
    return parts.join(separator);
}

// ---- Palettes ----
enum class DistinctColorEnum : int {
    Maroon = 0, Brown, Olive, Teal, Navy, Black, Red, Orange, Yellow, Lime, Green, Cyan,
    Blue, Purple, Magenta, Grey, Pink, Apricot, Beige, Mint, Lavender, White
};
QColor DIstinctColor(int value);
inline QColor DIstinctColor(DistinctColorEnum value) { return DIstinctColor(static_cast<int>(value)); }

enum class GenericButtonEnum : int { Border = 0, Fill = 1, Text = 2, MouseOver = 3, Normal = 4 };
QColor GenericButtonColor(int part, int state);
// The contrast ratio of two colours as the web's accessibility guidelines define it, 1 (none)
// to 21; 3 is the least that large text needs.
double ContrastRatio(const QColor& a, const QColor& b);
// `text` when it stands out from `background` by at least 3:1, otherwise black or white,
// whichever stands out more: a theme's accent must never make a caption unreadable.
QColor ReadableOn(const QColor& text, const QColor& background);
inline QColor GenericButtonColor(GenericButtonEnum part, GenericButtonEnum state)
{
    return GenericButtonColor(static_cast<int>(part), static_cast<int>(state));
}

// ---- Drawing and windows ----
QImage CreateGradient(qint64 width, qint64 height, const QColor& startColor, const QColor& endColor);
void DrawRepeatingPicture(QPainter& graphics, const QImage& picture, qint64 tileHeight);
// Where a window of the given size lands when centred over a main window's frame.
QPoint CentredPosition(const QRect& mainWindow, const QSize& window);
void CentreOverMainWindow(QWidget& window);
// How CentreOverMainWindow finds the main window: the navigation, with which the main window
// registers, installs it (the windows stand above this layer). Without one, nothing moves.
void SetMainWindowLookup(QWidget* (*lookup)());
// Escape closes the window whichever of its controls has the focus (a page shown in it
// included), as a dialog's does; an editor open in one of its lists takes its own Escape first.
void CloseOnEscape(QWidget& window);
qint64 ControlSetCount(const QWidget& control);

// ---- Dialogs ----
bool ShowCustomDialog(const QString& actionCaption, const QString& message, const QString& explanation,
                      bool cautionIcon, bool showAlternate, const QString& alternateCaption);
// Opens a web address in the browser or a mailto address in the mail program. Where the system
// cannot, says so and shows the address (a mail's recipient, subject and text), selectable and
// with a button that copies it; answers whether the system opened it.
bool OpenAddressOrShowIt(const QString& url);

// ---- Downloaded files below the resources folder ----
enum class ModelAnswerEnum : int { First = 0, Second = 1, UserSubmitted = 2, Third = 3, Fourth = 4 };
bool ModelAnswerDownloaded(ModelAnswerEnum source, const QString& fileName);
bool ResourceDownloaded(const QString& folder, const QString& subfolder, const QString& fileName);
bool StudyNoteLinkDownloaded(const QString& subfolder, const QString& fileName);

// ---- PDF viewing choice, kept in the preference "OpenPDFsExternal" ----
bool OpenPDFsExternal();
void SetOpenPDFsExternal(bool external);

} // namespace Module_Global
