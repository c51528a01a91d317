#pragma once
// The stores of the network tests: a copy of the shipped question bank with a fresh user data
// attached as "ud", opened as the program opens them; and what several of the tests serve.

#include "platform/HttpClient.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "support/StandInServer.h"
#include "support/TarnwickTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <zlib.h>

// The bytes packed as a gzip member, as a server packs a reply.
inline QByteArray Gzip(const QByteArray& bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray packed(int(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(int(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

// A PDF reply with the given headers, without a Content-Length when `noLength`, its body cut
// after `cutAfter` bytes when that is not negative.
inline StandInReply PdfReply(const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers, bool noLength,
                             qint64 cutAfter)
{
    StandInReply reply;
    reply.body = body;
    reply.headers = headers;
    reply.noLength = noLength;
    reply.cutAfter = cutAfter;
    reply.contentType = "application/pdf";
    return reply;
}

inline void OpenBankCopy(const QString& folder)
{
    const QString bank = folder + QStringLiteral("/bank.db");
    ASSERT_TRUE(QFile::copy(TestBundleFolder() + QStringLiteral("/Database/encryptDUZORQB.db"), bank));
    QFile::setPermissions(bank, QFile::ReadOwner | QFile::WriteOwner);
    Module_Database::MainDatabase = Sqlite::Connection::Open(bank, Module_Database::EncryptKey());
    Module_Database::MainDatabaseFile = bank;
    const QString userData = folder + QStringLiteral("/UserData.db");
    ASSERT_TRUE(Module_Database::BuildUserDataStore(userData));
    Module_Database::MainDatabase->Attach(userData, QStringLiteral("ud"), Module_Database::EncryptKey());
}

// No link of the shipped bank may lead a test off this machine.
inline void KeepBankLinksOnThisMachine(Sqlite::Connection& bank)
{
    bank.Execute(QStringLiteral("UPDATE ShortAnswerQuestions SET LinkModelAnswer1 = NULL, LinkModelAnswer2 = NULL, "
                                "LinkModelAnswer3 = NULL, LinkModelAnswer4 = NULL, QuestionSupplement = NULL"));
    bank.Execute(QStringLiteral("DELETE FROM USModelAnswers"));
}

// A new-record row for every written column of `table`, with `id` in its key column.
inline QJsonObject NewRecordRow(Sqlite::Connection& bank, const QString& table, qint64 id)
{
    const QVariantMap schema = Module_Database::TableSchemaDictionary(bank, table);
    const QString key = schema.value(QStringLiteral("primarykey")).toString();
    const QVariantMap types = schema.value(QStringLiteral("datatypes")).toMap();
    QJsonObject row;
    for (auto type = types.begin(); type != types.end(); ++type) {
        if (type.key() == key)
            row.insert(type.key(), id);
        else if (type.value().toString() == QLatin1String("s"))
            row.insert(type.key(), QStringLiteral("new %1 %2").arg(type.key()).arg(id));
        else
            row.insert(type.key(), 1);
    }
    return row;
}

// The requests the server received for one path (the query aside).
inline QList<StandInRequest> RequestsTo(StandInServer& server, const QString& path)
{
    QList<StandInRequest> matching;
    for (const StandInRequest& request : server.Requests())
        if (request.path.section(QLatin1Char('?'), 0, 0) == path)
            matching << request;
    return matching;
}

// For a check that nothing more happens: sends a request of its own and waits for its reply.
// Whatever the program had sent before it, and the closing of any connection the server ended
// before it, has come through once this returns true, and the events they brought have been
// handled. The probe's own request goes to "/probe-last".
inline bool ProbeLast(StandInServer& server)
{
    StandInReply reply;
    reply.body = "last";
    server.SetReply(QStringLiteral("/probe-last"), reply);
    HttpClient client;
    HttpRequest request;
    request.url = server.Url(QStringLiteral("/probe-last"));
    const HttpResult result = client.SendAndWait(request);
    QCoreApplication::processEvents();
    return result.IsReply(200);
}

// A test with the program's state, the bank copy open, and the stand-in server cleared.
class NetworkStoresTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        server.Reset();
        StartProgramState();
        OpenBankCopy(TempRoot());
    }
    void TearDown() override
    {
        server.Reset();   // ends any stall a failed test left
        TarnwickTest::TearDown();
    }
    Sqlite::Connection& Bank() { return *Module_Database::MainDatabase; }

    StandInServer& server = StandInServer::Started();
};
