#pragma once
// One download source of the download window: its name (also its folder's), its kind (the
// folder above), the addresses of its items and how many of them are already present.

#include <QString>
#include <QStringList>

#include <atomic>

class ResourceClass {
public:
    enum class ResourceTypes : qint64 { ModelAnswers = 0, StudyNotes = 1, Supplements = 2 };

    ResourceClass(const QString& sourceName, ResourceTypes type) : SourceName(sourceName), Type(type) {}

    // "Model Answers", "Study Notes", "Supplements", or empty for any other kind.
    QString TypeString() const;
    // Recounts the items whose file is in the source's folder (made when missing).
    void RefreshDownloadCount();
    // The source's folder below the resources folder, made when missing; empty when it cannot be had.
    QString Folder() const;

    QString SourceName;
    ResourceTypes Type = ResourceTypes::ModelAnswers;
    QStringList ItemURLs;
    // Raised by the download worker, read by the rows on the event-loop thread.
    std::atomic<qint64> DownloadCount{0};
};
