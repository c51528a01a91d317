#pragma once
// The tutor's corner selection, kept across runs through the preferences.

#include <QString>

namespace Module_TutorsCorner {

// Event-loop thread; restored when the main window opens and stored when it closes.
// The selected topic's Topic_ID; 0 while no topic has been chosen.
extern qint64 SelectedTutorsCornerTopic;
// The selected section's TutorRecordType_ID; 1 (the first section of a new store) by default.
extern qint64 SelectedTutorsCornerRecordType;

// A stored selection read back: a positive decimal id, else the fallback (a preference file
// edited by hand or damaged must not select a row that cannot exist).
qint64 SelectionFromText(const QString& text, qint64 fallback);

} // namespace Module_TutorsCorner
