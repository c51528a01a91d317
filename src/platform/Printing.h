#pragma once
// Printing a web page: the user picks a printer (or a PDF file) in the print dialog, and the
// end of the print arrives once, as success or as an error. Where no printer exists the
// dialog still offers printing to a file.

#include <QString>
#include <functional>
#include <memory>

class QWebEngineView;

class Printing {
public:
    // ok false with an empty error: the user cancelled; with a message: printing failed.
    using Done = std::function<void(bool ok, const QString& error)>;

    virtual ~Printing() = default;
    // Prints the page the view shows, asking the user first when `askUser` is true. `done` runs
    // once on the event-loop thread, unless the view goes away before the print ends.
    virtual void PrintPage(QWebEngineView& view, bool askUser, Done done) = 0;
};

namespace Platform {
Printing& ThePrinting();
// Replaces the printing in force (tests write PDF files instead); answers the previous one.
std::unique_ptr<Printing> SetPrinting(std::unique_ptr<Printing> printing);
}

// The real printing: the print dialog, then the engine's own print of the page.
class SystemPrinting final : public Printing {
public:
    void PrintPage(QWebEngineView& view, bool askUser, Done done) override;
};
