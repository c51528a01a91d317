#include "selfupdate/TideLocale.h"

#include <QCoreApplication>

namespace TideLocale {

QString Lookup(const char* key, const char* defaultText, const QString& language)
{
    // The program ships no translation: Qt's translators answer the key's text unchanged
    // when none is installed, and that text is the English default.
    Q_UNUSED(language);
    const QString translated = QCoreApplication::translate("TideLocale", key);
    return translated == QLatin1String(key) ? QString::fromUtf8(defaultText) : translated;
}

QString kErrorMissingUpdateURL(const QString& language)
{
    return Lookup("TideException.kErrorMissingUpdateURL", "The update URL is missing.", language);
}

} // namespace TideLocale
