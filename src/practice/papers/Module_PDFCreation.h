#pragma once
// The printed practice papers, mark sheets and answer booklets: A4 PDF documents laid out like
// the written examination, saved into the "Mock Papers" folder of the user's resources folder.

#include "practice/papers/PDFGraphics.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace Module_PDFCreation {

// A new A4 document: title and subject the title, the edition's product name as creator,
// keywords the title's words, the product and the college. Its first page is current.
std::unique_ptr<PDFGraphics> CreatePDF(const QString& title);

// The paper layouts' millimetre: mm × 842 ÷ 279 points.
double mmToPixels(double mm);

// Page drawings; none of them starts a page.
void BlankPage(PDFGraphics& g);
void FrontSheet(PDFGraphics& g, const QString& title, const QDateTime& date, const QStringList& summaryLines,
                const QStringList& instructionLines);
void SetupInfo(PDFGraphics& g, const QStringList& setupLines);
// The optical-mark answer sheet; with an answer list (entry q − 1 the letter of question q)
// the marking sheet with those bubbles filled.
void MCQMarkingSheet(PDFGraphics& g, const QDateTime& date, const std::optional<QStringList>& answers);
void SAQBookletFrontPage(PDFGraphics& g, int question);
// A ruled sheet's front on the current page and its back on the next.
void SAQAnswerPaper(PDFGraphics& g);

// The document of a paper, laid out but not saved. MCQ records hold "Question", "Stems",
// "ImageBase64" and "Answer"; SAQ records "Question". A record without one of them throws
// KeyNotFoundError. A picture without a width or with undecodable data is left out.
std::unique_ptr<PDFGraphics> MCQPaperDocument(const QList<QVariantMap>& questions, const QDateTime& date,
                                              const QStringList& setupLines);
std::unique_ptr<PDFGraphics> SAQPaperDocument(const QList<QVariantMap>& questions, const QDateTime& date,
                                              const QStringList& setupLines);
// Fifteen numbered booklets of ten pages each.
std::unique_ptr<PDFGraphics> AnswerBookletDocument();

// Saves the paper as "MCQ Paper " / "SAQ Paper " + the date's fourteen digits + ".pdf" in
// "Mock Papers/MCQ Papers" or "Mock Papers/SAQ Papers", over a file of that name, and answers
// the file. When it cannot be saved the user is told "There was an error trying to save the
// file. " and the reason, and the answer is empty: such a paper is not opened or recorded.
QString CreateMCQPaper(const QList<QVariantMap>& questions, const QDateTime& date, const QStringList& setupLines);
QString CreateSAQPaper(const QList<QVariantMap>& questions, const QDateTime& date, const QStringList& setupLines);

// Writes "Answer Booklet.pdf" in "Mock Papers/SAQ Papers" and opens it; after a failed save
// an earlier booklet of that name is opened, if there is one.
void GenerateAnswerBooklet();

} // namespace Module_PDFCreation
