#pragma once
// The games page: runs one of the bundle's games in a viewer, hands it the player's name and
// best result, keeps it in the theme's colours and returns to the procrastination tab when the
// top bar is clicked.

#include "themes/Module_Themes.h"

#include <QWidget>

class AutoFocusHTMLViewer;
class HoverChangingButton;

class cc_Games : public QWidget, public ThemeInterface {
    Q_OBJECT
public:
    explicit cc_Games(QWidget* parent = nullptr);

    HoverChangingButton* GamesHoverChangingButton() const { return mButton; }
    AutoFocusHTMLViewer* GamesHTMLViewer() const { return mViewer; }

    // Picks a game and loads its page.
    void GameRandomizer();
    // Leaves for the Account Settings page's procrastination tab.
    void GameEnd();
    void SetHTMLColor(const QString& bodyScript, const QString& headerScript) override;

    // The game's page in the application's folder.
    static QString GameFile(const QString& gameName);

private:
    void GamesHTMLViewer_PostDocComplete();

    HoverChangingButton* mButton = nullptr;
    AutoFocusHTMLViewer* mViewer = nullptr;
};
