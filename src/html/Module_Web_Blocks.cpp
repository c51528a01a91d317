// Header and row blocks of the list pages. Every literal here is part of the page contract
// with ListLayout.js and ListLayout.css: class names, ids, data-* attributes and blanks.
// Every field of a record goes in escaped (ids and keys too: the server sends them), or, where
// it holds HTML (contents and pictures), without anything that could run.

#include "html/Module_Web.h"
#include "html/Module_Web_Append.h"

#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "navigation/Module_Navigation.h"
#include "platform/Errors.h"
#include "themes/Module_Themes.h"

namespace Module_Web {

// For builders that join strings with +. Builders that hold the page write such a field through
// Text or AppendHTMLify instead, straight into the page.
QString Escaped(const QString& text) { return Module_Global::HTMLify(text, false, false); }

namespace {

// The line end of the blocks joined from strings. The put calls carry "\n" inside their literals,
// so a change of line end has to be made in both places.
const QString kEnd = QStringLiteral("\n");

// A field written as text of the page, in an element or an attribute.
struct Text {
    // A reference, not a copy: the wrapper must not outlive its string. It is made inside a put
    // call, or from a parameter that lives as long as the builder runs.
    const QString& text;
};
// A field that holds HTML.
struct Markup {
    // Its tags reach the page as tags, so plain text does not belong here: a "<" meant as a
    // character would be read as markup.
    const QString& html;
};
// A field written into a script call of an attribute (onclick='f("...")'): as a script string's
// characters, which then need no escaping as HTML.
struct ScriptArgument {
    const QString& text;
};

// Takes whatever QString::append takes: literals, a QChar, a QString. These go in as they stand,
// so a record's field has to be wrapped in Text, Markup or ScriptArgument to reach one of the
// overloads below.
template <typename Piece>
void Append(QString& page, const Piece& piece)
{
    page.append(piece);
}
// For a Text argument both this overload and the template match exactly, and the language then
// prefers the one that is not a template. The same rule selects the next two.
void Append(QString& page, const Text& field) { Module_Global::AppendHTMLify(page, field.text); }
void Append(QString& page, const Markup& field) { AppendScriptFree(page, field.html); }
void Append(QString& page, const ScriptArgument& field)
{
    // Goes by UTF-16 unit: a character above U+FFFF becomes two escapes, which a script string
    // joins into the same character again.
    for (const QChar c : field.text) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == ' ')
            page += c;
        else
            page += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
    }
}

// The pieces written into the page in order.
auto Writer(QString& page)
{
    // The comma fold appends the pieces from left to right. The arguments, however, are worked out
    // before the first piece is appended and in no fixed order, so a call that writes to the page
    // itself cannot be an argument: AppendHTMLify and the tooltip helper stand between two put
    // calls for that reason. The page is held by reference and must outlive the writer.
    return [&page](const auto&... pieces) { (Append(page, pieces), ...); };
}

// Ignores case, so a stored answer "b" counts as option "B". The second text is read as Latin-1.
bool Same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The SAQ page ordered by pass rate or paper shows no topic and subtopic headers.
bool HideSubtopicHeaders()
{
    // The page is checked first, so other pages never read the preference.
    if (Module_Navigation::SelectedPage != Module_Navigation::PageEnum::SAQs)
        return false;
    // Any other order, an empty one included, keeps the headers shown.
    const QString order = Module_Preferences::Store().Text(QStringLiteral("SAQOrder"));
    return Same(order, "PassRate") || Same(order, "Paper");
}

// "qgb" and the last character of the group class: " relatedquestion2" gives "qgb2".
QString GroupButtonClass(const QString& groupClass)
{
    // An empty class gives plain "qgb". Just the last character counts, so " relatedquestion12"
    // also gives "qgb2".
    return QStringLiteral("qgb") + groupClass.right(1);
}

// Takes its class and target unescaped and escapes them here. With "qgb2" and a size of 3 the
// button gets class='qgroupbutton qgb2 qgb2-active' and data-caption='3', and shows 3. The target
// is the group id on viva rows and a name made from the row's id on SAQ rows.
QString GroupButton(const QString& buttonClass, int groupSize, const QString& target)
{
    const QString size = QString::number(groupSize);
    return QStringLiteral("<button type='button' class='qgroupbutton ") + Escaped(buttonClass) + QLatin1Char(' ') +
           Escaped(buttonClass) + QStringLiteral("-active' data-caption='") + size + QStringLiteral("' data-qgroupid='") +
           Escaped(target) + QStringLiteral("' onclick='expandQuestionGroup(this)' >") + size + QStringLiteral("</button>");
}

// Tells a missing key from an empty value: the missing key throws, with the key in the error,
// while an empty value is returned and means to AppendSAQBlock that the place is not in use.
QString Setting(const std::map<QString, QString>& settings, const QString& key)
{
    const auto found = settings.find(key);
    if (found == settings.end())
        throw KeyNotFoundError(key);
    return found->second;
}

} // namespace

// ---- Headers ----

QString CategoryHeaderBlock(const QString& name, int number)
{
    // Upper case comes before escaping, so the references that escaping writes keep their
    // spelling. The number makes a second class: 3 gives "categoryheader categoryheader3".
    return QStringLiteral("<div class='categoryheader categoryheader") + QString::number(number) + QStringLiteral("'>") +
           Escaped(name.toUpper()) + QStringLiteral("</div>") + kEnd;
}

// The header is written even when it is to be hidden; the order adds a class and leaves the
// structure alone. The added class names begin with a blank because they follow another name
// directly.
QString TopicHeaderBlock(const QString& topicName, bool addBottomBorder)
{
    return QStringLiteral("<div class='topicheader") + (HideSubtopicHeaders() ? QStringLiteral(" hiddensubtopic") : QString()) +
           (addBottomBorder ? QStringLiteral(" add-bottom-border") : QString()) + QStringLiteral("'>") +
           QStringLiteral("<span class='topicname'>") + Escaped(topicName) + QStringLiteral("</span>") +
           QStringLiteral("<span class='topiccompleted' data-completed='0' data-total='0'></span>") +
           QStringLiteral("</div>") + kEnd;
}

// Leaves two divisions open, the subtopic group and the table in it, for the rows that follow;
// SubtopicHeaderClose ends them. Id "12" gives data-subtopicid='12' on the group and id='stid12'
// on the header.
QString SubtopicHeaderBlock(const QString& subtopicId, const QString& subtopicName)
{
    return QStringLiteral("<div class='subtopicgroup' data-subtopicid='") + Escaped(subtopicId) + QStringLiteral("'>") + kEnd +
           QStringLiteral("<div class='subtopicheader") + (HideSubtopicHeaders() ? QStringLiteral(" nodisplay") : QString()) +
           QStringLiteral("' id='stid") + Escaped(subtopicId) + QStringLiteral("'>") + QStringLiteral("<span class='subtopicname'>") +
           Escaped(subtopicName) + QStringLiteral("</span>") +
           QStringLiteral("<span class='subtopiccompleted' data-completed='0' data-total='0'></span>") +
           QStringLiteral("</div>") + kEnd + QStringLiteral("<div class='div-table'>") + kEnd;
}

// Ends the table first, then the group. It fits after viva, MCQ and concept rows too: where those
// end the table to place a hidden part, they open another one before they return.
QString SubtopicHeaderClose()
{
    return QStringLiteral("</div>") + kEnd + QStringLiteral("</div>") + kEnd;
}

// Leaves the section's division open: what follows belongs to the section, and the caller has to
// end it. Kinds are matched in any case, but the id keeps the spelling it was given. An unlisted
// kind still gets a section, with an empty title.
QString GlobalSearchHeader(const QString& kind)
{
    QString title;
    if (Same(kind, "LO"))
        title = QStringLiteral("Learning Objectives");
    else if (Same(kind, "SAQ"))
        title = QStringLiteral("Short Answer Questions");
    else if (Same(kind, "MCQ"))
        title = QStringLiteral("Multiple Choice Questions");
    else if (Same(kind, "Viva"))
        title = QStringLiteral("Vivas");
    else if (Same(kind, "Concept"))
        title = QStringLiteral("Concepts");
    return QStringLiteral("<div id='") + kind + QStringLiteral("' class='globalsearchsection' data-sectionname='") + title +
           QStringLiteral("'>") + kEnd + QStringLiteral("<div class='globalsearchheader'>") +
           QStringLiteral("<span class='globalsearchname'>") + title + QStringLiteral("</span>") +
           QStringLiteral("<span class='globalsearchcompleted' data-completed='0' data-total='0'></span>") +
           QStringLiteral("</div>") + kEnd;
}

// ---- Learning objectives ----

QString LOBlock(int rowNumber, const QString& loId, const QString& code, const QString& loText,
                const QString& completed, const QString& subtopicId, int conceptCount, const QString& notRead,
                const QString& link1, const QString& link2, const QString& link3)
{
    // Starts from an empty text, so the result is the row alone.
    QString row;
    AppendLOBlock(row, rowNumber, loId, code, loText, completed, subtopicId, conceptCount, notRead, link1, link2, link3);
    return row;
}

// Appends one complete table row and leaves the table round it open, so rows can follow one
// another directly.
void AppendLOBlock(QString& row, int rowNumber, const QString& loId, const QString& code, const QString& loText,
                   const QString& completed, const QString& subtopicId, int conceptCount, const QString& notRead,
                   const QString& link1, const QString& link2, const QString& link3)
{
    const AppClass& app = Module_Global::App_();
    const auto put = Writer(row);
    // Ties the checkbox to the labels of the code and the text, so a click on either ticks it. Row
    // numbers must differ within a page, or a label would reach the first box with that id. Row 7
    // with objective "55" gets id='LORecord7' and data-id='LO-55'.
    const QString rowId = QStringLiteral("LORecord") + QString::number(rowNumber);
    // Escaped once because it is written twice: as the label's text and as the button's
    // data-locode.
    const QString escapedCode = Escaped(code);

    // Just the exact text "1" ticks the box; an empty or other value leaves it clear.
    put(QLatin1String("<div class='div-tablerow'>\n<div class='div-tablecell chkbox'><input type='checkbox' id='"), rowId,
        QLatin1String("' data-id='LO-"), Text{loId}, QLatin1String("' data-subtopicid='"), Text{subtopicId}, QLatin1String("'"),
        completed == QLatin1String("1") ? QLatin1String(" checked") : QLatin1String(),
        QLatin1String("></div>\n<div class='div-tablecell code'><label for='"), rowId, QLatin1String("'>"), escapedCode,
        QLatin1String("</label></div>\n<div class='div-tablecell LO'><label for='"), rowId, QLatin1String("'>"));
    // Has to run between the two put calls: it appends to the row itself, inside the label that
    // the first opened and the second ends. The extra true is the option that viva comments also
    // pass to HTMLify.
    Module_Global::AppendHTMLify(row, loText, true);
    put(QLatin1String("</label></div>\n<div class='div-tablecell quenta'><div class='tooltip'><button type='button' "
                      "class='button button3 quentabutton' data-locode='"),
        escapedCode, QLatin1String("'>QU</button><span class='tooltiptext'>QUENTA</span></div>\n</div>\n"));

    // Holds references to the app's names and the caller's links, so nothing is copied for a row;
    // the array must not be kept past this call.
    struct Resource {
        const QString& name;
        const QString& shortName;
        const QString& link;
        const char* buttonClass;
    };
    // The order here is the order of the columns in the page.
    const Resource resources[] = {
        {app.LOResource1Name, app.LOResource1ShortName, link1, "button2"},
        {app.LOResource2Name, app.LOResource2ShortName, link2, "button4"},
        {app.LOResource3Name, app.LOResource3ShortName, link3, "button5"},
    };
    for (const Resource& resource : resources) {
        // A resource without a name gets no cell at all. The names come from the app and not from
        // the record, so the rows of a page drop the same column and stay aligned.
        if (resource.name.isEmpty())
            continue;
        put(QLatin1String("<div class='div-tablecell loresource'>"));
        // An empty cell keeps the columns aligned when this objective has no such link.
        if (!resource.link.isEmpty()) {
            put(QLatin1String("<div class='tooltip'><button type='button' class='button "), QLatin1String(resource.buttonClass),
                QLatin1String(" outputbutton' data-type='showurl' data-data='"));
            // The address goes into the data-data attribute that the call above left open.
            Module_Global::AppendHTMLify(row, resource.link);
            put(QLatin1String("'>"), resource.shortName, QLatin1String("</button><span class='tooltiptext'>"), resource.name,
                QLatin1String("</span></div>"));
        }
        put(QLatin1String("</div>\n"));
    }

    // The cell is written even for a count of zero, so the row keeps its number of columns; the
    // count itself is not shown.
    put(QLatin1String("<div class='div-tablecell rc'>"));
    if (conceptCount > 0)
        put(QLatin1String("<div class='tooltip'><button type='button' class='button button1 rcbutton' data-loid='"), Text{loId},
            QLatin1String("'>RC</button><span class='tooltiptext'>Related Concepts</span></div>"));
    put(QLatin1String("</div>\n</div>"));
}

// ---- Vivas ----

QString VivaBlock(const QString& vivaId, const QString& paper, const QString& vivaTopic,
                  const QString& openingQuestion, const QString& comment, const QString& image,
                  const QString& groupClass, const QString& groupId, int groupPosition, int groupSize)
{
    // Just the first viva of a group carries the button, and a viva without a group id has none,
    // whatever its position.
    const QString groupButton = (groupPosition == 1 && !groupId.isEmpty())
                                    ? GroupButton(GroupButtonClass(groupClass), groupSize, groupId)
                                    : QString();
    // Decides both the button and the hidden part below. They must agree, because the button names
    // the id of a division that exists only when this is true. A picture without a comment is
    // enough.
    const bool hasMore = !comment.isEmpty() || !image.isEmpty();

    // The row expects an open table round it. Without more to show, it ends as one complete row
    // and leaves that table as it was.
    QString row = QStringLiteral("<div class='div-tablerow'>") + kEnd + QStringLiteral("<div class='div-tablecell chkbox'></div>") + kEnd;
    row += QStringLiteral("<div class='div-tablecell vivapaper'>") + Escaped(paper) + QStringLiteral("</div>") + kEnd;
    // The group class brings its own leading blank, so " relatedquestion2" gives "vivastem
    // relatedquestion2". Without an opening question the topic stands in square brackets, and the
    // cell takes neither the group class nor the button.
    if (!openingQuestion.isEmpty())
        row += QStringLiteral("<div class='div-tablecell vivastem") + Escaped(groupClass) + QStringLiteral("'>") + groupButton +
               Escaped(openingQuestion) + QStringLiteral("</div>") + kEnd;
    else
        row += QStringLiteral("<div class='div-tablecell vivastem'>[") + Escaped(vivaTopic) + QStringLiteral("]</div>") + kEnd;
    // The cell is there even without a button, to keep the columns even.
    row += QStringLiteral("<div class='div-tablecell showmorebutton'>");
    if (hasMore) {
        row += QStringLiteral("<button type='button' class='stickybutton rounded' onclick='toggleShowMore(this, \"comment");
        Append(row, ScriptArgument{vivaId});
        row += QStringLiteral("\")'>More</button>");
    }
    row += QStringLiteral("</div>") + kEnd;
    row += QStringLiteral("</div>") + kEnd;
    if (!hasMore)
        return row;

    // The comment's cells stand straight in their table so they line up with the columns above.
    row += QStringLiteral("</div>") + kEnd;
    // The end tag just before this closed the table that the caller had opened, so the hidden
    // division stands between two tables and not inside one.
    row += QStringLiteral("<div class='div-hidden' id='comment") + Escaped(vivaId) + QStringLiteral("'>") + kEnd;
    row += QStringLiteral("<div class='div-table'>") + kEnd;
    // This empty cell and the next take the places of the checkbox and the paper, so that the
    // comment begins under the question.
    row += QStringLiteral("<div class='div-tablecell chkbox'></div>") + kEnd;
    row += QStringLiteral("<div class='div-tablecell vivapaper'></div>") + kEnd;
    row += QStringLiteral("<div class='div-tablecell vivastem") + Escaped(groupClass) + QStringLiteral("'>") + kEnd;
    row += QStringLiteral("<div class='comment'>") + kEnd;
    if (!image.isEmpty())
        row += QStringLiteral("<div>") + ScriptFree(image) + QStringLiteral("</div>");
    // The paragraph is written even when the comment is empty and there is just a picture.
    row += QStringLiteral("<p>") + Module_Global::HTMLify(comment, true, false) + QStringLiteral("</p>");
    // The end tags run from the inside out: the comment, its cell, then, after an empty button
    // cell, the table and the hidden division.
    row += QStringLiteral("</div>") + kEnd;
    row += QStringLiteral("</div>") + kEnd;
    row += QStringLiteral("<div class='div-tablecell showmorebutton'></div>") + kEnd;
    row += QStringLiteral("</div>") + kEnd;
    row += QStringLiteral("</div>") + kEnd;
    // Replaces the table ended above: the caller's next row, or its closing tags, needs an open
    // one. Without it the end tags of the page would close one division too many.
    row += QStringLiteral("<div class='div-table'>") + kEnd;
    return row;
}

// ---- SAQs ----

QString PassRateText(double passRate)
{
    // An exact comparison works because -1 is a marker that a double holds exactly, not the result
    // of a calculation.
    if (passRate == -1)
        return QStringLiteral("?");
    return Module_Global::FormatNumber(passRate, QStringLiteral("#.0%"));
}

QString SAQBlock(int recordNo, const QString& saqId, const QString& paperQuestionNo, const QString& question,
                 double passRate, const QString& comment, const QString& modelAnswer1,
                 const QString& modelAnswer2, const QString& modelAnswer3, const QString& modelAnswer4,
                 const QString& supplement, int userSubmittedCount, const QString& completed,
                 const QString& subtopicId, bool testMode, const QString& groupClass, bool groupHead,
                 const QString& groupId, int groupSize, const QString& questionImage)
{
    // The returned row is what AppendSAQBlock would have added to a page, so the markup is kept in
    // one place.
    QString row;
    AppendSAQBlock(row, recordNo, saqId, paperQuestionNo, question, passRate, comment, modelAnswer1, modelAnswer2, modelAnswer3,
                   modelAnswer4, supplement, userSubmittedCount, completed, subtopicId, testMode, groupClass, groupHead, groupId,
                   groupSize, questionImage);
    return row;
}

// Appends one complete row to the caller's open table, and a blank row after it in test mode. Text
// goes in partly through put and partly through AppendHTMLify; both write to the same row, so
// their order is the order in the page.
void AppendSAQBlock(QString& row, int recordNo, const QString& saqId, const QString& paperQuestionNo, const QString& question,
                    double passRate, const QString& comment, const QString& modelAnswer1, const QString& modelAnswer2,
                    const QString& modelAnswer3, const QString& modelAnswer4, const QString& supplement,
                    int userSubmittedCount, const QString& completed, const QString& subtopicId, bool testMode,
                    const QString& groupClass, bool groupHead, const QString& groupId, int groupSize,
                    const QString& questionImage)
{
    const AppClass& app = Module_Global::App_();
    const auto put = Writer(row);
    // Made from the record number and not from the question's id: it links the checkbox with its
    // labels and names the group that a head's button opens. The question's own id travels in
    // data-id.
    const QString rowId = QStringLiteral("SAQRecord") + QString::number(recordNo);
    // Follows a class name directly, hence the leading blank. In a test the parts marked with it
    // stay in the page, so the structure is the same in both modes. The question's own cell does
    // not get it.
    const QLatin1String hidden = testMode ? QLatin1String(" test-hidden") : QLatin1String();
    const QLatin1String testBox = testMode ? QLatin1String(" testchkbox") : QLatin1String();
    // The empty arm of the choices below; both arms of a conditional need a common type.
    const QLatin1String none;
    // Also ends the tooltip division, so it has to follow a put that opened one and finished its
    // button. Calling it elsewhere would close some other division.
    const auto tooltip = [&put](const QString& tip) {
        put(QLatin1String("<span class='tooltiptext'>"), tip, QLatin1String("</span></div>"));
    };

    // A group's head gets one more class on its checkbox. As on objective rows, just the exact
    // text "1" ticks it.
    put(QLatin1String("<div class='div-tablerow'>\n<div class='div-tablecell chkbox"), hidden, testBox,
        QLatin1String("'><input type='checkbox' id='"), rowId, QLatin1String("' data-id='SAQ-"), Text{saqId}, QLatin1String("' "),
        groupHead ? QLatin1String("class='qgroupchkbox' ") : none, QLatin1String("data-subtopicid='"), Text{subtopicId},
        QLatin1String("'"), completed == QLatin1String("1") ? QLatin1String(" checked") : none,
        QLatin1String("></div>\n<div class='div-tablecell paperq"), hidden, QLatin1String("'><label for='"), rowId,
        QLatin1String("'>"));
    Module_Global::AppendHTMLify(row, paperQuestionNo);
    put(QLatin1String("</label></div>\n"));
    // A test has an extra column for the counter; its label points to the same checkbox as the
    // others.
    if (testMode)
        put(QLatin1String("<div class='div-tablecell test-counter'><label for='"), rowId, QLatin1String("'>&nbsp;</label></div>\n"));
    // The question and its side (pass rate and buttons) share one cell: the side sits at the
    // question's right while the question keeps most of the row, and wraps below it otherwise.
    put(QLatin1String("<div class='div-tablecell SAQ"), Text{groupClass}, QLatin1String("'><div class='rowline'><div class='rowtext'>"));
    // The button stands before the label, not in it, so a click on it does not tick the question.
    // Its target comes from the row: record 5 with class " relatedquestion2" gives class qgb2 and
    // data-qgroupid='Qgroup-SAQRecord5'.
    if (groupHead)
        put(GroupButton(GroupButtonClass(groupClass), groupSize, QStringLiteral("Qgroup-") + rowId));
    put(QLatin1String("<label for='"), rowId, QLatin1String("'>"));
    Module_Global::AppendHTMLify(row, question);
    put(Markup{questionImage}, QLatin1String("</label></div>\n<div class='rowside'><div class='passrate"), hidden, QLatin1String("'>"),
        PassRateText(passRate), QLatin1String("</div>\n<div class='UEsaq"), hidden,
        QLatin1String("'><div class='tooltip'><button type='button' class='icononly uebutton btn btn-default btn-sm' "
                      "data-uetype='saq' data-id='"),
        Text{saqId}, QLatin1String("'><span class='glyphicon glyphicon-pencil'></span></button>"));
    tooltip(QStringLiteral("Add a Resource"));
    put(QLatin1String("</div>\n<div class='QS"), hidden, QLatin1String("'>"));
    // The supplement's text is not put into the page; the button carries the question's id
    // instead. The division round it is written either way.
    if (!supplement.isEmpty()) {
        put(QLatin1String("<div class='tooltip'><button type='button' class='button button6 qsbutton' data-saqid='"), Text{saqId},
            QLatin1String("'>QS</button>"));
        tooltip(QStringLiteral("Question Supplement"));
    }
    put(QLatin1String("</div>\n<div class='US"), hidden, QLatin1String("'>"));
    // The count decides whether there is a button and does not appear in the page.
    if (userSubmittedCount > 0) {
        put(QLatin1String("<div class='tooltip'><button type='button' class='button button5 mabutton' data-matype='us' data-link='"),
            Text{saqId}, QLatin1String("'>US</button>"));
        tooltip(QStringLiteral("User Submitted"));
    }
    put(QLatin1String("</div>\n"));

    // Both arrays count from 0 while the places count from 1, hence k - 1 below. For k = 2 the
    // keys begin with "ModelAnswer2", the link is modelAnswer2, the button class is button3, and
    // the page gets MA2 and data-matype='ma2'.
    const QString* links[] = {&modelAnswer1, &modelAnswer2, &modelAnswer3, &modelAnswer4};
    const char* buttonClasses[] = {"button2", "button3", "button4", "button6"};
    for (int k = 1; k <= 4; ++k) {
        const QString number = QString::number(k);
        // The four name keys must exist in the app's settings, even for places not in use. A
        // missing one throws when part of this row already stands in the caller's text.
        const QString name = Setting(app.ModelAnswers, QStringLiteral("ModelAnswer") + number + QStringLiteral("Name"));
        // An empty name drops the place from the rows altogether, unlike an empty link, which
        // leaves an empty division.
        if (name.isEmpty())
            continue;
        // Read after the check on the name, so a place that is not in use needs no short name.
        const QString shortName = Setting(app.ModelAnswers, QStringLiteral("ModelAnswer") + number + QStringLiteral("ShortName"));
        const QString& link = *links[k - 1];
        // An empty place keeps the buttons of the rows lined up when this question has no such link.
        put(QLatin1String("<div class='MA"), number, hidden, QLatin1String("'>"));
        if (!link.isEmpty()) {
            put(QLatin1String("<div class='tooltip'><button type='button' class='button "), QLatin1String(buttonClasses[k - 1]),
                QLatin1String(" mabutton' data-matype='ma"), number, QLatin1String("' data-link='"));
            Module_Global::AppendHTMLify(row, link);
            put(QLatin1String("'>"), shortName, QLatin1String("</button>"));
            tooltip(name);
        }
        put(QLatin1String("</div>\n"));
    }

    // Written without a condition, unlike the buttons before it.
    put(QLatin1String("<div class='ER"), hidden,
        QLatin1String("'><div class='tooltip'><button type='button' class='button button1 mabutton' data-matype='er' data-link='"),
        Text{saqId}, QLatin1String("'>ER</button>"));
    tooltip(QStringLiteral("Examiner's Report"));
    // Ends five divisions: this button's place, the side, the line, the question's cell and the
    // row. The tooltip has already ended its own.
    put(QLatin1String("</div>\n</div></div></div>\n</div>\n"));
    // In a test a blank row follows the question.
    if (testMode)
        put(QLatin1String("<div class='div-tablerow'><div class='div-tablecell'>&nbsp;</div></div>"));
}

// ---- MCQs ----

QString MCQBlock(const QString& mcqId, const QString& paperId, const QString& question, const QString& optionA,
                 const QString& optionB, const QString& optionC, const QString& optionD, const QString& optionE,
                 const QString& answer, const QString& reason, const QString& completed,
                 const QString& selectedAnswer, const QString& subtopicId, bool testMode,
                 const QString& questionImage)
{
    QString entry;
    AppendMCQBlock(entry, mcqId, paperId, question, optionA, optionB, optionC, optionD, optionE, answer, reason, completed,
                   selectedAnswer, subtopicId, testMode, questionImage);
    return entry;
}

// The theme goes before the preference: Daydream has its own pictures whatever the user chose. A
// choice not compared here, such as "Hi5-Facepalm", gives empty names. The names point to
// literals, so the result may be kept and copied freely.
MCQFaces CurrentMCQFaces()
{
    const ThemeClass* theme = RequireObject(Module_Themes::CurrentTheme.get(), "Module_Themes.CurrentTheme");
    const QString emoji = Module_Preferences::Store().Text(QStringLiteral("MCQEmoji"));
    if (theme->ThemeEnum == Module_Themes::Themes::Daydream)
        return {QLatin1String("unicorn-happy.png"), QLatin1String("unicorn-sad.png")};
    if (Same(emoji, "Happy-Angry"))
        return {QLatin1String("happy.png"), QLatin1String("angry.png")};
    if (Same(emoji, "Correct-Incorrect"))
        return {QLatin1String("mcq-correct.png"), QLatin1String("mcq-incorrect.png")};
    return {};
}

// Looks the faces up at each call, so a change of theme or preference shows in the next row
// written this way.
void AppendMCQBlock(QString& entry, const QString& mcqId, const QString& paperId, const QString& question,
                    const QString& optionA, const QString& optionB, const QString& optionC, const QString& optionD,
                    const QString& optionE, const QString& answer, const QString& reason, const QString& completed,
                    const QString& selectedAnswer, const QString& subtopicId, bool testMode, const QString& questionImage)
{
    AppendMCQBlock(entry, mcqId, paperId, question, optionA, optionB, optionC, optionD, optionE, answer, reason, completed,
                   selectedAnswer, subtopicId, testMode, questionImage, CurrentMCQFaces());
}

// Expects an open table and leaves one open, though not the same: after the question, an optional
// picture and the options it ends the caller's table, writes the reason between the tables and
// opens a new one. The caller therefore has to open a table before the first question and end one
// after the last.
void AppendMCQBlock(QString& entry, const QString& mcqId, const QString& paperId, const QString& question,
                    const QString& optionA, const QString& optionB, const QString& optionC, const QString& optionD,
                    const QString& optionE, const QString& answer, const QString& reason, const QString& completed,
                    const QString& selectedAnswer, const QString& subtopicId, bool testMode, const QString& questionImage,
                    const MCQFaces& faces)
{
    const QLatin1String happy = faces.happy;
    const QLatin1String sad = faces.sad;

    // Written piece by piece into the page: a search writes thousands of these rows, and
    // joining each line apart first would cost more than writing it.
    const auto put = Writer(entry);
    const QLatin1String hidden = testMode ? QLatin1String(" test-hidden") : QLatin1String();
    const QLatin1String testBox = testMode ? QLatin1String(" testchkbox") : QLatin1String();
    const QLatin1String checked(" checked");
    // A view of the caller's id, escaped anew at each place it is written.
    const Text id{mcqId};
    const QLatin1String none;

    // The ids here come from the question's id and not from a row number, so a question can stand
    // just once in a page. The answer goes along in data-answer.
    put(QLatin1String("<div class='div-tablerow'>\n<div class='div-tablecell chkbox"), hidden, testBox,
        QLatin1String("'><input type='checkbox' id='MCQ-"), id, QLatin1String("' data-id='MCQ-"), id,
        QLatin1String("' data-subtopicid='"), Text{subtopicId}, QLatin1String("' data-answer='"), Text{answer}, QLatin1String("'"),
        completed == QLatin1String("1") ? checked : none, QLatin1String("></div>\n"));
    if (testMode)
        put(QLatin1String("<div class='div-tablecell test-counter'>&nbsp;</div>\n"));
    // The question's side (answer and buttons) shares its cell, as on SAQ rows, so the options
    // below take the whole width of the entry.
    put(QLatin1String("<div class='div-tablecell mcquestion'><div class='rowline'><div class='rowtext'>"));
    Module_Global::AppendHTMLify(entry, question);
    put(QLatin1String("</div>\n<div class='rowside'><div class='answer'>Answer: "));
    // The word is for the reader alone; data-answer above stays empty for such a question.
    if (answer.isEmpty())
        put(QLatin1String("none"));
    else
        put(Text{answer});
    put(QLatin1String("</div>\n<div class='UEmcq"), hidden,
        QLatin1String("'><div class='tooltip'><button type='button' class='icononly uebutton' data-uetype='mcq' data-id='"), id,
        QLatin1String("'><i class='material-icons'>create</i></button><span class='tooltiptext'>Edit MCQ answer or reason"
                      "</span></div>\n</div>\n<div class='reasonbutton'>"));
    // The button depends on there being a reason, but the reason's division at the end is written
    // regardless. Its id must stay "reason" and the question's id, as named in this call.
    if (!reason.isEmpty())
        put(QLatin1String("<button type='button' class='stickybutton' onclick='showReason(this, \"reason"), ScriptArgument{mcqId},
            QLatin1String("\")'>Reason</button>"));
    put(QLatin1String("</div>\n<div class='emoji'>"));
    // Just the happy face is tested, so the two must be set together or both left empty. Without
    // faces an empty span takes their place.
    if (happy.isEmpty())
        put(QLatin1String("<span class='emojispan'></span>"));
    else
        put(QLatin1String("<img class='img-hi5' src='Images/"), happy, QLatin1String("' alt='"), happy,
            QLatin1String("'><img class='img-idiot' src='Images/"), sad, QLatin1String("' alt='"), sad, QLatin1String("'>"));
    // Ends the emoji, the side, the line, the question's cell and the row.
    put(QLatin1String("</div>\n</div></div></div>\n</div>\n"));
    // The picture and the options stand in the question's column, past the counter of a test.
    if (!questionImage.isEmpty())
        put(QLatin1String("<div class='div-tablerow'>\n<div class='div-tablecell chkbox'></div>\n"),
            testMode ? QLatin1String("<div class='div-tablecell empty-test-counter'>&nbsp;</div>\n") : none,
            QLatin1String("<div class='div-tablecell mcqpicture'>"), Markup{questionImage}, QLatin1String("</div></div>\n"));
    // The empty checkbox cell, and in a test an empty counter, shift the options under the
    // question's text.
    put(QLatin1String("<div class='div-tablerow'>\n<div class='div-tablecell chkbox'></div>\n"));
    if (testMode)
        put(QLatin1String("<div class='div-tablecell empty-test-counter'>&nbsp;</div>\n"));
    put(QLatin1String("<div class='div-tablecell mcqoptions'>\n"));

    // Only the first letter that matches is preset, so at most one option is checked.
    const char* chosen = nullptr;
    // Case is ignored, so "b" presets B. An empty or unlisted answer leaves chosen null and no
    // option set.
    for (const char* letter : {"A", "B", "C", "D", "E"}) {
        if (Same(selectedAnswer, letter)) {
            chosen = letter;
            break;
        }
    }
    // Pairs of references, so the option texts are not copied.
    const std::pair<const char*, const QString&> options[] = {
        {"A", optionA}, {"B", optionB}, {"C", optionC}, {"D", optionD}, {"E", optionE}};
    // The five options are written even where a text is empty.
    for (const auto& [letterText, option] : options) {
        const QLatin1String letter(letterText);
        // The shared name makes the browser allow one choice per question. Option B of question 12
        // has name='selectedanswer12' and id='B12', to which both labels point, so a click on the
        // letter or the text selects it. Comparing first characters is enough for one-letter
        // names, and the null check has to come first.
        put(QLatin1String("<div class='div-tablerow'>\n<div class='mcqrb'><input type='radio' name='selectedanswer"), id,
            QLatin1String("' value='"), letter, QLatin1String("' data-mcqid='"), id, QLatin1String("' id='"), letter, id,
            QLatin1String("'"), chosen && *letterText == *chosen ? checked : none, QLatin1String("><label for='"), letter, id,
            QLatin1String("'>"), letter, QLatin1String(".</label></div><div class='mcqstem'><label for='"), letter, id,
            QLatin1String("'>"));
        Module_Global::AppendHTMLify(entry, option);
        put(QLatin1String("</label></div></div>\n"));
    }
    // Three end tags close the options cell, its row and the caller's table, so that the reason
    // stands outside any table.
    put(QLatin1String("</div></div>\n</div>\n<div class='reason' id='reason"), id, QLatin1String("'><p>"));
    Module_Global::AppendHTMLify(entry, reason);
    // Opens the table that the next question, or the caller's closing tags, rely on.
    put(QLatin1String("</p></div>\n<div class='div-table'>\n"));
}

// ---- Concepts and contributors ----

namespace {

// Shared by the package on its own and by the concept row, so both show the same markup. The
// division has id "C" and the heading "H", each followed by the concept's id. A picture comes
// before the content of its part.
void AppendConceptPackage(QString& section, const QString& conceptId, const QString& title, const QString& diagram1Name,
                          const QString& content1, const QString& diagram2Name, const QString& content2,
                          const QString& diagram3Name, const QString& content3, const QString& diagram1Base64,
                          const QString& diagram2Base64, const QString& diagram3Base64)
{
    const auto put = Writer(section);
    put(QLatin1String("<div id='C"), Text{conceptId}, QLatin1String("'><h2 id='H"), Text{conceptId}, QLatin1String("'>"), Text{title},
        QLatin1String("</h2>"));
    // Keeps each name with its content and picture data, by reference: the base64 texts can be
    // long.
    const std::tuple<const QString&, const QString&, const QString&> parts[] = {
        {diagram1Name, content1, diagram1Base64}, {diagram2Name, content2, diagram2Base64}, {diagram3Name, content3, diagram3Base64}};
    char16_t n = u'0';
    for (const auto& [name, content, base64] : parts) {
        // Counts before the test on the name, so the number follows the place and not the pictures
        // shown. A concept "9" with just a second diagram gets id='2D9'.
        ++n;
        // Without a name there is no picture, even if data came with it; the part's content is
        // still written.
        if (!name.isEmpty()) {
            // The prefix and the base64 text together make the address in src, so nothing may be
            // written between them.
            const QString prefix = dataimageify(name);
            put(QLatin1String("<img id='"), QChar(n), QLatin1String("D"), Text{conceptId},
                QLatin1String("' class='diagram-maxwidth600' alt='"), Text{name}, QLatin1String("' src='"), Text{prefix},
                Text{base64}, QLatin1String("'>"));
        }
        put(Markup{content});
    }
    put(QLatin1String("<br></div>"));
}

} // namespace

QString ConceptPackage(const QString& conceptId, const QString& title, const QString& diagram1Name,
                       const QString& content1, const QString& diagram2Name, const QString& content2,
                       const QString& diagram3Name, const QString& content3, const QString& diagram1Base64,
                       const QString& diagram2Base64, const QString& diagram3Base64)
{
    QString section;
    AppendConceptPackage(section, conceptId, title, diagram1Name, content1, diagram2Name, content2, diagram3Name, content3,
                         diagram1Base64, diagram2Base64, diagram3Base64);
    return section;
}

QString ConceptBlock(const QString& conceptId, const QString& question, const QString& title,
                     const QString& diagram1Name, const QString& content1, const QString& diagram2Name,
                     const QString& content2, const QString& diagram3Name, const QString& content3,
                     const QString& diagram1Base64, const QString& diagram2Base64, const QString& diagram3Base64,
                     const QString& subtopicId, const QString& completed, const QString& testAnswer, bool testMode)
{
    QString row;
    AppendConceptBlock(row, conceptId, question, title, diagram1Name, content1, diagram2Name, content2, diagram3Name, content3,
                       diagram1Base64, diagram2Base64, diagram3Base64, subtopicId, completed, testAnswer, testMode);
    return row;
}

// Like an MCQ row, it ends the caller's table after its own row, places the answer's division
// between the tables and opens another. Rows can therefore follow one another, but the caller must
// supply the first table and end the last.
void AppendConceptBlock(QString& row, const QString& conceptId, const QString& question, const QString& title,
                        const QString& diagram1Name, const QString& content1, const QString& diagram2Name,
                        const QString& content2, const QString& diagram3Name, const QString& content3,
                        const QString& diagram1Base64, const QString& diagram2Base64, const QString& diagram3Base64,
                        const QString& subtopicId, const QString& completed, const QString& testAnswer, bool testMode)
{
    const auto put = Writer(row);
    const QLatin1String hidden = testMode ? QLatin1String(" test-hidden") : QLatin1String();
    // The marks exist in a test alone. "t" and "f" count in any case; another value, such as an
    // empty one for a question not yet answered, marks neither button.
    const bool nailed = testMode && Same(testAnswer, "t");
    const bool bombed = testMode && Same(testAnswer, "f");
    const Text id{conceptId};
    // The same id in its second form: this one for the script calls in onclick, the one above for
    // attributes. Swapping them would break the match between the button and the division it
    // opens.
    const ScriptArgument argument{conceptId};

    put(QLatin1String("<div class='div-tablerow'>\n<div class='div-tablecell chkbox"), hidden,
        testMode ? QLatin1String(" testchkbox") : QLatin1String(), QLatin1String("'><input type='checkbox' id='Concept-"), id,
        QLatin1String("' data-id='Concept-"), id, QLatin1String("' data-subtopicid='"), Text{subtopicId}, QLatin1String("'"),
        Same(completed, "1") ? QLatin1String(" checked") : QLatin1String(), QLatin1String("></div>\n"));
    if (testMode)
        put(QLatin1String("<div class='div-tablecell test-counter'>&nbsp;</div>\n"));
    put(QLatin1String("<div class='div-tablecell conceptquestion'><div class='rowline'><div class='rowtext'>"));
    Module_Global::AppendHTMLify(row, question);
    // The call names "concept" and the id, which is the id of the division opened at the end of
    // this statement; both have to change together. The end tags there close the side, the line,
    // the cell, the row and the caller's table.
    put(QLatin1String("</div>\n<div class='rowside'><div class='showconceptbutton"), hidden,
        QLatin1String("'><button type='button' class='stickybutton' onclick='toggleConcept(this, \"concept"), argument,
        QLatin1String("\")'>Show Answer</button></div>\n<div class='bombed"), hidden,
        QLatin1String("'><div class='tooltip'><button id='bombed"), id,
        QLatin1String("' type='button' class='button button3 conceptscorebutton"),
        bombed ? QLatin1String(" bombed-active") : QLatin1String(), QLatin1String("' onclick='conceptAnswer(\""), argument,
        QLatin1String("\", \"bombed\")'>&#x2718;</button><span class='tooltiptext'>Bombed it!</span></div></div>\n"
                      "<div class='nailed"),
        hidden, QLatin1String("'><div class='tooltip'><button id='nailed"), id,
        QLatin1String("' type='button' class='button button1 conceptscorebutton"),
        nailed ? QLatin1String(" nailed-active") : QLatin1String(), QLatin1String("' onclick='conceptAnswer(\""), argument,
        QLatin1String("\", \"nailed\")'>&check;</button><span class='tooltiptext'>Nailed it!</span></div></div>\n"
                      "</div></div></div>\n</div>\n</div>\n<div class='concept' id='concept"),
        id, QLatin1String("'>"));
    AppendConceptPackage(row, conceptId, title, diagram1Name, content1, diagram2Name, content2, diagram3Name, content3,
                         diagram1Base64, diagram2Base64, diagram3Base64);
    // Ends the answer's division and opens the table for what follows.
    put(QLatin1String("</div>\n<div class='div-table'>\n"));
}

QString ConceptLinkPackage(const QString& conceptId, const QString& title, const QString& linkType,
                           const QString& link)
{
    // Uses the same "C" and "H" ids as ConceptPackage, so both kinds can be addressed alike. The
    // link is carried as data on a button inside the heading instead of content.
    return QStringLiteral("<div id='C") + Escaped(conceptId) + QStringLiteral("'><h2 id='H") + Escaped(conceptId) +
           QStringLiteral("'>") + Escaped(title) + QStringLiteral(" <button type='button' class='snlinkbutton' data-sntype='") + Escaped(linkType) +
           QStringLiteral("' data-link='") + Escaped(link) + QStringLiteral("'>Open</button></h2><br></div>");
}

QString ContributorBlock(const QString& contributorId, const QString& title, const QString& content,
                         const QString& image1, const QString& image2, const QString& image3,
                         const QString& image4, const QString& image5)
{
    // The content goes in as it came because the block is filtered as a whole at the end; the id
    // and title are text and are escaped here.
    QString block = QStringLiteral("<div id='C") + Escaped(contributorId) + QStringLiteral("'><h2 id='H") +
                    Escaped(contributorId) + QStringLiteral("'>") + Escaped(title) + QStringLiteral("</h2>") + content +
                    QStringLiteral("<br></div>");
    const QString* images[] = {&image1, &image2, &image3, &image4, &image5};
    // Fills each occurrence of a token in any case: "{{IMG2}}" takes image2. The pictures go in by
    // number, so a token inside the text of an earlier picture is filled by a later one.
    for (int n = 1; n <= 5; ++n) {
        // An empty picture leaves its token in the page.
        if (!images[n - 1]->isEmpty())
            block.replace(QStringLiteral("{{img") + QString::number(n) + QStringLiteral("}}"), *images[n - 1], Qt::CaseInsensitive);
    }
    // The pictures land inside the content's markup: the block is read whole once they are in.
    return ScriptFree(block);
}

} // namespace Module_Web
