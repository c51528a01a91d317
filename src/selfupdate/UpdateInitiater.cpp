/*
 * Hands the replacement of the program's folder to a bash script that outlives this process. The
 * destructor calls RunScript, which makes a temporary folder and a PID file; RunScriptLinux then
 * fills the template with quoted settings, saves it and starts it detached. The PID file is the
 * signal between the two sides: the script waits until it is gone, and RunScript removes it
 * whether or not the start went well. After that the script waits for the process itself to end,
 * swaps the folders and starts the new program, or brings the old one back.
 */
#include "selfupdate/UpdateInitiater.h"

#include "platform/Dialogs.h"
#include "selfupdate/Tide.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <unistd.h>

namespace Tide {

namespace {
// These settings are shared by the whole process and change only through the two test setters. The
// first three travel to the script as its arguments 1 to 3, and the script has the same defaults
// of 10, 60 and 3 for a run without arguments.
int pidFileRounds = 10;
int quitRounds = 60;
int startCheckSeconds = 3;
qint64 waitedProcess = 0;

// Zero or less stands for this process, so setting 0 undoes an earlier test value.
qint64 WaitedProcess() { return waitedProcess > 0 ? waitedProcess : qint64(::getpid()); }

// A process's start time in clock ticks since boot (field 22 of its stat), which tells it
// apart from a later process that gets the same id; empty when it has gone.
QString ProcessStartTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = stat.readAll();
    // The second field is the command name in parentheses, which may itself hold spaces and
    // parentheses. Searching for the last ") " steps over it: in "12 (my (x) app) S 1" the part
    // after it starts at "S".
    const qsizetype close = text.lastIndexOf(") ");
    if (close < 0)
        return QString();
    // What is left starts at field 3, so field 22 has index 22 - 3 = 19. The script's program_runs
    // reads the same value as ${20}, because shell arguments count from 1; the two must stay in
    // step.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields.at(19)) : QString();
}
}

// The @@...@@ marks stand unquoted on the right of assignments, so what replaces them must already
// be one quoted shell word. RunScriptLinux supplies such a word for each; a mark added here needs
// an entry in its settings table, or the script would run with the mark itself as the value. The
// text is a raw string, so its backslashes and quotes reach bash exactly as written.
QString UpdateInitiater::ScriptTemplate()
{
    // Order protects the old program: nothing is moved before both waits are over, and the old
    // folder is deleted only after the new program passed the start check. A new program that ends
    // early with status 0 passes too; another status leads to restore_old. The swapped mark is
    // written right after the second rename and removed first in restore_old, so a later run can
    // tell a finished swap from a cut one. STAMP's fourteen digits match the date format of the
    // renamed folder, and since a glob sorts by name, the last match is the newest.
    return QStringLiteral(R"SCRIPT(#!/bin/bash
# Replaces the program's folder with the new one once the program has quit, and starts the
# new program. Written by the program with its settings filled in; every value is one
# single-quoted word. Optional arguments shorten the waits (tests): rounds of one second for
# the PID file, rounds of one second for the program to end, and the seconds a new program
# must keep running to count as started.

log_cmd() {
    /usr/bin/logger -t "Tide Update Script" -- "$*" 2>/dev/null
    { printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$*" >> "$LOG_FILE"; } 2>/dev/null
}

APP_NAME=@@APP_NAME@@
APP_PARENT=@@APP_PARENT@@
APP_VERSION=@@APP_VERSION@@
NEW_APP_NAME=@@NEW_APP_NAME@@
NEW_APP_PARENT=@@NEW_APP_PARENT@@
TEMP_FOLDER_PATH=@@TEMP_FOLDER@@
PID_FILE=@@PID_FILE_PATH@@
APP_PID=@@APP_PID@@
APP_START_TIME=@@APP_START_TIME@@
OLD_EXECUTABLE=@@OLD_EXECUTABLE@@
NEW_EXECUTABLE=@@NEW_EXECUTABLE@@
readonly true=1
readonly false=0

PID_FILE_ROUNDS="${1:-10}"
QUIT_ROUNDS="${2:-60}"
START_CHECK_SECONDS="${3:-3}"
LOG_FILE="$TEMP_FOLDER_PATH/tide_updater.log"
# What the commands themselves say goes to the same log.
exec >>"$LOG_FILE" 2>&1

APP_PATH="$APP_PARENT/$APP_NAME"
NEW_APP_PATH="$NEW_APP_PARENT/$NEW_APP_NAME"
RENAMED_APP_NAME="$APP_NAME-$(date +%Y%m%d%H%M%S)"
RENAMED_APP_PATH="$APP_PARENT/$RENAMED_APP_NAME"
# The new folder is staged beside the old one first, so that the swap itself is two renames
# in one folder: a copy still being made has the first name, a whole one the second.
STAGING_PATH="$APP_PARENT/.$APP_NAME-staging"
STAGED_PATH="$APP_PARENT/.$APP_NAME-new"
FAILED_PATH="$APP_PARENT/.$APP_NAME-failed"
SWAPPED_MARK="$TEMP_FOLDER_PATH/swapped"
STAMP='[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'
shopt -s nullglob

# Starts a program detached from this script; answers through STARTED_PID.
start_program() {
    nohup "$@" >/dev/null 2>&1 &
    STARTED_PID=$!
}

# True while the program that wrote this script still runs: the same process id with the
# same start time, so a reused id does not count.
program_runs() {
    [ -r "/proc/$APP_PID/stat" ] || return 1
    local stat rest
    stat="$(cat "/proc/$APP_PID/stat" 2>/dev/null)" || return 1
    rest="${stat##*) }"
    set -- $rest
    [ "${20}" = "$APP_START_TIME" ]
}

# A run cut off between two renames leaves no program folder, with the old one beside it
# under its dated name: the newest of those goes back before anything else is done.
put_back_cut_swap() {
    [ -e "$APP_PATH" ] && return 0
    local dated=("$APP_PARENT/$APP_NAME"-$STAMP)
    [ "${#dated[@]}" -gt 0 ] || return 0
    log_cmd "Putting back ${dated[${#dated[@]}-1]}, left by an update that was cut off"
    mv -T -- "${dated[${#dated[@]}-1]}" "$APP_PATH"
}

# Makes STAGED_PATH a whole copy of the new folder: a rename on the same file system, else a
# copy under the staging name that is renamed once it is complete.
stage_new() {
    [ -d "$STAGED_PATH" ] && return 0
    rm -fr -- "$STAGING_PATH"
    [ -d "$NEW_APP_PATH" ] || return 1
    if [ "$(stat -c %d -- "$NEW_APP_PARENT")" = "$(stat -c %d -- "$APP_PARENT")" ]; then
        mv -T -- "$NEW_APP_PATH" "$STAGED_PATH" || return 1
    else
        cp -a -- "$NEW_APP_PATH" "$STAGING_PATH" || { rm -fr -- "$STAGING_PATH"; return 1; }
        mv -T -- "$STAGING_PATH" "$STAGED_PATH" || return 1
        rm -fr -- "$NEW_APP_PATH"
    fi
}

restore_old() {
    log_cmd "Attempting to restore old application and launch it"
    rm -f -- "$SWAPPED_MARK"
    # What stands at the old place now is the new program: it is renamed away before the old
    # one comes back, so that one of them always has the program's name.
    if [ -e "$APP_PATH" ]; then
        rm -fr -- "$FAILED_PATH"
        mv -T -- "$APP_PATH" "$FAILED_PATH"
    fi
    mv -T -- "$RENAMED_APP_PATH" "$APP_PATH"
    rm -fr -- "$FAILED_PATH"
    start_program "$APP_PATH/bin/$OLD_EXECUTABLE" --tide-fail
}

log_cmd "STARTING UPDATE OF $APP_NAME"

counter="$PID_FILE_ROUNDS"
while [ -e "$PID_FILE" ]; do
    log_cmd "Checking to see if $PID_FILE exists, $counter"
    sleep 1
    counter=$((counter - 1))
    if [ "$counter" -le 0 ] && [ -e "$PID_FILE" ]; then
        log_cmd "ERROR: Could not update app, it never quit"
        exit 1
    fi
done

# The program lets go of its files only when its process has ended.
counter="$QUIT_ROUNDS"
while program_runs; do
    log_cmd "Waiting for process $APP_PID to end, $counter"
    sleep 1
    counter=$((counter - 1))
    if [ "$counter" -le 0 ] && program_runs; then
        log_cmd "ERROR: Could not update app, it never quit"
        exit 1
    fi
done

put_back_cut_swap
rm -fr -- "$FAILED_PATH"

proceed=$true

if [ -e "$SWAPPED_MARK" ] && [ -d "$APP_PATH" ]; then
    # An earlier run of this script swapped the folders and was stopped before it finished.
    log_cmd "The new application is in place already"
    rm -fr -- "$APP_PARENT/$APP_NAME"-$STAMP "$STAGED_PATH" "$STAGING_PATH"
    rm -fr -- "$TEMP_FOLDER_PATH"
    exit 0
fi

log_cmd "Moving new application $NEW_APP_PATH to folder $APP_PARENT"
if ! stage_new; then
    log_cmd "Could not move in new application"
    log_cmd "Attempting to restore old application and launch it"
    start_program "$APP_PATH/bin/$OLD_EXECUTABLE" --tide-fail
    exit 1
fi
log_cmd "...confirmed"

log_cmd "Renaming old application $APP_NAME to $RENAMED_APP_NAME"
mv -T -- "$APP_PATH" "$RENAMED_APP_PATH"
if [ $? -ne 0 ]; then
    log_cmd "Could not rename old application to $RENAMED_APP_PATH"
    proceed=$false
else
    log_cmd "...confirmed"
fi

if [ "$proceed" -eq $true ]; then
    mv -T -- "$STAGED_PATH" "$APP_PATH"
    if [ $? -ne 0 ]; then
        log_cmd "Could not move in new application"
        restore_old
        proceed=$false
    else
        : > "$SWAPPED_MARK"
        log_cmd "...confirmed"
    fi
fi

if [ "$proceed" -eq $true ]; then
    log_cmd "Starting new application at $APP_PATH"
    start_program "$APP_PATH/bin/$NEW_EXECUTABLE" --tide-success "$APP_VERSION"
    new_pid="$STARTED_PID"
    # A new program that fails at once is taken out again and the old one comes back.
    waited=0
    while [ "$waited" -lt "$START_CHECK_SECONDS" ] && kill -0 "$new_pid" 2>/dev/null; do
        sleep 1
        waited=$((waited + 1))
    done
    if ! kill -0 "$new_pid" 2>/dev/null; then
        wait "$new_pid"
        status=$?
        if [ "$status" -ne 0 ]; then
            log_cmd "The new application ended at once with status $status"
            restore_old
            proceed=$false
        fi
    fi
fi

if [ "$proceed" -eq $true ]; then
    log_cmd "Removing old application $RENAMED_APP_NAME"
    rm -fr -- "$RENAMED_APP_PATH"
    log_cmd "Removing temp folder"
    rm -fr -- "$TEMP_FOLDER_PATH"
fi
)SCRIPT");
}

UpdateInitiater::~UpdateInitiater()
{
    // An exception that left a destructor would end the process, so it is logged here. Parts of a
    // derived class are already gone by now, so RunScript may rely only on what this class holds.
    try {
        RunScript();
    } catch (const std::exception& error) {
        qCWarning(tideLog) << "The update could not be started:" << ErrorMessage(error);
    }
}

void UpdateInitiater::SetWaitedProcessForTests(qint64 pid) { waitedProcess = pid; }

void UpdateInitiater::SetScriptWaitsForTests(int pidFile, int quit, int startCheck)
{
    pidFileRounds = pidFile;
    quitRounds = quit;
    startCheckSeconds = startCheck;
}

// Inside single quotes bash takes everything literally except the quote itself, so each quote
// closes the word, adds an escaped one and opens it again: it's becomes 'it'\''s'. Empty text
// becomes '', which is still one word.
QString UpdateInitiater::ShellQuote(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString UpdateInitiater::ShellPathQuote(const QString& path)
{
    QString native = QDir::toNativeSeparators(path);
    // The script adds its own "/" when it joins paths, so trailing ones are dropped: "/opt/app/"
    // gives '/opt/app'. The size check keeps the root "/" from becoming empty.
    while (native.size() > 1 && native.endsWith(QLatin1Char('/')))
        native.chop(1);
    return ShellQuote(native);
}

// The pointer size tells the bitness of the build that writes the script, which is the program
// being replaced. The script passes this text to the new program after --tide-success.
QString UpdateInitiater::GetAppVersionForScript()
{
    return AppVersionString() + (sizeof(void*) == 8 ? QStringLiteral("_64-bit") : QStringLiteral("_32-bit"));
}

bool UpdateInitiater::RunScript()
{
    // An empty folder is how Cancel calls the update off. A path that is no longer a folder is
    // cleared and treated the same way, without a message.
    if (ReplacementAppFolder.isEmpty() || !QFileInfo(ReplacementAppFolder).isDir()) {
        ReplacementAppFolder.clear();
        return false;
    }
    // Declared outside the try block so that the removal at the end also runs after a failure,
    // when the script may already be waiting on the file.
    QString pidFile;
    bool started = false;
    try {
        const QString tempFolder = GetTemporaryFolder();
        QTemporaryFile pid(QDir(tempFolder).filePath(QStringLiteral("tide-pid-XXXXXX")));
        // Removal is the signal to the script, so it is left to the explicit call below and not to
        // the destructor of this object.
        pid.setAutoRemove(false);
        if (!pid.open())
            throw IOError(QStringLiteral("The PID file cannot be made."));
        // The name is read after open, because the XXXXXX part is filled in only then.
        pidFile = pid.fileName();
        // The script only tests whether the file exists; the process id it waits for comes from
        // the APP_PID setting.
        pid.write(QByteArray::number(qint64(::getpid())));
        pid.close();
        RunScriptLinux(tempFolder, pidFile);
        started = true;
    } catch (const std::exception& error) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Could not complete update - ") + ErrorMessage(error));
        started = false;
    }
    // Removing the PID file lets the script go on; it then waits for this process to end.
    if (!pidFile.isEmpty())
        QFile::remove(pidFile);
    return started;
}

void UpdateInitiater::RunScriptLinux(const QString& tempFolder, const QString& pidFile)
{
    // The last part of this path becomes APP_NAME and the folder above it APP_PARENT, so this is
    // the folder the script swaps out.
    const QString bundle = TrueExecutableFile();
    const QString bundleName = QFileInfo(bundle).fileName();

    // The new folder takes the name of the one it replaces.
    QFileInfo replacement(ReplacementAppFolder);
    // A name that differs only in letter case is left alone. The script gets the new folder's own
    // name separately and moves it to the old name in the swap.
    if (replacement.fileName().compare(bundleName, Qt::CaseInsensitive) != 0) {
        const QString renamed = replacement.dir().filePath(bundleName);
        if (!QDir().rename(ReplacementAppFolder, renamed))
            throw IOError(QStringLiteral("The new program folder cannot be renamed."));
        // The member follows the rename, so it still names a folder that exists, and the settings
        // below are taken from the new path.
        ReplacementAppFolder = renamed;
        replacement = QFileInfo(renamed);
    }
    // The old name is used to start the old program again after a failure, and also for the new
    // program when the update names no executable.
    const QString oldExecutable = QFileInfo(RunningExecutablePath()).fileName();
    QString newExecutable = ReplacementExecutableName.trimmed();
    if (newExecutable.isEmpty())
        newExecutable = oldExecutable;
    // The script appends this name to the new folder's "bin/". A slash could lead to another
    // folder, and "." or ".." would name a folder and not a program.
    if (newExecutable.contains(QLatin1Char('/')) || newExecutable == QLatin1String("..") || newExecutable == QLatin1String("."))
        throw IOError(QStringLiteral("The new program's name is not usable: ") + newExecutable);

    QString script = ScriptTemplate();
    const std::pair<const char*, QString> settings[] = {
        {"@@APP_NAME@@", ShellQuote(bundleName)},
        {"@@APP_PARENT@@", ShellPathQuote(QFileInfo(bundle).absolutePath())},
        {"@@APP_VERSION@@", ShellQuote(GetAppVersionForScript())},
        {"@@NEW_APP_NAME@@", ShellQuote(replacement.fileName())},
        {"@@NEW_APP_PARENT@@", ShellPathQuote(replacement.absolutePath())},
        {"@@TEMP_FOLDER@@", ShellPathQuote(tempFolder)},
        {"@@PID_FILE_PATH@@", ShellPathQuote(pidFile)},
        {"@@APP_PID@@", ShellQuote(QString::number(WaitedProcess()))},
        {"@@APP_START_TIME@@", ShellQuote(ProcessStartTime(WaitedProcess()))},
        {"@@OLD_EXECUTABLE@@", ShellQuote(oldExecutable)},
        {"@@NEW_EXECUTABLE@@", ShellQuote(newExecutable)},
    };
    for (const auto& [placeholder, value] : settings)
        script.replace(QLatin1String(placeholder), value);
    // Bash would take a carriage return as part of a word. The pairs go first: the other way
    // round, each "\r\n" would turn into two line breaks.
    script.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    script.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    const QString scriptFile = SaveScript(script, tempFolder);
    if (scriptFile.isEmpty())
        return;
    // Only the user may read or run it.
    if (!QFile::setPermissions(scriptFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw IOError(QStringLiteral("The script's permissions cannot be set."));

    // After the script's path come its arguments $1, $2 and $3, in that order: "10", "60" and "3"
    // unless a test changed them.
    const QStringList arguments = {scriptFile, QString::number(pidFileRounds), QString::number(quitRounds),
                                   QString::number(startCheckSeconds)};
    // Detached, because the script must go on after this process has ended; it would otherwise
    // have nobody to wait for it.
    if (!QProcess::startDetached(QStringLiteral("/bin/bash"), arguments, tempFolder))
        throw IOError(QStringLiteral("The update script cannot be started."));
    qCInfo(tideLog) << "The update script has started.";
    // Give the script a moment to start before the PID file goes.
    QElapsedTimer waited;
    // The log file shows that the script is running, since redirecting its output creates the file
    // near the start. The loop looks about every 20 ms and gives up after 1000 ms; running out of
    // time is not an error, because the PID file is removed either way.
    waited.start();
    while (waited.elapsed() < 1000 && !QFileInfo::exists(QDir(tempFolder).filePath(QStringLiteral("tide_updater.log"))))
        QThread::msleep(20);
}

QString UpdateInitiater::SaveScript(const QString& script, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("tide_updater.sh"));
    QFile file(path);
    // The tests run in order, so nothing is written to a file that did not open. The flush brings
    // out errors that buffering would hide until close, such as a full disk, while they can still
    // be reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script.toUtf8()) < 0 || !file.flush()) {
        Platform::TheDialogs().MessageBox(QStringLiteral("Error writing script file: ") + QString::number(int(file.error())));
        return QString();
    }
    file.close();
    return path;
}

} // namespace Tide
