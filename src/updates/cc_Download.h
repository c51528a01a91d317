#pragma once
// One row of the download window: a source's heading, name, progress bar, count line and its
// own Download button.

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class ResourceClass;

class cc_Download : public QWidget {
    Q_OBJECT
public:
    explicit cc_Download(QWidget* parent = nullptr);
    ~cc_Download() override;

    ResourceClass* ResourceSource() const { return mResourceSource.get(); }
    // Takes the source, counts what is present and shows its name.
    void SetResourceSource(std::unique_ptr<ResourceClass> source);
    // The count line and the bar, from the source's count and the items that failed.
    void UpdateStatus();
    // Items of this source that could not be fetched in the latest run: the bar counts them as
    // dealt with, so it moves through a run whatever each item came to.
    int FailedCount() const { return mFailedCount; }
    void SetFailedCount(int count) { mFailedCount = count; }

    QLabel* lbl_SectionTitle() const { return mSectionTitle; }
    QLabel* ResourceLabel() const { return mResourceLabel; }
    QLabel* ResourceStatusLabel() const { return mStatusLabel; }
    QProgressBar* ResourceProgressBar() const { return mProgressBar; }
    QPushButton* btn_Download() const { return mDownloadButton; }

signals:
    void SingleResourceDownload(cc_Download* row);

private:
    std::unique_ptr<ResourceClass> mResourceSource;
    QLabel* mSectionTitle = nullptr;
    QLabel* mResourceLabel = nullptr;
    QLabel* mStatusLabel = nullptr;
    QProgressBar* mProgressBar = nullptr;
    QPushButton* mDownloadButton = nullptr;
    int mFailedCount = 0;
};
