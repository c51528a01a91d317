#pragma once
// Page building: the templates read from the bundle at start-up, the page files written into
// the application folder, the header and row blocks of the list pages, URL helpers and the
// decoding of HTML character references. Line ends inside blocks are "\n".

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace Module_Web {

// ---- Templates (Module_Web.cpp) ----

// Filled once by the opening step; empty when a bundle file could not be read. The two
// style sheets are rewritten by SetCSSFontSize.
extern QString ListLayoutCSS;
extern QString StudyNoteCSS;
extern QString ListLayoutHTML;
// What list pages get for their script, from LoadListLayoutScript; while empty, a link to it.
extern QString ListLayoutScript;
extern QString StudyNoteHTML;
extern QString ModalBoxHTML;
extern QString TimeToExamChartHTML;
extern QString MessageTemplateHTML;

// A page template read from the bundle's "HTML" folder, with the shared font-stack sheet and
// channel script it links placed inside it; empty when the file could not be read.
QString LoadPageTemplate(const QString& fileName);
// The page with its link to "fonts/fonts.css" and its script "Javascript/Zumra.js" replaced by
// the files' text. A file that cannot be read, or whose text could end its element or be
// taken for a placeholder, stays linked.
QString WithSharedFilesInline(QString page);
// The list pages' script "Javascript/ListLayout.js" as an element holding its text, or linking
// the file where its text cannot stand inside the page.
QString LoadListLayoutScript();

// The style sheet with the line of its body font-size comment rewritten for the size name
// ("Small", "Default", "Large", "Larger", "Largest"; any other name is the default).
QString AddBodyFontSize(const QString& sizeName, const QString& styleSheet, bool forPrint);
// The body font factor AddBodyFontSize writes for the size ("1.2" for "Large"), as text.
QString BodyFontSizeFactor(const QString& sizeName, bool forPrint);
// Stores the size name under "CSSFontSize" and rescales the shared page style sheets.
void SetCSSFontSize(const QString& sizeName);

// The stored spelling of a choice the appearance page offers, found in any case; empty text
// for anything else. Values that pages send are checked with these before they are stored.
QString CSSFontSizeChoice(const QString& text);   // "Small", "Default", "Large", "Larger", "Largest"
QString MCQEmojiChoice(const QString& text);      // "Hi5-Facepalm", "Happy-Angry", "Correct-Incorrect"

// Every placeholder is filled at its first occurrence only (ignoring case); a second one
// stays as typed.
void ReplaceFirst(QString& text, const QString& placeholder, const QString& replacement);

QString HTMLListLayoutFromTemplate(const QString& body, bool useThemeColour, const QString& modalBox,
                                   const QString& cssFile, const QString& scriptFile);
// The page HTMLListLayoutFromTemplate makes of `body` with the body left out: two pages with
// the same shell differ only in their body. Empty for a body that the template would not take
// whole at its place (one holding placeholder text).
QString HTMLListLayoutShell(const QString& body, bool useThemeColour, const QString& modalBox,
                            const QString& cssFile, const QString& scriptFile);
QString HTMLFromTemplate(const QString& body, const QString& cssFile, const QString& scriptFile);
QString CreateMessageHTML(const QString& message, const QString& scriptFile);
QString TempHTMLFileName(const QString& base);
// The style sheet without the first rule of the selector (a regular-expression pattern);
// throws UnsupportedFormatError for an invalid pattern.
QString RemoveCSSElement(const QString& css, const QString& selector);

// Where WritePageFile writes the page file, its folder made; empty when the folder cannot
// be made. An unsafe name throws IOError.
QString PageFilePath(const QString& fileName);
// Writes the page file into the application folder and returns its path; empty when the
// folder cannot be made (nothing written). Write errors throw IOError.
QString WritePageFile(const QString& html, const QString& fileName);

// Writes the page and loads it into the viewer (any viewer with LoadNewPage(path)); a folder
// that cannot be made leaves the viewer on its old page.
template <typename Viewer>
void LoadInAppData(Viewer& viewer, const QString& html, const QString& fileName)
{
    const QString file = WritePageFile(html, fileName);
    if (!file.isEmpty())
        viewer.LoadNewPage(file);
}

template <typename Viewer>
void ShowMessage(Viewer& viewer, const QString& message)
{
    LoadInAppData(viewer, CreateMessageHTML(message, QStringLiteral("ListLayout.js")),
                  QStringLiteral("TempMessage.html"));
}

// ---- A list body taken in parts (Module_Web_BodyParts.cpp) ----

// Where a list page's body can be cut so that its first screens are read and drawn before the
// rest: the text up to `headEnd` is the first body; each part then, up to its `end`, goes at
// the end of the division `depth` levels down the path its text leaves open (0: the body).
// `closes`: the part ends with that division's end tag (which its own reading then drops);
// `breaks`: a page may stop after it. Cuts fall between rows, where only divisions are open
// and nothing was left open or closed out of turn, so that the parts make the document the
// whole body makes. No parts: the body is to be taken whole (shorter than `headLength`, or
// holding markup the parser reads by rules of its own).
struct BodyPart {
    qsizetype end = 0;
    int depth = 0;
    bool closes = false;
    bool breaks = false;
};
struct BodyCuts {
    qsizetype headEnd = 0;
    std::vector<BodyPart> parts;
};
// `headLength`: the least first body; `chunkLength`: the least text between two breaks;
// cuts lie at most `maxDepth` divisions deep, or one deeper right after a row of the list
// ('div-tablerow'): a group's rows stand in a division of their own.
BodyCuts CutBody(const QString& body, qsizetype headLength, qsizetype chunkLength, int maxDepth = 3);

// ---- URL, script and image helpers (Module_Web_URL.cpp) ----

QString URLify(const QString& text);
// A JSON value written as a script literal (strings quoted and escaped for the script).
QString ScriptLiteral(const QJsonValue& value);
QString ScriptLiteral(const QString& text);
bool IsValidURL(const QString& text);
QString DomainName(const QString& url);
// Throws OutOfBoundsError when values has fewer entries than names.
QString ParameterStringify(const QStringList& names, const QStringList& values);
QString dataimageify(const QString& fileName);

// ---- Content placed as HTML (Module_Web_SafeHTML.cpp) ----

// A field of the question bank, the server or the user as text of a page, in an element or an
// attribute: `Module_Global::HTMLify` with both options off. Every field that is not HTML goes
// into a page through it (ids and keys too: the server sends them).
QString Escaped(const QString& text);

// HTML of the question bank or the server as it may go into a page: it formats but runs nothing.
// Elements that run or load code go with their content (scripts, frames, plug-ins, foreign and
// raw-text elements), as do the tags of controls and of elements that load or redirect; event
// attributes go, and addresses of schemes other than the web's and mail's (pictures may hold
// their data); comments go; every tag is written anew, each value quoted.
QString ScriptFree(QStringView html);
void AppendScriptFree(QString& page, QStringView html);

// ---- Headers and rows (Module_Web_Blocks.cpp) ----

QString CategoryHeaderBlock(const QString& name, int number);
QString TopicHeaderBlock(const QString& topicName, bool addBottomBorder);
QString SubtopicHeaderBlock(const QString& subtopicId, const QString& subtopicName);
QString SubtopicHeaderClose();
QString GlobalSearchHeader(const QString& kind);

QString LOBlock(int rowNumber, const QString& loId, const QString& code, const QString& loText,
                const QString& completed, const QString& subtopicId, int conceptCount, const QString& notRead,
                const QString& link1, const QString& link2, const QString& link3);

QString VivaBlock(const QString& vivaId, const QString& paper, const QString& vivaTopic,
                  const QString& openingQuestion, const QString& comment, const QString& image,
                  const QString& groupClass, const QString& groupId, int groupPosition, int groupSize);

QString SAQBlock(int recordNo, const QString& saqId, const QString& paperQuestionNo, const QString& question,
                 double passRate, const QString& comment, const QString& modelAnswer1,
                 const QString& modelAnswer2, const QString& modelAnswer3, const QString& modelAnswer4,
                 const QString& supplement, int userSubmittedCount, const QString& completed,
                 const QString& subtopicId, bool testMode, const QString& groupClass, bool groupHead,
                 const QString& groupId, int groupSize, const QString& questionImage);

QString MCQBlock(const QString& mcqId, const QString& paperId, const QString& question, const QString& optionA,
                 const QString& optionB, const QString& optionC, const QString& optionD, const QString& optionE,
                 const QString& answer, const QString& reason, const QString& completed,
                 const QString& selectedAnswer, const QString& subtopicId, bool testMode,
                 const QString& questionImage);

QString ConceptPackage(const QString& conceptId, const QString& title, const QString& diagram1Name,
                       const QString& content1, const QString& diagram2Name, const QString& content2,
                       const QString& diagram3Name, const QString& content3, const QString& diagram1Base64,
                       const QString& diagram2Base64, const QString& diagram3Base64);

QString ConceptBlock(const QString& conceptId, const QString& question, const QString& title,
                     const QString& diagram1Name, const QString& content1, const QString& diagram2Name,
                     const QString& content2, const QString& diagram3Name, const QString& content3,
                     const QString& diagram1Base64, const QString& diagram2Base64, const QString& diagram3Base64,
                     const QString& subtopicId, const QString& completed, const QString& testAnswer, bool testMode);

QString ConceptLinkPackage(const QString& conceptId, const QString& title, const QString& linkType,
                           const QString& link);

QString ContributorBlock(const QString& contributorId, const QString& title, const QString& content,
                         const QString& image1, const QString& image2, const QString& image3,
                         const QString& image4, const QString& image5);

// The pass rate as the number pattern "#.0%" writes it, "?" for -1 (not published).
QString PassRateText(double passRate);

// ---- HTML character references (Module_Web_HTMLEncode.cpp) ----

namespace HTMLEncode {

// Character to named reference, and reference text to character; absent until the first
// decode builds them, then fixed for the rest of the run.
extern std::optional<std::map<QString, QString>> characters;
extern std::optional<std::map<QString, QString>> symbols;

void Initialise();
// The text with every listed named, decimal or hexadecimal reference replaced by its
// character; unlisted references stay.
QString DecodeEntities(const QString& text);

} // namespace HTMLEncode

} // namespace Module_Web
