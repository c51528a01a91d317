/*
 * Lays out a header, a scrolling grid and a footer, and fills the grid with counts of past
 * questions per paper and topic. RefreshPaperAnalysis picks the pool from the preference, runs
 * PaperAnalysisRecordset once for each kind, and turns the rows into header averages, a button and
 * a table row per paper, and a tag per column. A topic's position in AllTopicArray ties together
 * its count column, caption, tag and table column, so both methods must read the same list.
 */
#include "papers/cc_PaperAnalysis.h"

#include "app/AppClass.h"
#include "app/Module_ErrorHandling.h"
#include "app/Module_Global.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/HomeNavButton.h"
#include "navigation/Module_Navigation.h"
#include "pages/topics/Module_ListRecords.h"
#include "papers/PaperAnalysisListboxCanvasContainer.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QResizeEvent>

using Module_Test::PaperPoolEnum;

namespace {
constexpr int AnalysisWidth = 1110;
constexpr int AnalysisHeight = 660;
constexpr int AnalysisHeaderHeight = 45;
constexpr int FooterHeight = 35;
} // namespace

cc_PaperAnalysis::cc_PaperAnalysis(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_PaperAnalysis"));
    setFocusPolicy(Qt::NoFocus);
    mHeader = new HeaderFooterCanvas(this);
    mHeader->setObjectName(QStringLiteral("PaperAnalysisHeaderCanvas"));
    mHeader->Title = QStringLiteral("Paper Analysis");
    mHome = new HomeNavButton(mHeader);
    mHome->setObjectName(QStringLiteral("PaperAnalysisHomeNavButton"));
    mHome->ID = QStringLiteral("0");
    mHome->setGeometry(0, 0, AnalysisHeaderHeight, AnalysisHeaderHeight);
    mScroll = new PaperAnalysisListboxCanvasContainer(this);
    mScroll->setObjectName(QStringLiteral("PaperAnalysisScrollContainer"));
    mFooter = new HeaderFooterCanvas(this);
    mFooter->setObjectName(QStringLiteral("PaperAnalysisFooterCanvas"));
    // Comes after the children are made, because resizeEvent places all three without a null
    // check.
    resize(AnalysisWidth, AnalysisHeight);
}

void cc_PaperAnalysis::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    mHeader->setGeometry(0, 0, w, AnalysisHeaderHeight);
    // At the starting height of 660 the grid gets 660 - 45 - 35 = 580; a page lower than 80 gives
    // it 0 instead of a negative height.
    mScroll->setGeometry(0, AnalysisHeaderHeight, w, std::max(h - AnalysisHeaderHeight - FooterHeight, 0));
    mFooter->setGeometry(0, h - FooterHeight, w, FooterHeight);
}

std::unique_ptr<Sqlite::RecordSet> cc_PaperAnalysis::PaperAnalysisRecordset(PaperAnalysisEnum kind, PaperPoolEnum pool)
{
    QVariantList values;
    // The trailing blank matters: GROUP BY or ORDER BY is appended straight after the filter.
    QString filter = QStringLiteral("TRUE ");
    if (pool == PaperPoolEnum::NewSyllabus) {
        filter = QStringLiteral("Paper >= ? ");
        values << Module_Global::App_().NewSyllabus;
    }
    // The number of papers needs neither topics nor joins, so the filter's value, if there is one,
    // is the only one bound.
    if (kind == PaperAnalysisEnum::PaperCount)
        return Module_Database::SelectRecordset(QStringLiteral("SELECT COUNT(Paper) AS PaperCount FROM ExamPapers WHERE ") + filter,
                                                values);

    // One conditional count per topic, in syllabus order; the topic ids are bound ahead of the
    // pool's filter.
    QString counts;
    QVariantList topicValues;
    const QStringList topics = Module_Navigation::AllTopicArray(QStringLiteral("Topic_ID"));
    for (qsizetype position = 0; position < topics.size(); ++position) {
        // COUNT skips NULL, so each column counts just the joined rows of its own topic, and a
        // topic without questions yields 0.
        counts += QStringLiteral(", COUNT(CASE WHEN Topic_ID = ? THEN 1 ELSE NULL END) AS Count") + QString::number(position);
        topicValues << topics[position].toLongLong();
    }
    // The first five characters of a question number name its paper. The subquery keeps one link
    // per question: beside a lone MIN, SQLite takes Subtopic_fID from the row that holds the
    // minimum, so a question linked to two subtopics isn't counted twice. The inner joins leave
    // out a paper without linked questions, though PaperCount still counts it. Without GROUP BY
    // the aggregate gives a single row, even for an empty pool.
    const QString sql = QStringLiteral("SELECT Paper, COUNT(saq.SAQ_ID) AS Total") + counts +
                        QStringLiteral(" FROM ExamPapers "
                                       "INNER JOIN ShortAnswerQuestions AS saq ON substr(saq.PaperQuestionNo, 1, 5) = Paper "
                                       "INNER JOIN (SELECT MIN(Join_ID) AS Join_ID, Subtopic_fID, SAQ_fID FROM tblJoinSubtopicSAQ "
                                       "GROUP BY SAQ_fID) AS jt ON jt.SAQ_fID = saq.SAQ_ID "
                                       "INNER JOIN Subtopics ON Subtopic_ID = jt.Subtopic_fID "
                                       "INNER JOIN Topics ON Topic_ID = Topic_fID "
                                       "WHERE ") +
                        filter + (kind == PaperAnalysisEnum::PerPaper ? QStringLiteral("GROUP BY Paper ") : QString()) +
                        QStringLiteral("ORDER BY Paper DESC");
    // Values must follow the order of the placeholders: with three topics and the NewSyllabus
    // pool, the ids fill the first three and the pool's limit the fourth.
    return Module_Database::SelectRecordset(sql, topicValues + values);
}

void cc_PaperAnalysis::RefreshPaperAnalysis()
{
    PaperAnalysisListboxCanvasContainer& grid = *mScroll;
    grid.ClosePaperBevelButtons();
    const QStringList topicIds = Module_Navigation::AllTopicArray(QStringLiteral("Topic_ID"));
    const QStringList labels = Module_Navigation::AllTopicArray(QStringLiteral("TopicShortName"));
    const int topics = static_cast<int>(topicIds.size());
    const PaperPoolEnum pool = Module_ListRecords::PreferenceIs(QStringLiteral("PaperPool"), QStringLiteral("NewSyllabus"))
                                   ? PaperPoolEnum::NewSyllabus
                                   : PaperPoolEnum::AllPapers;

    const auto totals = PaperAnalysisRecordset(PaperAnalysisEnum::PoolTotals, pool);
    const auto paperCountRows = PaperAnalysisRecordset(PaperAnalysisEnum::PaperCount, pool);
    // A failed or empty count query is treated as a pool of 0 papers.
    const qint64 paperCount = paperCountRows && !paperCountRows->EndOfFile() ? paperCountRows->Integer(QStringLiteral("PaperCount")) : 0;
    Module_ErrorHandling::LogDebugError(QStringLiteral("cc_PaperAnalysis.RefreshPaperAnalysis - paperCount: %1").arg(paperCount));
    // When the totals query fails the header isn't set again, while the table and tags below are
    // still replaced.
    if (totals && !totals->EndOfFile()) {
        std::vector<PaperAnalysisListboxCanvasContainer::HeaderColumn> header(topics);
        for (int position = 0; position < topics; ++position) {
            // For example, 12 questions of a topic over 8 papers give an average of 1.5.
            const double count = totals->Real(QStringLiteral("Count%1").arg(position));
            header[position].Caption = labels.value(position);
            // A pool without papers averages nothing rather than dividing by zero.
            header[position].Average = paperCount > 0 ? count / static_cast<double>(paperCount) : 0;
        }
        grid.SetHeader(std::move(header));
    }

    const auto perPaper = PaperAnalysisRecordset(PaperAnalysisEnum::PerPaper, pool);
    // A failed query gives 0 rows, so the grid receives an empty table rather than keeping the
    // counts of another pool.
    const int rows = perPaper ? perPaper->RecordCount() : 0;
    Module_ErrorHandling::LogDebugError(QStringLiteral("recordcount: %1").arg(rows));
    CountTable cell(topics, rows);
    if (perPaper) {
        // Table rows are filled from 1 and columns from 0, while buttons are numbered from 0: the
        // newest paper is row 1 and button 0.
        int row = 1;
        for (perPaper->MoveFirst(); !perPaper->EndOfFile(); perPaper->MoveNext(), ++row) {
            grid.InitializePaperBevelButton(row - 1, perPaper->Text(QStringLiteral("Paper")));
            for (int position = 0; position < topics; ++position)
                cell.Set(position, row, perPaper->Integer(QStringLiteral("Count%1").arg(position)));
        }
    }
    grid.SetCell(std::move(cell));
    std::vector<qint64> tags;
    tags.reserve(topics);
    // The tags carry the topic ids in column order, so that a column can be traced back to its
    // topic.
    for (const QString& id : topicIds)
        tags.push_back(id.toLongLong());
    grid.SetColumnTag(std::move(tags));
    grid.ResetPosition();
    grid.RecalculateScrollbarMax();
    grid.update();
}
