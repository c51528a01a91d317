#pragma once
// A title or footer bar in the theme's title colour (or picture) with a centred bold title.

#include <QWidget>

class HeaderFooterCanvas : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QString Title;

protected:
    void paintEvent(QPaintEvent* event) override;
};
