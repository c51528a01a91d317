// Pictures of the report window, the notes shown where no mail program or browser opens an
// address, and the About pages for review; with TARNWICK_SCREENSHOTS set to a folder they are
// kept there. Every run checks that nothing reaches past a window's edge.

#include "support/TarnwickTest.h"

#include "about/SourceList.h"
#include "about/win_About.h"
#include "app/Module_Global.h"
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
    report.close();

    // Without a mail program or browser the user is told and shown what to copy.
    desktop->openSucceeds = false;
    const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
    const std::pair<QString, const char*> addresses[] = {
        {QStringLiteral("mailto:support%40tarnwick.example?subject=Error%20Report%20-%20SAQ_ID%2021&body=SAQ_ID%3A%2021%0A"
                        "2014A%2003%20Describe%20the%20control%20of%20heart%20rate.%0A%0A"),
         "no-mail-program"},
        {QStringLiteral("https://www.tarnwick.example/FAQ"), "no-browser"}};
    for (const auto& [address, name] : addresses) {
        QImage shown;
        dialogs->onMessageDialog = [&shown](const MessageDialogSpec& spec) { shown = RenderedMessageDialog(spec); };
        dialogs->dialogAnswers = {DialogButton::Cancel};   // "Close"
        EXPECT_FALSE(Module_Global::OpenAddressOrShowIt(address));
        dialogs->onMessageDialog = nullptr;
        EXPECT_FALSE(shown.isNull()) << name;
        if (!folder.isEmpty()) {
            EXPECT_TRUE(shown.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
        }
    }
    desktop->openSucceeds = true;

    win_About& about = win_About::Instance();
    const QStringList names = {QStringLiteral("about"), QStringLiteral("attributions"), QStringLiteral("version"), QStringLiteral("eula")};
    for (int index = 0; index < names.size(); ++index) {
        about.AboutSegmentedButton_Pressed(index);
        QCoreApplication::processEvents();
        Keep(about, QStringLiteral("about-") + names.at(index));
        if (names.at(index) != QLatin1String("attributions"))
            continue;
        // The credits with a work's details open: long names and authors wrap in their cells.
        for (SourceList* credits : about.findChildren<SourceList*>())
            if (credits->isVisible())
                credits->topLevelItem(4)->setExpanded(true);
        QCoreApplication::processEvents();
        Keep(about, QStringLiteral("about-attributions-details"));
    }
    about.close();
}

} // namespace
