#pragma once
// The pieces laid over the main window's page panel: the header bar of a temporary page and
// the shadow that darkens the page beneath a modal window.

#include <QWidget>

class CanvasButton;
class HoverChangingButton;

// Header bar of a temporary page: one wide button that returns to the page beneath.
class TempHeaderContainer : public QWidget {
    Q_OBJECT
public:
    explicit TempHeaderContainer(QWidget* parent = nullptr);
    // The page panel to select when the button is clicked.
    int ReturnPageIndex = 0;
    HoverChangingButton* ReturnButton() const { return mReturnButton; }

    // Removes the temporary panel the header lies on and shows panel ReturnPageIndex.
    void ReturnButton_PostClick(CanvasButton* button);
    void ReturnButton_PostMouseEnter(CanvasButton* button);

private:
    HoverChangingButton* mReturnButton = nullptr;
};

// Fills its whole area with black at half transparency.
class ShadowCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ShadowCanvas(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Covers its parent (the page panel) and follows its size; deleted when closed.
class ShadowContainerControl : public QWidget {
    Q_OBJECT
public:
    explicit ShadowContainerControl(QWidget* parent = nullptr);
    ShadowCanvas* BackgroundShadowCanvas() const { return mCanvas; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ShadowCanvas* mCanvas = nullptr;
};
