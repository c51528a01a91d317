#pragma once
// A page whose scripts' alert, confirm and prompt never raise the engine's own modal dialogs:
// a page from elsewhere shown inside the program could otherwise hold the user in a prompt of
// its own making. Each is noted for the diagnostic hook and answered as if dismissed.

#include <QWebEnginePage>

class QuietDialogsPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
};
