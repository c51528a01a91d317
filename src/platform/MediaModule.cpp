/*
 * Finds the media module's file, loads it on first demand and keeps its function table, or null,
 * for later callers. A refused module leaves a warning and null, so callers must check the result.
 */
#include "platform/MediaModule.h"

#include "platform/Paths.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

QString gPathForTests;
// Tells "not tried yet" from "tried and failed", as gFunctions is null in both cases.
bool gTried = false;
const MediaModuleFunctions* gFunctions = nullptr;

const MediaModuleFunctions* Load(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        qWarning().noquote() << "Sound and speech are off: their module" << path << "is missing";
        return nullptr;
    }
    // The library stays loaded for the rest of the run: its players and engines may live until exit.
    QLibrary library(path);
    if (!library.load()) {
        qWarning().noquote() << "Sound and speech are off: their module" << path << "could not be loaded:" << library.errorString();
        return nullptr;
    }
    using Entry = const MediaModuleFunctions* (*)();
    const auto entry = reinterpret_cast<Entry>(library.resolve(MediaModuleEntry));
    const MediaModuleFunctions* functions = entry ? entry() : nullptr;
    // A missing entry symbol ends here too, as a null table. The version is compared before any
    // function pointer is handed out.
    if (!functions || functions->version != MediaModuleVersion) {
        qWarning().noquote() << "Sound and speech are off: the module" << path << "does not belong to this build of the program";
        return nullptr;
    }
    // The pointer outlives `library`, whose destructor does not unload the module.
    return functions;
}

} // namespace

namespace MediaModule {

const MediaModuleFunctions* Functions()
{
    if (!gTried) {
        // Set even if loading fails, so a missing module is not searched for and warned about at
        // every call.
        gTried = true;
        gFunctions = Load(Path());
    }
    return gFunctions;
}

QString Path()
{
    if (!gPathForTests.isEmpty())
        return gPathForTests;
    return QDir(Paths::ExecutableFolder()).filePath(QStringLiteral("libtarnwick_media.so"));
}

void SetPathForTests(const QString& path)
{
    gPathForTests = path;
    gTried = false;
    gFunctions = nullptr;
}

} // namespace MediaModule
