#pragma once
// The modal window in which the user sets up a practice test of the kind held in
// Module_Test::mTestType: number of questions, question pool, paper pool (SAQs), difficulty
// (SAQs and MCQs) or concept type (concepts), and the topics, one block per category. From
// it the user starts the on-screen test, generates a printable paper or writes SAQ answer
// booklets. Every choice of pool, difficulty or type recounts the topics' questions.

#include "practice/Module_Test.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QVector>

class ProgramPopupMenu;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class TestSetupCheckboxContainerControl;
namespace TestDraws { struct DrawChoice; }

class TestSetupWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 800;
    static constexpr int DesignHeight = 530;

    // Builds the controls for the test kind now in Module_Test::mTestType.
    explicit TestSetupWindow(QWidget* parent = nullptr);
    ~TestSetupWindow() override;

    // Title, one topic block per category with its counts, and the two statistics lines.
    void InitializeTestSetup();
    // "You have selected n out of m questions" over the ticked topics in the question pool.
    void RefreshSelectionStatistics();

    Module_Test::QuestionPoolEnum QuestionPool() const { return mQuestionPool; }
    void SetQuestionPool(Module_Test::QuestionPoolEnum pool);
    Module_Test::PaperPoolEnum PaperPool() const { return mPaperPool; }
    void SetPaperPool(Module_Test::PaperPoolEnum pool);
    // The number the question-count menu shows.
    int QuestionNumber() const;

    const QList<TestSetupCheckboxContainerControl*>& mTestSetupCheckboxContainerControls() const { return mBlocks; }

    QPushButton* StartTestPushButton() const { return mStart; }
    QPushButton* CancelTestPushButton() const { return mCancel; }
    QLabel* TestSetupQuestionsLabel() const { return mQuestionsLabel; }
    QLabel* TestSetupQuestionPoolLabel() const { return mQuestionPoolLabel; }
    QLabel* TestSetupSelectedPoolLabel() const { return mSelectedPoolLabel; }
    QLabel* TestSetupStatisticsLabel() const { return mStatisticsLabel; }
    QLabel* TestSetupSelectLabel() const { return mSelectLabel; }
    ProgramPopupMenu* TestSetupQuestionNoPopupMenu() const { return mQuestionNo; }
    ProgramPopupMenu* TestSetupQuestionPoolPopupMenu() const { return mQuestionPoolMenu; }
    ProgramPopupMenu* TestSetupPaperPoolPopupMenu() const { return mPaperPoolMenu; }
    QCheckBox* TestSetupSelectAllCheckBox() const { return mSelectAll; }
    QPushButton* bb_GeneratePaper() const { return mGeneratePaper; }
    QPushButton* bb_AnswerBooklet() const { return mAnswerBooklet; }
    QButtonGroup* rg_Difficulty() const { return mDifficulty; }
    QButtonGroup* rg_ConceptType() const { return mConceptType; }

    // Runs the paper operation of a generate-paper menu row (compared ignoring case).
    void bb_GeneratePaper_MenuSelected(const QString& row);

    // Puts MCQ records drawn for a paper into a random order (in place) and answers one paper
    // record per question: "MCQ_ID", "Question", "ImageBase64", "Stems" (four option texts in
    // print order, one wrong option dropped, the rest shuffled but a last "of the above" kept
    // last) and "Answer" (the letter of the correct option's new place). Uses the program's
    // random source. A record without a key it reads throws KeyNotFoundError.
    static QList<QVariantMap> FormatMCQs(QList<QVariantMap>& records);

protected:
    void done(int result) override;

private:
    void BuildControls();
    QRadioButton* AddRadio(QButtonGroup* group, const QString& caption, const QRect& place, int id);

    void StartTestPushButton_Pressed();
    void TestSetupQuestionPoolPopupMenu_SelectionChanged(int row);
    void TestSetupPaperPoolPopupMenu_SelectionChanged(int row);
    void TestSetupSelectAllCheckBox_ValueChanged();
    void bb_AnswerBooklet_Pressed();
    void Recount();

    void RefreshStatistics();
    void RequeryTestSetup();
    // Draws the test from the window's choices, records it, closes the window and shows the
    // test page; stops with a message when nothing matches or the test cannot be recorded.
    void InitializeTest();
    // The printable papers; the paper writers make their PDF files.
    void GeneratePaper(bool newSyllabus);
    void GeneratePaperFiltered();
    // Opens and records a written paper, then ends the set-up.
    void FinishPaper(const QString& file, const QList<QVariantMap>& records, const QDateTime& when);

    // The ticked topics, block by block and within a block from the last box up.
    QList<qint64> TickedTopicIds() const;
        TestDraws::DrawChoice CurrentChoice() const;

    Module_Test::TestEnum mKind;
    Module_Test::QuestionPoolEnum mQuestionPool = Module_Test::QuestionPoolEnum::NewQuestions;
    Module_Test::PaperPoolEnum mPaperPool = Module_Test::PaperPoolEnum::NewSyllabus;
    QList<TestSetupCheckboxContainerControl*> mBlocks;

    QPushButton* mStart = nullptr;
    QPushButton* mCancel = nullptr;
    QLabel* mQuestionsLabel = nullptr;
    QLabel* mQuestionPoolLabel = nullptr;
    QLabel* mSelectedPoolLabel = nullptr;
    ProgramPopupMenu* mQuestionNo = nullptr;
    QLabel* mSelectLabel = nullptr;
    ProgramPopupMenu* mQuestionPoolMenu = nullptr;
    ProgramPopupMenu* mPaperPoolMenu = nullptr;
    QCheckBox* mSelectAll = nullptr;
    QLabel* mStatisticsLabel = nullptr;
    QPushButton* mGeneratePaper = nullptr;
    QMenu* mGeneratePaperMenu = nullptr;
    QPushButton* mAnswerBooklet = nullptr;
    QButtonGroup* mDifficulty = nullptr;
    QWidget* mDifficultyArea = nullptr;
    QButtonGroup* mConceptType = nullptr;
    QWidget* mConceptTypeArea = nullptr;
};

namespace Module_Test {

// The set-up window opened last; kept after it closes until the next set-up replaces it.
extern QPointer<TestSetupWindow> mTestSetupWindow;

// Lays the shadow over the main window's page, then sets up and shows the test set-up window
// modally for a test of the kind (1 SAQ, 2 MCQ, 3 concepts); returns when it has closed.
void ShowTestSetupDialog(int testType);

} // namespace Module_Test
