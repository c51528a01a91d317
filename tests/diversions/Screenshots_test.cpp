// Pictures of the report window and the About pages for review; with TARNWICK_SCREENSHOTS set
// to a folder they are kept there. Every run checks that nothing reaches past a window's edge.

#include "support/TarnwickTest.h"

#include "about/win_About.h"
#include "bugreport/BR_winBugReporter.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

class DiversionScreenshotsTest : public TarnwickTest {
protected:
    void Keep(QWidget& window, const QString& name)
    {
        EXPECT_TRUE(WidgetsPastTheRightEdge(window).isEmpty()) << name.toStdString() << ": "
                                                               << WidgetsPastTheRightEdge(window).join(QLatin1Char(' ')).toStdString();
        const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};

TEST_F(DiversionScreenshotsTest, ReportWindowAndAboutPages)
{
    StartProgramState();
    BR_winBugReporter report;
    report.sProductName = QStringLiteral("Tarnwick");
    report.sCompanyName = QStringLiteral("Tarnwick Learning");
    report.stMessage()->setText(report.stMessage()->text().replace(QLatin1String("$ProductName$"), report.sProductName)
                                    .replace(QLatin1String("$CompanyName$"), report.sCompanyName));
    report.userDescription()->setPlainText(QStringLiteral("I opened the study notes for renal clearance and clicked a definition."));
    report.show();
    QCoreApplication::processEvents();
    Keep(report, QStringLiteral("report-window"));
    report.resize(720, 420);
    QCoreApplication::processEvents();
    Keep(report, QStringLiteral("report-window-wide"));

    win_About& about = win_About::Instance();
    const QStringList names = {QStringLiteral("about"), QStringLiteral("attributions"), QStringLiteral("version"), QStringLiteral("eula")};
    for (int index = 0; index < names.size(); ++index) {
        about.AboutSegmentedButton_Pressed(index);
        QCoreApplication::processEvents();
        Keep(about, QStringLiteral("about-") + names.at(index));
    }
    about.close();
}

} // namespace
