#include "support/Fakes.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

void FakeDialogs::MessageBox(const QString& text)
{
    messageBoxes << text;
    if (onMessageBox)
        onMessageBox(text);
}

DialogButton FakeDialogs::MessageDialog(const MessageDialogSpec& spec)
{
    messageDialogs.push_back(spec);
    if (onMessageDialog)
        onMessageDialog(spec);
    if (dialogAnswers.empty()) {
        // A dialog the test did not expect fails it by name; Cancel ends the flow, as closing
        // the window would, so nothing the test did not choose happens after it.
        const std::string name = "\"" + spec.message.toStdString() + "\" (" + spec.actionCaption.toStdString() +
                                 (spec.showCancel ? " / " + spec.cancelCaption.toStdString() : std::string()) + ")";
        ADD_FAILURE() << "No answer queued for the message dialog " << name;
        // One that comes back whatever it is answered is a loop the program cannot leave: the
        // executable ends instead of hanging.
        if (++unansweredDialogs >= 100) {
            std::fprintf(stderr, "The message dialog %s came back 100 times without an answer: stopping.\n", name.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
        return DialogButton::Cancel;
    }
    const DialogButton answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
}

namespace {
QString TakeAnswer(std::deque<QString>& answers)
{
    if (answers.empty())
        return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}
}

QString FakeDialogs::OpenFile(const QString& prompt, const QStringList& nameFilters, const QString& startFolder)
{
    fileDialogs << prompt;
    fileDialogStartFolders << startFolder;
    fileDialogFilters << nameFilters.join(QStringLiteral(";;"));
    return TakeAnswer(fileAnswers);
}

QString FakeDialogs::SaveFile(const QString& prompt, const QString& suggestedName, const QStringList& nameFilters)
{
    fileDialogs << prompt;
    fileDialogSuggestions << suggestedName;
    fileDialogFilters << nameFilters.join(QStringLiteral(";;"));
    return TakeAnswer(fileAnswers);
}

QString FakeDialogs::SelectFolder(const QString& prompt, const QString&)
{
    fileDialogs << prompt;
    return TakeAnswer(fileAnswers);
}

int FakeDialogs::ExecModal(QDialog& dialog)
{
    modalWindows << dialog.objectName();
    QStringList texts;
    for (auto* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (auto* edit : dialog.findChildren<QPlainTextEdit*>())
        texts << edit->toPlainText();
    modalWindowTexts << texts.join(QLatin1Char('\n'));
    if (modalResponders.empty())
        return QDialog::Rejected;
    const ModalResponder responder = std::move(modalResponders.front());
    modalResponders.pop_front();
    // As exec does: a fresh result, the window on screen, then whatever the user does.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    responder(dialog);
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

bool PressButton(QWidget& window, const QString& name)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        QString caption = button->text();
        caption.remove(QLatin1Char('&'));
        if (!button->isEnabled() || (caption.compare(name, Qt::CaseInsensitive) != 0 && button->objectName() != name))
            continue;
        button->click();
        return true;
    }
    return false;
}

bool FakeDesktop::OpenURL(const QString& url)
{
    // Every request is kept, so a test sees the program ask for an address the system would
    // refuse; the answer is the one the system gives.
    openedURLs << url;
    return openSucceeds && Platform::IsOpenableURL(url);
}

bool FakeDesktop::OpenFile(const QString& path)
{
    openedFiles << path;
    return openSucceeds;
}

bool FakeDesktop::RevealInFileManager(const QString& path)
{
    revealed << path;
    return revealSucceeds;
}

std::shared_ptr<Sound> FakeSoundSystem::Open(const QString& path)
{
    opened << path;
    if (!QFileInfo(path).isFile())
        return nullptr;
    return std::make_shared<FakeSound>(path);
}

void FakePrinting::PrintPage(QWebEngineView& view, bool askUser, Done done)
{
    askedUser << askUser;
    // The end arrives later, as the engine's would.
    if (cancels > 0 || failures > 0) {
        const bool cancelled = cancels > 0;
        --(cancelled ? cancels : failures);
        QTimer::singleShot(0, &view, [done, cancelled] {
            done(false, cancelled ? QString() : QStringLiteral("The printer is out of paper."));
        });
        return;
    }
    QDir().mkpath(mFolder);
    const QString file = QDir(mFolder).filePath(QStringLiteral("print-%1.pdf").arg(printedFiles.size() + 1));
    printedFiles << file;
    QObject::connect(
        view.page(), &QWebEnginePage::pdfPrintingFinished, &view,
        [done](const QString&, bool ok) { done(ok, ok ? QString() : QStringLiteral("The PDF could not be written.")); },
        Qt::SingleShotConnection);
    // A4 with a printer's usual margins.
    view.page()->printToPdf(file, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                              QPageLayout::Millimeter));
}

WatchedChangeLog::WatchedChangeLog()
{
    mPrevious = Module_Synchronisation::SetSyncChangeObserver([this](const Module_Synchronisation::SyncChange& change) {
        changes.push_back(change);
        if (onChange)
            onChange(change);
        return answer;
    });
}

WatchedChangeLog::~WatchedChangeLog() { Module_Synchronisation::SetSyncChangeObserver(std::move(mPrevious)); }
