#include "practice/papers/Module_PDFCreation.h"

#include "app/Module_FileManagement.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace Module_PDFCreation {

namespace {

const QString SaveErrorText = QStringLiteral("There was an error trying to save the file. ");

// Text flowing down A4 pages in points, a new page whenever the next piece does not fit.
class PaperDocument {
public:
    static constexpr int Margin = 56;

    PaperDocument(QIODevice& device, const QString& title) : mWriter(&device)
    {
        mWriter.setTitle(title);
        mWriter.setCreator(QStringLiteral("Tarnwick"));
        mWriter.setPageSize(QPageSize(QPageSize::A4));
        mWriter.setPageMargins(QMarginsF(0, 0, 0, 0));
        mWriter.setResolution(72);
        if (!mPainter.begin(&mWriter))
            throw IOError(QStringLiteral("The PDF document could not be started."));
        mY = Margin;
    }

    int Width() const { return mWriter.width() - 2 * Margin; }
    int Bottom() const { return mWriter.height() - Margin; }

    void Text(const QString& text, int size = 11, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft)
    {
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(size);
        font.setBold(bold);
        mPainter.setFont(font);
        const int flags = int(alignment) | Qt::TextWordWrap;
        QRect place = mPainter.boundingRect(QRect(Margin, 0, Width(), 100000), flags, text);
        if (mY + place.height() > Bottom() && mY > Margin)
            NewPage();
        place.moveTop(mY);
        place.setLeft(Margin);
        place.setWidth(Width());
        mPainter.drawText(place, flags, text);
        mY += place.height();
    }

    void Gap(int points) { mY += points; }

    void Picture(const QImage& picture)
    {
        if (picture.isNull())
            return;
        QSize size = picture.size();
        if (size.width() > Width() || size.height() > Bottom() - Margin)
            size.scale(Width(), Bottom() - Margin, Qt::KeepAspectRatio);
        if (mY + size.height() > Bottom())
            NewPage();
        mPainter.drawImage(QRect(QPoint(Margin, mY), size), picture);
        mY += size.height();
    }

    // Ruled lines down to the foot of the page.
    void RuledLines(int spacing)
    {
        mPainter.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 0.5));
        for (int y = mY + spacing; y <= Bottom(); y += spacing)
            mPainter.drawLine(Margin, y, Margin + Width(), y);
        mPainter.setPen(Qt::black);
        mY = Bottom();
    }

    void NewPage()
    {
        mWriter.newPage();
        mY = Margin;
    }

    void Finish() { mPainter.end(); }

private:
    QPdfWriter mWriter;
    QPainter mPainter;
    int mY = 0;
};

// Writes the document into the file through a temporary file, so a failure never leaves half
// a paper behind; reports a failure to the user. True when the file was written.
bool Save(const QString& file, const QString& title, const std::function<void(PaperDocument&)>& draw)
{
    QSaveFile output(file);
    try {
        if (!output.open(QIODevice::WriteOnly))
            throw IOError(output.errorString());
        {
            PaperDocument document(output, title);
            draw(document);
            document.Finish();
        }
        if (!output.commit())
            throw IOError(output.errorString());
        return true;
    } catch (const IOError& error) {
        output.cancelWriting();
        Platform::TheDialogs().MessageBox(SaveErrorText + error.Message());
    }
    return false;
}

QString PaperFile(const QString& folder, const QString& prefix, const QDateTime& when)
{
    const QString location = Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Mock Papers"), folder});
    if (location.isEmpty())
        return {};
    return QDir(location).filePath(prefix + when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".pdf"));
}

void FrontSheet(PaperDocument& document, const QString& title, const QStringList& lines, const QStringList& setupLines)
{
    document.Gap(180);
    document.Text(title, 24, true, Qt::AlignHCenter);
    document.Gap(30);
    for (const QString& line : lines)
        document.Text(line, 14, false, Qt::AlignHCenter);
    document.NewPage();
    // The filters of a filtered paper on a page of their own; otherwise a blank page.
    for (const QString& line : setupLines)
        document.Text(line, 12, line == setupLines.first());
    document.NewPage();
}

// The picture of an <img> fragment whose source is base64 data; a null picture otherwise.
QImage InlinePicture(const QString& fragment)
{
    static const QRegularExpression data(QStringLiteral("base64,([A-Za-z0-9+/=\\s]+)"));
    const QRegularExpressionMatch match = data.match(fragment);
    QImage picture;
    if (match.hasMatch())
        picture.loadFromData(QByteArray::fromBase64(match.captured(1).toLatin1()));
    return picture;
}

} // namespace

void GenerateAnswerBooklet()
{
    const QString location = Module_FileManagement::DocAppResourcesSubfolder({QStringLiteral("Mock Papers"), QStringLiteral("SAQ Papers")});
    if (location.isEmpty())
        return;
    const QString file = QDir(location).filePath(QStringLiteral("Answer Booklet.pdf"));
    const bool saved = Save(file, QStringLiteral("Short Answer Questions Booklet"), [](PaperDocument& document) {
        for (int booklet = 1; booklet <= 15; ++booklet) {
            if (booklet > 1)
                document.NewPage();
            document.Gap(200);
            document.Text(QStringLiteral("Answer Booklet"), 24, true, Qt::AlignHCenter);
            document.Gap(20);
            document.Text(QStringLiteral("Question ") + QString::number(booklet), 40, true, Qt::AlignHCenter);
            document.NewPage();
            document.NewPage();
            for (int page = 1; page <= 4; ++page) {
                document.Text(QStringLiteral("Question ") + QString::number(booklet), 10, true);
                document.RuledLines(24);
                if (page < 4)
                    document.NewPage();
            }
        }
    });
    if (saved && QFileInfo::exists(file))
        Platform::TheDesktop().OpenFile(file);
}

QString CreateSAQPaper(const QList<QVariantMap>& questions, const QDateTime& when, const QStringList& setupLines)
{
    const QString file = PaperFile(QStringLiteral("SAQ Papers"), QStringLiteral("SAQ Paper "), when);
    if (file.isEmpty())
        return {};
    const qsizetype count = questions.size();
    Save(file, QStringLiteral("Short Answer Questions Paper"), [&](PaperDocument& document) {
        FrontSheet(document, QStringLiteral("Short Answer Questions Paper"),
                   {QString::number(count) + QStringLiteral(" short answer questions"),
                    QString::number(count) + QStringLiteral(" minutes reading time"),
                    QString::number(10 * count) + QStringLiteral(" minutes answering time"),
                    when.toString(QStringLiteral("d MMMM yyyy, HH:mm"))},
                   setupLines);
        for (qsizetype index = 0; index < count; ++index) {
            document.Text(QString::number(index + 1) + QStringLiteral(". ") + questions.at(index).value(QStringLiteral("Question")).toString());
            document.Gap(18);
        }
    });
    return file;
}

QString CreateMCQPaper(const QList<QVariantMap>& questions, const QDateTime& when, const QStringList& setupLines)
{
    const QString file = PaperFile(QStringLiteral("MCQ Papers"), QStringLiteral("MCQ Paper "), when);
    if (file.isEmpty())
        return {};
    static const QString letters = QStringLiteral("ABCDE");
    const qsizetype count = questions.size();
    Save(file, QStringLiteral("Multiple Choice Questions Paper"), [&](PaperDocument& document) {
        FrontSheet(document, QStringLiteral("Multiple Choice Questions Paper"),
                   {QString::number(count) + QStringLiteral(" multiple choice questions"),
                    when.toString(QStringLiteral("d MMMM yyyy, HH:mm"))},
                   setupLines);
        for (qsizetype index = 0; index < count; ++index) {
            const QVariantMap& question = questions.at(index);
            document.Text(QString::number(index + 1) + QStringLiteral(". ") + question.value(QStringLiteral("Question")).toString(), 11, true);
            document.Picture(InlinePicture(question.value(QStringLiteral("ImageBase64")).toString()));
            const QStringList stems = question.value(QStringLiteral("Stems")).toStringList();
            for (qsizetype stem = 0; stem < stems.size() && stem < letters.size(); ++stem)
                document.Text(QStringLiteral("    ") + letters.at(stem) + QStringLiteral(". ") + stems.at(stem));
            document.Gap(14);
        }
        document.NewPage();
        document.Text(QStringLiteral("Answers"), 16, true);
        document.Gap(10);
        for (qsizetype index = 0; index < count; ++index)
            document.Text(QString::number(index + 1) + QStringLiteral(". ") + questions.at(index).value(QStringLiteral("Answer")).toString());
    });
    return file;
}

} // namespace Module_PDFCreation
