#pragma once
// A downloaded, unpacked and accepted update of the program. When the last reference goes
// (the application lets go of it while quitting), it writes the replace-and-relaunch script
// into a new private folder and starts it detached; the script waits for this process to
// end, puts the new program folder in place of the running one and starts it.

#include <QString>

namespace Tide {

class UpdateInitiater {
public:
    UpdateInitiater() = default;
    virtual ~UpdateInitiater();
    UpdateInitiater(const UpdateInitiater&) = delete;
    UpdateInitiater& operator=(const UpdateInitiater&) = delete;

    // The new program folder, found in the unpacked archive; empty after Cancel.
    QString ReplacementAppFolder;
    // The executable inside the new folder's bin.
    QString ReplacementExecutableName;

    // Makes the release replace nothing.
    virtual void Cancel() { ReplacementAppFolder.clear(); }

    // The script with its settings filled in, and the quoting it relies on.
    static QString ScriptTemplate();
    static QString ShellQuote(const QString& text);
    static QString ShellPathQuote(const QString& path);
    static QString GetAppVersionForScript();

    // Tests shorten the script's waits: rounds of one second for the PID file and for the
    // process to end, and seconds a new program must live to count as started.
    static void SetScriptWaitsForTests(int pidFileRounds, int quitRounds, int startCheckSeconds);
    // Tests make the script wait for another process than this one (0: this one again).
    static void SetWaitedProcessForTests(qint64 pid);

protected:
    // Runs the replacement's first half: false when nothing was started.
    bool RunScript();

private:
    // Writes the script file; empty when it could not be written.
    QString SaveScript(const QString& script, const QString& folder);
    void RunScriptLinux(const QString& tempFolder, const QString& pidFile);
};

} // namespace Tide
