#pragma once
// A small question bank of known content in a writable bundle copy, and the helpers the store
// tests share: start and stop the program, open store files with or without the key, and read
// query results in a form that prints well when a check fails.

#include "support/TarnwickTest.h"

#include "application/App.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ostream>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace StoreTest {

// Item keys of the bank. They are not row numbers 1..n, and one key needs 64 bits, so a
// realignment that confuses keys with positions or narrows them shows up.
inline const std::vector<qint64> LOIds = {11, 12, 13, 14, 15};
inline const std::vector<qint64> SAQIds = {21, 22, 23};
inline const std::vector<qint64> MCQIds = {31, 32, 33, 34};
inline const std::vector<qint64> ConceptIds = {41, 5000000001LL};

struct Bank {
    // The program version that last accepted this copy (Globals).
    int major = 2;
    int minor = 18;
    int bug = 0;
    bool withEvent1 = true;
};

// Writes the bank as a new encrypted file (any previous file at the path is replaced).
inline void WriteQuestionBank(const QString& path, const Bank& bank = {})
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto db = Sqlite::Connection::Open(path, Module_Database::EncryptKey(), true);
    db->Execute(QStringLiteral(
        "CREATE TABLE Categories (Category_ID INTEGER PRIMARY KEY, CategoryName TEXT, CategoryShortName TEXT DEFAULT '', "
        "CategoryOrder INTEGER DEFAULT 0);"
        "INSERT INTO Categories (Category_ID, CategoryName, CategoryOrder) VALUES (1, 'Physiology', 1), (2, 'Pharmacology', 2);"
        "CREATE TABLE Topics (Topic_ID INTEGER PRIMARY KEY, TopicName TEXT, Category_fID INTEGER, TopicShortName TEXT DEFAULT '', "
        "TopicOrder INTEGER DEFAULT 0);"
        "INSERT INTO Topics (Topic_ID, TopicName, Category_fID, TopicOrder) VALUES (1, 'Cardiovascular', 1, 1), (2, 'Analgesics', 2, 1);"
        "CREATE TABLE Subtopics (Subtopic_ID INTEGER PRIMARY KEY, SubtopicName TEXT, Topic_fID INTEGER);"
        "INSERT INTO Subtopics VALUES (1, 'Cardiac output', 1), (2, 'Opioids', 2);"
        "CREATE TABLE LearningObjectives (LO_ID INTEGER PRIMARY KEY, Code TEXT, LearningObjective TEXT);"
        "INSERT INTO LearningObjectives VALUES (11, 'PH1', 'a'), (12, 'PH2', 'b'), (13, 'PH3', 'c'),"
        " (14, 'PC1', 'd'), (15, 'PC2', 'e');"
        "CREATE TABLE ShortAnswerQuestions (SAQ_ID INTEGER PRIMARY KEY, Question TEXT);"
        "INSERT INTO ShortAnswerQuestions VALUES (21, 'q1'), (22, 'q2'), (23, 'q3');"
        "CREATE TABLE MultipleChoiceQuestions (MCQ_ID INTEGER PRIMARY KEY, Stem TEXT, Answer TEXT);"
        "INSERT INTO MultipleChoiceQuestions VALUES (31, 's1', 'A'), (32, 's2', 'B'), (33, 's3', 'C'), (34, 's4', 'D');"
        "CREATE TABLE Concepts (Concept_ID INTEGER PRIMARY KEY, ConceptName TEXT, ConceptGroup_fID INTEGER);"
        "INSERT INTO Concepts VALUES (41, 'Preload', 1), (5000000001, 'Afterload', 1);"
        "CREATE TABLE ConceptGroups (ConceptGroup_ID INTEGER PRIMARY KEY, ConceptGroupName TEXT);"
        "INSERT INTO ConceptGroups VALUES (1, 'Haemodynamics');"
        "CREATE TABLE Globals (Globals_ID INTEGER PRIMARY KEY, ProgramMajorVersion INTEGER, ProgramMinorVersion INTEGER,"
        " ProgramBugVersion INTEGER, CurriculumVersion TEXT, WrittenExamSQLDate TEXT, StudyPlanStartSQLDate TEXT,"
        " StudyPlanTotalHours INTEGER, StudyPlanDaysOfStudy INTEGER, StudyPlanSet INTEGER,"
        " LatestNewRecordPackage_fID INTEGER, LatestEditedRecordPackage_fID INTEGER,"
        " LatestUSModelAnswerLink_fID INTEGER, LatestUSMCQUpdate_fID INTEGER);"));
    db->Execute(QStringLiteral("INSERT INTO Globals VALUES (1, ?, ?, ?, '2013A', '2025-03-04', '2024-09-01', 800, 180, 1,"
                               " 7, 8, 9, 10)"),
                {bank.major, bank.minor, bank.bug});
    if (bank.withEvent1)
        db->Execute(QStringLiteral(
            "CREATE TABLE Event1 (Event1_ID INTEGER PRIMARY KEY, StudyTopic TEXT, Category TEXT, Duration INTEGER,"
            " HoursRequired INTEGER, SortIndex INTEGER, Offset INTEGER, StartDate_ID INTEGER);"
            "INSERT INTO Event1 VALUES (1, 'Physiology', 'Cat1', 30, 120, 1, 0, NULL),"
            " (2, 'Pharmacology', 'Cat2', 21, 90, 2, 3, NULL), (3, 'Revision', 'Cat3', 14, 60, 3, 0, 45123);"));
}

// A user-data file as earlier program versions left it: plain, and no UUID columns.
inline void WriteLegacyUserData(const QString& path)
{
    QFile::remove(path);
    auto db = Sqlite::Connection::Open(path, QByteArray(), true);
    db->Execute(QStringLiteral(
        "CREATE TABLE UserDataLO (LO_ID INTEGER, Completed INTEGER, PRIMARY KEY(LO_ID));"
        "INSERT INTO UserDataLO (LO_ID) VALUES (11), (12), (13), (14), (15);"
        "CREATE TABLE UserDataSAQ (SAQ_ID INTEGER, Completed INTEGER, PRIMARY KEY(SAQ_ID));"
        "INSERT INTO UserDataSAQ (SAQ_ID) VALUES (21), (22), (23);"
        "CREATE TABLE UserDataMCQ (MCQ_ID INTEGER, Completed INTEGER, SelectedAnswer TEXT, PRIMARY KEY(MCQ_ID));"
        "INSERT INTO UserDataMCQ (MCQ_ID) VALUES (31), (32), (33), (34);"
        "CREATE TABLE UserDataConcept (Concept_ID INTEGER, Completed INTEGER, PRIMARY KEY(Concept_ID));"
        "INSERT INTO UserDataConcept (Concept_ID) VALUES (41), (5000000001);"
        "CREATE TABLE UserDataGlobal (WrittenExamSQLDate TEXT, StudyPlanStartSQLDate TEXT, StudyPlanTotalHours INT,"
        " StudyPlanDaysOfStudy INT, StudyPlanSet INT);"
        "INSERT INTO UserDataGlobal VALUES ('2025-03-04', '2024-09-01', 800, 180, 1);"
        "CREATE TABLE UserDataEvent1 (Event1_ID INTEGER, StudyTopic TEXT, Category TEXT, Duration INTEGER,"
        " HoursRequired INTEGER, SortIndex INTEGER, Offset INTEGER, StartDate_ID INTEGER, PRIMARY KEY(Event1_ID));"
        "INSERT INTO UserDataEvent1 VALUES (1, 'Physiology', 'Cat1', 30, 120, 1, 0, NULL),"
        " (2, 'Pharmacology', 'Cat2', 21, 90, 2, 3, NULL);"
        "CREATE TABLE UserDataEvent2 (Event2_ID INTEGER, Duration INTEGER, StartDate_ID INTEGER, Event2Name TEXT,"
        " PRIMARY KEY(Event2_ID));"
        "INSERT INTO UserDataEvent2 VALUES (1, 2, 45200, 'Holiday');"
        "CREATE TABLE UserDataTasks (Task_ID INTEGER, TaskName TEXT, DueDate_ID INTEGER, Completed INTEGER,"
        " PRIMARY KEY(Task_ID));"
        "INSERT INTO UserDataTasks VALUES (1, 'Buy book', 45100, 0);"
        // The user's tick that must survive every conversion.
        "UPDATE UserDataLO SET Completed = 1 WHERE LO_ID = 12;"));
}

// Query results as text, one row a line, columns joined by '|', NULL written as NULL.
inline std::string Dump(Sqlite::Connection& db, const QString& sql)
{
    QStringList lines;
    const auto rows = db.Select(sql);
    for (const QVariantList& row : rows->Rows()) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << (cell.isNull() ? QStringLiteral("NULL") : cell.toString());
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

inline QVariant Scalar(Sqlite::Connection& db, const QString& sql)
{
    const auto rows = db.Select(sql);
    return rows->EndOfFile() ? QVariant() : rows->Field(0);
}

inline qint64 Count(Sqlite::Connection& db, const QString& sql) { return Scalar(db, sql).toLongLong(); }

inline std::vector<qint64> Integers(Sqlite::Connection& db, const QString& sql)
{
    std::vector<qint64> values;
    const auto rows = db.Select(sql);
    for (const QVariantList& row : rows->Rows())
        values.push_back(row.at(0).toLongLong());
    return values;
}

// The SQLite result code of opening a file, 0 when it opens and its schema can be read.
inline int OpenCode(const QString& path, const QByteArray& key)
{
    try {
        Sqlite::Connection::Open(path, key, false, true);
        return 0;
    } catch (const DatabaseError& error) {
        return error.ErrorNumber();
    }
}

// Damages one page of a store (1 is the first) the way a failing disk might. In an encrypted
// store any changed byte fails the page's check; in a plain one the page's kind is made invalid.
inline void DamagePage(const QString& path, int page, bool encrypted = true)
{
    constexpr qint64 PageSize = 4096, SealSize = 28;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    const qint64 offset = encrypted ? (page - 1) * (PageSize + SealSize) + SealSize + 200 : (page - 1) * PageSize;
    ASSERT_GT(file.size(), offset + SealSize) << path.toStdString();
    file.seek(offset);
    char byte = 0;
    file.getChar(&byte);
    file.seek(offset);
    file.putChar(encrypted ? static_cast<char>(byte ^ 0x5a) : '\x7f');
}

// The permission bits of a file or folder.
inline unsigned Mode(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// The store fixture: a bundle copy holding the small bank, and the program's file places.
class StoreTest : public TarnwickTest {
protected:
    void UseBank(const Bank& bank = {})
    {
        const QString bundle = CopyBundle();
        WriteQuestionBank(bundle + QStringLiteral("/Database/encryptDUZORQB.db"), bank);
    }

    App& app() { return *App::Instance(); }
    bool Start() { return app().OpenGuarded(); }
    void Stop() { app().Event_Closing(); }
    // A later start of the program: the run's state gone, the files kept.
    bool Restart()
    {
        Stop();
        ResetProgramState();
        return Start();
    }

    QString ProgramFolder() const { return AppDataRoot() + QStringLiteral("/Tarnwick"); }
    QString ProgramFile(const QString& name) const { return ProgramFolder() + QLatin1Char('/') + name; }
    QString UserDataPath() const { return ProgramFile(QStringLiteral("UserData.db")); }
    QString WorkingCopyPath() const { return ProgramFile(QStringLiteral("encryptDUZORQB.db")); }
    QString BackupFolder() const { return DocumentsRoot() + QStringLiteral("/Tarnwick Resources/Backups"); }

    // The files of the program folder; the log SQLite keeps beside an open store (-wal, -shm)
    // is its own and not listed.
    QStringList ProgramFiles(const QString& pattern) const
    {
        QStringList files = QDir(ProgramFolder()).entryList({pattern}, QDir::Files, QDir::Name);
        files.removeIf([](const QString& name) { return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm")); });
        return files;
    }

    static std::shared_ptr<Sqlite::Connection> OpenEncrypted(const QString& path)
    {
        return Sqlite::Connection::Open(path, Module_Database::EncryptKey());
    }
    static std::shared_ptr<Sqlite::Connection> OpenPlain(const QString& path)
    {
        return Sqlite::Connection::Open(path, QByteArray());
    }

    Sqlite::Connection& Main() { return *Module_Database::MainDatabase; }
    Sqlite::Connection& UserData() { return *Module_Database::UserDataDatabase; }

    static QDateTime FixedNow() { return QDateTime(QDate(2024, 1, 31), QTime(17, 45, 2)); }
    static QString FixedStamp() { return QStringLiteral("20240131174502"); }
};

// Stores opened on the default fixture bank without a prompt.
class StartedStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        UseBank();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(dialogs->messageBoxes.isEmpty());
    }
};

} // namespace StoreTest
