#pragma once
// Page container; its own work comes later. For now it shows its title.

#include <QString>
#include <QWidget>

class cc_GlobalSearch : public QWidget {
    Q_OBJECT
public:
    explicit cc_GlobalSearch(QWidget* parent = nullptr);
    // Searches the question bank for the text (trimmed, lower case, not escaped) and shows the
    // hits.
    void LoadSearchResults(const QString& term);
};
