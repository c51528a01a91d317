/*
 * Sorts SAQs into ten pass-rate bins with one SQL statement and draws the counts as a chart laid
 * over a page. ShowSAQStatisticsGraph runs the whole path: CountPassRates fills a
 * PassRateHistogram, the earlier chart is closed, and a new one takes the title, the counts and
 * the labels. mGraphContainerControl carries over from one showing to the next, so that the
 * earlier chart can be found and removed. Labels and counts are paired by position, so both must
 * keep the same bin order.
 */
#include "pages/topics/Module_SAQs.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "controls/GraphContainerControl.h"
#include "navigation/Module_Navigation.h"
#include "pages/topics/Module_ListRecords.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QWidget>

namespace Module_SAQs {

QPointer<GraphContainerControl> mGraphContainerControl;

const std::array<QString, 10>& PassRateBinLabels()
{
    static const std::array<QString, 10> labels{
        QStringLiteral("<10%"),   QStringLiteral("10-20%"), QStringLiteral("20-30%"), QStringLiteral("30-40%"),
        QStringLiteral("40-50%"), QStringLiteral("50-60%"), QStringLiteral("60-70%"), QStringLiteral("70-80%"),
        QStringLiteral("80-90%"), QStringLiteral(">90%")};
    return labels;
}

// The ten count columns are the same for every scope; the scope picks the FROM and WHERE parts and
// the title. Text other than All and Topic is taken as a paper code.
PassRateHistogram CountPassRates(const QString& scope)
{
    // Each bin holds its upper bound; the first also holds 0. DISTINCT counts an SAQ linked
    // to two subtopics of a topic once.
    QString sql = QStringLiteral("SELECT ");
    // Bin 3, for example, asks for PassRate > 0.3 AND PassRate <= 0.4 and is named count40, so a
    // rate of exactly 0.4 falls here and not in bin 4. A NULL rate meets no condition and is
    // counted in no bin.
    for (int bin = 0; bin < 10; ++bin) {
        const QString lower = bin == 0 ? QStringLiteral("PassRate >= 0") : QStringLiteral("PassRate > %1").arg(bin / 10.0, 0, 'f', 1);
        sql += QStringLiteral("COUNT(DISTINCT CASE WHEN %1 AND PassRate <= %2 THEN saq.SAQ_ID ELSE NULL END) AS count%3")
                   .arg(lower)
                   .arg((bin + 1) / 10.0, 0, 'f', 1)
                   .arg((bin + 1) * 10);
        sql += bin < 9 ? QStringLiteral(", ") : QStringLiteral(" ");
    }
    PassRateHistogram histogram;
    QVariantList values;
    const bool all = Module_ListRecords::SameText(scope, QStringLiteral("All"));
    const bool topic = Module_ListRecords::SameText(scope, QStringLiteral("Topic"));
    if (all) {
        // WHERE TRUE gives the AND of the paper pool below a clause to attach to.
        sql += QStringLiteral("FROM ShortAnswerQuestions AS saq WHERE TRUE");
        histogram.Title = QStringLiteral("All Short Answer Questions");
    } else if (topic) {
        sql += QStringLiteral("FROM tblJoinSubtopicSAQ AS jt "
                              "INNER JOIN ShortAnswerQuestions AS saq ON jt.SAQ_fID = saq.SAQ_ID "
                              "INNER JOIN Subtopics AS st ON jt.Subtopic_fID = st.Subtopic_ID "
                              "WHERE Topic_fID = ?");
        values << Module_Navigation::CurrentSelectedTopicId().toLongLong();
        histogram.Title = Module_Navigation::CurrentSelectedTopicName(QStringLiteral("full")) + QStringLiteral(" SAQs");
    } else {
        sql += QStringLiteral("FROM ShortAnswerQuestions AS saq WHERE substr(PaperQuestionNo, 1, 5) = ?");
        values << scope;
        histogram.Title = QStringLiteral("SAQ Paper ") + scope;
    }
    if (all || topic) {
        if (Module_ListRecords::PreferenceIs(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus"))) {
            sql += QStringLiteral(" AND PaperQuestionNo >= ?");
            // Values are bound by position: for a topic the list holds the topic ID and then
            // NewSyllabus, in the order their question marks stand in the text.
            values << Module_Global::App_().NewSyllabus;
            histogram.Title += QStringLiteral(" (New Syllabus)");
        } else {
            histogram.Title += QStringLiteral(" (All Papers)");
        }
    }
    try {
        const auto rows = RequireObject(Module_Database::MainDatabase.get(), "Module_Database.MainDatabase")->Select(sql, values);
        // An aggregate without GROUP BY gives one row even when no SAQ matches, so an empty scope
        // reads ten zeros here.
        if (!rows->EndOfFile())
            for (int bin = 0; bin < 10; ++bin)
                histogram.Counts[bin] = rows->Real(QStringLiteral("count%1").arg((bin + 1) * 10));
    } catch (const DatabaseError& error) {
        Module_ErrorHandling::LogReport(error);
    }
    return histogram;
}

void ShowSAQStatisticsGraph(QWidget& host, const QString& scope)
{
    const PassRateHistogram histogram = CountPassRates(scope);
    // This must come before the pointer is overwritten; otherwise the earlier chart would stay on
    // its host with nothing left to find it by.
    CloseSAQStatisticsGraph();
    auto* graph = new GraphContainerControl(&host);
    mGraphContainerControl = graph;
    const auto& labels = PassRateBinLabels();
    graph->myGraphCanvas()->InitializeGraph(histogram.Title, QStringLiteral("No of Questions"), QStringLiteral("Pass Rate"),
                                            QStringList(labels.begin(), labels.end()),
                                            std::vector<double>(histogram.Counts.begin(), histogram.Counts.end()));
    // Truncated toward zero, so a host smaller than the chart gets negative offsets.
    const int left = static_cast<int>((host.width() - graph->width()) / 2.0);
    const int top = static_cast<int>((host.height() - graph->height()) / 2.0);
    graph->move(left, top);
    graph->show();
    graph->raise();
}

void CloseSAQStatisticsGraph()
{
    // The QPointer turns null by itself if the host has already destroyed its chart. Hiding acts
    // at once, while deleteLater waits for the event loop.
    if (mGraphContainerControl) {
        mGraphContainerControl->hide();
        mGraphContainerControl->deleteLater();
    }
    mGraphContainerControl = nullptr;
}

} // namespace Module_SAQs
