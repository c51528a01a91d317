/*
 * Lays out nine theme previews beside two HTML choosers and turns clicks and Font Size menu items
 * into changes. The constructor creates the child widgets, while the chooser pages wait for the
 * first show event. EmojiBlock and FontSizeBlock read the stored choices and build the rows;
 * ChooserPage wraps them in the page template with emojiCSS and the chooser script, and the result
 * is loaded into the viewer. A preview click goes straight to Module_Themes::SetTheme. A menu item
 * goes through ChangeFontSize, which runs a script in the font-size page and stores nothing
 * itself.
 */
#include "themes/ui/cc_Themes.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "html/Module_Web.h"
#include "menus/MenuHandlers.h"
#include "themes/Module_Themes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>

namespace {

// The parent owns the label, so the returned pointer must not be deleted by the caller.
QLabel* BoldLabel(QWidget* parent, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(left, top, 123, 20);
    return label;
}

// Null texts mark a choice shown by pictures, whose cells EmojiBlock fills in.
struct Choice { const char* value; const char* right; const char* wrong; };

// The file name is both the path below Images/ and the alternative text. It goes into
// single-quoted attributes as it stands, so it must contain no quote.
QString Picture(const char* file)
{
    const QString name = QString::fromLatin1(file);
    return QStringLiteral("<img class='img-emoji' src='Images/") + name + QStringLiteral("' alt='") + name + QStringLiteral("'>");
}

// The text as a JavaScript string literal (JSON is a subset of it).
QString ScriptLiteral(const QString& text)
{
    // The text is wrapped in a one-element array, written compactly, and stripped of the two
    // brackets. Large gives nine characters with brackets and quotes, and the middle seven, quotes
    // included, are the literal. JSON escapes any quote or backslash inside.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

AutoFocusHTMLViewer* ChooserViewer(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* viewer = new AutoFocusHTMLViewer(parent, QString::fromLatin1(name));
    // The choosers show only the program's own pages; any other address goes to the browser.
    viewer->AllowWebpageDisplay = false;
    viewer->setGeometry(geometry);
    return viewer;
}

} // namespace

cc_Themes::cc_Themes(QWidget* parent) : QWidget(parent)
{
    resize(1070, 540);
    BoldLabel(this, QStringLiteral("Choose a Theme"), 20, 20);
    BoldLabel(this, QStringLiteral("MCQ Emoji"), 675, 20);
    BoldLabel(this, QStringLiteral("Font Size"), 675, 324);
    for (int index = 0; index < 9; ++index) {
        auto* button = new ThemeNavButton(this);
        button->setObjectName(QStringLiteral("AccountSettingsThemeNavButton"));
        button->Index = index;
        button->ID = QStringLiteral("0");
        button->setFocusPolicy(Qt::NoFocus);
        // Three columns of 200 by 140 buttons with gaps of 12, hence the steps 212 and 152. Index
        // 5 is column 2, row 1, and sits at 444, 204.
        button->setGeometry(20 + 212 * (index % 3), 52 + 152 * (index / 3), 200, 140);
        AccountSettingsThemeNavButton_Opening(button, index);
        connect(button, &CanvasButton::PostClick, this, &cc_Themes::AccountSettingsThemeNavButton_PostClick);
        // Borrowed pointers: the buttons are children of this widget and are destroyed with it.
        mPreviews[index] = button;
    }
    mEmojiChooser = ChooserViewer(this, "hv_EmojiChooser", QRect(675, 52, 375, 217));
    mFontSizeChooser = ChooserViewer(this, "hv_CSSFontSizeChooser", QRect(675, 356, 375, 140));
    MenuHandlers::BindEditActions(mEmojiChooser);
    MenuHandlers::BindEditActions(mFontSizeChooser);
    AddMenuHandlers();
}

// Later shows skip the loading, so coming back to the tab does not rebuild the pages from the
// stored choices.
void cc_Themes::showEvent(QShowEvent* event)
{
    if (!mOpened)
        Event_Opening();
    QWidget::showEvent(event);
}

void cc_Themes::Event_Opening()
{
    // Set before the loads, so a show event arriving during them cannot start a second round.
    mOpened = true;
    LoadEmojiChooser();
    LoadFontSizeChooser();
}

// The rows go into the template first; the two marks replaced afterwards are looked for in the
// finished page, so the template has to supply them.
QString cc_Themes::ChooserPage(const QString& rows)
{
    QString page = Module_Web::HTMLFromTemplate(QStringLiteral("<div class='div-table'>\n") + rows + QStringLiteral("</div>"),
                                                QString(), QString());
    Module_Web::ReplaceFirst(page, QStringLiteral("/*[css]*/"), emojiCSS());
    // The chooser script stands where list pages get theirs.
    Module_Web::ReplaceFirst(page, QStringLiteral("<!--[listlayoutscript]-->"),
                             QStringLiteral("<script src='Javascript/Chooser.js'></script>"));
    return page;
}

void cc_Themes::LoadEmojiChooser()
{
    // The two choosers use different file names, so neither page overwrites the other.
    Module_Web::LoadInAppData(*mEmojiChooser, ChooserPage(EmojiBlock()), QStringLiteral("TempEmojiChooser.html"));
}

void cc_Themes::LoadFontSizeChooser()
{
    Module_Web::LoadInAppData(*mFontSizeChooser, ChooserPage(FontSizeBlock()), QStringLiteral("TempCSSFontSizeChooser.html"));
}

// Selects the size in the chooser page, for Large by running selectFontSizeRadioButton("Large").
// While the page is loading, each call adds its own one-time connection; Small followed by Large
// runs both in that order, and Large is what remains. With this widget as the context, destroying
// the tab also drops what is still waiting.
void cc_Themes::ChangeFontSize(const QString& size)
{
    const QString script = QStringLiteral("selectFontSizeRadioButton(") + ScriptLiteral(size) + QStringLiteral(");");
    if (mFontSizeChooser->DocumentCompletedLoading) {
        mFontSizeChooser->ExecuteJavaScript(script);
        return;
    }
    // Still loading: the page's functions exist only once it has completed.
    connect(mFontSizeChooser, &AutoFocusHTMLViewer::PostDocComplete, this,
            [this, script] { mFontSizeChooser->ExecuteJavaScript(script); }, Qt::SingleShotConnection);
}

// Ties the four menu item names to the actions below; the names must match those of the menu
// exactly for a handler to be found.
void cc_Themes::AddMenuHandlers()
{
    MenuHandlers::Bind(this, QStringLiteral("FontSizeSmallItem"), [this] { return FontSizeSmallItem_Action(); });
    // The 0 merely fills the action's unused parameter.
    MenuHandlers::Bind(this, QStringLiteral("FontSizeDefaultItem"), [this] { return FontSizeDefaultItem_Action(0); });
    MenuHandlers::Bind(this, QStringLiteral("FontSizeLargeItem"), [this] { return FontSizeLargeItem_Action(); });
    MenuHandlers::Bind(this, QStringLiteral("FontSizeLargerItem"), [this] { return FontSizeLargerItem_Action(); });
}

// Returns true even when the page is still loading and the script is only queued; the other size
// actions do the same.
bool cc_Themes::FontSizeSmallItem_Action()
{
    ChangeFontSize(QStringLiteral("Small"));
    return true;
}

bool cc_Themes::FontSizeDefaultItem_Action(int)
{
    ChangeFontSize(QStringLiteral("Default"));
    return true;
}

bool cc_Themes::FontSizeLargeItem_Action()
{
    ChangeFontSize(QStringLiteral("Large"));
    return true;
}

bool cc_Themes::FontSizeLargerItem_Action()
{
    ChangeFontSize(QStringLiteral("Larger"));
    return true;
}

// An index outside 0 to 8, such as -1 or 9, gives null instead of reading past the array.
ThemeNavButton* cc_Themes::AccountSettingsThemeNavButton(int index) const
{
    return index >= 0 && index < 9 ? mPreviews[index] : nullptr;
}

// Gives a preview its caption and theme by grid position. The index must be 0 to 8, as the table
// is read without a range check.
void cc_Themes::AccountSettingsThemeNavButton_Opening(ThemeNavButton* button, int index)
{
    using Module_Themes::Themes;
    button->IconPic = ThemeTemplate();
    // The element index is not the theme number: RARA has no preview of its own.
    static const std::pair<const char*, Themes> grid[] = {
        {"Classic", Themes::Classic}, {nullptr, Themes::DUZOR}, {"Calm", Themes::Calm},
        {"Contemplation", Themes::Contemplation}, {"Daydream", Themes::Daydream}, {"Focus", Themes::Focus},
        {"Blueberry", Themes::Blueberry}, {"Cinnamon", Themes::Cinnamon}, {"Firewood", Themes::Firewood}};
    // The second preview takes its name and theme from the running edition. Its table row is never
    // read and only keeps the later rows at their positions.
    if (index == 1) {
        const AppClass& edition = Module_Global::App_();
        button->CaptionText = edition.CollegeName;
        button->IconTheme = edition.CollegeTheme;
        return;
    }
    button->CaptionText = QString::fromLatin1(grid[index].first);
    button->IconTheme = grid[index].second;
}

void cc_Themes::AccountSettingsThemeNavButton_PostClick(CanvasButton* button)
{
    // The cast holds because the constructor connects nothing but ThemeNavButton objects to this
    // slot.
    Module_Themes::SetTheme(static_cast<ThemeNavButton*>(button)->IconTheme);
}

// Makes one table row per choice: a radio button, then the sign for a right and for a wrong
// answer. A stored value that matches no choice leaves all the rows unchecked.
QString cc_Themes::EmojiBlock()
{
    static const Choice choices[] = {
        {"Hi5-Facepalm", "<span class='span-emoji'>&#x1F64B;&#x1F3FB;&#x200D;&#x02640;</span>",
         "<span class='span-emoji'>&#x1F926;&#x1F3FB;&#x200D;&#x02642;</span>"},
        {"Happy-Angry", nullptr, nullptr},
        {"Correct-Incorrect", nullptr, nullptr},
    };
    const QString stored = Module_Preferences::Store().Text(QStringLiteral("MCQEmoji"));
    QString rows;
    for (const Choice& choice : choices) {
        const QString value = QString::fromLatin1(choice.value);
        const bool chosen = value.compare(stored, Qt::CaseInsensitive) == 0;
        QString right = choice.right ? QString::fromLatin1(choice.right) : QString();
        QString wrong = choice.wrong ? QString::fromLatin1(choice.wrong) : QString();
        // These two choices need markup built by Picture, which a table of plain character
        // constants cannot hold.
        if (value == QLatin1String("Happy-Angry")) {
            right = Picture("happy.png");
            wrong = Picture("angry.png");
        } else if (value == QLatin1String("Correct-Incorrect")) {
            right = Picture("mcq-correct.png");
            wrong = Picture("mcq-incorrect.png");
        }
        rows += QStringLiteral("<div class='div-tablerow") + (chosen ? QStringLiteral(" row-selected") : QString()) + QStringLiteral("'>\n");
        rows += QStringLiteral("<div class='emojirb'>\n");
        // The shared name makes the radio buttons one group, so the browser lets one be checked at
        // a time. The value doubles as the id that the labels refer to.
        rows += QStringLiteral("<input type='radio' name='mcqemoji' value='") + value + QStringLiteral("' id='") + value + QStringLiteral("'")
                + (chosen ? QStringLiteral(" checked") : QString()) + QStringLiteral(">\n");
        rows += QStringLiteral("</div>\n");
        // Both signs sit in labels for the radio button, so clicking a sign selects its row.
        rows += QStringLiteral("<div class='emojicell'><label for='") + value + QStringLiteral("'>") + right + QStringLiteral("</label></div>");
        rows += QStringLiteral("<div class='emojicell'><label for='") + value + QStringLiteral("'>") + wrong + QStringLiteral("</label></div>");
        rows += QStringLiteral("</div>\n");
    }
    return rows;
}

// Each size name serves as value, id, label text and CSS class. A size added here therefore needs
// a rule of the same name in emojiCSS, or its sample text shows no difference in size.
QString cc_Themes::FontSizeBlock()
{
    const QString stored = Module_Preferences::Store().Text(QStringLiteral("CSSFontSize"));
    QString rows;
    for (const char* size : {"Small", "Default", "Large", "Larger"}) {
        const QString name = QString::fromLatin1(size);
        // The comparison ignores case, so a stored "large" still marks the Large row.
        const bool chosen = name.compare(stored, Qt::CaseInsensitive) == 0;
        rows += QStringLiteral("<div class='div-tablerow smallrow") + (chosen ? QStringLiteral(" row-selected") : QString()) + QStringLiteral("'>\n");
        rows += QStringLiteral("<div class='fontsizerb'>\n");
        rows += QStringLiteral("<input type='radio' name='cssfontsize' value='") + name + QStringLiteral("' id='") + name + QStringLiteral("'")
                + (chosen ? QStringLiteral(" checked") : QString()) + QStringLiteral(">\n");
        rows += QStringLiteral("</div>\n");
        rows += QStringLiteral("<div class='fontsizecell ") + name + QStringLiteral("'><label for='") + name + QStringLiteral("'>") + name
                + QStringLiteral("</label></div>");
        rows += QStringLiteral("</div>\n");
    }
    return rows;
}

// One sheet serves both choosers: the emoji rows are 4em high, and smallrow cuts the font-size
// rows to 1em. It has to come after div-tablerow, since the later of two equal rules wins.
QString cc_Themes::emojiCSS()
{
    static const QString sheet = QStringLiteral(
        "body { margin: 0.5em 1em; font-family: var(--font-sans, sans-serif); }\n"
        ".img-emoji { width: 4em; }\n"
        ".span-emoji { font-family: 'Segoe UI Emoji', 'Noto Color Emoji', 'Apple Color Emoji', sans-serif; font-size: /*[spanemojifontsize]*/; }\n"
        ".row-selected { background-color: #D6EEEE; }\n"
        ".div-table { display: table; width: 100%; margin: 0em 0em; table-layout: fixed; }\n"
        ".div-tablerow { display: table-row; height: 4em; }\n"
        ".smallrow { height: 1em; }\n"
        ".emojirb { display: table-cell; padding: 1em; width: 2.5em; }\n"
        ".fontsizerb { display: table-cell; padding: 0em; width: 2.5em; }\n"
        ".emojicell { display: table-cell; padding: 0em; text-align: center; }\n"
        ".fontsizecell { display: table-cell; }\n"
        ".Small { font-size: 0.8em; }\n"
        ".Default { font-size: 1em; }\n"
        ".Large { font-size: 1.2em; }\n"
        ".Larger { font-size: 1.4em; }\n");
    // The shared sheet is constant and replace() edits in place, so the size mark is filled in on
    // a copy.
    QString css = sheet;
    return css.replace(QStringLiteral("/*[spanemojifontsize]*/"), QStringLiteral("3em"));
}
