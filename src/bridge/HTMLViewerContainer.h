#pragma once
// The body of the main window's temporary pages: one viewer with a progress wheel and a
// status line along its bottom edge. It shows the address being loaded when asked, takes the
// Font Size menu on the related-concepts page and the examiner's report, and adds the
// definition links of a related-concepts page once it has loaded.

#include "themes/Module_Themes.h"

#include <QList>
#include <QWidget>

class AutoFocusHTMLViewer;
class QLabel;
class QProgressBar;
struct HTMLViewerError;

class HTMLViewerContainer : public QWidget, public CSSFontSizeInterface {
    Q_OBJECT
public:
    explicit HTMLViewerContainer(QWidget* parent = nullptr);

    // Concepts on the page shown; the related-concepts page writes them before it loads.
    QList<qint64> ConceptIds;
    // Show the wheel and the address each time a document begins loading.
    bool ShowURLAddress = false;

    AutoFocusHTMLViewer* TempHTMLViewer() const { return mViewer; }
    QProgressBar* HTMLProgressWheel() const { return mWheel; }
    QLabel* StatusLabel() const { return mStatus; }

    void DisplayPage(const QString& url, bool showAddress);
    // Writes html as fileName in the program's folder and loads it.
    void DisplayPage(const QString& html, const QString& fileName, bool showAddress);

    // Runs the page's font-size script with the factor ("0.8", "1", "1.2", "1.4").
    void ChangeFontSize(const QString& factor) override;

    void TempHTMLViewer_PostDocBegin(AutoFocusHTMLViewer* viewer, const QString& url);
    void TempHTMLViewer_PostDocComplete(AutoFocusHTMLViewer* viewer);
    void TempHTMLViewer_PostError(AutoFocusHTMLViewer* viewer, const HTMLViewerError& error);

    // Whether the page shown takes the Font Size menu: the related concepts or an examiner's
    // report, told by the temporary header's caption.
    bool FontSizeChangeable() const;

private:
    void AddMenuHandlers();
    void StartLoadDefinitions();

    AutoFocusHTMLViewer* mViewer = nullptr;
    QProgressBar* mWheel = nullptr;
    QLabel* mStatus = nullptr;
    QObject* mDefinitionsHost = nullptr;
};
