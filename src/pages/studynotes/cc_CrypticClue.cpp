/*
 * Shows one clue as a card that is built in two steps. The constructor makes the controls common
 * to all clues; Load adds the prompt, sets the height it needs and reads the concept's record into
 * StudyNote. The button handlers then work from Answer and StudyNote, and an empty StudyNote
 * stands for a missing concept throughout. Layout places the controls below the prompt from the
 * card's current size, while the title and the prompt are placed once.
 */
#include "pages/studynotes/cc_CrypticClue.h"

#include "app/GuardedCall.h"
#include "controls/BlackOnWhite.h"
#include "pages/studynotes/Base64Canvas.h"
#include "pages/studynotes/Module_StudyNotes.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 20;
constexpr int kTitleBottom = 40;          // top of the prompt: the title's top plus its height
constexpr int kAnswerRowTop = 295;        // in the design; the block from here down keeps its height
constexpr int kTextPromptHeight = 60;
constexpr int kDiagramWidth = 600, kDiagramHeight = 450;

// These are both the columns read from the query in Load and the keys of StudyNote, so a name
// changed here must change in the SELECT and in the button handlers too.
const char* const kStudyNoteColumns[] = {"Topic_fID", "Category_fID", "Concept_ID", "TopicName", "ConceptGroupTitle", "ConceptTitle"};

// The order is shared with kExplanations and with the types in TabOfType: index 1 is the Buzzwords
// tab, its explanation and the type "buzzword".
const char* const kTabs[] = {"Data", "Buzzwords", "Significance", "Diagrams"};

const char* const kExplanations[] = {
    "Data on its own earns little credit, but figures and examples that support a point show that you "
    "understand it.\n\nA few select key facts also help to consolidate what you know.",
    "A buzzword is a term strongly tied to one concept. Used in a way that shows you understand it, it:\n\n"
    "a) makes the answer sound as if it came from a textbook\nb) can replace a lengthy explanation",
    "Following a point with its significance, relevance or clinical implications shows that you can apply "
    "what you know.\n\nThat shows a greater depth of understanding than the fact alone.",
    "A diagram is supporting evidence. One without context, or one that repeats what is already written, "
    "earns little.\n\nA pertinent diagram supports a point more clearly and faster than text.",
};

// The name becomes the object name. The button takes no keyboard focus, neither by Tab nor by
// click.
QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

cc_CrypticClue::cc_CrypticClue(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_CrypticClue"));
    setFocusPolicy(Qt::NoFocus);
    resize(DesignWidth, DesignHeight);
    mTitle = BlackOnWhite::Label(this, "lbl_Title", QStringLiteral("Cryptic Clue"));
    QFont bold = mTitle->font();
    bold.setBold(true);
    mTitle->setFont(bold);
    mTitle->setGeometry(kMargin, 20, 200, 20);

    mAnswerButton = Button(this, "bb_Answer", "Answer");
    mHint = Button(this, "bb_Hint", "Hint 1");
    mStudyNote = Button(this, "btn_StudyNote", "Go to Study Note");
    // Stays hidden until a hint or the answer has been asked for.
    mStudyNote->hide();

    mAnswerArea = new QTextEdit(this);
    mAnswerArea->setObjectName(QStringLiteral("ta_Answer"));
    mAnswerArea->setReadOnly(true);
    mAnswerArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mAnswerArea->setStyleSheet(QStringLiteral("QTextEdit { background: #ffffff; color: #000000; border: 1px solid #999999; }"));

    mTabs = new QTabWidget(this);
    mTabs->setObjectName(QStringLiteral("tp_Type"));
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(kMargin, 10, kMargin, 6);
        auto* text = new QLabel(QString::fromUtf8(kExplanations[i]), page);
        text->setObjectName(QStringLiteral("lbl_Explanation"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        BlackOnWhite::Apply(text);
        layout->addWidget(text);
        // Appended in tab order, so lbl_Explanation can use the tab's index.
        mExplanations << text;
        mTabs->addTab(page, QString::fromLatin1(kTabs[i]));
    }

    mCounter = BlackOnWhite::Label(this, "lbl_Counter", QStringLiteral("Clue x of y"), Qt::AlignRight);

    connect(mHint, &QPushButton::clicked, this, Guarded([this] { bb_Hint_Pressed(); }));
    connect(mAnswerButton, &QPushButton::clicked, this, Guarded([this] { bb_Answer_Pressed(); }));
    connect(mStudyNote, &QPushButton::clicked, this, Guarded([this] { btn_StudyNote_Pressed(); }));
    // Needs every control it places to exist, so it comes last. The card still has its design
    // height here, which makes the shift 0.
    Layout();
}

// QList::value gives a null pointer for an index out of range instead of failing.
QLabel* cc_CrypticClue::lbl_Explanation(int index) const { return mExplanations.value(index); }

bool cc_CrypticClue::IsDiagram(const QString& clueType) { return clueType.compare(QLatin1String("diagram"), Qt::CaseInsensitive) == 0; }

// Compares the whole word, so "Diagram" gives 3, while the plural used as a tab caption,
// "Diagrams", matches nothing and falls back to 0.
int cc_CrypticClue::TabOfType(const QString& clueType)
{
    static const char* const types[] = {"data", "buzzword", "significance", "diagram"};
    for (int i = 0; i < 4; ++i)
        if (clueType.compare(QLatin1String(types[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// Moves the lower block by the difference between the real and the design height. A text card is
// 360 high, so the shift is 360 - 550 = -190 and the Answer row lands at 295 - 190 = 105. A
// diagram card is 750 high, so the shift is 200 and the row lands at 495. The prompts end at 100
// and 490, which leaves 5 pixels in both cases.
void cc_CrypticClue::Layout()
{
    // Everything from the Answer row down keeps its distance from the bottom edge.
    const int shift = height() - DesignHeight;
    mAnswerButton->setGeometry(kMargin, kAnswerRowTop + shift, 60, 22);
    mHint->setGeometry(87, kAnswerRowTop + shift, 60, 22);
    mStudyNote->setGeometry(width() - kMargin - 126, 296 + shift, 126, 20);
    mAnswerArea->setGeometry(kMargin, 324 + shift, width() - 2 * kMargin, 40);
    mTabs->setGeometry(kMargin, 365 + shift, width() - 2 * kMargin, 165);
    mCounter->setGeometry(width() - kMargin - 200, 530 + shift, 200, 20);
}

void cc_CrypticClue::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void cc_CrypticClue::Load(const QString& clueType, const QString& prompt, const QString& answer, qint64 conceptId,
                          const QString& counter)
{
    const bool diagram = IsDiagram(clueType);
    // At the design width of 640 both kinds come out 600 wide and start at 20; on another width
    // the text stretches, while the diagram keeps its size and is centred.
    const int promptWidth = diagram ? kDiagramWidth : width() - 2 * kMargin;
    const int promptHeight = diagram ? kDiagramHeight : kTextPromptHeight;
    const int promptLeft = diagram ? (width() - kDiagramWidth) / 2 : kMargin;
    // Title, prompt, the block from the Answer row down (550 - 295 = 255) and a gap of 5: 40 + 60
    // + 255 + 5 = 360 for a text, 40 + 450 + 255 + 5 = 750 for a diagram.
    resize(width(), kTitleBottom + promptHeight + (DesignHeight - kAnswerRowTop) + 5);
    // A card not yet shown hears of its new size only when it shows.
    Layout();

    if (diagram) {
        auto* canvas = new Base64Canvas(this);
        canvas->setObjectName(QStringLiteral("cv_Prompt"));
        // A picture that cannot be read leaves the frame with a word instead of failing the card.
        canvas->EmptyText = QStringLiteral("The picture of this clue cannot be shown.");
        canvas->Load(prompt);
        mPrompt = canvas;
    } else {
        auto* label = new QLabel(prompt, this);
        label->setObjectName(QStringLiteral("lbl_Prompt"));
        label->setWordWrap(true);
        // Without this QLabel guesses the format, and a clue that looks like markup would be
        // rendered instead of shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        BlackOnWhite::Apply(label);
        mPrompt = label;
    }
    // Layout does not touch the prompt, so this position holds for the card's whole life.
    mPrompt->setGeometry(promptLeft, kTitleBottom, promptWidth, promptHeight);
    mPrompt->show();
    mCounter->setText(counter);
    Answer = answer;

    // The inner joins also drop a concept whose group or topic is missing; such a clue is treated
    // like one with an unknown concept. Only the first row is read.
    auto rows = Module_Database::MainDatabase->Select(
        QStringLiteral("SELECT Topic_fID, Category_fID, Concept_ID, TopicName, ConceptGroupTitle, ConceptTitle "
                       "FROM Concepts INNER JOIN ConceptGroups ON ConceptGroup_fID = ConceptGroup_ID "
                       "INNER JOIN Topics ON Topic_fID = Topic_ID WHERE Concept_ID = ?"),
        {conceptId});
    StudyNote.clear();
    if (!rows->EndOfFile())
        for (const char* column : kStudyNoteColumns)
            StudyNote.insert(QString::fromLatin1(column), rows->Field(QString::fromLatin1(column)));
    // Hints and the way to the note come from the concept: a clue whose concept is missing has neither.
    mHint->setVisible(!StudyNote.isEmpty());
}

// The button's caption is the state: each press shows the hint it names and sets the next caption,
// and the third hides the button. Changing a caption here or in the constructor without the
// matching comparison would stop the sequence.
void cc_CrypticClue::bb_Hint_Pressed()
{
    if (StudyNote.isEmpty())
        return;
    mStudyNote->show();
    const QString caption = mHint->text();
    const auto is = [&caption](const char* text) { return caption.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    const auto name = [this](const char* key) { return StudyNote.value(QString::fromLatin1(key)).toString(); };
    if (is("Hint 1")) {
        // The first hint replaces whatever the area holds, an answer included; the next two
        // append, so the area ends as "[topic] [group] [concept]".
        mAnswerArea->setPlainText(QLatin1Char('[') + name("TopicName") + QLatin1Char(']'));
        mHint->setText(QStringLiteral("Hint 2"));
    } else if (is("Hint 2")) {
        mAnswerArea->setPlainText(mAnswerArea->toPlainText() + QStringLiteral(" [") + name("ConceptGroupTitle") + QLatin1Char(']'));
        mHint->setText(QStringLiteral("Hint 3"));
    } else if (is("Hint 3")) {
        mAnswerArea->setPlainText(mAnswerArea->toPlainText() + QStringLiteral(" [") + name("ConceptTitle") + QLatin1Char(']'));
        mHint->hide();
    }
}

void cc_CrypticClue::bb_Answer_Pressed()
{
    // Replaces any hints shown. The hint button keeps its caption, so the hints go on from where
    // they stopped.
    mAnswerArea->setPlainText(Answer);
    if (!StudyNote.isEmpty())
        mStudyNote->show();
}

void cc_CrypticClue::btn_StudyNote_Pressed()
{
    if (StudyNote.isEmpty())
        return;
    // The record is read before the window is closed, because closing leads to the deletion of
    // this card and its StudyNote.
    Module_StudyNotes::OpenConcept(StudyNote.value(QStringLiteral("Category_fID")).toLongLong(),
                                   StudyNote.value(QStringLiteral("Topic_fID")).toLongLong(),
                                   StudyNote.value(QStringLiteral("Concept_ID")).toLongLong());
    // The card goes with the window that holds it.
    window()->close();
}
