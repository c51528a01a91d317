#include "html/Module_Web.h"

#include <QRegularExpression>

namespace Module_Web {

QString ListLayoutCSS;
QString StudyNoteCSS;
QString ListLayoutHTML;
QString StudyNoteHTML;
QString ModalBoxHTML;
QString TimeToExamChartHTML;
QString MessageTemplateHTML;

QString AddBodyFontSize(const QString& sizeName, const QString& styleSheet, bool secondTable)
{
    auto is = [&](const char* name) { return sizeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    double factor = secondTable ? 1.2 : 1.0;
    if (is("Small"))
        factor = secondTable ? 1.0 : 0.8;
    else if (is("Large"))
        factor = secondTable ? 1.4 : 1.2;
    else if (is("Larger"))
        factor = secondTable ? 1.6 : 1.4;
    else if (is("Largest"))
        factor = secondTable ? 1.8 : 1.6;

    static const QRegularExpression bodyFontSize(QStringLiteral("^.*/\\*body font-size\\*/"),
                                                 QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = bodyFontSize.match(styleSheet);
    if (!match.hasMatch())
        return styleSheet;
    // Only the first match is replaced.
    QString result = styleSheet;
    result.replace(match.capturedStart(), match.capturedLength(),
                   QStringLiteral("font-size: ") + QString::number(factor) + QStringLiteral("em; /*body font-size*/"));
    return result;
}

} // namespace Module_Web

#include "app/Module_Preferences.h"

namespace Module_Web {

void SetCSSFontSize(const QString& sizeName)
{
    Module_Preferences::Store().Set(QStringLiteral("CSSFontSize"), sizeName);
    // The replaced line keeps its marker comment, so the sheets can be rescaled any number of times.
    StudyNoteCSS = AddBodyFontSize(sizeName, StudyNoteCSS, false);
    ListLayoutCSS = AddBodyFontSize(sizeName, ListLayoutCSS, false);
}

} // namespace Module_Web
