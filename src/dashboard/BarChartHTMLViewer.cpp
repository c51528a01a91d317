/*
 * Shows progress as four bars on a local web page: three kinds of items done and the time gone
 * towards the exam. ReadCounts fills the counts, and Reload makes the web view on first use or
 * reloads its page. When a load finishes, BarScripts turns the current counts and ExamDate into
 * script calls, so both must be set before that.
 */
#include "dashboard/BarChartHTMLViewer.h"

#include "app/GuardedCall.h"
#include "app/Module_Utilities.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/SpareViewer.h"
#include "calendar/Module_Calendar.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QDir>
#include <algorithm>
#include <QTimer>

namespace {

// Whole per cent of done over total, cut toward zero; 0 without items.
int Share(int done, int total) { return total < 1 ? 0 : static_cast<int>(static_cast<double>(done) / total * 100.0); }

// Reads one kind's count of rows and of ticks; throws DatabaseError, the pair untouched.
void ReadPair(const QString& table, const QString& id, int& total, int& completed)
{
    const auto rows = RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")
                          ->Select(QStringLiteral("SELECT COUNT(") + id + QStringLiteral(") AS Total , SUM(Completed) AS Completed FROM ") + table);
    if (rows->EndOfFile())
        return;
    total = rows->Field(0).toInt();
    completed = rows->Field(1).toInt();   // a NULL sum (no rows) reads as 0
}

} // namespace

BarChartHTMLViewer::BarChartHTMLViewer(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void BarChartHTMLViewer::ReadCounts(const std::function<void(const DatabaseError&)>& failed)
{
    const struct {
        const char* table;
        const char* id;
        int& total;
        int& completed;
    } pairs[] = {{"ud.UserDataLO", "LO_ID", LOTotal, LOCompleted},
                 {"ud.UserDataSAQ", "SAQ_ID", SAQTotal, SAQCompleted},
                 {"ud.UserDataMCQ", "MCQ_ID", MCQTotal, MCQCompleted}};
    // Each kind has its own try, so a failed query leaves that kind's old counts in place and the
    // others are still read. The references in the table write straight into the members.
    for (const auto& pair : pairs) {
        try {
            ReadPair(QLatin1String(pair.table), QLatin1String(pair.id), pair.total, pair.completed);
        } catch (const DatabaseError& error) {
            if (failed)
                failed(error);
        }
    }
}

int BarChartHTMLViewer::TimeShare(bool hasExamDate, qint64 daysToExam)
{
    // Measures against a year of 365 days: 73 days to go gives 292 / 365, or 80. A past exam
    // counts as 0 days and gives 100; no date counts as 365 and gives 0.
    const qint64 days = hasExamDate ? std::max<qint64>(daysToExam, 0) : 365;
    return static_cast<int>(static_cast<double>(365 - days) / 365.0 * 100.0);
}

QStringList BarChartHTMLViewer::BarScripts() const
{
    const int time = TimeShare(ExamDate.isValid(), ExamDate.isValid() ? Module_Calendar::DaysFromToday(ExamDate) : 0);
    // Builds one call for the page: 2 of 3 done gives showBar('#lo', '66');
    const auto call = [](const char* bar, int value) {
        return QStringLiteral("showBar('%1', '%2');").arg(QLatin1String(bar)).arg(value);
    };
    return {call("#lo", Share(LOCompleted, LOTotal)), call("#saq", Share(SAQCompleted, SAQTotal)),
            call("#mcq", Share(MCQCompleted, MCQTotal)), call("#time", time)};
}

void BarChartHTMLViewer::Reload()
{
    // The bars count as unsent until the coming load finishes.
    mBarsSent = false;
    if (mView) {
        mView->ExecuteJavaScript(QStringLiteral("location.reload();"));
        return;
    }
    // A view already asked for will read the newest counts when its page loads, so a second
    // request adds nothing.
    if (mViewAsked)
        return;
    mViewAsked = true;
    // The view is made once control returns to the event loop; with this as context, the call is
    // dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [this] { RunGuardedCall([this] { MakeView(); }); });
}

void BarChartHTMLViewer::MakeView()
{
    mView = SpareViewer::TakeOrMake(this, QStringLiteral("TimeToExamChartView"));
    mView->AllowWebpageDisplay = false;
    mView->setGeometry(rect());
    // Connected before the page is loaded, so the first finish is not missed. It stays connected,
    // which is how a later Reload gets its bars.
    connect(mView, &QWebEngineView::loadFinished, this, [this](bool) {
        RunGuardedCall([this] {
            for (const QString& script : BarScripts())
                mView->ExecuteJavaScript(script);
            mBarsSent = true;
            emit BarsShown();
        });
    });
    mView->show();
    mView->LoadNewPage(QDir(Module_Utilities::AppDataFolder()).filePath(QStringLiteral("HTML/TimeToExamChart.html")));
}

void BarChartHTMLViewer::resizeEvent(QResizeEvent*)
{
    if (mView)
        mView->setGeometry(rect());
}
