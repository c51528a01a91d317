#pragma once
// A small question bank for the study-note page: two topics whose groups and concepts are
// stored out of order, a group without concepts, a concept without text, a diagram that does
// not decode, a link into the other topic, a definition of the other topic mentioned here, and cryptic clues of every kind, one of them for a
// concept the bank does not hold.

#include "pages/PagesTestSupport.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace StudyNotesTest {

inline const char* const kSchema = R"SQL(
CREATE TABLE ConceptGroups (ConceptGroup_ID INTEGER PRIMARY KEY, ConceptGroupTitle TEXT, Topic_fID INTEGER, SortIndex INTEGER);
CREATE TABLE Concepts (Concept_ID INTEGER PRIMARY KEY, ConceptTitle TEXT, ConceptGroup_fID INTEGER, SortIndex INTEGER,
  TypeFlag TEXT DEFAULT '', ConceptContent1 TEXT DEFAULT '', ConceptContent2 TEXT DEFAULT '', ConceptContent3 TEXT DEFAULT '',
  Diagram1Name TEXT DEFAULT '', Diagram2Name TEXT DEFAULT '', Diagram3Name TEXT DEFAULT '',
  Diagram1Base64 TEXT DEFAULT '', Diagram2Base64 TEXT DEFAULT '', Diagram3Base64 TEXT DEFAULT '');
CREATE TABLE CrypticClues (Clue_ID INTEGER PRIMARY KEY, Type TEXT, Prompt TEXT, Answer TEXT DEFAULT '', Concept_fID INTEGER);

INSERT INTO Categories VALUES (1, 'Physiology', 'Phys', 1), (2, 'Pharmacology', 'Pharm', 2);
INSERT INTO Topics VALUES (1, 'Cardiovascular', 'CVS', 1, 1), (3, 'Empty topic', 'Empty', 2, 1),
  (2, 'Pharmacokinetics', 'PK', 1, 2);
INSERT INTO ConceptGroups VALUES (10, 'Second group', 1, 2), (11, 'First group', 1, 1), (12, 'Group without concepts', 1, 3),
  (20, 'Kinetics', 2, 1);
)SQL";

// A picture of one colour as base64 PNG text.
inline QString PictureBase64(int width, int height, const QColor& colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Enough text to push the later concepts well below the first screen.
inline QString LongText(const QString& word)
{
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("<p>%1 paragraph %2 about preload, afterload and clearance.</p>").arg(word).arg(i);
    return text;
}

inline std::shared_ptr<Sqlite::Connection> OpenBank()
{
    auto bank = PagesTest::OpenBank({kSchema});
    const QString insert = QStringLiteral(
        "INSERT INTO Concepts (Concept_ID, ConceptTitle, ConceptGroup_fID, SortIndex, ConceptContent1, Diagram1Name, Diagram1Base64) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    bank->Execute(insert, {100, QStringLiteral("Later concept"), 11, 2, LongText(QStringLiteral("Later")), QString(), QString()});
    bank->Execute(insert, {101, QStringLiteral("Earlier concept"), 11, 1,
                           QStringLiteral("<p>Compare <a class='gotosection' data-conceptid='200'>clearance</a>.</p>") +
                               LongText(QStringLiteral("Earlier")),
                           QStringLiteral("Curve.png"), PictureBase64(120, 90, Qt::darkBlue)});
    bank->Execute(insert, {102, QStringLiteral("Bare concept"), 10, 1, QString(), QString(), QString()});
    bank->Execute(insert, {103, QStringLiteral("Broken diagram"), 10, 2, QStringLiteral("<p>Text after a broken picture.</p>"),
                           QStringLiteral("Broken.png"), QStringLiteral("bm90IGEgcGljdHVyZQ==")});
    bank->Execute(insert, {200, QStringLiteral("Clearance"), 20, 1, QStringLiteral("<p>The volume of plasma cleared per unit time.</p>"),
                           QString(), QString()});
    // Defined in the other topic and mentioned in this one: the note links it.
    bank->Execute(QStringLiteral("UPDATE Concepts SET TypeFlag = 'Definition' WHERE Concept_ID = 200"));
    const QString clue = QStringLiteral("INSERT INTO CrypticClues VALUES (?, ?, ?, ?, ?)");
    bank->Execute(clue, {1, QStringLiteral("data"), QStringLiteral("About five litres a minute at rest."),
                         QStringLiteral("Cardiac output"), 101});
    bank->Execute(clue, {2, QStringLiteral("DiAgRaM"), PictureBase64(400, 600, Qt::red), QStringLiteral("A tall curve"), 200});
    bank->Execute(clue, {3, QStringLiteral("riddle"), QStringLiteral("A kind no tab explains."), QStringLiteral("Later concept"), 100});
    bank->Execute(clue, {4, QStringLiteral("buzzword"), QStringLiteral("Orphaned clue."), QStringLiteral("Nothing to go to"), 999});
    return bank;
}

} // namespace StudyNotesTest
