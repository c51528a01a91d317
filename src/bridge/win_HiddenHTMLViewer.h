#pragma once
// The invisible window that catches a page's new-window requests: the address goes to the
// system browser, nothing loads, and the window closes itself a second later.

#include <QPointer>
#include <QWidget>

class QWebEngineView;

class win_HiddenHTMLViewer : public QWidget {
    Q_OBJECT
public:
    // The open instance, created when none is open.
    static win_HiddenHTMLViewer* Shared();
    // Whether an instance is open now.
    static bool IsOpen();

    QWebEngineView* NewWinViewer() const { return mViewer; }
    // Called by the viewer's page before anything loads; refuses the load (true).
    bool NewWinViewer_CancelLoad(const QString& address);
    void DelayClose();

private:
    win_HiddenHTMLViewer();
    QWebEngineView* mViewer = nullptr;
    static QPointer<win_HiddenHTMLViewer> sInstance;
};
