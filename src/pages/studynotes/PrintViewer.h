#pragma once
// The hidden viewer that prints the study note: each document handed to it prints once, after
// its own load, and the viewer closes itself when the print has ended. A document handed over
// while a print runs waits for that print's end, then prints in the same viewer.

#include "bridge/AutoFocusHTMLViewer.h"

#include <optional>
#include <utility>

class PrintViewer : public AutoFocusHTMLViewer {
    Q_OBJECT
public:
    explicit PrintViewer(QWidget* parent = nullptr);

    // Writes the document as the page file of that name and prints it once it has loaded.
    void PrintDocument(const QString& html, const QString& fileName);
    bool Printing() const { return mPrinting; }

signals:
    // The print ended: done (ok), cancelled by the user, or failed with a message; the viewer
    // closes next unless a document waits.
    void PrintEnded(bool ok, const QString& error);

private:
    void PrintViewer_PostDocComplete();
    void Print();
    void PrintViewer_PrintEnded(bool ok, const QString& error);

    bool mPrintDue = false;
    bool mPrinting = false;
    std::optional<std::pair<QString, QString>> mWaiting;
};
