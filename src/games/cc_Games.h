#pragma once
// Page container; its own work comes later. For now it shows its title.

#include <QString>
#include <QWidget>

class cc_Games : public QWidget {
    Q_OBJECT
public:
    explicit cc_Games(QWidget* parent = nullptr);
    // Loads a game picked at random.
    void GameRandomizer();
};
