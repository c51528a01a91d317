#pragma once
// Stand-ins for the platform seams: they record what the program asked for and answer from
// a script, so no test ever blocks on a window or reaches the desktop.

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "platform/Sound.h"
#include "platform/Speech.h"
#include "sync/Module_Synchronisation.h"

#include <deque>
#include <functional>
#include <vector>

class QWidget;

// What a test does with a window the program runs modally: fill its fields, press a button,
// as the user would. The window is shown while it acts.
using ModalResponder = std::function<void(QDialog&)>;

// Presses the enabled button whose caption (ignoring "&" mnemonics and case) or object name
// is `name`; false when the window has no such button.
bool PressButton(QWidget& window, const QString& name);

class FakeDialogs final : public Dialogs {
public:
    void MessageBox(const QString& text) override;
    DialogButton MessageDialog(const MessageDialogSpec& spec) override;
    QString OpenFile(const QString& prompt, const QStringList& nameFilters, const QString& startFolder) override;
    QString SaveFile(const QString& prompt, const QString& suggestedName, const QStringList& nameFilters) override;
    QString SelectFolder(const QString& prompt, const QString& startFolder) override;
    int ExecModal(QDialog& dialog) override;

    QStringList messageBoxes;
    std::vector<MessageDialogSpec> messageDialogs;
    QStringList modalWindows;          // object names of windows run modally
    QStringList modalWindowTexts;      // all plain text shown in them
    QStringList fileDialogs;           // prompts, in order
    QStringList fileDialogSuggestions;
    QStringList fileDialogFilters;
    QStringList fileDialogStartFolders;   // of the open dialogs, in order

    // Answers in order. A message dialog with none left fails the test, naming the dialog, and
    // answers Cancel; file dialogs with none left cancel.
    std::deque<DialogButton> dialogAnswers;
    int unansweredDialogs = 0;
    std::deque<QString> fileAnswers;
    std::function<void(const QString&)> onMessageBox;
    // One responder per modal window, in order. ExecModal answers what the window's own exec
    // would: its result once the responder has closed it, Rejected when the responder leaves
    // it open (as closing the window does). With none left a window answers Rejected unseen.
    std::deque<ModalResponder> modalResponders;
    // Runs while a message dialog shows, before its answer is taken.
    std::function<void(const MessageDialogSpec&)> onMessageDialog;
};

class FakeDesktop final : public Desktop {
public:
    bool OpenURL(const QString& url) override;
    bool OpenFile(const QString& path) override;
    bool RevealInFileManager(const QString& path) override;

    QStringList openedURLs;   // every address asked for, in order, refused ones included
    QStringList openedFiles;
    QStringList revealed;
    bool revealSucceeds = true;
    // false: as on a desktop with no application for the file, nor browser or mail program
    bool openSucceeds = true;
};

class FakeSound final : public Sound {
public:
    explicit FakeSound(QString path) : mPath(std::move(path)) {}
    void Play() override { ++plays; }
    void Stop() override {}
    QString Path() const override { return mPath; }
    int plays = 0;
private:
    QString mPath;
};

class FakeSoundSystem final : public SoundSystem {
public:
    std::shared_ptr<Sound> Open(const QString& path) override;
    QStringList opened;
};

// Keeps every text the program asked to speak, in order.
class FakeSpeech final : public Speech {
public:
    void Speak(const QString& text) override { spoken << text; }
    QStringList spoken;
};

// Prints to PDF files instead of a printer: each print writes "print-N.pdf" into the folder,
// through the engine's own PDF output, and reports its end as the real printing does.
class FakePrinting final : public Printing {
public:
    explicit FakePrinting(QString folder) : mFolder(std::move(folder)) {}
    void PrintPage(QWebEngineView& view, bool askUser, Done done) override;

    QStringList printedFiles;   // every PDF written, in order
    QList<bool> askedUser;      // per print, whether the user would have been asked
    int failures = 0;           // so many of the next prints fail
    int cancels = 0;            // so many of the next prints the user cancels

private:
    QString mFolder;
};

// Watches the change log while it lives: every change offered to it, in order. `answer` is
// the log's reply; `onChange` runs as each change arrives (to look at the store just then).
class WatchedChangeLog {
public:
    WatchedChangeLog();
    ~WatchedChangeLog();
    WatchedChangeLog(const WatchedChangeLog&) = delete;
    WatchedChangeLog& operator=(const WatchedChangeLog&) = delete;

    std::vector<Module_Synchronisation::SyncChange> changes;
    bool answer = true;
    std::function<void(const Module_Synchronisation::SyncChange&)> onChange;

private:
    Module_Synchronisation::SyncChangeObserver mPrevious;
};
