#pragma once
// The address scheme of the program's own pages. No view may read local files, so a page the
// program built cannot fetch its style sheets, scripts and pictures as files: the program hands
// them out itself, as "tarnwick://pages" followed by the file's path, and only the files of its
// pages (those of the application folder and the bundle, by their kind) ever leave that way.

#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace ProgramScheme {

// Makes the scheme known to the engine; before the first web engine object is made.
void Register();
// Answers the scheme's requests in the profile, once.
void Install(QWebEngineProfile* profile);

// The address a file is shown at (a path or a file: address, whose query and fragment are
// kept): a program file at the program's scheme, any other file at its file: address.
QUrl AddressOf(const QString& fileOrAddress);
// The program file that an address of the scheme names: a readable file of a kind pages use
// (page, sheet, script, picture, font, sound) in the application folder or the bundle, and not
// in the user's resources folder; empty for anything else.
QString FileOf(const QUrl& address);

} // namespace ProgramScheme
