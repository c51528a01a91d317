#pragma once
// The table of topic colours: every topic of the question bank, in syllabus order (categories
// by CategoryOrder, their topics by TopicOrder), gets a fill colour, an outline colour and its
// position in that order. The SAQ paper view writes the position into its rows; the paper
// analysis grid fills and outlines each topic's bars with the colours.

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>

class DBGroupsClass {
public:
    struct TopicColour {
        QColor Color;
        // Black: the topic's bars get no outline.
        QColor Border;
        // Position in the syllabus order, from 0; -1 for a topic the table does not hold.
        int OverallIndex = -1;
    };

    // Loads the table; the question bank is open when the opening step makes it.
    DBGroupsClass();

    // Builds the table afresh from the question bank (after a content update as at start-up).
    // A failed query is reported and leaves the table empty.
    void Load();

    // "Color", "Border" or "OverallIndex" of the topic. A topic the table does not hold (added
    // since the last load, or without a category) answers the default entry; any other field
    // name throws KeyNotFoundError.
    QVariant TopicColor(qint64 topicId, const QString& field) const;
    const TopicColour& Entry(qint64 topicId) const;

    // The colours of the topic at a position: distinct fills for the first 29, white with a light
    // outline from there.
    static TopicColour TopicColorByIndex(int index);
    // White with a light grey outline, so a bar stays visible on both row colours.
    static const TopicColour& DefaultColour();

    int TopicCount() const { return static_cast<int>(TopicColors.size()); }
    // Advances at every load, so drawings cached with the old colours can tell they are stale.
    quint64 Generation() const { return mGeneration; }

    QHash<qint64, TopicColour> TopicColors;

private:
    quint64 mGeneration = 0;
};

namespace Module_Global {
// The shared table; made by the opening step, rebuilt by LoadTopicColours.
extern std::unique_ptr<DBGroupsClass> DBGroups;
// Makes the shared table, or rebuilds it when it exists: the one way to (re)load topic colours.
void LoadTopicColours();
} // namespace Module_Global
