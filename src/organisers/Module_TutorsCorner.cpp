/*
 * Defines the two selection texts, both empty until something sets them.
 */
#include "organisers/Module_TutorsCorner.h"

namespace Module_TutorsCorner {

QString SelectedTutorsCornerTopic;
QString SelectedTutorsCornerRecordType;

} // namespace Module_TutorsCorner
