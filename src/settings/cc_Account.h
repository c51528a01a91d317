#pragma once
// The "Account" tab: the nickname under which the user's work is credited, stored in the
// preferences as it is typed.

#include <QWidget>

class QLabel;
class QLineEdit;

class cc_Account : public QWidget {
    Q_OBJECT
public:
    explicit cc_Account(QWidget* parent = nullptr);

    // Longest nickname kept: it goes to the maker's server and into the leaderboard.
    static constexpr int NicknameLimit = 50;
    // What is stored for a typed nickname: without spaces at either end, at most the limit.
    static QString StoredNickname(const QString& typed);

    QLabel* AccountSettingsNicknameLabel() const { return mNicknameLabel; }
    QLabel* AccountSettingsNicknameExplanationLabel() const { return mExplanationLabel; }
    QLineEdit* AccountSettingsNicknameTextField() const { return mNicknameField; }

    void AccountSettingsNicknameTextField_TextChanged();

private:
    QLabel* mNicknameLabel = nullptr;
    QLabel* mExplanationLabel = nullptr;
    QLineEdit* mNicknameField = nullptr;
};
