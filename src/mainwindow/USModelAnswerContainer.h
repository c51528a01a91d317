#pragma once
// The body of the temporary page of other candidates' model answers to one SAQ: uploaded PDFs
// and links, listed, with the chosen PDF shown below or handed to the system's viewer.
// Nothing leaves the program without the user picking it: the list opens on its first PDF
// only when that PDF is shown inside.

#include <QWidget>

class HTMLViewerContainer;
class QLabel;
class QTableWidget;

class USModelAnswerContainer : public QWidget {
    Q_OBJECT
public:
    explicit USModelAnswerContainer(QWidget* parent = nullptr);

    QTableWidget* USModelAnswerListbox() const { return mList; }
    HTMLViewerContainer* USModelAnswerHTMLViewerContainer() const { return mViewer; }
    QLabel* lbl_Total() const { return mTotal; }
    // The row handled last; -1 for none.
    int CurrentIndex() const { return mCurrentIndex; }

    // Lists the answers to the SAQ (its decimal id) and shows the first when it stays inside.
    void InitializeUserSubmittedSAQAnswer(const QString& saqId);
    // `fromUser` false: a selection made by the program, which opens nothing outside it.
    void USModelAnswerListbox_SelectionChanged(bool fromUser);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();
    void ShowMessage(const QString& html);
    // The downloaded copy of an uploaded answer; empty when there is none or the name would
    // leave its folder.
    QString DownloadedCopy(const QString& fileName) const;

    QTableWidget* mList = nullptr;
    HTMLViewerContainer* mViewer = nullptr;
    QLabel* mTotal = nullptr;
    int mCurrentIndex = -1;
    bool mFilling = false;
};
