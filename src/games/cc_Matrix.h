#pragma once
// Page container; its own work comes later. For now it shows its title.

#include <QString>
#include <QWidget>

class cc_Matrix : public QWidget {
    Q_OBJECT
public:
    explicit cc_Matrix(QWidget* parent = nullptr);
    // Starts the page's opening animation.
    void StartCRTShutdown();
};
