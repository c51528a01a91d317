#pragma once
// An A4 PDF document drawn in points from the top-left corner of the page, text placed by its
// baseline. Pages are laid out first and written only when the document is saved, so a writer
// may go back to an earlier page (the "page i of n" footers are drawn once the page count is
// known) and a failed save leaves no half-written file behind.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPolygonF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPdfWriter;

namespace Module_PDFCreation {

class PDFGraphics {
public:
    // Document information: title and creator in the information dictionary, everything else
    // (author, subject, keywords) in the XMP metadata.
    struct Metadata {
        QString title, subject, author, creator, keywords;
    };

    explicit PDFGraphics(Metadata metadata);
    ~PDFGraphics();
    PDFGraphics(const PDFGraphics&) = delete;
    PDFGraphics& operator=(const PDFGraphics&) = delete;

    double Width() const { return 595; }
    double Height() const { return 842; }

    // Pages, counted from 1; the last page made is current until another is chosen.
    int PageCount() const { return static_cast<int>(mPages.size()); }
    int CurrentPage() const { return mCurrent + 1; }
    void NextPage();
    void SetCurrentPage(int page);

    // Text settings: a metric-compatible stand-in for the standard PDF font Helvetica.
    double TextSize = 12;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor DrawingColor = QColor(0, 0, 0);
    double PenSize = 1;
    Qt::PenCapStyle LineCap = Qt::SquareCap;

    double TextWidth(const QString& text) const;
    double TextHeight() const;   // the line height of the current font
    double TextAscent() const;
    // Lines of the text broken at word boundaries within the width, times the line height.
    double WrappedHeight(const QString& text, double width) const;

    void DrawText(const QString& text, double x, double baseline);
    void DrawWrappedText(const QString& text, double x, double baseline, double width);
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawRect(double x, double y, double width, double height);
    void FillRect(double x, double y, double width, double height);
    void DrawRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight);
    void FillRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight);
    void DrawOval(double x, double y, double width, double height);
    void FillOval(double x, double y, double width, double height);
    void FillPolygon(const QPolygonF& points);
    void DrawPicture(const QImage& picture, double x, double y, double width, double height);

    // The finished document's bytes. Throws IOError when the PDF cannot be made.
    QByteArray Render() const;
    // Writes the document into the file through a temporary file; throws IOError on failure,
    // leaving any earlier file of that name as it was.
    void Save(const QString& file) const;

private:
    using Operation = std::function<void(QPainter&)>;
    QFont CurrentFont() const;
    QFontMetricsF Metrics() const;
    void Record(Operation operation);
    void Shape(bool filled, std::function<void(QPainter&)> draw);

    Metadata mMetadata;
    std::vector<std::vector<Operation>> mPages;
    int mCurrent = 0;
    // A writer that is never painted on: its resolution gives the text measures of the page.
    std::unique_ptr<QPdfWriter> mMeasure;
};

} // namespace Module_PDFCreation
