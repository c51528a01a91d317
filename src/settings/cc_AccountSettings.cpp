#include "settings/cc_AccountSettings.h"

#include "games/cc_Procrastinate.h"
#include "mainwindow/PagePlaceholder.h"

#include <QVBoxLayout>

cc_AccountSettings::cc_AccountSettings(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_AccountSettings"));
    AddPlaceholderTitle(*this, QStringLiteral("Account Settings"));
}

void cc_AccountSettings::PopulateAccountSettings(int index)
{
    // The procrastination tab, a new page at each showing.
    if (index != 6)
        return;
    for (auto* shown : findChildren<cc_Procrastinate*>(Qt::FindDirectChildrenOnly))
        shown->deleteLater();
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->addWidget(new cc_Procrastinate(this), 1);
}
