/*
 * Builds the two overlays of the page panel. The header's button click is routed to the main
 * window, which removes the panel the header lies on and goes to ReturnPageIndex, so that index
 * must be set before the click. The shadow container watches its parent's resize events and passes
 * its own new size on to the canvas that paints the darkening.
 */
#include "bridge/TempLayouts.h"

#include "app/GuardedCall.h"
#include "controls/HoverChangingButton.h"
#include "navigation/PageNavigation.h"
#include "platform/Errors.h"

#include <QEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

TempHeaderContainer::TempHeaderContainer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TempHeaderContainer"));
    setFixedHeight(45);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mReturnButton = new HoverChangingButton(this);
    mReturnButton->setObjectName(QStringLiteral("ReturnButton"));
    mReturnButton->CaptionBold = true;
    layout->addWidget(mReturnButton);
    connect(mReturnButton, &CanvasButton::PostClick, this,
            [this](CanvasButton* button) { RunGuardedCall([&] { ReturnButton_PostClick(button); }); });
    connect(mReturnButton, &CanvasButton::PostMouseEnter, this, &TempHeaderContainer::ReturnButton_PostMouseEnter);
}

void TempHeaderContainer::ReturnButton_PostClick(CanvasButton*)
{
    // The panel to remove is found through parentWidget(), so the header must be a direct child of
    // that panel and not of a widget nested in it.
    PageNavigation::Window& window = *RequireObject(PageNavigation::MainWindow(), "App.MainWindow");
    // The click is still being delivered to the button: the panel goes later.
    window.RemoveTempPanel(parentWidget(), ReturnPageIndex);
}

void TempHeaderContainer::ReturnButton_PostMouseEnter(CanvasButton* button)
{
    if (button)
        button->setCursor(Qt::PointingHandCursor);
}

ShadowCanvas::ShadowCanvas(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ShadowCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), QColor(0, 0, 0, 128));
}

ShadowContainerControl::ShadowContainerControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShadowContainerControl"));
    setAttribute(Qt::WA_DeleteOnClose);
    mCanvas = new ShadowCanvas(this);
    mCanvas->setObjectName(QStringLiteral("BackgroundShadowCanvas"));
    if (parent) {
        // A parent's resize does not reach its children by itself, hence the filter. It reports
        // later resizes only, so the size of now is taken here as well.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

bool ShadowContainerControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is only observed: it is passed on, so the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

// No layout manages the canvas; without this it would keep its old size when the container grows.
void ShadowContainerControl::resizeEvent(QResizeEvent*) { mCanvas->setGeometry(rect()); }
