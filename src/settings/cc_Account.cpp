#include "settings/cc_Account.h"

#include "app/GuardedCall.h"
#include "app/Module_Preferences.h"
#include "controls/BlackOnWhite.h"
#include "controls/EdgeLocks.h"
#include "settings/SettingsTab.h"

#include <QLabel>
#include <QLineEdit>

cc_Account::cc_Account(QWidget* parent) : QWidget(parent)
{
    EdgeLocks& locks = SettingsTab::Prepare(*this, "cc_Account");
    const int topLeft = EdgeLocks::Left | EdgeLocks::Top;

    mNicknameLabel = SettingsTab::Label(*this, locks, "AccountSettingsNicknameLabel", QStringLiteral("Nickname"),
                                        QRect(20, 103, 100, 20), true);
    // Ends at the field's right edge, and starts early enough to hold the whole text.
    mExplanationLabel = SettingsTab::Label(*this, locks, "AccountSettingsNicknameExplanationLabel",
                                           QStringLiteral("Displayed to give credit for your work"), QRect(20, 123, 338, 20));
    mExplanationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = mExplanationLabel->font();
    small.setPointSize(10);
    mExplanationLabel->setFont(small);
    mNicknameField = new QLineEdit(this);
    mNicknameField->setObjectName(QStringLiteral("AccountSettingsNicknameTextField"));
    BlackOnWhite::Apply(mNicknameField);
    // A longer paste is cut at the limit as it arrives, so the field shows what is stored.
    mNicknameField->setMaxLength(NicknameLimit);
    locks.Lock(mNicknameField, QRect(20, 152, 338, 22), topLeft);

    // Filled before the handler is bound: opening the tab stores nothing.
    mNicknameField->setText(Module_Preferences::Store().Text(QStringLiteral("UserNickname")));
    connect(mNicknameField, &QLineEdit::textChanged, this, Guarded([this] { AccountSettingsNicknameTextField_TextChanged(); }));
}

QString cc_Account::StoredNickname(const QString& typed) { return typed.trimmed().left(NicknameLimit).trimmed(); }

void cc_Account::AccountSettingsNicknameTextField_TextChanged()
{
    Module_Preferences::Store().Set(QStringLiteral("UserNickname"), StoredNickname(mNicknameField->text()));
}
