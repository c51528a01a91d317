/*
 * Records drawing commands page by page and turns them into PDF bytes on request. The text and
 * shape methods pack the present font, colour and pen into a closure, which Record appends to the
 * current page; Render later replays the closures in order through a painter. Measuring needs no
 * open document: Metrics uses a writer set up by the same SetUpWriter as the real one, so measured
 * and painted text agree. Settings such as TextSize must be set before the call that measures or
 * draws.
 */
#include "practice/papers/PDFGraphics.h"

#include "platform/AtomicFile.h"
#include "platform/Errors.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace Module_PDFCreation {

namespace {

// Liberation Sans has Helvetica's metrics, so the layouts keep their measures.
const QString FontFamily = QStringLiteral("Liberation Sans");

// One A4 writer in points: 72 dots per inch, no margins.
void SetUpWriter(QPdfWriter& writer)
{
    // At 72 dots per inch one device unit is one point, the unit of the coordinates callers pass.
    // With no margins, (0, 0) is the corner of the sheet.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
}

// Titles and keywords are free text: "A & B" must become "A &amp; B", or the metadata would no
// longer be well-formed XML.
QString XmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// The writer does not merge its own title and creator into metadata supplied this way, so both are
// repeated here and must agree with the values Render sets.
QByteArray XmpPacket(const PDFGraphics::Metadata& metadata)
{
    const QString alt = QStringLiteral("<rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt>");
    QString xmp = QStringLiteral("<?xpacket begin=\"") + QChar(0xFEFF) + QStringLiteral("\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                                 "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                                 "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                                 "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                                 "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n");
    xmp += QStringLiteral("<dc:title>") + alt.arg(XmlEscaped(metadata.title)) + QStringLiteral("</dc:title>\n");
    xmp += QStringLiteral("<dc:description>") + alt.arg(XmlEscaped(metadata.subject)) + QStringLiteral("</dc:description>\n");
    // The naming crosses over: dc:creator holds the author, while the metadata's creator, the
    // producing program, goes into xmp:CreatorTool below.
    xmp += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>") + XmlEscaped(metadata.author) +
           QStringLiteral("</rdf:li></rdf:Seq></dc:creator>\n");
    xmp += QStringLiteral("<pdf:Keywords>") + XmlEscaped(metadata.keywords) + QStringLiteral("</pdf:Keywords>\n");
    xmp += QStringLiteral("<xmp:CreatorTool>") + XmlEscaped(metadata.creator) + QStringLiteral("</xmp:CreatorTool>\n");
    xmp += QStringLiteral("</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return xmp.toUtf8();
}

} // namespace

// The document starts with one empty page, so Record has a page to append to before NextPage is
// ever called.
PDFGraphics::PDFGraphics(Metadata metadata) : mMetadata(std::move(metadata)), mPages(1)
{
    // Never opened: the writer only answers the device's resolution for the font measures.
    static QBuffer measureDevice;
    mMeasure = std::make_unique<QPdfWriter>(&measureDevice);
    SetUpWriter(*mMeasure);
}

// Defined here because the header only forward-declares QPdfWriter, and deleting mMeasure needs
// the complete type.
PDFGraphics::~PDFGraphics() = default;

// The new page goes to the end even when an earlier page is current: with three pages and page 1
// chosen, it becomes page 4.
void PDFGraphics::NextPage()
{
    mPages.emplace_back();
    mCurrent = static_cast<int>(mPages.size()) - 1;
}

// The check comes before the assignment, so after a throw the former page is still current and
// mCurrent remains a valid index into mPages.
void PDFGraphics::SetCurrentPage(int page)
{
    if (page < 1 || page > PageCount())
        throw OutOfBoundsError(QStringLiteral("There is no page %1 in a document of %2 pages.").arg(page).arg(PageCount()));
    mCurrent = page - 1;
}

// Built afresh from the public settings on each call. With kerning off, letters keep their own
// advances whatever their neighbours are.
QFont PDFGraphics::CurrentFont() const
{
    QFont font(FontFamily);
    font.setPointSizeF(TextSize);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setKerning(false);
    return font;
}

QFontMetricsF PDFGraphics::Metrics() const { return QFontMetricsF(CurrentFont(), mMeasure.get()); }

double PDFGraphics::TextWidth(const QString& text) const { return Metrics().horizontalAdvance(text); }
double PDFGraphics::TextHeight() const { return Metrics().height(); }
double PDFGraphics::TextAscent() const { return Metrics().ascent(); }

// The height of 1e7 stands for "no limit", so only the width breaks lines. The flags must stay the
// same as in DrawWrappedText, or the measured height would not fit the painted text.
double PDFGraphics::WrappedHeight(const QString& text, double width) const
{
    if (text.isEmpty())
        return 0;
    return Metrics().boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text).height();
}

// The order of recording is the order of painting, so later drawings cover earlier ones on the
// same page.
void PDFGraphics::Record(Operation operation) { mPages[static_cast<size_t>(mCurrent)].push_back(std::move(operation)); }

void PDFGraphics::DrawText(const QString& text, double x, double baseline)
{
    // Font and colour are captured by value at the time of the call; changing TextSize or
    // DrawingColor afterwards leaves this text as it was.
    Record([font = CurrentFont(), colour = DrawingColor, text, x, baseline](QPainter& painter) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(x, baseline), text);
    });
}

void PDFGraphics::DrawWrappedText(const QString& text, double x, double baseline, double width)
{
    // The box starts one ascent above the first baseline.
    Record([font = CurrentFont(), colour = DrawingColor, text, x, top = baseline - TextAscent(), width](QPainter& painter) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(x, top, width, 1e7), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    });
}

// Filled shapes have no outline, so they cover exactly the given area. Outlines are centred on the
// edge: with a PenSize of 2 the line reaches one point beyond it on either side.
void PDFGraphics::Shape(bool filled, std::function<void(QPainter&)> draw)
{
    QPen pen(DrawingColor, PenSize, Qt::SolidLine, LineCap, Qt::MiterJoin);
    Record([pen, filled, colour = DrawingColor, draw = std::move(draw)](QPainter& painter) {
        if (filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
        } else {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
        }
        draw(painter);
    });
}

void PDFGraphics::DrawLine(double x1, double y1, double x2, double y2)
{
    Shape(false, [=](QPainter& painter) { painter.drawLine(QPointF(x1, y1), QPointF(x2, y2)); });
}

void PDFGraphics::DrawRect(double x, double y, double width, double height)
{
    Shape(false, [=](QPainter& painter) { painter.drawRect(QRectF(x, y, width, height)); });
}

void PDFGraphics::FillRect(double x, double y, double width, double height)
{
    Shape(true, [=](QPainter& painter) { painter.drawRect(QRectF(x, y, width, height)); });
}

// Callers give the full width and height of the corner arcs, while Qt takes radii, hence the
// halving: an arc of 10 becomes a radius of 5.
void PDFGraphics::DrawRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight)
{
    Shape(false, [=](QPainter& painter) { painter.drawRoundedRect(QRectF(x, y, width, height), arcWidth / 2, arcHeight / 2); });
}

void PDFGraphics::FillRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight)
{
    Shape(true, [=](QPainter& painter) { painter.drawRoundedRect(QRectF(x, y, width, height), arcWidth / 2, arcHeight / 2); });
}

void PDFGraphics::DrawOval(double x, double y, double width, double height)
{
    Shape(false, [=](QPainter& painter) { painter.drawEllipse(QRectF(x, y, width, height)); });
}

void PDFGraphics::FillOval(double x, double y, double width, double height)
{
    Shape(true, [=](QPainter& painter) { painter.drawEllipse(QRectF(x, y, width, height)); });
}

void PDFGraphics::FillPolygon(const QPolygonF& points)
{
    Shape(true, [points](QPainter& painter) { painter.drawPolygon(points); });
}

// The picture is stretched to the given rectangle; a caller who wants its proportions kept must
// work them out beforehand. A null image records nothing.
void PDFGraphics::DrawPicture(const QImage& picture, double x, double y, double width, double height)
{
    if (picture.isNull())
        return;
    Record([picture, x, y, width, height](QPainter& painter) { painter.drawImage(QRectF(x, y, width, height), picture); });
}

// Changes nothing in the document, so it can be called repeatedly, and pages can still be added
// between calls.
QByteArray PDFGraphics::Render() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        throw IOError(QStringLiteral("The PDF document could not be started."));
    {
        // The painter is declared after its writer so that it is destroyed first, also when an
        // exception leaves the block. Both are gone before the bytes are returned.
        QPdfWriter writer(&buffer);
        SetUpWriter(writer);
        writer.setTitle(mMetadata.title);
        writer.setCreator(mMetadata.creator);
        writer.setDocumentXmpMetadata(XmpPacket(mMetadata));
        QPainter painter;
        if (!painter.begin(&writer))
            throw IOError(QStringLiteral("The PDF document could not be started."));
        for (size_t page = 0; page < mPages.size(); ++page) {
            // The writer already stands on its first page once painting begins, so three recorded
            // pages need two calls; one before page 0 would leave a blank sheet in front.
            if (page > 0)
                writer.newPage();
            for (const Operation& operation : mPages[page]) {
                // Saving and restoring around each operation keeps its font, pen and brush from
                // leaking into the next.
                painter.save();
                operation(painter);
                painter.restore();
            }
        }
        painter.end();
    }
    return bytes;
}

// Render finishes before the file function is entered, so a document that cannot be made never
// touches the disk. Mode 0644 lets the owner write and others read.
void PDFGraphics::Save(const QString& file) const
{
    QString reason;
    if (!Platform::WriteFileAtomically(file, Render(), 0644, &reason))
        throw IOError(reason);
}

} // namespace Module_PDFCreation
