#pragma once
// The report window: asks what the user was doing, then hands the report to the mail program
// as a mailto link or saves it as a text file the user names. Nothing is sent by the program.

#include <QDateTime>
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class BR_winBugReporter : public QDialog {
    Q_OBJECT
public:
    explicit BR_winBugReporter(QWidget* parent = nullptr);

    bool bokayToSend = false;
    bool bSaveToFile = false;
    QDateTime dtOccured;
    QString sCompanyName;
    QString sEmailAddress;
    QString sProductName;

    // Shows the window modally and deals with the report as the user chose; returns once the
    // window is closed.
    void askToSend(const QString& type, const QString& location, const QString& message, const QString& stack);
    void askToSend(const QString& type, const QString& location, const QString& stack);
    void askToSend(const QString& type);

    QLabel* stMessage() const { return mMessage; }
    QLabel* stNote() const { return mNote; }
    QPlainTextEdit* userDescription() const { return mDescription; }
    QPushButton* btnCancel() const { return mCancel; }
    QPushButton* btnEmail() const { return mEmail; }
    QPushButton* btnSave() const { return mSave; }

    void btnCancel_Pressed();
    void btnEmail_Pressed();
    void btnSave_Pressed();

    // ---- The report's formats, also for tests ----
    struct ReportParts {
        QString emailAddress;
        QString type;
        QDateTime occurred;
        QString location;
        QString systemLine;
        QString description;
        QString stack;
        QString message;
    };
    // The mail form, or with `saveForm` the file form that begins by naming the address.
    static QString ReportText(const ReportParts& parts, bool saveForm);
    // "Tarnwick:v2.19.0Bug_Report".
    static QString Subject(const QString& productName);
    // The mailto link. A report too long for a mail program's link is cut at a line and ends
    // with a note saying so; `shortened` tells whether that happened.
    static QString MailLink(const QString& emailAddress, const QString& subject, const QString& report, bool* shortened = nullptr);
    // Percent-encoding of everything outside RFC 3986's unreserved characters, UTF-8.
    static QString EncodeURL(const QString& text);
    // "Linux 64-bit Version: " and the system's own name for its version.
    static QString GetSystemInformation();
    // "Error Report 2024-03-01 14-05-09.txt" for that moment.
    static QString SuggestedFileName(const QDateTime& moment);
    // The longest mailto link handed to the mail program.
    static constexpr int MaxMailLinkLength = 8000;

protected:
    void reject() override;

private:
    bool CheckDescription(const QString& goOnCaption);
    void SaveReport(const QString& report);

    QLabel* mMessage = nullptr;
    QLabel* mNote = nullptr;
    QPlainTextEdit* mDescription = nullptr;
    QPushButton* mCancel = nullptr;
    QPushButton* mEmail = nullptr;
    QPushButton* mSave = nullptr;
};
