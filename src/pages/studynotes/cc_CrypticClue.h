#pragma once
// The card of one cryptic clue: the prompt (a text, or a picture for diagram clues), three
// hints in turn (topic, concept group, concept), the answer, the way to the concept's study
// note, and what each kind of clue trains.

#include <QVariantMap>
#include <QWidget>

class Base64Canvas;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextEdit;

class cc_CrypticClue : public QWidget {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 640;
    static constexpr int DesignHeight = 550;

    explicit cc_CrypticClue(QWidget* parent = nullptr);

    // The clue's answer, and the record of its concept: "Topic_fID", "Category_fID",
    // "Concept_ID", "TopicName", "ConceptGroupTitle", "ConceptTitle"; empty when the concept is
    // not in the question bank, and then the card offers no hints and no way to the note.
    QString Answer;
    QVariantMap StudyNote;

    // Sets the card up for one clue, once, before it is shown; the card takes the height its
    // prompt needs.
    void Load(const QString& clueType, const QString& prompt, const QString& answer, qint64 conceptId, const QString& counter);

    // The tab of a clue kind ("data", "buzzword", "significance", "diagram", any case); 0 for
    // any other kind.
    static int TabOfType(const QString& clueType);
    static bool IsDiagram(const QString& clueType);

    QLabel* lbl_Title() const { return mTitle; }
    QLabel* lbl_Counter() const { return mCounter; }
    QTabWidget* tp_Type() const { return mTabs; }
    QTextEdit* ta_Answer() const { return mAnswerArea; }
    QPushButton* btn_StudyNote() const { return mStudyNote; }
    QPushButton* bb_Answer() const { return mAnswerButton; }
    QPushButton* bb_Hint() const { return mHint; }
    QLabel* lbl_Explanation(int index) const;
    // The prompt made by Load: a label for text clues, a canvas for diagrams.
    QWidget* Prompt() const { return mPrompt; }

    void bb_Hint_Pressed();
    void bb_Answer_Pressed();
    void btn_StudyNote_Pressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    QLabel* mTitle = nullptr;
    QLabel* mCounter = nullptr;
    QPushButton* mAnswerButton = nullptr;
    QPushButton* mHint = nullptr;
    QPushButton* mStudyNote = nullptr;
    QTextEdit* mAnswerArea = nullptr;
    QTabWidget* mTabs = nullptr;
    QList<QLabel*> mExplanations;
    QWidget* mPrompt = nullptr;
};
