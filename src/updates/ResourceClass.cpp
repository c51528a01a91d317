/*
 * Turns a source's kind and name into its folder and counts the items already present there,
 * looking both up by the same pair of TypeString and SourceName.
 */
#include "updates/ResourceClass.h"

#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"

QString ResourceClass::TypeString() const
{
    switch (Type) {
    case ResourceTypes::ModelAnswers: return QStringLiteral("Model Answers");
    case ResourceTypes::StudyNotes: return QStringLiteral("Study Notes");
    case ResourceTypes::Supplements: return QStringLiteral("Supplements");
    }
    return QString();
}

QString ResourceClass::Folder() const
{
    return Module_FileManagement::DocAppResourcesSubfolder({TypeString(), SourceName});
}

void ResourceClass::RefreshDownloadCount()
{
    qint64 present = 0;
    for (const QString& address : ItemURLs)
        if (Module_Global::ResourceDownloaded(TypeString(), SourceName, Module_Global::FileNameFromURL(address)))
            ++present;
    // Stored once at the end, so a reader on another thread never sees a half-finished count.
    DownloadCount = present;
}
