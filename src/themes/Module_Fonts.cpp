/*
 * Compares the wanted name with the families Qt lists at each call, stopping at the first match.
 */
#include "themes/Module_Fonts.h"

#include <QFontDatabase>

namespace Module_Fonts {

bool FontAvailable(const QString& name)
{
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace Module_Fonts
