#pragma once
// A thin RAII layer over SQLite's C interface. Values cross it as QVariant: a null QVariant is
// SQL NULL, qlonglong an integer, double a real, QString text and QByteArray a blob. Every
// failure throws DatabaseError with SQLite's result code.

#include "platform/Errors.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_mutex;

namespace Sqlite {

class Connection;

// A prepared statement; finalised when it goes away.
class Statement {
public:
    Statement(Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by position, first placeholder 1.
    void Bind(int index, const QVariant& value);
    void BindAll(const QVariantList& values);
    // Steps once; true while a row is available.
    bool Step();
    void Reset();
    int ColumnCount() const;
    QString ColumnName(int index) const;
    QVariant Column(int index) const;
    // The column as a whole number or as text, without going through QVariant (0 or null text
    // for NULL).
    qint64 ColumnInteger(int index) const;
    QString ColumnText(int index) const;
    QString Sql() const { return mSql; }
    sqlite3_stmt* Handle() const { return mStatement; }

private:
    Connection& mConnection;
    sqlite3_stmt* mStatement = nullptr;
    QString mSql;
};

// Holds a connection's lock, which every call into SQLite takes for itself, and lets go however
// the holder ends. Values read straight from a statement's columns are safe only under it; one
// hold over a row's step and reads also makes the calls inside it cheaper.
class ConnectionLock {
public:
    explicit ConnectionLock(sqlite3* connection);
    explicit ConnectionLock(const Statement& statement);
    ~ConnectionLock();
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* mMutex;
};

// Texts laid end to end in a few large blocks, for a record set whose texts are read through and
// dropped together: thousands of separate strings cost as much to free as to read.
class TextBlocks {
public:
    // A text that refers to the blocks' copy of the UTF-8 text given.
    QString Add(const char* utf8, int bytes);
    // Takes over the blocks of another, so that its texts live as long as these.
    void Adopt(TextBlocks&& other);

private:
    // Decodes as QString::fromUtf8 does, which drops a leading byte-order mark.
    QStringDecoder mDecoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    std::vector<std::unique_ptr<char16_t[]>> mBlocks;
    qsizetype mUsed = 0;
    qsizetype mSize = 0;
};

// The rows of a query, copied into memory so the caller can walk and rewind them freely.
class RecordSet {
public:
    RecordSet(QStringList columns, std::vector<QVariantList> rows);
    RecordSet(QStringList columns, std::vector<QVariantList> rows, std::unique_ptr<TextBlocks> texts);

    int RecordCount() const { return static_cast<int>(mRows.size()); }
    int FieldCount() const { return static_cast<int>(mColumns.size()); }
    const QStringList& Columns() const { return mColumns; }
    bool EndOfFile() const { return mCursor >= mRows.size(); }
    void MoveFirst() { mCursor = 0; }
    void MoveNext() { if (mCursor < mRows.size()) ++mCursor; }

    // Fields of the current row, by column name (case-insensitive) or position; throws
    // OutOfBoundsError past the end and KeyNotFoundError for an unknown column.
    // A reference into the record set, valid while it lives: pages read thousands of fields.
    const QVariant& Field(const QString& column) const;
    const QVariant& Field(int index) const;
    QString Text(const QString& column) const { return Field(column).toString(); }
    qint64 Integer(const QString& column) const { return Field(column).toLongLong(); }
    double Real(const QString& column) const { return Field(column).toDouble(); }
    bool IsNull(const QString& column) const { return Field(column).isNull(); }

    const std::vector<QVariantList>& Rows() const { return mRows; }
    // Puts the rows in the given order (each row's present position, once) and goes back to
    // the first.
    void ReorderRows(const std::vector<size_t>& order);
    // The column's position, by name in any case; KeyNotFoundError for an unknown name.
    int ColumnIndex(const QString& column) const;
    // Moves the rows of a record set of the same columns after these, with the texts they
    // refer to; UnsupportedFormatError for other columns.
    void Append(RecordSet&& other);

private:

    QStringList mColumns;
    // Declared before the rows, so it outlives them.
    std::unique_ptr<TextBlocks> mTexts;
    std::vector<QVariantList> mRows;
    size_t mCursor = 0;
};

struct ColumnInfo {
    QString name;
    QString declaredType;
    bool primaryKey = false;
    int primaryKeyPosition = 0;   // 1-based position within the key, 0 when not part of it
};

// The Unicode lower() of every connection, for a bare handle such as the bank builder's, so
// text folded there is folded exactly as the program folds it; gives SQLite's result code.
int RegisterUnicodeLower(sqlite3* handle);

// Every connection's lower() folds the whole of Unicode, not only ASCII; its lower_like(pattern,
// text) gives what `lower(text) LIKE pattern` gives, quicker.
class Connection {
public:
    // Opens (and with `create`, creates) a database file through the encrypting VFS. With a
    // non-empty key the file is encrypted with it; with an empty key it is a plain file.
    static std::shared_ptr<Connection> Open(const QString& path, const QByteArray& key, bool create = false,
                                            bool readOnly = false);
    // An in-memory database.
    static std::shared_ptr<Connection> OpenMemory();

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Handle() const { return mHandle; }
    QString Path() const { return mPath; }

    void Execute(const QString& sql, const QVariantList& values = {});
    std::unique_ptr<RecordSet> Select(const QString& sql, const QVariantList& values = {});
    // As Select, but the record set holds its texts in blocks of its own: a text read from it
    // must not outlive it. For large results read through once and then dropped together.
    std::unique_ptr<RecordSet> SelectPacked(const QString& sql, const QVariantList& values = {});
    qint64 LastInsertRowID() const;
    int Changes() const;

    // Attaches a file under a schema name (a plain identifier); an empty key attaches it plain.
    void Attach(const QString& path, const QString& schema, const QByteArray& key);
    void Detach(const QString& schema);

    // Copies the whole database into another connection's main database in one step.
    void BackupTo(Connection& destination, const QString& sourceSchema = QStringLiteral("main"));

    // The columns of a table, in declared order; `table` may carry a schema prefix.
    std::vector<ColumnInfo> TableInfo(const QString& table);
    QStringList TableNames(const QString& schema = QStringLiteral("main"));
    // Whether the schema holds the table (or virtual table), from the parsed schema without a
    // query; false also when the schema cannot be read.
    bool HasTable(const QString& table, const QString& schema = QStringLiteral("main"));

    void SetBusyTimeout(int milliseconds);

    // Up to `count` more connections to this one's files (its main file, and each file attached
    // through Attach under the same name), to read beside it on other threads, one thread each;
    // they refuse writes. Opened at the first request, each under this connection's page cache
    // size and busy timeout, and kept with the pages they have read (as TrimCaches leaves them)
    // until this connection closes. None while another connection could read something else than this one: inside a
    // transaction, under an authorizer, with temporary tables, with a database this connection
    // alone sees (in memory, attached by SQL), or when one fails to open. Called on one thread.
    std::vector<Connection*> Readers(int count);
    // A connection of its own to the same files, attached as here, with the same functions and
    // busy time-out, that may write: for work on another thread. The caller owns it.
    std::shared_ptr<Connection> Another();

    // The memory the page caches of this connection and its readers hold.
    qint64 CacheBytes();
    // Lets each schema's cache of this connection and its readers keep only the pages last
    // used that fit in about `keptBytes`, the rest given back, and then grow again up to its
    // size as before. Whether any memory was given back.
    bool TrimCaches(qint64 keptBytes);

    // One action that a statement being prepared asks leave for: SQLite's action code
    // (SQLITE_READ, SQLITE_UPDATE, ...), its two names, the schema and the trigger or view.
    struct AuthorizerRequest {
        int action = 0;
        QString first;
        QString second;
        QString schema;
        QString inner;
    };
    // While set, every statement prepared on this connection is checked action by action; a
    // refused action makes the prepare fail with SQLITE_AUTH. An empty function removes it.
    using Authorizer = std::function<bool(const AuthorizerRequest&)>;
    void SetAuthorizer(Authorizer authorizer);

    // Throws DatabaseError for the result code with this connection's message.
    [[noreturn]] void Fail(int code, const QString& context) const;

private:
    Connection(sqlite3* handle, QString path);

    // Whether another connection to the same files would read what this one reads.
    bool ReadsAsAnother();
    // This connection and the readers it has opened.
    std::vector<Connection*> WithReaders();
    // The bytes this connection's page caches hold.
    int CacheUsed() const;

    sqlite3* mHandle = nullptr;
    QString mPath;
    Authorizer mAuthorizer;
    int mBusyTimeout = 0;
    // Schema names and absolute paths of the files attached through Attach.
    std::vector<std::pair<QString, QString>> mAttached;
    // Declared last, so they close first.
    std::vector<std::shared_ptr<Connection>> mReaders;
};

// Sets an authorizer for its lifetime and removes it again however the scope ends.
class AuthorizerScope {
public:
    AuthorizerScope(Connection& connection, Connection::Authorizer authorizer);
    ~AuthorizerScope();
    AuthorizerScope(const AuthorizerScope&) = delete;
    AuthorizerScope& operator=(const AuthorizerScope&) = delete;

private:
    Connection& mConnection;
};

// Begins on construction; rolls back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection& mConnection;
    bool mOpen = true;
};

// Whether text is a plain SQL identifier, optionally with one schema prefix ("ud.UserDataLO").
bool IsIdentifier(const QString& text);

// The SQLite result code for "file is not a database".
inline constexpr int NotADatabase = 26;

} // namespace Sqlite
