#pragma once
// Categories and topics of the question bank, with one distinct colour per topic.

#include <QColor>
#include <QString>
#include <map>

class DBGroupsClass {
public:
    struct Category { int id = 0; QString name, shortName; };
    struct Topic { int id = 0; int categoryId = 0; QString name, shortName; };

    // Loads the table from the question bank; an unreadable bank leaves it empty.
    DBGroupsClass();

    std::map<int, Category> Categories;
    std::map<int, Topic> Topics;
    std::map<int, QColor> TopicColors;
};
