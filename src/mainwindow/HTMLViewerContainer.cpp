/*
 * Fills the widget edge to edge with one viewer, which Qt deletes with its parent, and loads a URL
 * or HTML text into it. Each load is preceded by setting the address flag, so code running during
 * the load sees the new page's value.
 */
#include "mainwindow/HTMLViewerContainer.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "html/Module_Web.h"

#include <QVBoxLayout>

HTMLViewerContainer::HTMLViewerContainer(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mViewer = new AutoFocusHTMLViewer(this, QStringLiteral("TempHTMLViewer"));
    mViewer->AllowWebpageDisplay = true;
    layout->addWidget(mViewer);
}

void HTMLViewerContainer::DisplayPage(const QString& url, bool showAddress)
{
    ShowURLAddress = showAddress;
    mViewer->LoadNewURL(url);
}

void HTMLViewerContainer::DisplayPage(const QString& html, const QString& fileName, bool showAddress)
{
    ShowURLAddress = showAddress;
    Module_Web::LoadInAppData(*mViewer, html, fileName);
}

void HTMLViewerContainer::ChangeFontSize(const QString&) {}
