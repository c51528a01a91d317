#pragma once
// Page container; its own work comes later. For now it shows its title.

#include <QString>
#include <QWidget>

class cc_AccountSettings : public QWidget {
    Q_OBJECT
public:
    explicit cc_AccountSettings(QWidget* parent = nullptr);
    // Shows the tab of that index (0 account ... 6 procrastination page).
    void PopulateAccountSettings(int index);
};
