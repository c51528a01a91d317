#pragma once
#include <QtGlobal>

namespace BuildInfo {
// The program's version.
inline constexpr int MajorVersion = 2;
inline constexpr int MinorVersion = 19;
inline constexpr int BugVersion = 0;
inline constexpr int NonReleaseVersion = 0;
inline constexpr int StageCode = 3;   // final release

// Seconds since 1970-01-01 UTC at the moment the program was configured for building.
qint64 BuildEpochSeconds();
}
