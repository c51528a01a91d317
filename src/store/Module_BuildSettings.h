#pragma once
// What the program says of the curriculum it was built for, read from the question bank.

#include <QString>

namespace Module_BuildSettings {
// The curriculum named by the question bank, or the college's name + " Curriculum".
QString CollegeCurriculumVersion();
}
