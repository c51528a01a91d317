#pragma once
// Page container; its own work comes later. For now it shows its title.

#include <QString>
#include <QWidget>

class cc_MyResources : public QWidget {
    Q_OBJECT
public:
    explicit cc_MyResources(QWidget* parent = nullptr);
    // Reloads the user's files of the selected topic.
    void RefreshMyResourcesListbox();
};
