#pragma once
// Page container; its own work comes later. For now it shows its title.

#include <QString>
#include <QWidget>

class cc_Test : public QWidget {
    Q_OBJECT
public:
    explicit cc_Test(QWidget* parent = nullptr);
};
