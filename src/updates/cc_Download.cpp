/*
 * Lays out one download row by fixed positions and keeps its labels and bar in step with the
 * ResourceClass it owns. SetResourceSource() hands over the source and has it count its items; the
 * numbers appear when UpdateStatus() is called. UpdateStatus() combines that count with the failed
 * count set from outside. The button downloads nothing itself: it emits the row, leaving the work
 * to whoever is connected.
 */
#include "updates/cc_Download.h"

#include "updates/ResourceClass.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

cc_Download::cc_Download(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Download"));
    setFixedSize(560, 55);
    mSectionTitle = new QLabel(this);
    mSectionTitle->setObjectName(QStringLiteral("lbl_SectionTitle"));
    QFont heading = mSectionTitle->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 0.9);
    mSectionTitle->setFont(heading);
    mSectionTitle->setGeometry(0, 0, 285, 15);
    mProgressBar = new QProgressBar(this);
    mProgressBar->setObjectName(QStringLiteral("ResourceProgressBar"));
    mProgressBar->setGeometry(0, 16, 460, 18);
    mProgressBar->setRange(0, 100);
    mProgressBar->setValue(0);
    mProgressBar->setTextVisible(false);
    mDownloadButton = new QPushButton(QStringLiteral("Download"), this);
    mDownloadButton->setObjectName(QStringLiteral("btn_Download"));
    mDownloadButton->setGeometry(472, 13, 86, 24);
    mDownloadButton->setAutoDefault(false);
    QFont small = font();
    small.setPointSize(10);
    mResourceLabel = new QLabel(this);
    mResourceLabel->setObjectName(QStringLiteral("ResourceLabel"));
    mResourceLabel->setFont(small);
    mResourceLabel->setGeometry(0, 37, 195, 16);
    mStatusLabel = new QLabel(this);
    mStatusLabel->setObjectName(QStringLiteral("ResourceStatusLabel"));
    mStatusLabel->setFont(small);
    mStatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mStatusLabel->setGeometry(200, 37, 260, 16);
    connect(mDownloadButton, &QPushButton::clicked, this, [this] { emit SingleResourceDownload(this); });
}

// Defined here, where ResourceClass is complete: the unique_ptr needs that to delete it, and the
// header only declares the name.
cc_Download::~cc_Download() = default;

void cc_Download::SetResourceSource(std::unique_ptr<ResourceClass> source)
{
    // The source is used at once, so it must not be null; a previous one is deleted by this
    // assignment.
    mResourceSource = std::move(source);
    mResourceSource->RefreshDownloadCount();
    mResourceLabel->setText(mResourceSource->SourceName);
    if (mResourceSource->ItemURLs.isEmpty())
        mDownloadButton->setEnabled(false);
}

void cc_Download::UpdateStatus()
{
    if (!mResourceSource)
        return;
    const qint64 present = mResourceSource->DownloadCount;
    const qint64 items = mResourceSource->ItemURLs.size();
    QString status = QString::number(present) + QStringLiteral(" of ") + QString::number(items) + QStringLiteral(" downloaded");
    if (mFailedCount > 0)
        status += QStringLiteral(", ") + QString::number(mFailedCount) + QStringLiteral(" failed");
    mStatusLabel->setText(status);
    // The maximum is at least 1, because a range of 0 to 0 turns a QProgressBar into a busy
    // indicator.
    mProgressBar->setMaximum(int(qMax<qint64>(items, 1)));
    // With 10 items, 6 present and 2 failed, the bar stands at 8 of 10 and the text says "6 of 10
    // downloaded, 2 failed". The cap matters because QProgressBar ignores a value above its
    // maximum.
    mProgressBar->setValue(int(qMin(present + mFailedCount, qMax<qint64>(items, 1))));
    // A bar that reached its end through failures must not look like one that downloaded all.
    mProgressBar->setPalette(QPalette());   // the window's own colours
    if (mFailedCount > 0) {
        QPalette palette = mProgressBar->palette();
        palette.setColor(QPalette::Highlight, QColor(0xD0, 0x8A, 0x2A));
        mProgressBar->setPalette(palette);
    }
}
