#pragma once
// The "Model Answers" tab: where the model answers come from, the button that opens the one
// download window, and whether PDFs open inside the program or outside it.

#include <QString>
#include <QWidget>

class ProgramPopupMenu;
class QLabel;
class QPushButton;

class cc_ModelAnswers : public QWidget {
    Q_OBJECT
public:
    explicit cc_ModelAnswers(QWidget* parent = nullptr);

    // The explanation with the edition's source names and the program's name put in; sources
    // without a name drop out with their comma.
    static QString ModelAnswerText(const QString (&sources)[4], const QString& programName);

    QLabel* AccountSettingsModelAnswerTitleLabel() const { return mTitle; }
    QLabel* AccountSettingsModelAnswerLabel() const { return mModelAnswerText; }
    QPushButton* AccountSettingsModelAnswerPushButton() const { return mDownload; }
    QLabel* AccountSettingsPDFTitleLabel() const { return mPDFTitle; }
    QLabel* AccountSettingsPDFLabel() const { return mPDFText; }
    QLabel* AccountSettingsPDFChoiceLabel() const { return mPDFChoice; }
    // The PDF choice; the PDF-mode setter moves it while the tab is shown.
    ProgramPopupMenu* AccountSettingsPDFPopupMenu() const { return mPDFMenu; }

    void AccountSettingsPDFPopupMenu_ChangeTriggered(int row);
    void AccountSettingsModelAnswerPushButton_Pressed();

private:
    QLabel* mTitle = nullptr;
    QLabel* mModelAnswerText = nullptr;
    QPushButton* mDownload = nullptr;
    QLabel* mPDFTitle = nullptr;
    QLabel* mPDFText = nullptr;
    QLabel* mPDFChoice = nullptr;
    ProgramPopupMenu* mPDFMenu = nullptr;
};
