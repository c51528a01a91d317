#pragma once
// The About window: one page at a time (About, Attributions, Version, EULA) chosen by the
// segments along its lower edge. There is at most one; the About menu item brings it up.

#include <QPointer>
#include <QStringList>
#include <QWidget>

class SegmentedButton;

class win_About : public QWidget {
    Q_OBJECT
public:
    explicit win_About(QWidget* parent = nullptr);

    // The page shown now.
    QWidget* DisplayContainer() const { return mDisplayContainer; }
    QWidget* AboutPagePanel() const { return mPanel; }
    // The captions of the segments offered, in order.
    QStringList SegmentCaptions() const;
    int SegmentWidth() const { return mSegmentWidth; }
    // As a press on the segment of that index.
    void AboutSegmentedButton_Pressed(int index);

    // The window open now, or a new one, shown.
    static win_About& Instance();
    // Centres the window over the main window, if there is one.
    void CentreOver(const QWidget* mainWindow);

private:
    void Show(QWidget* page);

    QWidget* mPanel = nullptr;
    SegmentedButton* mSegments = nullptr;
    QPointer<QWidget> mDisplayContainer;
    int mSegmentWidth = 0;
};
