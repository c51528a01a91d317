/*
 * Holds the selected topic and section ids and turns stored text into an id.
 */
#include "navigation/Module_TutorsCorner.h"

namespace Module_TutorsCorner {

qint64 SelectedTutorsCornerTopic = 0;
qint64 SelectedTutorsCornerRecordType = 1;

qint64 SelectionFromText(const QString& text, qint64 fallback)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // "12" gives 12; "0", "-3" and "abc" give the fallback.
    return ok && value > 0 ? value : fallback;
}

} // namespace Module_TutorsCorner
