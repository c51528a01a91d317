#pragma once
// The procrastination tab: for an hour after a game was started it sends the user back to
// work; after that it offers the game. A self-contained page for any tab host: each showing
// of the tab makes a new one, which applies the rule as it is made.

#include <QDateTime>
#include <QWidget>

class AutoFocusHTMLViewer;

class cc_Procrastinate : public QWidget {
    Q_OBJECT
public:
    explicit cc_Procrastinate(QWidget* parent = nullptr);
    AutoFocusHTMLViewer* AccountSettingsHTMLViewer() const { return mViewer; }

    // "GetToWork.html" within an hour of the last game's start, else "Procrastinate.html". A
    // last-game time that cannot be read counts as the default, long ago.
    static QString ChosenPage(const QString& lastGameSQLDateTime, const QDateTime& now);

private:
    AutoFocusHTMLViewer* mViewer = nullptr;
};
