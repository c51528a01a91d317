#include "dashboard/ui/BarChartHTMLViewer.h"

#include "app/GuardedCall.h"
#include "app/Module_Utilities.h"
#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/SpareViewer.h"
#include "calendar/Module_Calendar.h"
#include "html/Module_Web.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cstring>
#include <QTimer>
#include <QWebEnginePage>

namespace {

// The bars, in the order of the chart page's rows.
const char* const kBarNames[] = {"lo", "saq", "mcq", "time"};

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

// Whether `now` shows anything but the top-left of `left`, an RGB32 image: a view made smaller
// shows that part of its last frame until the engine draws at its new size.
bool ShowsOtherThan(const QImage& now, const QImage& left)
{
    const QImage shown = now.convertToFormat(QImage::Format_RGB32);
    if (shown.isNull() || shown.width() > left.width() || shown.height() > left.height())
        return true;
    const size_t row = size_t(shown.width()) * 4;
    for (int y = 0; y < shown.height(); ++y)
        if (std::memcmp(shown.constScanLine(y), left.constScanLine(y), row) != 0)
            return true;
    return false;
}

} // namespace

BarChartHTMLViewer::BarChartHTMLViewer(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

QString BarChartHTMLViewer::ViewName() { return QStringLiteral("TimeToExamChartView"); }

void BarChartHTMLViewer::ReadCounts(const std::function<void(const DatabaseError&)>& failed)
{
    mCountsRead = true;
    const struct {
        const char* table;
        const char* id;
        int& total;
        int& completed;
    } pairs[] = {{"ud.UserDataLO", "LO_ID", LOTotal, LOCompleted},
                 {"ud.UserDataSAQ", "SAQ_ID", SAQTotal, SAQCompleted},
                 {"ud.UserDataMCQ", "MCQ_ID", MCQTotal, MCQCompleted}};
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
    const qint64 days = hasExamDate ? std::max<qint64>(daysToExam, 0) : 365;
    return static_cast<int>(static_cast<double>(365 - days) / 365.0 * 100.0);
}

QList<int> BarChartHTMLViewer::BarValues() const
{
    const int time = TimeShare(ExamDate.isValid(), ExamDate.isValid() ? Module_Calendar::DaysFromToday(ExamDate) : 0);
    return {Share(LOCompleted, LOTotal), Share(SAQCompleted, SAQTotal), Share(MCQCompleted, MCQTotal), time};
}

QStringList BarChartHTMLViewer::BarScripts() const
{
    QStringList scripts;
    const QList<int> values = BarValues();
    for (qsizetype i = 0; i < values.size(); ++i)
        scripts.append(QStringLiteral("showBar('#%1', '%2');").arg(QLatin1String(kBarNames[i])).arg(values[i]));
    return scripts;
}

void BarChartHTMLViewer::Reload()
{
    // The page filled again within the switch that made it: the chart on its way shows these.
    if (mView && mChartComing && BarValues() == mShownValues)
        return;
    mBarsSent = false;
    if (mView) {
        // The chart shown loads anew, as a reload would: writing over its own written document
        // could leave the bars' script undefined when they are sent.
        ShowChart(false);
        return;
    }
    if (!mViewAsked) {
        mViewAsked = true;
        QTimer::singleShot(0, this, [this] {
            if (!mView)
                RunGuardedCall([this] { MakeView(); });
        });
    }
    // The chart's view of the last visit starts drawing the chart now, while the rest of the
    // page is still being built.
    if (mCountsRead && SpareViewer::OwnReady(ViewName()))
        MakeView();
}

void BarChartHTMLViewer::ShowChart(bool inPlace)
{
    const QString file = QDir(Module_Utilities::AppDataFolder()).filePath(QStringLiteral("HTML/TimeToExamChart.html"));
    QUrlQuery bars;
    const QList<int> values = BarValues();
    mShownValues = values;
    mChartComing = true;
    for (qsizetype i = 0; i < values.size(); ++i)
        bars.addQueryItem(QLatin1String(kBarNames[i]), QString::number(values[i]));
    // A program page shown takes the chart into its document: no navigation, so the bars start
    // growing about as soon as the page asks for them.
    QString html = Module_Web::TimeToExamChartHTML;
    if (inPlace && html.contains(QLatin1String("<body>"))) {
        // Laid out at the chart's size from the first frame: the view still has the page left's.
        html.replace(QLatin1String("<body>"), QStringLiteral("<body data-bars=\"%1\" style=\"--chart-width: %2px; --chart-height: %3px\">")
                                                  .arg(bars.toString(QUrl::FullyEncoded).toHtmlEscaped())
                                                  .arg(width())
                                                  .arg(height()));
        if (mView->ReplaceDocument(file, html))
            return;
    }
    QUrl address = QUrl::fromLocalFile(file);
    address.setQuery(bars);
    mView->LoadNewPage(address.toString(QUrl::FullyEncoded));
}

void BarChartHTMLViewer::MakeView()
{
    // The chart keeps its view across visits (the spare is left to the list the dashboard is
    // most often left for): made once, taken back at each visit.
    AutoFocusHTMLViewer* kept = SpareViewer::TakeOwn(this, ViewName());
    const bool handedOn = kept;
    mView = kept ? kept : new AutoFocusHTMLViewer(this, ViewName());
    SpareViewer::MarkOwn(mView);
    mView->AllowWebpageDisplay = false;
    connect(mView, &AutoFocusHTMLViewer::DocumentFinished, this, [this](bool) {
        mChartComing = false;
        RunGuardedCall([this] {
            for (const QString& script : BarScripts())
                mView->ExecuteJavaScript(script);
            mBarsSent = true;
            emit BarsShown();
        });
    });
    // A new view starts its page at the chart's size. A view taken back has the chart written
    // over the document it shows before it takes the chart's size, at which the page left
    // would otherwise be laid out again.
    const auto place = [this] {
        mView->setGeometry(rect());
        mView->show();
    };
    if (!handedOn)
        place();
    ShowChart(true);
    if (handedOn) {
        CoverUntilDrawn();
        place();
    }
}

void BarChartHTMLViewer::CoverUntilDrawn()
{
    // The engine draws into the view's surface; what the surface shows now is the page left.
    QQuickWidget* surface = mView->findChild<QQuickWidget*>();
    if (!surface || mCover)
        return;
    const QImage left = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto* cover = new QWidget(this);
    cover->setObjectName(QStringLiteral("TimeToExamChartCover"));
    cover->setAutoFillBackground(true);
    QPalette palette = cover->palette();
    palette.setColor(QPalette::Window, mView->page()->backgroundColor());
    cover->setPalette(palette);
    cover->setGeometry(rect());
    cover->show();
    cover->raise();
    mCover = cover;
    // Each frame the surface renders is looked at before the window paints it: the first that
    // shows something else is the engine's, and is shown. (A page left while it was still
    // changing can have a frame of its own on the way, which is shown too.)
    QPointer<QQuickWidget> watched(surface);
    connect(surface->quickWindow(), &QQuickWindow::afterRendering, cover, [this, cover, watched, left] {
        QTimer::singleShot(0, cover, [this, watched, left] {
            if (watched && ShowsOtherThan(watched->grab().toImage(), left))
                Uncover();
        });
    });
    // A chart that fails, or whose render process goes, shows what the engine has.
    connect(mView, &AutoFocusHTMLViewer::DocumentFinished, cover, [this](bool ok) {
        if (!ok)
            Uncover();
    });
    connect(mView->page(), &QWebEnginePage::renderProcessTerminated, cover, [this] { Uncover(); });
}

void BarChartHTMLViewer::Uncover()
{
    if (!mCover)
        return;
    mCover->hide();
    mCover->deleteLater();
    mCover = nullptr;
}

void BarChartHTMLViewer::resizeEvent(QResizeEvent*)
{
    if (mView)
        mView->setGeometry(rect());
    if (mCover)
        mCover->setGeometry(rect());
}
