#include "updates/UpdateMessageWindow.h"

#include "app/App.h"
#include "mainwindow/TarnwickWindow.h"
#include "platform/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

UpdateMessageWindow::UpdateMessageWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UpdateMessageWindow"));
    resize(480, 360);
    mReleaseDateLabel = new QLabel(this);
    mReleaseDateLabel->setObjectName(QStringLiteral("ReleaseDateLabel"));
    QFont bold = mReleaseDateLabel->font();
    bold.setBold(true);
    mReleaseDateLabel->setFont(bold);
    mNotes = new QPlainTextEdit(this);
    mNotes->setObjectName(QStringLiteral("ReleaseNotesArea"));
    mNotes->setReadOnly(true);
    mActionButton = new QPushButton(QStringLiteral("OK"), this);
    mActionButton->setObjectName(QStringLiteral("ActionPushButton"));
    mActionButton->setDefault(true);
    mCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    mCancelButton->setObjectName(QStringLiteral("CancelPushButton"));
    connect(mActionButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mCancelButton);
    buttons->addWidget(mActionButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(mReleaseDateLabel);
    layout->addWidget(mNotes, 1);
    layout->addLayout(buttons);
}

QString UpdateMessageWindow::GetAction(const QString& title, const QString& releaseDate, const QString& releaseNotes,
                                       const QString& actionCaption, bool showCancel, const QString& cancelCaption)
{
    setWindowTitle(title);
    mReleaseDateLabel->setText(QStringLiteral("Release Date: ") + releaseDate);
    mNotes->setPlainText(releaseNotes);
    mActionButton->setText(actionCaption);
    mCancelButton->setVisible(showCancel);
    mCancelButton->setText(cancelCaption);
    if (!parentWidget())
        if (App* app = App::Instance())
            if (QWidget* main = app->MainWindow())
                setParent(main, windowFlags());
    return Platform::TheDialogs().ExecModal(*this) == QDialog::Accepted ? QStringLiteral("action")
                                                                        : QStringLiteral("cancel");
}
