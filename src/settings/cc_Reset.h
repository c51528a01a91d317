#pragma once
// The "Reset" tab: clears the ticks of one kind of question (or of all kinds) and puts every
// preference back to its default.

#include <QString>
#include <QWidget>
#include <array>

class IconNavButton;
class QLabel;
class QPushButton;

class cc_Reset : public QWidget {
    Q_OBJECT
public:
    explicit cc_Reset(QWidget* parent = nullptr);

    static constexpr int ResetButtonCount = 5;
    // 0 learning objectives, 1 SAQs, 2 MCQs, 3 concepts, 4 all.
    IconNavButton* AccountSettingsResetProgressButton(qint64 index) const;
    QLabel* AccountSettingsResetProgressLOLabel() const { return mRowLabels[0]; }
    QLabel* AccountSettingsResetProgressSAQLabel() const { return mRowLabels[1]; }
    QLabel* AccountSettingsResetProgressMCQLabel() const { return mRowLabels[2]; }
    QLabel* AccountSettingsResetProgressConceptLabel() const { return mRowLabels[3]; }
    QLabel* AccountSettingsResetProgressAllLabel() const { return mRowLabels[4]; }
    QLabel* AccountSettingsResetProgressTitleLabel() const { return mTitle; }
    QLabel* lbl_ResetPrefs() const { return mPrefsTitle; }
    QLabel* lbl_ResetPrefsExplanation() const { return mPrefsExplanation; }
    QPushButton* btn_ResetPrefs() const { return mResetPrefs; }

    // Asks, backs the user data up, then clears the progress of that index and records it for
    // the other computer in one transaction; a failure changes nothing and says so.
    void AccountSettingsResetProgressButton_PostClick(int index);
    // Asks, then puts every preference back to its default but the resources folder's place.
    void btn_ResetPrefs_Pressed();

protected:
    // Clicks and the pointer on a row's label go to the row's icon.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* mTitle = nullptr;
    std::array<IconNavButton*, ResetButtonCount> mButtons{};
    std::array<QLabel*, ResetButtonCount> mRowLabels{};
    QLabel* mPrefsTitle = nullptr;
    QLabel* mPrefsExplanation = nullptr;
    QPushButton* mResetPrefs = nullptr;
};
