#pragma once
// Every modal dialog of the program goes through this seam, so tests can answer them
// without a window ever blocking.

#include <QString>
#include <QStringList>
#include <memory>

class QDialog;
class QMessageBox;
class QWidget;

enum class DialogButton { Action, Cancel, Alternate };
// FromCautionFlag: the caution icon when `cautionIcon` is set, else the note icon.
enum class DialogIcon { FromCautionFlag, Stop, Note, Caution, None, Question };

struct MessageDialogSpec {
    QString message;        // the bold main text
    QString explanation;    // the smaller text below it
    QString actionCaption = QStringLiteral("OK");
    bool cautionIcon = false;
    DialogIcon icon = DialogIcon::FromCautionFlag;
    bool showCancel = true;
    QString cancelCaption;  // empty: the platform's standard caption
    bool showAlternate = false;
    QString alternateCaption;
    bool selectableText = false;  // the explanation can be selected and copied
    QString details;        // a long text behind the dialog's Show Details button, scrolled in a box
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The modal message box with its one OK button.
    virtual void MessageBox(const QString& text) = 0;
    // A modal message dialog; escape or closing the window counts as Cancel.
    virtual DialogButton MessageDialog(const MessageDialogSpec& spec) = 0;
    // File dialogs answer a native path, or an empty text when the user cancelled. An open
    // dialog without a start folder starts where the last one was left.
    virtual QString OpenFile(const QString& prompt, const QStringList& nameFilters, const QString& startFolder) = 0;
    virtual QString SaveFile(const QString& prompt, const QString& suggestedName, const QStringList& nameFilters) = 0;
    virtual QString SelectFolder(const QString& prompt, const QString& startFolder) = 0;
    // Runs a window of the program modally; answers QDialog::exec's result.
    virtual int ExecModal(QDialog& dialog) = 0;
};

namespace Platform {
Dialogs& TheDialogs();
// The message box and the message dialog as QtDialogs runs them, also for a picture of one.
// Each is at least as wide as its title and the frame's buttons need.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, QWidget* parent = nullptr);
std::unique_ptr<QMessageBox> MakeMessageDialog(const MessageDialogSpec& spec, QWidget* parent = nullptr);
// Replaces the dialogs in force (tests install a responder); answers the previous one.
std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs);
}

// The real dialogs, on Qt's widgets.
class QtDialogs final : public Dialogs {
public:
    void MessageBox(const QString& text) override;
    DialogButton MessageDialog(const MessageDialogSpec& spec) override;
    QString OpenFile(const QString& prompt, const QStringList& nameFilters, const QString& startFolder) override;
    QString SaveFile(const QString& prompt, const QString& suggestedName, const QStringList& nameFilters) override;
    QString SelectFolder(const QString& prompt, const QString& startFolder) override;
    int ExecModal(QDialog& dialog) override;
};
