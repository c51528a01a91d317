#pragma once
// The program's exception types. Every error records where it was thrown and the call
// stack at that moment, so the bug reporter can show readable lines.

#include <QString>
#include <QStringList>
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

class TarnwickError : public std::runtime_error {
public:
    explicit TarnwickError(const QString& message, int errorNumber = 0,
                           std::source_location where = std::source_location::current());

    QString Message() const { return mMessage; }
    int ErrorNumber() const { return mErrorNumber; }
    const std::source_location& Where() const { return mWhere; }
    // Demangled frames, innermost first, captured when the error was made.
    QStringList Stack() const;

private:
    QString mMessage;
    int mErrorNumber;
    std::source_location mWhere;
    std::vector<void*> mFrames;
};

// SQLite failures; ErrorNumber() is the SQLite result code.
class DatabaseError : public TarnwickError { using TarnwickError::TarnwickError; };
class IOError : public TarnwickError { using TarnwickError::TarnwickError; };
class NilObjectError : public TarnwickError { using TarnwickError::TarnwickError; };
class KeyNotFoundError : public TarnwickError { using TarnwickError::TarnwickError; };
class UnsupportedFormatError : public TarnwickError { using TarnwickError::TarnwickError; };
class JSONError : public TarnwickError { using TarnwickError::TarnwickError; };
class OutOfBoundsError : public TarnwickError { using TarnwickError::TarnwickError; };

// Thrown to end the program or a worker thread on purpose; every guard and the bug reporter
// let these pass without a word.
class EndException : public TarnwickError { using TarnwickError::TarnwickError; };
class ThreadEndException : public TarnwickError { using TarnwickError::TarnwickError; };

// Full class name of an exception, with namespaces joined by dots ("Module_Preferences.PreferenceNotFoundException").
QString RuntimeErrorTypeName(const std::exception& error);

// The message of any exception, ours or the standard library's.
QString ErrorMessage(const std::exception& error);
// True when the error is a full disk (SQLITE_FULL, or ENOSPC or EDQUOT recorded on an
// IOError): the user's situation, told in plain words, never a fault to report.
bool IsDiskFull(const std::exception& error);

// Throws NilObjectError when the pointer is null; used where the program expects an object
// to exist and must fail loudly on use otherwise.
template <typename T>
T* RequireObject(T* object, const char* what,
                 std::source_location where = std::source_location::current())
{
    if (!object)
        throw NilObjectError(QStringLiteral("%1 is Nil").arg(QLatin1String(what)), 0, where);
    return object;
}
