#include "settings/cc_AccountSettings.h"

#include "mainwindow/PagePlaceholder.h"

cc_AccountSettings::cc_AccountSettings(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_AccountSettings"));
    AddPlaceholderTitle(*this, QStringLiteral("Account Settings"));
}

void cc_AccountSettings::PopulateAccountSettings(int) {}
