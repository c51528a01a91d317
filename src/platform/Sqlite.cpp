#include "platform/Sqlite.h"

#include "platform/EncryptedVFS.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace Sqlite {

// ---- ConnectionLock ----

ConnectionLock::ConnectionLock(sqlite3* connection) : mMutex(sqlite3_db_mutex(connection)) { sqlite3_mutex_enter(mMutex); }

ConnectionLock::ConnectionLock(const Statement& statement) : ConnectionLock(sqlite3_db_handle(statement.Handle())) {}

ConnectionLock::~ConnectionLock() { sqlite3_mutex_leave(mMutex); }

// ---- Statement ----

Statement::Statement(Connection& connection, const QString& sql) : mConnection(connection), mSql(sql)
{
    const QByteArray text = sql.toUtf8();
    const int code = sqlite3_prepare_v2(connection.Handle(), text.constData(), static_cast<int>(text.size()), &mStatement, nullptr);
    if (code != SQLITE_OK)
        connection.Fail(code, sql);
    if (!mStatement)
        throw DatabaseError(QStringLiteral("Empty statement: ") + sql, SQLITE_MISUSE);
}

Statement::~Statement() { sqlite3_finalize(mStatement); }

void Statement::Bind(int index, const QVariant& value)
{
    int code = SQLITE_OK;
    if (value.isNull()) {
        code = sqlite3_bind_null(mStatement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            code = sqlite3_bind_int64(mStatement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            code = sqlite3_bind_double(mStatement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            code = sqlite3_bind_blob64(mStatement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            code = sqlite3_bind_text64(mStatement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (code != SQLITE_OK)
        mConnection.Fail(code, mSql);
}

void Statement::BindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        Bind(i + 1, values.at(i));
}

bool Statement::Step()
{
    const int code = sqlite3_step(mStatement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    sqlite3_reset(mStatement);
    mConnection.Fail(code, mSql);
}

void Statement::Reset()
{
    sqlite3_reset(mStatement);
    sqlite3_clear_bindings(mStatement);
}

int Statement::ColumnCount() const { return sqlite3_column_count(mStatement); }

QString Statement::ColumnName(int index) const { return QString::fromUtf8(sqlite3_column_name(mStatement, index)); }

namespace {

// A column's value as the layer carries it; text goes into `texts` when given.
QVariant ValueOf(sqlite3_value* value, TextBlocks* texts)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int bytes = sqlite3_value_bytes(value);
        return QVariant(texts ? texts->Add(text, bytes) : QString::fromUtf8(text, bytes));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        return QVariant(QByteArray(bytes, sqlite3_value_bytes(value)));
    }
    default:
        return QVariant();
    }
}

} // namespace

QVariant Statement::Column(int index) const
{
    const ConnectionLock lock(sqlite3_db_handle(mStatement));
    return ValueOf(sqlite3_column_value(mStatement, index), nullptr);
}

qint64 Statement::ColumnInteger(int index) const { return sqlite3_column_int64(mStatement, index); }

QString Statement::ColumnText(int index) const
{
    const ConnectionLock lock(sqlite3_db_handle(mStatement));
    // Decoded as Column decodes text, and null for NULL as Column's toString() gives.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, index));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(mStatement, index)) : QString();
}

// ---- RecordSet ----

RecordSet::RecordSet(QStringList columns, std::vector<QVariantList> rows) : mColumns(std::move(columns)), mRows(std::move(rows)) {}

RecordSet::RecordSet(QStringList columns, std::vector<QVariantList> rows, std::unique_ptr<TextBlocks> texts)
    : mColumns(std::move(columns)), mTexts(std::move(texts)), mRows(std::move(rows))
{
}

QString TextBlocks::Add(const char* utf8, int bytes)
{
    if (bytes <= 0)
        return QString::fromUtf8(utf8, 0);
    // UTF-16 never takes more code units than UTF-8 takes bytes.
    const qsizetype most = bytes;
    if (mSize - mUsed < most) {
        // Each block twice the last, up to a ceiling: a few hits take little room, thousands
        // few blocks.
        constexpr qsizetype kFirstBlock = 4 * 1024;
        constexpr qsizetype kLargestBlock = 256 * 1024;
        mSize = std::max(mBlocks.empty() ? kFirstBlock : std::min(2 * mSize, kLargestBlock), most);
        mBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(static_cast<size_t>(mSize)));
        mUsed = 0;
    }
    char16_t* start = mBlocks.back().get() + mUsed;
    const QChar* end = mDecoder.appendToBuffer(reinterpret_cast<QChar*>(start), QByteArrayView(utf8, bytes));
    const qsizetype length = end - reinterpret_cast<const QChar*>(start);
    mUsed += length;
    return QString::fromRawData(reinterpret_cast<const QChar*>(start), length);
}

void TextBlocks::Adopt(TextBlocks&& other)
{
    // Placed before the block being filled, which stays the last.
    mBlocks.insert(mBlocks.begin(), std::make_move_iterator(other.mBlocks.begin()), std::make_move_iterator(other.mBlocks.end()));
    other.mBlocks.clear();
    other.mUsed = other.mSize = 0;
}

void RecordSet::Append(RecordSet&& other)
{
    if (other.mColumns != mColumns)
        throw UnsupportedFormatError(QStringLiteral("Rows of other columns cannot be appended"));
    if (other.mTexts) {
        if (mTexts)
            mTexts->Adopt(std::move(*other.mTexts));
        else
            mTexts = std::move(other.mTexts);
    }
    if (mRows.empty()) {
        mRows = std::move(other.mRows);
    } else {
        mRows.reserve(mRows.size() + other.mRows.size());
        std::move(other.mRows.begin(), other.mRows.end(), std::back_inserter(mRows));
    }
    other.mRows.clear();
    other.mCursor = 0;
}

void RecordSet::ReorderRows(const std::vector<size_t>& order)
{
    if (order.size() != mRows.size())
        throw OutOfBoundsError(QStringLiteral("The new order has %1 rows for %2").arg(order.size()).arg(mRows.size()));
    // Checked whole before any row moves, so a bad order leaves the rows as they were.
    std::vector<bool> taken(mRows.size());
    for (const size_t row : order) {
        if (row >= mRows.size() || taken[row])
            throw OutOfBoundsError(QStringLiteral("Row %1 cannot be placed").arg(row));
        taken[row] = true;
    }
    std::vector<QVariantList> reordered;
    reordered.reserve(mRows.size());
    for (const size_t row : order)
        reordered.push_back(std::move(mRows[row]));
    mRows = std::move(reordered);
    mCursor = 0;
}

int RecordSet::ColumnIndex(const QString& column) const
{
    for (int i = 0; i < mColumns.size(); ++i)
        if (mColumns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    throw KeyNotFoundError(QStringLiteral("No column %1 in the record set").arg(column));
}

const QVariant& RecordSet::Field(const QString& column) const { return Field(ColumnIndex(column)); }

const QVariant& RecordSet::Field(int index) const
{
    if (mCursor >= mRows.size() || index < 0 || index >= mColumns.size())
        throw OutOfBoundsError(QStringLiteral("No current record"));
    return mRows[mCursor].at(index);
}

// ---- Connection ----

namespace {

// Text other than plain ASCII, folded as lower() and lower_like() both fold it.
QByteArray UnicodeFolded(const char* text, int size) { return QString::fromUtf8(text, size).toLower().toUtf8(); }

// lower() for every script, not only ASCII, so "É" in a column matches "é" in a search.
// Plain ASCII text, by far the most common, is folded byte by byte without leaving UTF-8.
void UnicodeLower(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* text = sqlite3_value_text(arguments[0]);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    const int size = sqlite3_value_bytes(arguments[0]);
    // Folded straight into a buffer SQLite then owns: a search calls this for every searched
    // column of every row.
    auto* folded = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size) + 1));
    if (!folded) {
        sqlite3_result_error_nomem(context);
        return;
    }
    unsigned char high = 0;
    for (int i = 0; i < size; ++i) {
        const unsigned char c = text[i];
        high |= c;
        folded[i] = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
    }
    if (high < 0x80) {
        sqlite3_result_text64(context, reinterpret_cast<const char*>(folded), static_cast<sqlite3_uint64>(size), sqlite3_free,
                              SQLITE_UTF8);
        return;
    }
    sqlite3_free(folded);
    const QByteArray unicode = UnicodeFolded(reinterpret_cast<const char*>(text), size);
    sqlite3_result_text64(context, unicode.constData(), static_cast<sqlite3_uint64>(unicode.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

// Whether lower() changes no character of the text beyond ASCII, so that the text is matched as
// it stands: well-formed UTF-8 without a leading byte-order mark (which decoding drops or
// replaces), and no character that has a lower-case form of its own. Qt's per-character
// lower case gives the character itself for U+0130, whose lower case is two characters.
bool LowerKeepsAllButASCII(const unsigned char* text, int size)
{
    if (size >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)
        return false;
    for (int at = 0; at < size;) {
        const unsigned char lead = text[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (size - at < length)
            return false;
        for (int next = 1; next < length; ++next) {
            const unsigned char byte = text[at + next];
            if ((byte & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (byte & 0x3F);
        }
        // Overlong forms, surrogates, code points past Unicode and noncharacters are left to the
        // decoder's own rules.
        const bool odd = (length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
                         (code >= 0xD800 && code <= 0xDFFF) || (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
        if (odd || code == 0x130 || QChar::toLower(code) != code)
            return false;
        at += length;
    }
    return true;
}

// lower_like(pattern, text) is `lower(text) LIKE pattern` in one call: SQLite's own LIKE
// matching, over the text as lower() folds it. LIKE already ignores the case of ASCII letters,
// so text that lower() would change only in ASCII letters, by far the most common, is matched
// as it stands, with no folded copy. A search runs it on thousands of texts.
void LowerLike(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    // The limit and message of the LIKE operator.
    if (sqlite3_value_bytes(arguments[0]) > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
    // NULL on either side matches nothing, as LIKE gives NULL.
    if (!pattern || !text)
        return;
    const int size = sqlite3_value_bytes(arguments[1]);
    unsigned char high = 0;
    for (int i = 0; i < size; ++i)
        high |= static_cast<unsigned char>(text[i]);
    if (high < 0x80 || LowerKeepsAllButASCII(reinterpret_cast<const unsigned char*>(text), size)) {
        sqlite3_result_int(context, sqlite3_strlike(pattern, text, 0) == 0);
        return;
    }
    const QByteArray folded = UnicodeFolded(text, size);
    sqlite3_result_int(context, sqlite3_strlike(pattern, folded.constData(), 0) == 0);
}

void RegisterFunctions(Connection& connection)
{
    int code = RegisterUnicodeLower(connection.Handle());
    if (code != SQLITE_OK)
        connection.Fail(code, QStringLiteral("lower"));
    code = sqlite3_create_function_v2(connection.Handle(), "lower_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, LowerLike, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        connection.Fail(code, QStringLiteral("lower_like"));
}

QStringList ColumnNames(const Statement& statement)
{
    QStringList columns;
    for (int i = 0; i < statement.ColumnCount(); ++i)
        columns << statement.ColumnName(i);
    return columns;
}

} // namespace

int RegisterUnicodeLower(sqlite3* handle)
{
    return sqlite3_create_function_v2(handle, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      UnicodeLower, nullptr, nullptr, nullptr);
}

Connection::Connection(sqlite3* handle, QString path) : mHandle(handle), mPath(std::move(path)) {}

Connection::~Connection()
{
    mReaders.clear();
    sqlite3_close_v2(mHandle);
}

namespace {

int AuthorizeAction(void* data, int action, const char* first, const char* second, const char* schema, const char* inner)
{
    const auto& authorizer = *static_cast<const Connection::Authorizer*>(data);
    Connection::AuthorizerRequest request{action, QString::fromUtf8(first), QString::fromUtf8(second), QString::fromUtf8(schema),
                                          QString::fromUtf8(inner)};
    // SQLite's C frames lie between here and the caller: nothing may unwind through them.
    try {
        return authorizer(request) ? SQLITE_OK : SQLITE_DENY;
    } catch (...) {
    }
    return SQLITE_DENY;
}

} // namespace

void Connection::SetAuthorizer(Authorizer authorizer)
{
    mAuthorizer = std::move(authorizer);
    const int code = mAuthorizer ? sqlite3_set_authorizer(mHandle, AuthorizeAction, &mAuthorizer)
                                 : sqlite3_set_authorizer(mHandle, nullptr, nullptr);
    if (code != SQLITE_OK)
        Fail(code, QStringLiteral("authorizer"));
}

AuthorizerScope::AuthorizerScope(Connection& connection, Connection::Authorizer authorizer) : mConnection(connection)
{
    mConnection.SetAuthorizer(std::move(authorizer));
}

AuthorizerScope::~AuthorizerScope()
{
    try {
        mConnection.SetAuthorizer({});
    } catch (const DatabaseError&) {
    }
}

namespace {

// Settings SQLite takes only before its first use.
void ConfigureOnce()
{
    static std::once_flag configured;
    std::call_once(configured, [] {
        // Counting every allocation takes one lock shared by all connections, on every
        // allocation: connections reading side by side on threads spent their time waiting for
        // it. Nothing reads the counts. Refused, harmlessly, where SQLite is already in use.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

} // namespace

std::shared_ptr<Connection> Connection::Open(const QString& path, const QByteArray& key, bool create, bool readOnly)
{
    ConfigureOnce();
    EncryptedVFS::Register();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (key.isEmpty())
        EncryptedVFS::ClearKey(absolute);
    else
        EncryptedVFS::SetKey(absolute, key);
    sqlite3* handle = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int code = sqlite3_open_v2(QFile::encodeName(absolute).constData(), &handle, flags, EncryptedVFS::Name);
    std::shared_ptr<Connection> connection(new Connection(handle, absolute));
    if (code != SQLITE_OK)
        connection->Fail(code, QStringLiteral("open ") + absolute);
    // A new store holds the user's own data: private from the start (its journal and log
    // take its mode).
    if (create)
        Paths::RestrictToOwner(absolute, 0600);
    sqlite3_extended_result_codes(handle, 0);
    RegisterFunctions(*connection);
    // Temporary tables and sort spills stay in memory rather than in files on disk.
    connection->Execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    // SQLite opens lazily: read the schema now so a wrong key or foreign file fails here.
    connection->Execute(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    return connection;
}

std::shared_ptr<Connection> Connection::OpenMemory()
{
    ConfigureOnce();
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::shared_ptr<Connection> connection(new Connection(handle, QString()));
    if (code != SQLITE_OK)
        connection->Fail(code, QStringLiteral("open memory"));
    RegisterFunctions(*connection);
    return connection;
}

void Connection::Fail(int code, const QString& context) const
{
    const QString message = mHandle && sqlite3_errcode(mHandle) == code ? QString::fromUtf8(sqlite3_errmsg(mHandle))
                                                                         : QString::fromUtf8(sqlite3_errstr(code));
    Q_UNUSED(context);
    throw DatabaseError(message, code & 0xff);
}

void Connection::Execute(const QString& sql, const QVariantList& values)
{
    if (values.isEmpty()) {
        // Several statements may stand in one text when nothing is bound.
        char* error = nullptr;
        const int code = sqlite3_exec(mHandle, sql.toUtf8().constData(), nullptr, nullptr, &error);
        if (code != SQLITE_OK) {
            const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(code));
            sqlite3_free(error);
            throw DatabaseError(message, code & 0xff);
        }
        return;
    }
    Statement statement(*this, sql);
    statement.BindAll(values);
    while (statement.Step()) {
    }
}

std::unique_ptr<RecordSet> Connection::Select(const QString& sql, const QVariantList& values)
{
    Statement statement(*this, sql);
    statement.BindAll(values);
    const QStringList columns = ColumnNames(statement);
    std::vector<QVariantList> rows;
    while (statement.Step()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << statement.Column(i);
        rows.push_back(std::move(row));
    }
    return std::make_unique<RecordSet>(columns, std::move(rows));
}

std::unique_ptr<RecordSet> Connection::SelectPacked(const QString& sql, const QVariantList& values)
{
    Statement statement(*this, sql);
    statement.BindAll(values);
    const QStringList columns = ColumnNames(statement);
    auto texts = std::make_unique<TextBlocks>();
    std::vector<QVariantList> rows;
    sqlite3_stmt* handle = statement.Handle();
    while (statement.Step()) {
        QVariantList row;
        row.reserve(columns.size());
        // A row's fields are read under one hold of the connection's lock: a search reads tens
        // of thousands.
        const ConnectionLock lock(mHandle);
        for (int i = 0; i < columns.size(); ++i)
            row << ValueOf(sqlite3_column_value(handle, i), texts.get());
        rows.push_back(std::move(row));
    }
    return std::make_unique<RecordSet>(columns, std::move(rows), std::move(texts));
}

qint64 Connection::LastInsertRowID() const { return sqlite3_last_insert_rowid(mHandle); }

int Connection::Changes() const { return sqlite3_changes(mHandle); }

void Connection::Attach(const QString& path, const QString& schema, const QByteArray& key)
{
    if (!IsIdentifier(schema) || schema.contains(QLatin1Char('.')))
        throw DatabaseError(QStringLiteral("Not a schema name: ") + schema, SQLITE_MISUSE);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (key.isEmpty())
        EncryptedVFS::ClearKey(absolute);
    else
        EncryptedVFS::SetKey(absolute, key);
    Execute(QStringLiteral("ATTACH DATABASE ? AS ") + schema, {absolute});
    // Touch the attached schema so a wrong key surfaces at the attach.
    Execute(QStringLiteral("SELECT count(*) FROM ") + schema + QStringLiteral(".sqlite_schema"));
    // Readers opened before know nothing of it.
    mReaders.clear();
    mAttached.emplace_back(schema, absolute);
}

void Connection::Detach(const QString& schema)
{
    if (!IsIdentifier(schema) || schema.contains(QLatin1Char('.')))
        throw DatabaseError(QStringLiteral("Not a schema name: ") + schema, SQLITE_MISUSE);
    Execute(QStringLiteral("DETACH DATABASE ") + schema);
    mReaders.clear();
    std::erase_if(mAttached, [&schema](const auto& attached) { return attached.first.compare(schema, Qt::CaseInsensitive) == 0; });
}

void Connection::BackupTo(Connection& destination, const QString& sourceSchema)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination.Handle(), "main", mHandle, sourceSchema.toUtf8().constData());
    if (!backup)
        destination.Fail(sqlite3_errcode(destination.Handle()), QStringLiteral("backup"));
    const int stepCode = sqlite3_backup_step(backup, -1);
    const int finishCode = sqlite3_backup_finish(backup);
    if (stepCode != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(stepCode)), stepCode & 0xff);
    if (finishCode != SQLITE_OK)
        destination.Fail(finishCode, QStringLiteral("backup"));
}

std::vector<ColumnInfo> Connection::TableInfo(const QString& table)
{
    if (!IsIdentifier(table))
        throw DatabaseError(QStringLiteral("Not a table name: ") + table, SQLITE_MISUSE);
    QString schema = QStringLiteral("main");
    QString name = table;
    if (table.contains(QLatin1Char('.'))) {
        schema = table.section(QLatin1Char('.'), 0, 0);
        name = table.section(QLatin1Char('.'), 1);
    }
    Statement statement(*this, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?, ?)"));
    statement.BindAll({name, schema});
    std::vector<ColumnInfo> columns;
    while (statement.Step()) {
        ColumnInfo column;
        column.name = statement.Column(0).toString();
        column.declaredType = statement.Column(1).toString();
        column.primaryKeyPosition = statement.Column(2).toInt();
        column.primaryKey = column.primaryKeyPosition > 0;
        columns.push_back(column);
    }
    return columns;
}

QStringList Connection::TableNames(const QString& schema)
{
    if (!IsIdentifier(schema) || schema.contains(QLatin1Char('.')))
        throw DatabaseError(QStringLiteral("Not a schema name: ") + schema, SQLITE_MISUSE);
    QStringList names;
    const auto rows = Select(QStringLiteral("SELECT name FROM ") + schema
                             + QStringLiteral(".sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    for (const QVariantList& row : rows->Rows())
        names << row.at(0).toString();
    return names;
}

bool Connection::HasTable(const QString& table, const QString& schema)
{
    return sqlite3_table_column_metadata(mHandle, schema.toUtf8().constData(), table.toUtf8().constData(), nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Connection::SetBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(mHandle, milliseconds);
    mBusyTimeout = milliseconds;
}

bool Connection::ReadsAsAnother()
{
    // Uncommitted writes and temporary tables are this connection's own; an authorizer may
    // refuse it reads that another would do.
    if (mPath.isEmpty() || !sqlite3_get_autocommit(mHandle) || mAuthorizer)
        return false;
    size_t attached = 0;
    for (int index = 0;; ++index) {
        const char* name = sqlite3_db_name(mHandle, index);
        if (!name)
            break;
        const QString schema = QString::fromUtf8(name);
        if (index == 0 || schema == QLatin1String("temp"))
            continue;
        ++attached;
        const char* file = sqlite3_db_filename(mHandle, name);
        const bool known = file && *file && std::any_of(mAttached.begin(), mAttached.end(), [&](const auto& attached) {
            return attached.first.compare(schema, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            return false;
    }
    // One detached by SQL would still be the readers'.
    if (attached != mAttached.size())
        return false;
    Statement temporary(*this, QStringLiteral("SELECT 1 FROM temp.sqlite_schema LIMIT 1"));
    return !temporary.Step();
}

std::shared_ptr<Connection> Connection::Another()
{
    sqlite3* handle = nullptr;
    // The files' keys are those this connection registered for their paths.
    const int code = sqlite3_open_v2(QFile::encodeName(mPath).constData(), &handle, SQLITE_OPEN_READWRITE, EncryptedVFS::Name);
    std::shared_ptr<Connection> other(new Connection(handle, mPath));
    if (code != SQLITE_OK)
        other->Fail(code, QStringLiteral("open ") + mPath);
    sqlite3_extended_result_codes(handle, 0);
    RegisterFunctions(*other);
    other->Execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    for (const auto& [schema, path] : mAttached) {
        other->Execute(QStringLiteral("ATTACH DATABASE ? AS ") + schema, {path});
        other->mAttached.emplace_back(schema, path);
    }
    // Each schema keeps as many pages as this connection's.
    QStringList schemas{QStringLiteral("main")};
    for (const auto& attached : mAttached)
        schemas << attached.first;
    for (const QString& schema : schemas) {
        const QString pragma = QStringLiteral("PRAGMA ") + schema + QStringLiteral(".cache_size");
        other->Execute(pragma + QStringLiteral(" = ") + QString::number(Select(pragma)->Field(0).toLongLong()));
    }
    other->SetBusyTimeout(mBusyTimeout);
    // Read now, so a file that cannot be read fails here rather than in a query.
    other->Execute(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    return other;
}

std::vector<Connection*> Connection::WithReaders()
{
    std::vector<Connection*> connections{this};
    for (const auto& reader : mReaders)
        connections.push_back(reader.get());
    return connections;
}

int Connection::CacheUsed() const
{
    int used = 0;
    int highest = 0;
    return sqlite3_db_status(mHandle, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) == SQLITE_OK ? used : 0;
}

qint64 Connection::CacheBytes()
{
    qint64 total = 0;
    for (Connection* connection : WithReaders())
        total += connection->CacheUsed();
    return total;
}

bool Connection::TrimCaches(qint64 keptBytes)
{
    bool trimmed = false;
    for (Connection* connection : WithReaders()) {
        if (connection->CacheUsed() <= keptBytes)
            continue;
        const auto schemas = connection->Select(QStringLiteral("SELECT name FROM pragma_database_list"));
        for (schemas->MoveFirst(); !schemas->EndOfFile(); schemas->MoveNext()) {
            const QString pragma = QStringLiteral("PRAGMA \"") + schemas->Text(QStringLiteral("name")).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                   QStringLiteral("\".cache_size");
            const qint64 size = connection->Select(pragma)->Field(0).toLongLong();
            // A cache made smaller lets go of its least recently used pages at once; a
            // negative size is in KiB.
            connection->Execute(pragma + QStringLiteral(" = ") + QString::number(-std::max<qint64>(1, keptBytes / 1024)));
            connection->Execute(pragma + QStringLiteral(" = ") + QString::number(size));
        }
        trimmed = true;
    }
    return trimmed;
}

std::vector<Connection*> Connection::Readers(int count)
{
    std::vector<Connection*> readers;
    try {
        if (count <= 0 || !ReadsAsAnother())
            return readers;
        while (static_cast<int>(mReaders.size()) < count) {
            std::shared_ptr<Connection> reader = Another();
            reader->Execute(QStringLiteral("PRAGMA query_only = 1"));
            mReaders.push_back(std::move(reader));
        }
    } catch (const DatabaseError&) {
        mReaders.clear();
        return readers;
    }
    for (int index = 0; index < count; ++index)
        readers.push_back(mReaders[static_cast<size_t>(index)].get());
    return readers;
}

// ---- Transaction ----

Transaction::Transaction(Connection& connection) : mConnection(connection)
{
    mConnection.Execute(QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    if (mOpen && !sqlite3_get_autocommit(mConnection.Handle()))
        sqlite3_exec(mConnection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit()
{
    mConnection.Execute(QStringLiteral("COMMIT"));
    mOpen = false;
}

bool IsIdentifier(const QString& text)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return identifier.match(text).hasMatch();
}

} // namespace Sqlite
