#pragma once
// The notice that tells the user what new content an update brought.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class UpdateMessageWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateMessageWindow(QWidget* parent = nullptr);

    // Shows the window modally; "action" when its action button closed it, else "cancel".
    QString GetAction(const QString& title, const QString& releaseDate, const QString& releaseNotes,
                      const QString& actionCaption, bool showCancel, const QString& cancelCaption);

    // The same window for a text to read, such as a log: a heading over it, one OK button.
    void ShowText(const QString& title, const QString& heading, const QString& text);

    QLabel* ReleaseDateLabel() const { return mReleaseDateLabel; }
    QPlainTextEdit* ReleaseNotesTextArea() const { return mNotes; }

    // Escape answers "cancel" only while the Cancel button shows.
    void reject() override;

private:
    QLabel* mReleaseDateLabel = nullptr;
    QPlainTextEdit* mNotes = nullptr;
    QPushButton* mActionButton = nullptr;
    QPushButton* mCancelButton = nullptr;
    QString ChosenAction;
};
