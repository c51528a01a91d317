/*
 * Runs the modal window in which the user picks topics and filters for one kind of test, then
 * draws and records the test and opens the test page, or produces a PDF paper. ShowTestSetupDialog
 * sets the kind, builds the controls, fills one block per category and only then runs the window.
 * The topic boxes hold the question counts; captions and both summary labels are worked out from
 * them. A changed filter queries the counts again, while a changed tick only adds up the stored
 * ones. Starting a test sets the shared Module_Test state before moving to the test page.
 */
#include "practice/setup/TestSetupWindow.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_Global.h"
#include "controls/ProgramPopupMenu.h"
#include "navigation/Module_Navigation.h"
#include "navigation/PageNavigation.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sqlite.h"
#include "practice/papers/Module_PDFCreation.h"
#include "practice/TestDraws.h"
#include "practice/setup/TestSetupCheckboxContainerControl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

using Module_Test::PaperPoolEnum;
using Module_Test::QuestionPoolEnum;
using Module_Test::TestEnum;

namespace {

// With blocks 300 high, a top of 180 ends them at 480, just above the buttons at 490.
constexpr int BlockTop = 180;
constexpr int BlockMargin = 10;

// The parent given to these three helpers owns the new control, so nothing here deletes it.
QLabel* AddLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(alignment);
    return label;
}

ProgramPopupMenu* AddPopup(QWidget* parent, const QString& name, const QRect& place)
{
    auto* menu = new ProgramPopupMenu(parent);
    menu->setObjectName(name);
    menu->setGeometry(place);
    return menu;
}

QPushButton* AddButton(QWidget* parent, const QString& name, const QString& caption, const QRect& place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

// Gives, for example, "Heart (12)". FittedCheckBox looks for exactly this ending, a space and
// digits in brackets, to keep the count readable when it shortens the name.
QString Caption(const QString& name, qint64 count) { return name + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'); }

} // namespace

// The kind is copied from Module_Test::mTestType once, so a later change of that global does not
// affect an open window. The window flags ask for a title bar without a close button.
TestSetupWindow::TestSetupWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mKind(Module_Test::mTestType)
{
    setObjectName(QStringLiteral("TestSetupWindow"));
    setWindowTitle(QStringLiteral("Test Setup"));
    setModal(true);
    setFixedSize(DesignWidth, DesignHeight);
    BuildControls();
}

TestSetupWindow::~TestSetupWindow() = default;

// The group must have a widget as its parent, since the button is placed inside that widget. The
// id is what checkedId later returns as the filter value.
QRadioButton* TestSetupWindow::AddRadio(QButtonGroup* group, const QString& caption, const QRect& place, int id)
{
    auto* button = new QRadioButton(caption, qobject_cast<QWidget*>(group->parent()));
    button->setGeometry(place);
    group->addButton(button, id);
    return button;
}

// The kind decides which controls show and which rows they offer, but every control is made for
// every kind. Later code can therefore read the difficulty and concept type without checking for
// null.
void TestSetupWindow::BuildControls()
{
    const bool saq = mKind == TestEnum::SAQ;
    const bool mcq = mKind == TestEnum::MCQ;
    const bool conceptTest = mKind == TestEnum::Concept;

    mStart = AddButton(this, QStringLiteral("StartTestPushButton"), QStringLiteral("Start Test"), {700, 490, 80, 20});
    mStart->setDefault(true);
    connect(mStart, &QPushButton::clicked, this, Guarded([this] { StartTestPushButton_Pressed(); }));
    mCancel = AddButton(this, QStringLiteral("CancelTestPushButton"), QStringLiteral("Cancel"), {608, 490, 80, 20});
    connect(mCancel, &QPushButton::clicked, this, Guarded([this] { reject(); }));

    mQuestionsLabel = AddLabel(this, QStringLiteral("TestSetupQuestionsLabel"), QStringLiteral("Select no of questions"),
                               {20, 20, 143, 20});
    mQuestionPoolLabel = AddLabel(this, QStringLiteral("TestSetupQuestionPoolLabel"), QStringLiteral("Question pool"),
                                  {295, 20, 96, 20});
    // Made before the pool menus, whose first selection already writes it.
    mSelectedPoolLabel = AddLabel(this, QStringLiteral("TestSetupSelectedPoolLabel"),
                                  QStringLiteral("There are x questions in your selection"), {504, 90, 276, 20},
                                  Qt::AlignRight | Qt::AlignVCenter);

    mQuestionNo = AddPopup(this, QStringLiteral("TestSetupQuestionNoPopupMenu"), {175, 20, 80, 20});
    // QuestionNumber converts the chosen row's text to a number, so these rows must stay plain
    // digits.
    if (saq)
        mQuestionNo->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15")});
    else if (mcq)
        mQuestionNo->addItems({QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("100"),
                               QStringLiteral("150")});
    else
        mQuestionNo->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")});
    // The second row is the starting choice: 10 questions for SAQ, 30 for MCQ and 20 for concept
    // tests.
    mQuestionNo->setCurrentIndex(1);

    mSelectLabel = AddLabel(this, QStringLiteral("TestSetupSelectLabel"),
                            conceptTest ? QStringLiteral("Select type") : QStringLiteral("Select Difficulty"), {20, 60, 105, 20});

    mQuestionPoolMenu = AddPopup(this, QStringLiteral("TestSetupQuestionPoolPopupMenu"), {403, 20, 180, 20});
    // Connected before the rows are added, so the first selection reaches the handler and sets the
    // pool. The difficulty and concept groups do not exist yet at that point; Recount stays away
    // from them because there are no blocks.
    connect(mQuestionPoolMenu, &ProgramPopupMenu::ChangeTriggered, this,
            GuardedInt([this](int row) { TestSetupQuestionPoolPopupMenu_SelectionChanged(row); }));
    // The handler goes by position: row 1 means all questions and any other row means new ones, so
    // the order matters.
    mQuestionPoolMenu->addItems({QStringLiteral("New questions"), QStringLiteral("All questions")});

    mPaperPoolMenu = AddPopup(this, QStringLiteral("TestSetupPaperPoolPopupMenu"), {600, 20, 180, 20});
    connect(mPaperPoolMenu, &ProgramPopupMenu::ChangeTriggered, this,
            GuardedInt([this](int row) { TestSetupPaperPoolPopupMenu_SelectionChanged(row); }));
    mPaperPoolMenu->addItems({QStringLiteral("All papers"),
                              QStringLiteral("New syllabus (") + Module_Global::App_().NewSyllabus + QLatin1Char(')')});
    // Only an SAQ test lets the user narrow the draw to the new syllabus.
    mPaperPoolMenu->setEnabled(saq);

    mSelectAll = new QCheckBox(QStringLiteral("Select All"), this);
    mSelectAll->setObjectName(QStringLiteral("TestSetupSelectAllCheckBox"));
    mSelectAll->setGeometry(20, 160, 100, 20);
    QFont bold = mSelectAll->font();
    bold.setBold(true);
    mSelectAll->setFont(bold);
    // Only the user's clicks pass on; ticks of topic or category boxes never change it.
    connect(mSelectAll, &QCheckBox::clicked, this, Guarded([this] { TestSetupSelectAllCheckBox_ValueChanged(); }));

    mStatisticsLabel = AddLabel(this, QStringLiteral("TestSetupStatisticsLabel"),
                                QStringLiteral("You have completed x out of y questions"), {504, 60, 276, 20},
                                Qt::AlignRight | Qt::AlignVCenter);

    mGeneratePaper = AddButton(this, QStringLiteral("bb_GeneratePaper"), QStringLiteral("Generate Paper"), {16, 490, 117, 22});
    mGeneratePaper->setToolTip(QStringLiteral("Generate a paper in pdf format"));
    // The handler recognises a row by its text, so a caption changed here must be changed in
    // bb_GeneratePaper_MenuSelected too, or choosing it does nothing.
    mGeneratePaperMenu = new QMenu(mGeneratePaper);
    mGeneratePaperMenu->addAction(QStringLiteral("Random paper (All)"));
    if (saq)
        mGeneratePaperMenu->addAction(QStringLiteral("Random paper (New Syllabus)"));
    mGeneratePaperMenu->addAction(QStringLiteral("Use all filters"));
    mGeneratePaper->setMenu(mGeneratePaperMenu);
    connect(mGeneratePaperMenu, &QMenu::triggered, this, [this](QAction* action) {
        // The text is copied out so that the guarded call does not depend on the action object.
        const QString row = action->text();
        RunGuardedCall([this, row] { bb_GeneratePaper_MenuSelected(row); });
    });
    mGeneratePaper->setVisible(saq || mcq);

    mAnswerBooklet = AddButton(this, QStringLiteral("bb_AnswerBooklet"), QStringLiteral("Answer Booklet"), {145, 490, 117, 22});
    mAnswerBooklet->setToolTip(QStringLiteral("Get a set of SAQ answer booklets in pdf format"));
    connect(mAnswerBooklet, &QPushButton::clicked, this, Guarded([this] { bb_AnswerBooklet_Pressed(); }));
    mAnswerBooklet->setVisible(saq);

    // Easy to hard, one face each.
    mDifficultyArea = new QWidget(this);
    mDifficultyArea->setObjectName(QStringLiteral("rg_Difficulty"));
    mDifficultyArea->setGeometry(135, 60, 230, 20);
    // The ids 0 to 3 run from easy to hard and are passed on as the difficulty. Their tooltips
    // show that the same id means a pass-rate limit for SAQ and a time per question for MCQ.
    mDifficulty = new QButtonGroup(mDifficultyArea);
    const QString faces[] = {QStringLiteral("\U0001F642"), QStringLiteral("\U0001F610"), QStringLiteral("\U0001F613"),
                             QStringLiteral("\U0001F635\u200D\U0001F4AB")};
    const QString saqTips[] = {QStringLiteral("All SAQs"), QStringLiteral("Pass rate <60%"), QStringLiteral("Pass rate <40%"),
                               QStringLiteral("Pass rate <30%")};
    const QString mcqTips[] = {QStringLiteral("60sec per MCQ"), QStringLiteral("45sec per MCQ"), QStringLiteral("30sec per MCQ"),
                               QStringLiteral("15sec per MCQ")};
    // Four faces of 57 take 228 of the area's 230 pixels.
    for (int index = 0; index < 4; ++index) {
        QRadioButton* face = AddRadio(mDifficulty, faces[index], {index * 57, 0, 57, 20}, index);
        QFont large = face->font();
        large.setPixelSize(16);
        face->setFont(large);
        if (saq)
            face->setToolTip(saqTips[index]);
        else if (mcq)
            face->setToolTip(mcqTips[index]);
    }
    // Checked before the signal is connected, so the starting choice causes no recount.
    mDifficulty->button(0)->setChecked(true);
    // A change of face signals twice, once for the button going off and once for the one going on.
    // Acting only on the second gives one recount per choice.
    connect(mDifficulty, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RunGuardedCall([this] { Recount(); });
    });
    // Hiding the area leaves face 0 checked, so a concept test still passes difficulty 0.
    mDifficultyArea->setVisible(!conceptTest);

    mConceptTypeArea = new QWidget(this);
    mConceptTypeArea->setObjectName(QStringLiteral("rg_ConceptType"));
    mConceptTypeArea->setGeometry(20, 85, 200, 66);
    mConceptType = new QButtonGroup(mConceptTypeArea);
    // These ids are passed on as the concept type, with 0 for all types.
    AddRadio(mConceptType, QStringLiteral("All"), {0, 0, 200, 22}, 0);
    AddRadio(mConceptType, QStringLiteral("Definition/Equation/Law"), {0, 22, 200, 22}, 1);
    AddRadio(mConceptType, QStringLiteral("Diagram"), {0, 44, 200, 22}, 2);
    mConceptType->button(0)->setChecked(true);
    connect(mConceptType, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RunGuardedCall([this] { Recount(); });
    });
    // For SAQ and MCQ the hidden group stays on "All", so the concept type is 0.
    mConceptTypeArea->setVisible(conceptTest);

    // Each control is chained to the one before it, and one button stands for each radio group.
    // Controls hidden for the current kind are passed over when the user tabs.
    QWidget* order[] = {mStart, mCancel, mQuestionNo, mQuestionPoolMenu, mPaperPoolMenu, mSelectAll, mGeneratePaper,
                        mAnswerBooklet, mDifficulty->button(0), mConceptType->button(0)};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Text that is not a number would give 0.
int TestSetupWindow::QuestionNumber() const { return mQuestionNo->currentText().toInt(); }

// Updates the selection label from the counts already held. It neither queries the database nor
// rewrites the topic captions; the menu handler does both through Recount.
void TestSetupWindow::SetQuestionPool(QuestionPoolEnum pool)
{
    mQuestionPool = pool;
    RefreshSelectionStatistics();
}

void TestSetupWindow::SetPaperPool(PaperPoolEnum pool)
{
    mPaperPool = pool;
    RefreshSelectionStatistics();
}

// ---- Handlers ----

void TestSetupWindow::StartTestPushButton_Pressed() { InitializeTest(); }

// The label is refreshed at once from the stored counts, and the recount then rewrites the topic
// captions for the new pool.
void TestSetupWindow::TestSetupQuestionPoolPopupMenu_SelectionChanged(int row)
{
    SetQuestionPool(row == 1 ? QuestionPoolEnum::AllQuestions : QuestionPoolEnum::NewQuestions);
    Recount();
}

void TestSetupWindow::TestSetupPaperPoolPopupMenu_SelectionChanged(int row)
{
    // The first row offers all papers, the second the new syllabus.
    SetPaperPool(row == 1 ? PaperPoolEnum::NewSyllabus : PaperPoolEnum::AllPapers);
    Recount();
}

void TestSetupWindow::Recount()
{
    // While the window is being made there are no blocks yet and nothing to count.
    if (!mBlocks.isEmpty())
        RequeryTestSetup();
}

// TickAll also reaches blocks whose category box already shows the wanted state, so topics changed
// by hand follow too. Each topic box that changes refreshes the selection label through its
// block's signal.
void TestSetupWindow::TestSetupSelectAllCheckBox_ValueChanged()
{
    const bool ticked = mSelectAll->isChecked();
    for (qsizetype index = mBlocks.size() - 1; index >= 0; --index)
        mBlocks.at(index)->TickAll(ticked);
}

// Text that matches none of the three rows is ignored.
void TestSetupWindow::bb_GeneratePaper_MenuSelected(const QString& row)
{
    if (row.compare(QLatin1String("Random paper (All)"), Qt::CaseInsensitive) == 0)
        GeneratePaper(false);
    else if (row.compare(QLatin1String("Random paper (New Syllabus)"), Qt::CaseInsensitive) == 0)
        GeneratePaper(true);
    else if (row.compare(QLatin1String("Use all filters"), Qt::CaseInsensitive) == 0)
        GeneratePaperFiltered();
}

void TestSetupWindow::bb_AnswerBooklet_Pressed() { Module_PDFCreation::GenerateAnswerBooklet(); }

// accept and reject both end here, as does the Escape key, so the shadow opened by
// ShowTestSetupDialog needs closing in this one place only.
void TestSetupWindow::done(int result)
{
    // However the window closes, the page below it is uncovered.
    PageNavigation::CloseShadowWindow();
    QDialog::done(result);
}

// ---- Set-up and counts ----

void TestSetupWindow::InitializeTestSetup()
{
    switch (mKind) {
    case TestEnum::SAQ: setWindowTitle(QStringLiteral("SAQ Test Setup")); break;
    case TestEnum::MCQ: setWindowTitle(QStringLiteral("MCQ Test Setup")); break;
    case TestEnum::Concept: setWindowTitle(QStringLiteral("Concept Test Setup")); break;
    default: setWindowTitle(QString()); break;
    }
    const QStringList categories = Module_Navigation::CategoryArray(QStringLiteral("Category_ID"));
    // The width stays fractional so that rounding does not add up. In a window 800 wide, seven
    // categories get 111.43 each and the last block starts at 678; whole widths of 111 would put
    // it at 676. No categories gives 0 instead of a division by zero.
    const double columnWidth = categories.isEmpty() ? 0.0 : double(width() - 2 * BlockMargin) / double(categories.size());
    for (qsizetype index = 0; index < categories.size(); ++index) {
        auto* block = new TestSetupCheckboxContainerControl(this);
        block->setGeometry(static_cast<int>(BlockMargin + columnWidth * double(index)), BlockTop, static_cast<int>(columnWidth),
                           TestSetupCheckboxContainerControl::DesignHeight);
        connect(block, &TestSetupCheckboxContainerControl::TopicTickChanged, this,
                Guarded([this] { RefreshSelectionStatistics(); }));
        // Appended before the count can skip to the next category, so a block's position equals
        // its category's position. RequeryTestSetup relies on that.
        mBlocks.append(block);
        block->show();

        // A category whose count fails or finds no topic keeps its design captions.
        auto rows = TestDraws::CountTopics(mKind, categories.at(index).toLongLong(), std::nullopt);
        if (!rows || rows->EndOfFile())
            continue;
        TestSetupCategoryCheckBox* category = block->CategoryCheckBox();
        category->CategoryID = rows->Text(QStringLiteral("Category_ID"));
        category->CategoryName = rows->Text(QStringLiteral("CategoryName"));
        category->setText(Module_Global::Labelify(category->CategoryName));
        for (int row = 0; !rows->EndOfFile(); rows->MoveNext(), ++row) {
            const QString topicId = rows->Text(QStringLiteral("Topic_ID"));
            category->TopicArray.append(topicId);
            // A new block already has one topic box, which takes the first row; three rows need
            // two more boxes. The box must be added before it is fetched, since TopicCheckBox
            // throws for an index it does not have.
            if (row > 0)
                block->CloneTopicCheckbox();
            TestSetupTopicCheckBox* box = block->TopicCheckBox(row);
            box->TopicID = topicId;
            box->TopicName = Module_Global::Labelify(rows->Text(QStringLiteral("TopicShortName")));
            box->Total = rows->Integer(QStringLiteral("Total"));
            box->Completed = rows->Integer(QStringLiteral("Completed"));
            // Set-up captions count the questions not yet completed: a Total of 40 with 15
            // completed shows "(25)".
            box->setText(Caption(box->TopicName, box->Total - box->Completed));
        }
    }
    RefreshStatistics();
}

// Applies the current filters and writes the new counts into the existing boxes; it never adds or
// removes a box, so the user's ticks survive. A block whose count fails or returns no rows keeps
// what it shows.
void TestSetupWindow::RequeryTestSetup()
{
    const QStringList categories = Module_Navigation::CategoryArray(QStringLiteral("Category_ID"));
    TestDraws::CountFilter filter;
    filter.paperPool = mPaperPool;
    filter.difficulty = mDifficulty->checkedId();
    filter.conceptType = mConceptType->checkedId();
    // Categories are read afresh and matched to blocks by position, so the loop stops at the
    // shorter of the two lists.
    for (qsizetype index = 0; index < categories.size() && index < mBlocks.size(); ++index) {
        auto rows = TestDraws::CountTopics(mKind, categories.at(index).toLongLong(), filter);
        if (!rows || rows->EndOfFile())
            continue;
        TestSetupCheckboxContainerControl& block = *mBlocks.at(index);
        TestSetupCategoryCheckBox* category = block.CategoryCheckBox();
        category->CategoryID = rows->Text(QStringLiteral("Category_ID"));
        category->CategoryName = rows->Text(QStringLiteral("CategoryName"));
        category->setText(Module_Global::Labelify(category->CategoryName));
        // Rows go to the box of their topic: a recount can return topics the set-up did not.
        for (; !rows->EndOfFile(); rows->MoveNext()) {
            TestSetupTopicCheckBox* box = block.TopicCheckBoxFor(rows->Text(QStringLiteral("Topic_ID")));
            if (!box)
                continue;
            box->TopicName = Module_Global::Labelify(rows->Text(QStringLiteral("TopicShortName")));
            box->Total = rows->Integer(QStringLiteral("Total"));
            box->Completed = rows->Integer(QStringLiteral("Completed"));
            // With a Total of 40 and 15 completed, the caption shows 40 for all questions and 25
            // for new ones. RefreshSelectionStatistics uses the same rule, so captions and label
            // agree.
            const qint64 shown = mQuestionPool == QuestionPoolEnum::AllQuestions ? box->Total : box->Total - box->Completed;
            box->setText(Caption(box->TopicName, shown));
        }
    }
    // Only the selection label follows the filters. The "You have completed" label keeps the
    // figures from set-up, where no filter was applied.
    RefreshSelectionStatistics();
}

// Adds up the blocks' sums, where element 0 is the total and element 1 the completed count. It
// ends by refreshing the selection label, so set-up needs just this one call.
void TestSetupWindow::RefreshStatistics()
{
    qint64 total = 0;
    qint64 completed = 0;
    for (const TestSetupCheckboxContainerControl* block : mBlocks) {
        const QVector<qint64> sums = block->RefreshGrandSummary();
        total += sums.at(0);
        completed += sums.at(1);
    }
    mStatisticsLabel->setText(QStringLiteral("You have completed ") + QString::number(completed) + QStringLiteral(" out of ") +
                              QString::number(total) + QStringLiteral(" questions"));
    RefreshSelectionStatistics();
}

// Works from stored counts alone, so it can run on every tick. Take topics of 40 with 15 completed
// and 10 with none completed, the first one ticked: for new questions it reads 25 out of 35, for
// all questions 40 out of 50. A box that was never filled adds 0.
void TestSetupWindow::RefreshSelectionStatistics()
{
    qint64 selected = 0;
    qint64 total = 0;
    for (const TestSetupCheckboxContainerControl* block : mBlocks) {
        for (int index = block->TopicCheckboxUbound(); index >= 0; --index) {
            const TestSetupTopicCheckBox* box = block->TopicCheckBox(index);
            const qint64 count = mQuestionPool == QuestionPoolEnum::AllQuestions ? box->Total : box->Total - box->Completed;
            total += count;
            if (box->isChecked())
                selected += count;
        }
    }
    mSelectedPoolLabel->setText(QStringLiteral("You have selected ") + QString::number(selected) + QStringLiteral(" out of ") +
                                QString::number(total) + QStringLiteral(" questions"));
}

// ---- Test start ----

QList<qint64> TestSetupWindow::TickedTopicIds() const
{
    // Ids come block by block, with the topics of a block from last to first. With nothing ticked
    // the list is empty.
    QList<qint64> topics;
    for (const TestSetupCheckboxContainerControl* block : mBlocks)
        for (int index = block->TopicCheckboxUbound(); index >= 0; --index) {
            const TestSetupTopicCheckBox* box = block->TopicCheckBox(index);
            bool isNumber = false;
            const qint64 topic = box->TopicID.toLongLong(&isNumber);
            // A block that was never filled has a box without a topic.
            if (box->isChecked() && isNumber)
                topics << topic;
        }
    return topics;
}

// Gathers the filters and ticks at the moment of the call. Both difficulty and concept type are
// filled in for every kind, with the hidden one at its starting value.
TestDraws::DrawChoice TestSetupWindow::CurrentChoice() const
{
    TestDraws::DrawChoice choice;
    choice.kind = mKind;
    choice.topicIds = TickedTopicIds();
    choice.questionPool = mQuestionPool;
    choice.paperPool = mPaperPool;
    choice.difficulty = mDifficulty->checkedId();
    choice.conceptType = mConceptType->checkedId();
    choice.count = QuestionNumber();
    return choice;
}

// Draws, records, publishes the shared state, then closes the window and changes page. Each early
// return comes before the shared state is touched, so the window stays open and the user can
// change the selection.
void TestSetupWindow::InitializeTest()
{
    const TestDraws::DrawChoice choice = CurrentChoice();
    // A failed draw has been reported; the window stays open as it was.
    std::unique_ptr<Sqlite::RecordSet> rows = TestDraws::DrawTest(choice);
    if (!rows)
        return;
    // A draw that worked but found nothing differs from a failed one, and is reported here.
    if (rows->RecordCount() == 0) {
        Platform::TheDialogs().MessageBox(QStringLiteral("There are no questions in your selection"));
        return;
    }
    qint64 testId = 0;
    try {
        // Recording comes before the globals are set, so a database error leaves the previous
        // test's id, count and times as they were.
        testId = TestDraws::RecordTest(mKind, *rows, Clock::Now());
    } catch (const DatabaseError& error) {
        Platform::TheDialogs().MessageBox(QStringLiteral("There was an error setting up the test. ") + error.Message());
        return;
    }
    // The number of rows drawn is used, not the number asked for, since a small selection can hold
    // fewer.
    const qint64 count = rows->RecordCount();
    Module_Test::mTestID = testId;
    Module_Test::mTestQuestionCount = count;
    // Each test's clock counts its own seconds.
    Module_Test::mTestTimeCounter = 0;
    // Times are in seconds: 10 SAQs give 6000, and 30 MCQs at 60 seconds each give 1800. A concept
    // test gets 0.
    if (mKind == TestEnum::SAQ)
        Module_Test::mTestTimeRemaining = count * 600;
    else if (mKind == TestEnum::MCQ)
        Module_Test::mTestTimeRemaining = count * TestDraws::SecondsPerMCQ(choice.difficulty);
    else
        Module_Test::mTestTimeRemaining = 0;
    const QString html = TestDraws::TestPageHTML(mKind, *rows);
    // Closing runs done, which removes the shadow before the page changes.
    accept();
    // The test page is made once this window's handler has returned.
    PageNavigation::GoToPage(Module_Navigation::PageEnum::Test, true,
                             {{QStringLiteral("TestType"), static_cast<int>(mKind)}, {QStringLiteral("TestHTML"), html}});
}

namespace Module_Test {

// Becomes null by itself when the window is deleted, so the check in ShowTestSetupDialog never
// meets a dangling pointer.
QPointer<TestSetupWindow> mTestSetupWindow;

void ShowTestSetupDialog(int testType)
{
    PageNavigation::InitializeShadowWindow();
    mTestType = static_cast<TestEnum>(testType);
    // Closing a window does not delete it, so the one from the previous call can still exist here.
    // deleteLater puts off its deletion until control is back in the event loop, in case one of
    // its handlers is still running.
    if (mTestSetupWindow) {
        mTestSetupWindow->close();
        mTestSetupWindow->deleteLater();
    }
    // The controls read the kind while they are made, so it is set first.
    auto* window = new TestSetupWindow(PageNavigation::MainWindowWidget());
    mTestSetupWindow = window;
    // The blocks are filled before the window is run, so it opens with its topics and counts in
    // place.
    window->InitializeTestSetup();
    Platform::TheDialogs().ExecModal(*window);
}

} // namespace Module_Test
