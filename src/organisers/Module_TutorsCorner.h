#pragma once
// The tutor's corner selection, kept across runs through the preferences.

#include <QString>

namespace Module_TutorsCorner {

// Event-loop thread; restored when the main window opens and stored when it closes.
extern QString SelectedTutorsCornerTopic;
extern QString SelectedTutorsCornerRecordType;

} // namespace Module_TutorsCorner
