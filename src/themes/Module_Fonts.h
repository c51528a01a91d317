#pragma once
// Whether a font is installed, so a page can pick the first installed font of a list.

#include <QString>

namespace Module_Fonts {
// The whole name must match, in any letter case.
bool FontAvailable(const QString& name);
}
