/*
 * Builds and runs the modal dialogs behind one replaceable Dialogs object. The QtDialogs methods
 * take the active window as parent, and the message methods get their boxes from the Make
 * functions, which only build them, so a box can also be had without running it. Object names
 * given to the buttons in MakeMessageDialog are what MessageDialog later reads to learn the
 * answer, so the two must agree.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {
// Set at start-up or by a test; read on the event-loop thread only.
std::unique_ptr<Dialogs> gDialogs;

// Null while no window of the program is active; the dialog then has no parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// The window manager draws the title in the frame: a box only as wide as a short message
// cut it to "Ta…ck". A spacer across the box's grid keeps room for the title and the frame's
// buttons beside it.
void KeepTitleWhole(QMessageBox& box)
{
    // The Make functions set no window title, so for their boxes the application's display name is
    // measured.
    const QString title = box.windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : box.windowTitle();
    QFont titleFont = box.font();
    titleFont.setBold(true);
    constexpr int frameButtons = 160;
    // A title 100 wide needs 260 and gets the minimum of 320; one 220 wide gets 380.
    const int wanted = std::max(320, QFontMetrics(titleFont).horizontalAdvance(title) + frameButtons);
    // The spacer takes a new last row across all columns and has no height, so it widens the box
    // without making it taller. With another kind of layout the box keeps its own width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace

namespace Platform {

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    // Messages name files, folders and entries the user chose or typed: text, never markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    // Comes last, so that the spacer joins the grid once the text and button are in it.
    KeepTitleWhole(*box);
    return box;
}

std::unique_ptr<QMessageBox> MakeMessageDialog(const MessageDialogSpec& spec, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowModality(Qt::ApplicationModal);
    switch (spec.icon) {
    // Only this choice looks at cautionIcon; the explicit icons below ignore it.
    case DialogIcon::FromCautionFlag: box->setIcon(spec.cautionIcon ? QMessageBox::Warning : QMessageBox::Information); break;
    case DialogIcon::Stop: box->setIcon(QMessageBox::Critical); break;
    case DialogIcon::Note: box->setIcon(QMessageBox::Information); break;
    case DialogIcon::Caution: box->setIcon(QMessageBox::Warning); break;
    case DialogIcon::None: box->setIcon(QMessageBox::NoIcon); break;
    case DialogIcon::Question: box->setIcon(QMessageBox::Question); break;
    }
    box->setTextFormat(Qt::PlainText);
    box->setText(spec.message);
    box->setInformativeText(spec.explanation);
    // The explanation sits in a label of its own, found by the name Qt gives it, and needs its own
    // plain-text setting. If there is no such label, this step is skipped.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        // Text to copy, an address most of all, reads best on lines of its own.
        if (spec.selectableText) {
            informative->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            informative->setMinimumWidth(420);
        }
    }
    QPushButton* action = box->addButton(spec.actionCaption, QMessageBox::AcceptRole);
    // The answer is recognised by this name and not by the caption, which the caller chooses
    // freely.
    action->setObjectName(QStringLiteral("ActionButton"));
    if (spec.showCancel) {
        QPushButton* cancel = spec.cancelCaption.isEmpty() ? box->addButton(QMessageBox::Cancel)
                                                           : box->addButton(spec.cancelCaption, QMessageBox::RejectRole);
        cancel->setObjectName(QStringLiteral("CancelButton"));
        // Escape and the window's close button now count as a click on this button.
        box->setEscapeButton(cancel);
    }
    if (spec.showAlternate)
        box->addButton(spec.alternateCaption, QMessageBox::DestructiveRole)->setObjectName(QStringLiteral("AlternateButton"));
    // The Return key triggers the action, whichever other buttons are shown.
    box->setDefaultButton(action);
    if (!spec.details.isEmpty())
        box->setDetailedText(spec.details);
    KeepTitleWhole(*box);
    return box;
}

Dialogs& TheDialogs()
{
    // The Qt dialogs are made only when nothing was installed before the first use.
    if (!gDialogs)
        gDialogs = std::make_unique<QtDialogs>();
    return *gDialogs;
}

std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs)
{
    // The caller receives the previous object and owns it; installing null brings the Qt dialogs
    // back at the next TheDialogs call.
    std::swap(gDialogs, dialogs);
    return dialogs;
}

} // namespace Platform

void QtDialogs::MessageBox(const QString& text)
{
    // The temporary box lives until the end of this statement, so it outlasts exec.
    Platform::MakeMessageBox(text, DialogParent())->exec();
}

DialogButton QtDialogs::MessageDialog(const MessageDialogSpec& spec)
{
    const std::unique_ptr<QMessageBox> box = Platform::MakeMessageDialog(spec, DialogParent());
    box->exec();
    // No clicked button gives an empty name, which falls through to Cancel below, as does the name
    // "CancelButton".
    const QString clicked = box->clickedButton() ? box->clickedButton()->objectName() : QString();
    if (clicked == QLatin1String("ActionButton"))
        return DialogButton::Action;
    if (clicked == QLatin1String("AlternateButton"))
        return DialogButton::Alternate;
    return DialogButton::Cancel;
}

QString QtDialogs::OpenFile(const QString& prompt, const QStringList& nameFilters, const QString& startFolder)
{
    // Qt expects the filters in one text parted by ";;", as in "Images (*.png);;All files (*)".
    return QFileDialog::getOpenFileName(DialogParent(), prompt, startFolder, nameFilters.join(QStringLiteral(";;")));
}

QString QtDialogs::SaveFile(const QString& prompt, const QString& suggestedName, const QStringList& nameFilters)
{
    // The suggested name goes in as Qt's starting path, whose file name is preselected.
    return QFileDialog::getSaveFileName(DialogParent(), prompt, suggestedName, nameFilters.join(QStringLiteral(";;")));
}

QString QtDialogs::SelectFolder(const QString& prompt, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(DialogParent(), prompt, startFolder);
}

int QtDialogs::ExecModal(QDialog& dialog)
{
    // Modality has to be set before the window is shown, since Qt doesn't apply a change to a
    // visible one. The dialog stays the caller's.
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}
