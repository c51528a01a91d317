#pragma once
// Values of this edition that are not the program's to hard-code: the maker's addresses,
// the server passkeys and the store key. They live in "Edition.json" in the bundle and are
// read once at start-up. Nothing here is ever logged or shown.

#include <QString>

struct EditionSettings {
    QString makerName;
    QString longVersion;
    QString supportEmail;
    QString website;          // scheme and host, no trailing slash
    QString serverHost;       // scheme and host of the server scripts
    QString phpPasskey;
    QString encryptKey;       // 32 upper-case hexadecimal digits
    QString gamesPasskey;
    QString tidePublicKey;    // hexadecimal DER of the manifest-signing RSA key
    QString loResourceName[3];
    QString loResourceShortName[3];
    QString modelAnswerName[3];
    QString modelAnswerShortName[3];
    QString modelAnswerURL[3];
    // The outside learning-objective site: the MCQ notice links its home page and the
    // objective rows search it.
    QString loBlogName;       // capitalised short name
    QString loBlogSite;       // scheme and host, no trailing slash
};

namespace Edition {
// The outside learning-objective site's home page, and its search for a text already made
// into a URL component.
QString LOBlogHomePage();
QString LOBlogSearch(const QString& encodedTerm);
// The settings in force; read from the bundle on first use.
const EditionSettings& Settings();
// Reads a settings file; throws JSONError or IOError when it cannot be used.
EditionSettings Load(const QString& path);
// Tests supply their own values.
void SetSettings(const EditionSettings& settings);
}
