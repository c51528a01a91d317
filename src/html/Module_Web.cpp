#include "html/Module_Web.h"
#include "html/Module_Web_Append.h"

#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace Module_Web {

// Written by the opening step; the two sheets also by SetCSSFontSize.
QString ListLayoutCSS;
QString StudyNoteCSS;
QString ListLayoutHTML;
QString ListLayoutScript;
QString StudyNoteHTML;
QString ModalBoxHTML;
QString TimeToExamChartHTML;
QString MessageTemplateHTML;

void ReplaceFirst(QString& text, const QString& placeholder, const QString& replacement)
{
    const qsizetype at = text.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, placeholder.size(), replacement);
}

namespace {

// Whether the text holds "<!--[", the start of every page placeholder. Found through its
// "[", which is rare in page text and found fast.
bool HasPlaceholderText(QStringView text)
{
    const QLatin1String start("<!--");
    for (qsizetype at = text.indexOf(QLatin1Char('[')); at >= 0; at = text.indexOf(QLatin1Char('['), at + 1))
        if (at >= start.size() && text.sliced(at - start.size(), start.size()) == start)
            return true;
    return false;
}

QString StyleSheetLink(const QString& cssFile)
{
    return QStringLiteral("<link rel='stylesheet' type='text/css' href='CSS/") + cssFile + QStringLiteral("'>");
}

QString ScriptElement(const QString& scriptFile)
{
    return QStringLiteral("<script src='Javascript/") + scriptFile + QStringLiteral("'></script>");
}

const QString kLinkedListLayoutScript = QStringLiteral("<script src='Javascript/ListLayout.js'> </script>");

// The files every page links, and the element that takes each one's text instead.
struct SharedFile {
    const char* folder;
    const char* name;
    const char* link;
    const char* element;
};
constexpr SharedFile kSharedFiles[] = {
    {"fonts", "fonts.css", R"(<link rel="stylesheet" type="text/css" href="fonts/fonts.css">)", "style"},
    {"Javascript", "Zumra.js", R"(<script src="Javascript/Zumra.js"></script>)", "script"},
};

// A program file's text inside the element that would otherwise fetch it, or empty where it
// cannot stand there: unreadable, or text that could end its element early or be taken for a
// placeholder.
QString InlineElement(QLatin1String folder, QLatin1String name, QLatin1String element)
{
    const QString text = Module_Utilities::LoadStringFromResources(folder, name);
    if (text.isEmpty() || text.contains(QLatin1String("</")) || text.contains(QLatin1String("<!--")) ||
        text.contains(QLatin1String("/*[")) || HasPlaceholderText(text))
        return {};
    return QLatin1Char('<') + element + QStringLiteral(">\n") + text + QStringLiteral("</") + element + QLatin1Char('>');
}

} // namespace

QString WithSharedFilesInline(QString page)
{
    // A page that fetches these holds its parser until the engine's browser side answers, and
    // that side runs on this program's event-loop thread, busiest during a page switch.
    for (const SharedFile& shared : kSharedFiles) {
        const QString link = QLatin1String(shared.link);
        if (!page.contains(link))
            continue;
        const QString inlined =
            InlineElement(QLatin1String(shared.folder), QLatin1String(shared.name), QLatin1String(shared.element));
        if (!inlined.isEmpty())
            page.replace(link, inlined);
    }
    return page;
}

QString LoadListLayoutScript()
{
    // Fetched, the script kept the page from finishing its load until the event-loop thread
    // answered for it, which a page switch keeps busy.
    const QString inlined =
        InlineElement(QLatin1String("Javascript"), QLatin1String("ListLayout.js"), QLatin1String("script"));
    return inlined.isEmpty() ? kLinkedListLayoutScript : inlined;
}

QString LoadPageTemplate(const QString& fileName)
{
    return WithSharedFilesInline(Module_Utilities::LoadStringFromResources(QStringLiteral("HTML"), fileName));
}

QString BodyFontSizeFactor(const QString& sizeName, bool forPrint)
{
    auto is = [&](const char* name) { return sizeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // Factors are written as fixed texts so the sheet never depends on the locale.
    QString factor = forPrint ? QStringLiteral("1.2") : QStringLiteral("1");
    if (is("Small"))
        factor = forPrint ? QStringLiteral("1.0") : QStringLiteral("0.8");
    else if (is("Large"))
        factor = forPrint ? QStringLiteral("1.4") : QStringLiteral("1.2");
    else if (is("Larger"))
        factor = forPrint ? QStringLiteral("1.6") : QStringLiteral("1.4");
    else if (is("Largest"))
        factor = forPrint ? QStringLiteral("1.8") : QStringLiteral("1.6");
    return factor;
}

QString AddBodyFontSize(const QString& sizeName, const QString& styleSheet, bool forPrint)
{
    const QString factor = BodyFontSizeFactor(sizeName, forPrint);
    static const QRegularExpression bodyFontSize(QStringLiteral("^.*/\\*body font-size\\*/"),
                                                 QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = bodyFontSize.match(styleSheet);
    if (!match.hasMatch())
        return styleSheet;
    QString result = styleSheet;
    result.replace(match.capturedStart(), match.capturedLength(),
                   QStringLiteral("font-size: ") + factor + QStringLiteral("em; /*body font-size*/"));
    return result;
}

namespace {
template <size_t N>
QString Choice(const QString& text, const char* const (&choices)[N])
{
    for (const char* choice : choices)
        if (text.compare(QLatin1String(choice), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(choice);
    return {};
}
} // namespace

QString CSSFontSizeChoice(const QString& text)
{
    static const char* const sizes[] = {"Small", "Default", "Large", "Larger", "Largest"};
    return Choice(text, sizes);
}

QString MCQEmojiChoice(const QString& text)
{
    static const char* const pairs[] = {"Hi5-Facepalm", "Happy-Angry", "Correct-Incorrect"};
    return Choice(text, pairs);
}

void SetCSSFontSize(const QString& sizeName)
{
    Module_Preferences::Store().Set(QStringLiteral("CSSFontSize"), sizeName);
    // The replaced line keeps its marker comment, so the sheets can be rescaled any number of times.
    StudyNoteCSS = AddBodyFontSize(sizeName, StudyNoteCSS, false);
    ListLayoutCSS = AddBodyFontSize(sizeName, ListLayoutCSS, false);
}

namespace {

// The list page template with its style sheet and list script, before its other placeholders.
QString ListLayoutWithStyle(bool useThemeColour)
{
    QString colour = QStringLiteral("#ffffff");
    if (useThemeColour)
        colour = Module_Themes::BodyColor().name(QColor::HexRgb).toUpper();

    QString css = ListLayoutCSS;
    ReplaceFirst(css, QStringLiteral("/*[bodycolor]*/"), QStringLiteral("background-color: ") + colour + QLatin1Char(';'));

    QString page = ListLayoutHTML;
    ReplaceFirst(page, QStringLiteral("/*[css]*/"), css);
    ReplaceFirst(page, QStringLiteral("<!--[listlayoutscript]-->"),
                 ListLayoutScript.isEmpty() ? kLinkedListLayoutScript : ListLayoutScript);
    return page;
}

void FillAllButTheBody(QString& page, const QString& modalBox, const QString& cssFile, const QString& scriptFile)
{
    ReplaceFirst(page, QStringLiteral("<!--[ModalBox]-->"), modalBox);
    if (!cssFile.isEmpty())
        ReplaceFirst(page, QStringLiteral("<!--[link]-->"), StyleSheetLink(cssFile));
    if (!scriptFile.isEmpty())
        ReplaceFirst(page, QStringLiteral("<!--[script]-->"), ScriptElement(scriptFile));
}

const QString kBodyPlaceholder = QStringLiteral("<!--[body]-->");

} // namespace

QString HTMLListLayoutFromTemplate(const QString& body, bool useThemeColour, const QString& modalBox,
                                   const QString& cssFile, const QString& scriptFile)
{
    QString page = ListLayoutWithStyle(useThemeColour);
    // A body without placeholder text cannot take the later placeholders' first matches, so
    // they are filled while the page is small and the body (megabytes for a long list) is
    // copied once, last.
    if (HasPlaceholderText(body)) {
        ReplaceFirst(page, kBodyPlaceholder, body);
        FillAllButTheBody(page, modalBox, cssFile, scriptFile);
        return page;
    }
    FillAllButTheBody(page, modalBox, cssFile, scriptFile);
    const qsizetype at = page.indexOf(kBodyPlaceholder, 0, Qt::CaseInsensitive);
    if (at < 0)
        return page;
    QString filled;
    filled.reserve(page.size() - kBodyPlaceholder.size() + body.size());
    filled.append(QStringView(page).left(at));
    filled.append(body);
    filled.append(QStringView(page).mid(at + kBodyPlaceholder.size()));
    return filled;
}

QString HTMLListLayoutShell(const QString& body, bool useThemeColour, const QString& modalBox,
                            const QString& cssFile, const QString& scriptFile)
{
    if (HasPlaceholderText(body))
        return {};
    return HTMLListLayoutFromTemplate(QString(), useThemeColour, modalBox, cssFile, scriptFile);
}

QString HTMLListLayoutWritingBody(const std::function<void(QString&, qsizetype roomAfter)>& writeBody, bool useThemeColour,
                                  const QString& modalBox, const QString& cssFile, const QString& scriptFile)
{
    QString page = ListLayoutWithStyle(useThemeColour);
    FillAllButTheBody(page, modalBox, cssFile, scriptFile);
    const qsizetype at = page.indexOf(kBodyPlaceholder, 0, Qt::CaseInsensitive);
    QString filled = QStringView(page).left(std::max<qsizetype>(at, 0)).toString();
    const qsizetype bodyStart = filled.size();
    writeBody(filled, at >= 0 ? page.size() - at - kBodyPlaceholder.size() : 0);
    const QStringView body = QStringView(filled).mid(bodyStart);
    if (at >= 0 && !HasPlaceholderText(body)) {
        filled.append(QStringView(page).mid(at + kBodyPlaceholder.size()));
        return filled;
    }
    // A template without the body's place, or a body that could take a later placeholder's
    // first match: the body is placed as HTMLListLayoutFromTemplate places it.
    return HTMLListLayoutFromTemplate(body.toString(), useThemeColour, modalBox, cssFile, scriptFile);
}

QString HTMLFromTemplate(const QString& body, const QString& cssFile, const QString& scriptFile)
{
    QString page = ListLayoutHTML;
    ReplaceFirst(page, QStringLiteral("<!--[body]-->"), body);
    ReplaceFirst(page, QStringLiteral("<!--[script]-->"), scriptFile.isEmpty() ? QString() : ScriptElement(scriptFile));
    ReplaceFirst(page, QStringLiteral("<!--[link]-->"), cssFile.isEmpty() ? QString() : StyleSheetLink(cssFile));
    return page;
}

QString CreateMessageHTML(const QString& message, const QString& scriptFile)
{
    QString page = MessageTemplateHTML;
    ReplaceFirst(page, QStringLiteral("<!--[message]-->"), message);
    if (!scriptFile.isEmpty())
        ReplaceFirst(page, QStringLiteral("<!--[javascript]-->"),
                     QStringLiteral("<script src='Javascript/") + scriptFile + QStringLiteral("'> </script>"));
    return page;
}

QString TempHTMLFileName(const QString& base)
{
    return base + QStringLiteral(".html");
}

QString RemoveCSSElement(const QString& css, const QString& selector)
{
    const QRegularExpression rule(selector + QStringLiteral("\\s*{.+}"),
                                  QRegularExpression::DotMatchesEverythingOption | QRegularExpression::InvertedGreedinessOption |
                                      QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    if (!rule.isValid())
        throw UnsupportedFormatError(rule.errorString());
    const QRegularExpressionMatch match = rule.match(css);
    if (!match.hasMatch())
        return css;
    QString result = css;
    return result.remove(match.capturedStart(), match.capturedLength());
}

QString PageFilePath(const QString& fileName)
{
    const QString appName = Module_Global::App_().Name;
    if (!Module_FileManagement::CreateChildFolder(Paths::ApplicationDataFolder(), appName))
        return {};
    // Builders pass fixed names; anything else must not leave the folder.
    if (!Module_FileManagement::IsSafeFileName(fileName))
        throw IOError(QStringLiteral("Unsafe page file name: ") + fileName);
    return QDir(QDir(Paths::ApplicationDataFolder()).filePath(appName)).filePath(fileName);
}

QString WritePageFile(const QString& html, const QString& fileName)
{
    const QString file = PageFilePath(fileName);
    if (file.isEmpty())
        return {};
    // Made again at every page switch: the viewer must read it whole, but nothing is lost if a
    // crash takes it, so the switch does not wait for the disk.
    QString errorText;
    if (!Platform::WriteFileAtomically(file, html.toUtf8(), 0644, &errorText, Platform::Durability::Scratch))
        throw IOError(errorText);
    return file;
}

} // namespace Module_Web
