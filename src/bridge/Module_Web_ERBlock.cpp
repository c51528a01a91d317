// The examiner's report page of an SAQ: its body fragment, section headings and the table of
// learning outcomes.

#include "bridge/Module_Web_Bridge.h"

#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "html/Module_Web.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QRegularExpression>

namespace Module_Web {

// A pass rate of exactly -1 stands for "not published". ERBlock starts from 0, so an SAQ without a
// row goes through the number format instead of showing that text.
QString ERPassRateText(double passRate)
{
    if (passRate == -1)
        return QStringLiteral("not published");
    return Module_Global::FormatNumber(passRate, QStringLiteral("###.0%"));
}

// Reads one row and builds the body fragment in a fixed order: markup first, then line breaks
// around list tags, then ERLOTable, which depends on those breaks. RequireObject sits outside the
// try, so a failure there leaves this function instead of being logged here.
QString ERBlock(const QString& saqId)
{
    QString number, question, comment, image, base64;
    double passRate = 0;
    Sqlite::Connection& main = *RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase");
    try {
        bool ok = false;
        // An identifier that parses as a whole number is bound as an integer, so " 42 " queries
        // for 42; anything else is bound as the text received, untrimmed.
        const qint64 id = saqId.trimmed().toLongLong(&ok);
        auto rows = main.Select(QStringLiteral("SELECT PaperQuestionNo, Question, PassRate, Comment, ImageBase64, QuestionImage "
                                               "FROM ShortAnswerQuestions WHERE SAQ_ID = ?"),
                                {ok ? QVariant(id) : QVariant(saqId)});
        if (!rows->EndOfFile()) {
            number = rows->Text(QStringLiteral("PaperQuestionNo"));
            question = rows->Text(QStringLiteral("Question"));
            passRate = rows->Real(QStringLiteral("PassRate"));
            comment = rows->Text(QStringLiteral("Comment"));
            base64 = rows->Text(QStringLiteral("ImageBase64"));
            image = rows->Text(QStringLiteral("QuestionImage"));
        }
    } catch (const DatabaseError& error) {
        // The error is logged and goes no further: the page is still built from whatever was read
        // before it, with the other fields empty and the rate at 0.
        Module_ErrorHandling::LogReport(error);
    }

    const QChar lf = QLatin1Char('\n');
    QString body = QStringLiteral("<div class='paper'><p>") + Module_Global::HTMLify(number, false, false) +
                   QStringLiteral("<span class='floatright'>Pass Rate: ") + ERPassRateText(passRate) +
                   QStringLiteral("</span></p>") + lf;
    body += QStringLiteral("<h4>") + Module_Global::HTMLify(question, false, false) + QStringLiteral("</h4>") + lf;
    body += ScriptFree(image) + lf;
    body += ScriptFree(base64) + lf;
    body += QStringLiteral("<div class='justified'>") + lf;
    // The headings are found by the line-break tag after them, so ERHeadingsAdd has to run on the
    // output of HTMLify, not on the stored comment.
    body += ERHeadingsAdd(Module_Global::HTMLify(comment, true, false)) + lf + QStringLiteral("</div>");

    // ERLOTable compares whole lines, so these three replacements end a line after each list tag;
    // without them a list written on one line would not be recognised.
    body.replace(QStringLiteral("<ul>"), QStringLiteral("<ul>\n"), Qt::CaseInsensitive);
    body.replace(QStringLiteral("</ul>"), QStringLiteral("</ul>\n"), Qt::CaseInsensitive);
    body.replace(QStringLiteral("</li>"), QStringLiteral("</li>\n"), Qt::CaseInsensitive);
    body = ERLOTable(body);

    return body + QStringLiteral("<div class='copyright'>") + Module_Global::CollegeCopyrightNotice(QStringLiteral("<br>")) +
           QStringLiteral("</div></div>");
}

// Turns a known heading phrase followed by a line-break tag into an h4 element, dropping the break
// and keeping the original capitals: "Answer Domains <br>" becomes "<h4>Answer Domains</h4>". A
// phrase without the break stays ordinary text.
QString ERHeadingsAdd(const QString& html)
{
    static const QRegularExpression headings(
        QStringLiteral("(learning outcome\\(s\\)|answer domains|expected domains|additional credit|problems or errors|"
                       "additional credit and features of better answers|problems and recurring errors)\\s*<br>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString result = html;
    result.replace(headings, QStringLiteral("<h4>\\1</h4>"));
    return result;
}

// Rewrites the list directly below the learning outcomes heading as a two-column table. Without
// that heading and list, or without the list's closing line, the input comes back unchanged, line
// endings included.
QString ERLOTable(const QString& html)
{
    QString text = html;
    // Pairs are replaced before single carriage returns; the other order would turn each pair into
    // two newlines and put an empty line between heading and list.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));

    qsizetype opening = -1;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].compare(QLatin1String("<h4>learning outcome(s)</h4>"), Qt::CaseInsensitive) == 0 &&
            lines[i + 1].compare(QLatin1String("<ul>"), Qt::CaseInsensitive) == 0) {
            opening = i + 1;
            break;
        }
    }
    if (opening < 0)
        return html;

    // The first two words form the left column and the rest the right: "<li>1 a Describe
    // shock</li>" gives "1 a" and "Describe shock". An item with fewer than three words does not
    // match and is left as it is.
    static const QRegularExpression row(QStringLiteral("<li>(\\S+ \\S+) (.+)</li>"), QRegularExpression::CaseInsensitiveOption);
    lines[opening] = QStringLiteral("<table>");
    for (qsizetype i = opening + 1; i < lines.size(); ++i) {
        if (lines[i].compare(QLatin1String("</ul>"), Qt::CaseInsensitive) == 0) {
            lines[i] = QStringLiteral("</table>");
            return lines.join(QLatin1Char('\n'));
        }
        const QRegularExpressionMatch match = row.match(lines[i]);
        if (match.hasMatch())
            lines[i].replace(match.capturedStart(), match.capturedLength(),
                             QStringLiteral("<tr><td><span style='white-space:nowrap;'>") + match.captured(1) +
                                 QStringLiteral("</span></td><td>") + match.captured(2) + QStringLiteral("</td></tr>"));
    }
    // No closing line was found, so the partly converted lines are dropped in favour of the
    // original text.
    return html;
}

} // namespace Module_Web
