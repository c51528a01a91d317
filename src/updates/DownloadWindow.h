#pragma once
// The window that downloads linked model answers and supplements; it grows with the
// content updates.

#include <QWidget>

class DownloadWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
