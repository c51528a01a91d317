/*
 * Captures raw return addresses when an error is constructed and turns them into names only when
 * Stack() is called. The free functions take a std::exception and go by its runtime type to find
 * its name, its message or whether the disk was full. Demangle serves both stack frames and type
 * names.
 */
#include "platform/Errors.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QString Demangle(const char* name)
{
    int status = 0;
    // The result is allocated with malloc, so free must release it.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? QString::fromUtf8(demangled.get()) : QString::fromUtf8(name);
}

} // namespace

TarnwickError::TarnwickError(const QString& message, int errorNumber, std::source_location where)
    : std::runtime_error(message.toStdString()), mMessage(message), mErrorNumber(errorNumber), mWhere(where)
{
    void* frames[48];
    const int count = backtrace(frames, 48);
    // Skip this constructor's own frame.
    mFrames.assign(frames + (count > 1 ? 1 : 0), frames + count);
}

QStringList TarnwickError::Stack() const
{
    QStringList lines;
    for (void* frame : mFrames) {
        Dl_info info{};
        if (dladdr(frame, &info) && info.dli_sname) {
            QString name = Demangle(info.dli_sname);
            // The error classes' own constructors come first and are noise in a report.
            const bool ownConstructor = name.contains(QLatin1String("Error::")) || name.contains(QLatin1String("Exception::"));
            // Skipped only until a line is kept; a later frame with such a name still shows.
            if (lines.isEmpty() && ownConstructor)
                continue;
            lines << name;
        }
    }
    // Frames without a symbol name were left out; if none remain, the recorded source location
    // supplies one line.
    if (lines.isEmpty())
        lines << QString::fromUtf8(mWhere.function_name());
    return lines;
}

QString RuntimeErrorTypeName(const std::exception& error)
{
    return Demangle(typeid(error).name()).replace(QLatin1String("::"), QLatin1String("."));
}

QString ErrorMessage(const std::exception& error)
{
    if (auto* ours = dynamic_cast<const TarnwickError*>(&error))
        return ours->Message();
    return QString::fromUtf8(error.what());
}

bool IsDiskFull(const std::exception& error)
{
    // The low byte is the primary code: extended code 778 gives 10, not SQLITE_FULL's 13.
    if (auto* database = dynamic_cast<const DatabaseError*>(&error))
        return (database->ErrorNumber() & 0xff) == SQLITE_FULL;
    if (auto* io = dynamic_cast<const IOError*>(&error))
        return io->ErrorNumber() == ENOSPC || io->ErrorNumber() == EDQUOT;
    return false;
}
