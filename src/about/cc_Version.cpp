/*
 * Paints the logo band and composes the version text below it. The constructor turns the build
 * moment into local time and hands it to BuildText with the current year, the default locale and
 * the web site; BuildText gets its date from MediumDate, and the result becomes the label's text.
 * LogoCanvas fetches the program's name at each paint and spaces it with SpacedName, so the page
 * passes it no data.
 */
#include "about/cc_Version.h"

#include "about/AboutPageParts.h"
#include "app/AppClass.h"
#include "app/BuildInfo.h"
#include "app/Module_Global.h"
#include "app/Pictures.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// The copyright holder named on the page.
const QString CopyrightHolder = QStringLiteral("Dr Wenna Castellane");

// The logo beside the program's name in large spaced capitals, the pair a little left of centre.
class LogoCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The logo is a square as high as the band, 128 pixels in the size set by the constructor.
        const double side = height();
        const QString spaced = cc_Version::SpacedName(Module_Global::App_().Name);
        // 80 points as the name's design has them (a point a pixel); a face wider than that
        // design is made smaller until logo and name fit the band.
        QFont font = painter.font();
        font.setBold(true);
        int pixels = 80;
        double textWidth = 0;
        for (;; pixels -= 4) {
            font.setPixelSize(pixels);
            textWidth = QFontMetricsF(font).horizontalAdvance(spaced);
            // Sizes run 80, 76, 72 and so on down to 24, which is taken even if the name is still
            // too wide. In a band 810 wide with a 128 logo, the name fits at 652 pixels or less:
            // 810 - 20 - 128 - 10.
            if (pixels <= 24 || side + 10 + textWidth <= width() - 20)
                break;
        }
        painter.setFont(font);
        // This is the left edge of the name; the logo ends 10 pixels before it. With a name 600
        // wide, x is (810 + 128 - 600) / 2 = 169, the logo spans 31 to 159 and the name ends at
        // 769.
        const double x = (width() + side - textWidth) / 2;
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x, 100), spaced);
        const QImage* logo = RequireObject(TarnwickLogo1024(), "TarnwickLogo1024");
        painter.drawImage(QRectF(x - 10 - side, 0, side, side), *logo, logo->rect());
    }
};

} // namespace

QString cc_Version::SpacedName(const QString& name)
{
    QString spaced;
    // Two spaces follow each character and the trim drops the last pair, so "Abc" gives "A  b  c".
    // A space inside the name becomes five.
    for (const QChar character : name)
        spaced += character + QStringLiteral("  ");
    return spaced.trimmed();
}

QString cc_Version::MediumDate(const QDate& date, const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday and whatever joins it to the rest go; full month names become short ones.
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy]*"));
    // The pattern takes the four d's and all that follows up to the next d, M or y. "dddd, MMMM d,
    // yyyy" becomes "MMMM d, yyyy" here and "MMM d, yyyy" after the next step; the single d of the
    // day does not match.
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

QString cc_Version::BuildText(const QDateTime& built, int year, const QLocale& locale, const QString& website)
{
    const QStringList lines = {
        QStringLiteral("Version %1.%2.%3").arg(BuildInfo::MajorVersion).arg(BuildInfo::MinorVersion).arg(BuildInfo::BugVersion),
        QStringLiteral("Build Date ") + MediumDate(built.date(), locale),
        QStringLiteral("\u00A9 Copyright ") + QString::number(year) + QLatin1Char(' ') + CopyrightHolder,
        QStringLiteral("All rights reserved."),
        QString(),
        website,
        QString(),
        QStringLiteral("Use of this program is governed by its End User License Agreement, shown on the EULA page of this "
                       "window."),
    };
    return lines.join(QLatin1Char('\n'));
}

cc_Version::cc_Version(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Version"));
    AboutPageParts::Page page(*this);
    // The system's time zone decides which calendar day is shown: a build at 23:30 UTC carries the
    // next day's date in a zone one hour ahead.
    const QDateTime built = QDateTime::fromSecsSinceEpoch(BuildInfo::BuildEpochSeconds(), QTimeZone::systemTimeZone());
    mBuild = page.Label(QStringLiteral("lbl_Build"), BuildText(built, Clock::Now().date().year(), QLocale(), Module_Global::App_().Website),
                        QRect(87, 285, 677, 152), AboutPageParts::LeftTopRight);
    auto* logo = new LogoCanvas(this);
    logo->setObjectName(QStringLiteral("LogoCanvas"));
    logo->setFocusPolicy(Qt::NoFocus);
    page.Place(logo, QRect(20, 101, 810, 128), AboutPageParts::LeftTopRight);
}
