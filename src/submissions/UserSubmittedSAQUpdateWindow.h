#pragma once
// The window in which the user adds to the shared model answers of one past SAQ: a link to a
// listed source or to another website (whose page title is read first), or an own answer as a
// PDF file, each sent to the maker's server, which shows its verdict. Nothing is written
// locally: what the server accepts arrives with the content update that Done asks for.
//
// The window itself is in UserSubmittedSAQUpdateWindow.cpp, the link half in
// ModelAnswerLinkSubmission.cpp and the PDF half in ModelAnswerPDFUpload.cpp.

#include "submissions/UserSubmittedWindowParts.h"

class HttpClient;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
struct HttpResult;
class QDate;

class UserSubmittedSAQUpdateWindow : public UserSubmittedWindow {
    Q_OBJECT
public:
    explicit UserSubmittedSAQUpdateWindow(qint64 saqId, QWidget* parent = nullptr);
    qint64 SAQID() const { return SAQ_ID; }

    // Shows or hides the status area of "link" or "pdf" (any case); an empty message shows
    // that area's default text. Any other kind changes nothing.
    void ToggleStatusBars(bool show, const QString& kind, const QString& message);

    // The link half: checks the address, reads another website's page title, posts the link.
    void UploadModelAnswerLink(const QString& typedAddress);
    // The title of a fetched page: its og:title, else its title element, else the address's
    // last segment, else its host.
    static QString PageTitle(const QByteArray& body, const QString& address);

    // The PDF half.
    void PDFSelectionPushButton_Pressed();
    void UploadModelAnswerPDF();
    static constexpr qint64 MaximumPDFBytes = 3 * 1024 * 1024;
    // "Your file is 4.768MB in size. ..." for a file over the limit.
    static QString TooLargeMessage(qint64 bytes);
    // The locale's medium date (day, short month, year in its order), sent with an upload.
    static QString MediumDate(const QDate& date);

    void bbtn_ReportBug_Pressed();

    // Set by the constructor; only SelectedPDF changes later (empty: none chosen).
    qint64 SAQ_ID = 0;
    QString Question, PaperQuestionNo, TopicFolder, SelectedPDF;
    double PassRate = 0;

    QWidget* QuestionCanvas() const { return mQuestionCanvas; }
    QComboBox* ModelAnswerLinkPopupMenu() const { return mLinkPopupMenu; }
    QLineEdit* ModelAnswerURLTextField() const { return mURLTextField; }
    QLineEdit* ModelAnswerTitleTextField() const { return mTitleTextField; }
    QPushButton* ModelAnswerLinkSubmitPushButton() const { return mLinkSubmitPushButton; }
    QLabel* ModelAnswerLinkStatusLabel() const { return mLinkStatusLabel; }
    QWidget* ModelAnswerLinkProgressWheel() const { return mLinkProgressWheel; }
    QLineEdit* NicknameTextField() const { return mNicknameTextField; }
    QLineEdit* PDFSelectionTextField() const { return mPDFSelectionTextField; }
    QPushButton* PDFSelectionPushButton() const { return mPDFSelectionPushButton; }
    QPushButton* PDFUploadPushButton() const { return mPDFUploadPushButton; }
    QProgressBar* PDFUploadProgressBar() const { return mPDFUploadProgressBar; }
    QWidget* PDFUploadProgressWheel() const { return mPDFUploadProgressWheel; }
    QLabel* PDFUploadStatusLabel() const { return mPDFUploadStatusLabel; }
    QToolButton* ReportBugButton() const { return mReportBugButton; }
    QPushButton* DonePushButton() const { return mDonePushButton; }

private:
    void BuildLinkSection();
    void BuildPDFSection();
    // The title field belongs to "Other website" and shares its row with the link status.
    void ShowTitleFieldIfWanted();
    void PostLink(const QString& address, const QList<QPair<QString, QString>>& fields);
    void TitleLookup_Finished(const HttpResult& result);
    void ModelAnswerLinkConnection_Finished(const HttpResult& result);
    void PDFUploadConnection_Finished(const HttpResult& result);
    void PDFUploadConnection_SendingProgressed(qint64 sent, qint64 total);

    QWidget* mQuestionCanvas = nullptr;
    QToolButton* mReportBugButton = nullptr;
    QComboBox* mLinkPopupMenu = nullptr;
    QWidget* mLinkProgressWheel = nullptr;
    QLabel* mLinkStatusLabel = nullptr;
    QLineEdit* mURLTextField = nullptr;
    QLineEdit* mTitleTextField = nullptr;
    QPushButton* mLinkSubmitPushButton = nullptr;
    QLineEdit* mNicknameTextField = nullptr;
    QLineEdit* mPDFSelectionTextField = nullptr;
    QPushButton* mPDFSelectionPushButton = nullptr;
    QWidget* mPDFUploadProgressWheel = nullptr;
    QProgressBar* mPDFUploadProgressBar = nullptr;
    QPushButton* mPDFUploadPushButton = nullptr;
    QLabel* mPDFUploadStatusLabel = nullptr;
    QPushButton* mDonePushButton = nullptr;

    HttpClient* ModelAnswerLinkConnection = nullptr;
    HttpClient* PDFUploadConnection = nullptr;
    // The page-title request of another website, and the link form waiting for its title.
    HttpClient* mTitleConnection = nullptr;
    QString mPendingLinkAddress;
    QList<QPair<QString, QString>> mPendingLinkFields;
};
