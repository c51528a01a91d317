#pragma once
// Page 18: one past examination paper of one section (SAQs, MCQs or viva opening questions)
// as one page, with the section button, the paper menu (newest first), the pass-rate
// histogram of the paper's SAQs while the pointer rests on the graph icon, the search and
// export bar, and Exit back to the page shown before.

#include "pages/topics/Module_ListRecords.h"
#include "themes/Module_Themes.h"

#include <QWidget>
#include <memory>

class AutoFocusHTMLViewer;
class HeaderFooterCanvas;
class IconNavButton;
class ListPageFrame;
class ProgramPopupMenu;
class QPushButton;
class SegmentedButton;

namespace Sqlite {
class RecordSet;
}

class cc_ExamPaper : public QWidget, public CSSFontSizeInterface {
    Q_OBJECT
public:
    explicit cc_ExamPaper(QWidget* parent = nullptr);
    ~cc_ExamPaper() override;

    // Opens the paper of the section ("saq", "mcq" or "viva", any case); an empty paper opens
    // the section's newest. `initialise` first selects the section and refills the paper menu.
    void PopulatePaper(const QString& section, const QString& paper, bool initialise);
    // Selects the section's segment, shows the graph icon for SAQs only, refills the paper
    // menu and settles the paper to open, which it writes back.
    void InitializeLayout(const QString& section, QString& paper);
    void ChangeFontSize(const QString& factor) override;

    void OpenSAQPaper(const QString& paper);
    void OpenMCQPaper(const QString& paper);
    void OpenVivaPaper(const QString& paper);

    // The paper opened last.
    QString PaperName() const { return mPaperName; }
    // The last SAQ or MCQ paper built on this page (the section button tells which); null
    // before one was built and after its query failed. The export rewinds it before reading.
    Sqlite::RecordSet* PaperRowSet() const { return mPaperRowSet.get(); }
    // The vivas of the last viva paper built on this page.
    const Module_ListRecords::RecordList& VivaRecords() const { return mVivaRecords; }

    HeaderFooterCanvas* ExamPaperHeaderCanvas() const;
    ProgramPopupMenu* pum_Paper() const;
    QPushButton* btn_Exit() const;
    SegmentedButton* sb_Section() const;
    IconNavButton* nbtn_SAQGraph() const;
    AutoFocusHTMLViewer* hv_ExamPaper() const;

private:
    void btn_Exit_Pressed();
    void pum_Paper_ChangeTriggered(int row);
    void sb_Section_Pressed(int segment);
    void hv_ExamPaper_PostDocComplete();
    // The section of the selected segment, SAQs when none is.
    QString SelectedSectionKey() const;
    void SetHeaderTitle(const QString& title);
    // Header title and page file of a built view.
    void ShowPaperPage(const QString& title, const QString& html, const QString& fileName);

    ListPageFrame* mFrame = nullptr;
    QString mPaperName;
    std::unique_ptr<Sqlite::RecordSet> mPaperRowSet;
    Module_ListRecords::RecordList mVivaRecords;
};
