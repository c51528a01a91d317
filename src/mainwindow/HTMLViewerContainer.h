#pragma once
// The body of the main window's temporary pages: one viewer with a progress wheel and a
// status line along its bottom edge.

#include "themes/Module_Themes.h"

#include <QList>
#include <QWidget>

class AutoFocusHTMLViewer;

class HTMLViewerContainer : public QWidget, public CSSFontSizeInterface {
    Q_OBJECT
public:
    explicit HTMLViewerContainer(QWidget* parent = nullptr);

    // Concepts on the page shown; the related-concepts page writes them before it loads.
    QList<qint64> ConceptIds;
    bool ShowURLAddress = false;

    AutoFocusHTMLViewer* TempHTMLViewer() const { return mViewer; }

    void DisplayPage(const QString& url, bool showAddress);
    // Writes html as fileName in the program's folder and loads it.
    void DisplayPage(const QString& html, const QString& fileName, bool showAddress);

    void ChangeFontSize(const QString& factor) override;

private:
    AutoFocusHTMLViewer* mViewer = nullptr;
};
