#pragma once
#include <QtGlobal>

namespace BuildInfo {
// Seconds since 1970-01-01 UTC at the moment the program was configured for building.
qint64 BuildEpochSeconds();
}
