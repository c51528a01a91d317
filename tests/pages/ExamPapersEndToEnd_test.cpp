// The exam papers as a candidate reaches them in the main window on the shipped bank: the SAQ
// page's exam-paper icon opens the newest paper, the section button and the paper menu change
// what is shown, Exit goes back, the analysis grid's paper button opens that paper, and its
// graph button opens the statistics window. With TARNWICK_SCREENSHOTS set to a folder the
// paper view, the grid and the statistics window are also kept there as pictures for review
// (tools/screenshots/papers-grid.sh).

#include "mainwindow/MainWindowTestSupport.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "controls/GraphContainerControl.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "pages/saq/cc_ShortAnswerQuestions.h"
#include "pages/topics/Module_SAQs.h"
#include "controls/SegmentedButton.h"
#include "papers/PaperAnalysisListboxCanvasContainer.h"
#include "papers/PaperStatisticsWindow.h"
#include "papers/cc_ExamPaper.h"
#include "papers/cc_PaperAnalysis.h"
#include "platform/Sqlite.h"
#include "support/PageTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

namespace {

using Module_Navigation::PageEnum;

class ExamPapersEndToEndTest : public MainWindowTest::Fixture {
protected:
    static void Click(QWidget& widget)
    {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &release);
    }
    static qint64 Scalar(const QString& sql, const QVariantList& values = {})
    {
        const auto rows = Module_Database::MainDatabase->Select(sql, values);
        return rows->EndOfFile() ? 0 : rows->Field(0).toLongLong();
    }
    static QString Text(const QString& sql, const QVariantList& values = {})
    {
        const auto rows = Module_Database::MainDatabase->Select(sql, values);
        return rows->EndOfFile() ? QString() : rows->Field(0).toString();
    }
    static cc_ExamPaper* PaperPage() { return qobject_cast<cc_ExamPaper*>(Module_Navigation::mSelectedPrimaryLayout.data()); }
    // Waits until page 18 shows and its viewer has loaded the page file of the view.
    static bool PaperShown(const char* file)
    {
        const QString name = QString::fromLatin1(file);
        return WaitFor([&] {
            cc_ExamPaper* page = PaperPage();
            return page && page->hv_ExamPaper()->DocumentCompletedLoading && page->hv_ExamPaper()->CurrentPage(name);
        });
    }
    static int Rows(const QString& selector)
    {
        return RunScript(*PaperPage()->hv_ExamPaper(), QStringLiteral("document.querySelectorAll(\"%1\").length").arg(selector)).toInt();
    }
    static void PressSegment(SegmentedButton& button, int segment)
    {
        const QList<QAbstractButton*> segments = button.findChildren<QAbstractButton*>();
        ASSERT_GT(segments.size(), segment);
        segments[segment]->click();
    }
    void Shoot(QWidget& widget, AutoFocusHTMLViewer* viewer, const QString& name)
    {
        const QString folder = qEnvironmentVariable("TARNWICK_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        if (viewer) {
            EXPECT_TRUE(WaitUntilPainted(viewer->page()));
        }
        const QString path = folder + QStringLiteral("/papers-") + name + QStringLiteral(".png");
        EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    }
};

TEST_F(ExamPapersEndToEndTest, FromTheSAQPageToAPaperItsSectionsTheGridAndTheStatistics)
{
    OpenProgram();
    TarnwickWindow& window = Window();
    window.resize(1200, 760);
    window.show();
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::Cat1;
    Module_Navigation::SelectedTopicCat1 = Module_Navigation::TopicArray(QStringLiteral("Topic_ID"), Module_Navigation::CatEnum::Cat1).value(0);
    window.GoToPage(PageEnum::SAQs, true);
    auto* saqs = qobject_cast<cc_ShortAnswerQuestions*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_TRUE(saqs);

    // The exam-paper icon opens the newest paper of the examination statistics.
    auto* icon = saqs->findChild<IconNavButton*>(QStringLiteral("ibtn_ExamPapers"));
    ASSERT_TRUE(icon);
    Click(*icon);
    ASSERT_TRUE(PaperShown("TempSAQPaper.html"));
    cc_ExamPaper& page = *PaperPage();
    const QString newest = Text(QStringLiteral("SELECT MAX(Paper) FROM ExamPapers"));
    EXPECT_EQ(page.PaperName(), newest);
    EXPECT_EQ(page.sb_Section()->SelectedSegment(), 0);
    EXPECT_TRUE(page.nbtn_SAQGraph()->isVisible());
    EXPECT_EQ(page.pum_Paper()->currentIndex(), 0);
    EXPECT_EQ(page.pum_Paper()->count(), Scalar(QStringLiteral("SELECT COUNT(*) FROM ExamPapers")));
    EXPECT_EQ(page.ExamPaperHeaderCanvas()->Title, newest + QStringLiteral(" Short Answer Questions"));
    const auto saqCountOf = [](const QString& paper) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM ShortAnswerQuestions WHERE substr(PaperQuestionNo, 1, 5) = ?"), {paper});
    };
    const qint64 saqCount = saqCountOf(newest);
    ASSERT_GT(saqCount, 0);
    EXPECT_EQ(Rows(QStringLiteral("[id^='SAQRecord']")), saqCount);
    ASSERT_TRUE(page.PaperRowSet());
    EXPECT_EQ(page.PaperRowSet()->RecordCount(), saqCount);
    EXPECT_EQ(ElementsPastTheRightEdge(page.hv_ExamPaper()->page()), QString());

    // The pass-rate histogram of the paper comes and goes with the pointer on the graph icon.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(page.nbtn_SAQGraph(), &enter);
    EXPECT_TRUE(Module_SAQs::mGraphContainerControl);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(page.nbtn_SAQGraph(), &leave);
    EXPECT_FALSE(Module_SAQs::mGraphContainerControl);

    // A paper with SAQs and MCQs, shown in the SAQ section first.
    const QString shared = Text(QStringLiteral("SELECT MAX(Paper_fID) FROM MultipleChoiceQuestions WHERE Paper_fID IN "
                                               "(SELECT substr(PaperQuestionNo, 1, 5) FROM ShortAnswerQuestions)"));
    ASSERT_FALSE(shared.isEmpty());
    page.pum_Paper()->setCurrentIndex(page.pum_Paper()->findText(shared));
    ASSERT_TRUE(WaitFor([&] { return page.PaperName() == shared; }));
    ASSERT_TRUE(PaperShown("TempSAQPaper.html"));
    Shoot(page, page.hv_ExamPaper(), QStringLiteral("saq-view"));

    // Export Page writes the section on show: here every SAQ of the paper, then its reports.
    const auto exported = [&](const char* name) {
        const QString file = TempRoot() + QLatin1Char('/') + QString::fromLatin1(name);
        dialogs->fileAnswers.push_back(file);
        window.ExportLayoutToText();
        return QString::fromUtf8(ReadFile(file));
    };
    const QString saqText = exported("saq.txt");
    EXPECT_EQ(dialogs->fileDialogSuggestions.last(), QStringLiteral("SAQ Paper - ") + shared + QStringLiteral(".txt"));
    EXPECT_TRUE(saqText.startsWith(QString(63, QLatin1Char('-')) + QStringLiteral("\nQUESTIONS\n")));
    EXPECT_EQ(saqText.count(QStringLiteral("Examiners Comments\n")), saqCountOf(shared));

    // MCQs of the same paper; the SAQ records stay for the export until MCQs replace them.
    PressSegment(*page.sb_Section(), 1);
    ASSERT_TRUE(PaperShown("TempMCQPaper.html"));
    EXPECT_EQ(page.PaperName(), shared);
    EXPECT_EQ(page.sb_Section()->SelectedSegment(), 1);
    EXPECT_FALSE(page.nbtn_SAQGraph()->isVisible());
    EXPECT_EQ(page.pum_Paper()->currentText(), shared);
    const qint64 mcqCount = Scalar(QStringLiteral("SELECT COUNT(*) FROM MultipleChoiceQuestions WHERE Paper_fID = ?"), {shared});
    EXPECT_EQ(Rows(QStringLiteral("input[data-id^='MCQ-']")), mcqCount);
    EXPECT_EQ(page.PaperRowSet()->RecordCount(), mcqCount);
    EXPECT_EQ(page.ExamPaperHeaderCanvas()->Title, shared + QStringLiteral(" Multiple Choice Questions"));
    const QString mcqText = exported("mcq.txt");
    EXPECT_EQ(dialogs->fileDialogSuggestions.last(), QStringLiteral("MCQ Paper - ") + shared + QStringLiteral(".txt"));
    EXPECT_EQ(mcqText.count(QStringLiteral("\nReason: ")), mcqCount);

    // Vivas: the paper's vivas, or the message when it has none.
    PressSegment(*page.sb_Section(), 2);
    const qint64 vivaCount = Scalar(QStringLiteral("SELECT COUNT(*) FROM Vivas WHERE Paper_fID = ?"), {page.pum_Paper()->currentIndex() >= 0 ? page.pum_Paper()->currentText() : shared});
    ASSERT_TRUE(PaperShown(vivaCount > 0 ? "TempVivaPaper.html" : "TempMessage.html"));
    EXPECT_EQ(page.sb_Section()->SelectedSegment(), 2);
    EXPECT_TRUE(page.ExamPaperHeaderCanvas()->Title.endsWith(QStringLiteral(" Vivas")));
    EXPECT_EQ(static_cast<qint64>(page.VivaRecords().size()), vivaCount);
    Shoot(page, page.hv_ExamPaper(), QStringLiteral("viva-view"));
    // A paper without vivas has nothing to export: the user is told and no file is offered.
    const qsizetype offered = dialogs->fileDialogs.size();
    const QString vivaText = exported("viva.txt");
    if (vivaCount > 0) {
        EXPECT_TRUE(dialogs->fileDialogSuggestions.last().startsWith(QStringLiteral("Vivas - ")));
        EXPECT_FALSE(vivaText.isEmpty());
    } else {
        EXPECT_EQ(dialogs->fileDialogs.size(), offered);
        EXPECT_EQ(dialogs->messageBoxes, QStringList{QStringLiteral("There is no data to export")});
        dialogs->fileAnswers.clear();
    }

    // Exit returns to the SAQ page.
    page.btn_Exit()->click();
    ASSERT_TRUE(WaitFor([] { return qobject_cast<cc_ShortAnswerQuestions*>(Module_Navigation::mSelectedPrimaryLayout.data()) != nullptr; }));
    MainWindowTest::DeleteLaterNow();

    // The grid: a row per paper with counted SAQs, newest first.
    window.GoToPage(PageEnum::PaperAnalysis, true);
    auto* analysis = qobject_cast<cc_PaperAnalysis*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_TRUE(analysis);
    PaperAnalysisListboxCanvasContainer& grid = *analysis->PaperAnalysisScrollContainer();
    const qint64 papersWithSAQs = Scalar(QStringLiteral("SELECT COUNT(DISTINCT substr(PaperQuestionNo, 1, 5)) FROM ShortAnswerQuestions"));
    EXPECT_EQ(grid.Cell().Rows(), papersWithSAQs);
    EXPECT_EQ(grid.PaperBevelButtonCount(), papersWithSAQs);
    EXPECT_EQ(static_cast<qint64>(grid.Header().size()), Scalar(QStringLiteral("SELECT COUNT(*) FROM Topics JOIN Categories ON Category_ID = Category_fID")));
    EXPECT_EQ(grid.PaperBevelButton(0)->text(), newest);
    Shoot(window, nullptr, QStringLiteral("grid"));

    // A paper button opens that paper's SAQs.
    const QString second = grid.PaperBevelButton(1)->text();
    grid.PaperBevelButton(1)->click();
    ASSERT_TRUE(WaitFor([&] { return PaperPage() && PaperPage()->PaperName() == second; }));
    ASSERT_TRUE(PaperShown("TempSAQPaper.html"));
    EXPECT_EQ(PaperPage()->sb_Section()->SelectedSegment(), 0);
    EXPECT_EQ(PaperPage()->pum_Paper()->currentText(), second);

    // The graph button opens the statistics, the latest papers in view; again, a new one.
    window.GoToPage(PageEnum::PaperAnalysis, true);
    analysis = qobject_cast<cc_PaperAnalysis*>(Module_Navigation::mSelectedPrimaryLayout.data());
    ASSERT_TRUE(analysis);
    Click(*analysis->PaperAnalysisScrollContainer()->PaperGraphIconNavButton());
    ASSERT_TRUE(window.mPaperStatisticsWindow);
    PaperStatisticsWindow* statistics = window.mPaperStatisticsWindow;
    EXPECT_TRUE(statistics->isVisible());
    EXPECT_EQ(statistics->Paper.size(), Scalar(QStringLiteral("SELECT COUNT(*) FROM ExamPapers WHERE CAST(Paper AS INTEGER) >= 2013")));
    EXPECT_EQ(statistics->CanvasScrollBar()->value(), statistics->CanvasScrollBar()->maximum());
    Shoot(*statistics, nullptr, QStringLiteral("statistics"));
    QPointer<PaperStatisticsWindow> first = statistics;
    Click(*analysis->PaperAnalysisScrollContainer()->PaperGraphIconNavButton());
    MainWindowTest::DeleteLaterNow();
    EXPECT_FALSE(first);
    ASSERT_TRUE(window.mPaperStatisticsWindow);
    window.mPaperStatisticsWindow->close();
}

} // namespace
