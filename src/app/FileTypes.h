#pragma once
// File types offered to the open and save dialogs, in three sets built at early start-up.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class FileType {
public:
    QString Name;
    QString Extensions;     // ".jpg;.jpeg", each with its full stop
    QString MacType;        // four characters, a blank counts
    QString MacCreator;
    QString MIMEType;
    bool Imported = true;
    QString ConformsTo;
    QString Identifier;

    bool Registered() const { return mRegistered; }
    // The filter text: makes the type known to the file dialogs (once) and gives its name.
    QString ToText();

private:
    bool mRegistered = false;
};

namespace FileTypes {
// The dialog's name filters for these types or type names ("special/any" admits every file).
QStringList DialogFilters(const std::vector<FileType*>& types);
QStringList DialogFilters(const QStringList& typeNames);
// Types made known so far, by name.
const FileType* Registered(const QString& name);
void InitFileTypes();   // the three sets, in order
void ResetForTests();
}

namespace Images {
FileType* Jpeg();
FileType* Png();
const std::vector<FileType*>& AllFileTypes();
void Initialize();
}

namespace MRFileTypes {
FileType* Any();
QString All();   // "special/any", also before the set is built
const std::vector<FileType*>& AllFileTypes();
void Initialize();
}

namespace DocFileTypes {
FileType* Pdf();
FileType* Text();
const std::vector<FileType*>& AllFileTypes();
void Initialize();
}
