#pragma once
// Page container; its own work comes later. For now it shows its title.

#include <QString>
#include <QWidget>

class cc_TutorsCorner : public QWidget {
    Q_OBJECT
public:
    explicit cc_TutorsCorner(QWidget* parent = nullptr);
    // Fills the type menus, the topic buttons and the lists.
    void PopulateTutorsCorner();
};
