#pragma once
// Page container; its own work comes later. For now it shows its title.

#include <QString>
#include <QWidget>

class cc_Dashboard : public QWidget {
    Q_OBJECT
public:
    explicit cc_Dashboard(QWidget* parent = nullptr);
    // Reloads the charts, the calendar week and the tasks.
    void InitializeDashboard();
};
