#pragma once
// The printed practice papers and answer booklets, written as A4 PDF files into the "Mock
// Papers" folder of the user's resources folder. These are plain working forms: each file
// holds everything a candidate needs to sit the paper (front sheet, set-up, questions,
// answers), without the examination styling of the finished papers.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Module_PDFCreation {

// Fifteen numbered SAQ answer booklets in one file, "Answer Booklet.pdf" in "SAQ Papers",
// opened once written. A file that cannot be saved gives "There was an error trying to save
// the file. " and the reason.
void GenerateAnswerBooklet();

// An SAQ paper of records holding "Question", saved as "SAQ Paper " + the time's 14 digits +
// ".pdf" in "SAQ Papers"; set-up lines, when there are any, get a page of their own. Answers
// the file, also when saving failed (the message has then been shown); empty when the folder
// cannot be made.
QString CreateSAQPaper(const QList<QVariantMap>& questions, const QDateTime& when, const QStringList& setupLines);

// An MCQ paper of records as FormatMCQs makes them ("Question", "Stems", "ImageBase64",
// "Answer"), with an answer sheet at the end, saved as "MCQ Paper " + 14 digits + ".pdf" in
// "MCQ Papers"; answers as CreateSAQPaper.
QString CreateMCQPaper(const QList<QVariantMap>& questions, const QDateTime& when, const QStringList& setupLines);

} // namespace Module_PDFCreation
