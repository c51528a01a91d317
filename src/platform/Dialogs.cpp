#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Set at start-up or by a test; read on the event-loop thread only.
std::unique_ptr<Dialogs> gDialogs;

QWidget* DialogParent() { return QApplication::activeWindow(); }
}

namespace Platform {

Dialogs& TheDialogs()
{
    if (!gDialogs)
        gDialogs = std::make_unique<QtDialogs>();
    return *gDialogs;
}

std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs)
{
    std::swap(gDialogs, dialogs);
    return dialogs;
}

} // namespace Platform

void QtDialogs::MessageBox(const QString& text)
{
    QMessageBox box(DialogParent());
    // Messages name files, folders and entries the user chose or typed: text, never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

DialogButton QtDialogs::MessageDialog(const MessageDialogSpec& spec)
{
    QMessageBox box(DialogParent());
    box.setWindowModality(Qt::ApplicationModal);
    switch (spec.icon) {
    case DialogIcon::FromCautionFlag: box.setIcon(spec.cautionIcon ? QMessageBox::Warning : QMessageBox::Information); break;
    case DialogIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case DialogIcon::Note: box.setIcon(QMessageBox::Information); break;
    case DialogIcon::Caution: box.setIcon(QMessageBox::Warning); break;
    case DialogIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case DialogIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    box.setTextFormat(Qt::PlainText);
    box.setText(spec.message);
    box.setInformativeText(spec.explanation);
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QPushButton* action = box.addButton(spec.actionCaption, QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    if (spec.showCancel) {
        cancel = spec.cancelCaption.isEmpty() ? box.addButton(QMessageBox::Cancel)
                                              : box.addButton(spec.cancelCaption, QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    }
    QPushButton* alternate = spec.showAlternate ? box.addButton(spec.alternateCaption, QMessageBox::DestructiveRole) : nullptr;
    box.setDefaultButton(action);
    box.exec();
    if (box.clickedButton() == action)
        return DialogButton::Action;
    if (alternate && box.clickedButton() == alternate)
        return DialogButton::Alternate;
    return DialogButton::Cancel;
}

QString QtDialogs::OpenFile(const QString& prompt, const QStringList& nameFilters)
{
    return QFileDialog::getOpenFileName(DialogParent(), prompt, QString(), nameFilters.join(QStringLiteral(";;")));
}

QString QtDialogs::SaveFile(const QString& prompt, const QString& suggestedName, const QStringList& nameFilters)
{
    return QFileDialog::getSaveFileName(DialogParent(), prompt, suggestedName, nameFilters.join(QStringLiteral(";;")));
}

QString QtDialogs::SelectFolder(const QString& prompt, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(DialogParent(), prompt, startFolder);
}

int QtDialogs::ExecModal(QDialog& dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}
